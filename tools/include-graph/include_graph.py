#!/usr/bin/env python3
"""Lists the dependencies between the library's layers and checks that they go one way only.

The layers are the library's folders, lowest first: core; shell; graphics; images and input;
packs, files, media, net and scene3d; runtime (the lifecycle table, the frame pump, the
display-mode entry and WinMain: the one folder that knows every subsystem). A file may depend on
its own layer or a lower one, and folders of one layer on each other only without a cycle.

A dependency is an include of another folder's header, or a use of a function declared in a public
header (include/ardelix/*.h) and built in another folder: the public header is the same for every
caller, so the folder that defines the function is what the caller really depends on. Exit status 1
and the offending includes and calls when a rule is broken.

usage: include_graph.py LIBRARY_DIR [--include PUBLIC_INCLUDE_DIR] [--graph]
       (PUBLIC_INCLUDE_DIR defaults to LIBRARY_DIR/../include)
"""
import os
import re
import sys

LAYERS = [
    ["core"],
    ["shell"],
    ["graphics"],
    ["images", "input"],
    ["packs", "files", "media", "net", "scene3d"],
    ["runtime"],
]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|\S")
# Comments, string and character literals, and preprocessor lines (continuations included) say
# nothing about calls; they are blanked before scanning, keeping line ends.
NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|^\s*#(?:[^\n]*\\\n)*[^\n]*',
                   re.S | re.M)
KEYWORDS = {
    "alignas", "alignof", "auto", "bool", "break", "case", "catch", "char", "class", "const",
    "constexpr", "const_cast", "continue", "decltype", "default", "delete", "do", "double",
    "dynamic_cast", "else", "enum", "explicit", "extern", "false", "float", "for", "friend", "goto",
    "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "nullptr", "operator",
    "private", "protected", "public", "reinterpret_cast", "return", "short", "signed", "sizeof",
    "static", "static_assert", "static_cast", "struct", "switch", "template", "this", "throw",
    "true", "try", "typedef", "typename", "union", "unsigned", "using", "virtual", "void",
    "volatile", "while",
}
QUALIFIERS = {"const", "noexcept", "override", "final"}


def rank_of(node):
    for rank, nodes in enumerate(LAYERS):
        if node in nodes:
            return rank
    return None


def tokens_of(text):
    text = NOISE.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    found = []
    line = 1
    last = 0
    for match in TOKEN.finditer(text):
        line += text.count("\n", last, match.start())
        last = match.start()
        found.append((match.group(0), line))
    return found


def closing_paren(tokens, start):
    depth = 0
    for i in range(start, len(tokens)):
        if tokens[i][0] == "(":
            depth += 1
        elif tokens[i][0] == ")":
            depth -= 1
            if depth == 0:
                return i
    return len(tokens) - 1


def scan(text):
    """(kind, name, line) for every free-function name: 'definition' (a body at namespace scope,
    outside anonymous namespaces and not static), 'declaration' (a prototype at namespace scope)
    or 'use' (anything else outside class bodies: calls, and names taken as function pointers)."""
    tokens = tokens_of(text)
    scopes = []  # 'named', 'anonymous', 'class' or 'body'
    start = 0  # first token of the current statement
    found = []
    i = 0
    while i < len(tokens):
        word, line = tokens[i]
        if word == "{":
            head = [t for t, _ in tokens[start:i]]
            if head[:1] == ["namespace"] or head[:1] == ["extern"]:
                scopes.append("anonymous" if head == ["namespace"] else "named")
            elif (any(t in ("struct", "class", "union", "enum") for t in head[:3]) and
                  "(" not in head and "=" not in head):
                scopes.append("class")
            else:
                scopes.append("body")
            start = i + 1
        elif word == "}":
            if scopes:
                scopes.pop()
            start = i + 1
        elif word == ";":
            start = i + 1
        elif (word[0].isalpha() or word[0] == "_") and word not in KEYWORDS:
            before = tokens[i - 1][0] if i > 0 else ""
            qualified = before == "::" and i > 1 and re.match(r"\w", tokens[i - 2][0])
            in_code = "body" in scopes
            if before in (".", "->", "~") or qualified or (scopes and scopes[-1] == "class"):
                pass  # members, qualified names, destructors
            elif not in_code and i + 1 < len(tokens) and tokens[i + 1][0] == "(":
                end = closing_paren(tokens, i + 1)
                after = end + 1
                while after < len(tokens) and tokens[after][0] in QUALIFIERS:
                    after += 1
                following = tokens[after][0] if after < len(tokens) else ""
                head = [t for t, _ in tokens[start:i]]
                if following == "{" and "=" not in head:
                    if "anonymous" not in scopes and "static" not in head:
                        found.append(("definition", word, line))
                    i = after - 1
                elif following in (";", "=") and "=" not in head and "typedef" not in head:
                    found.append(("declaration", word, line))
                    i = end
                else:
                    found.append(("use", word, line))
            else:
                found.append(("use", word, line))
        i += 1
    return found


def library_files(library):
    for folder, _, files in os.walk(library):
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, library).replace(os.sep, "/"), path


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def public_functions(include_dir):
    """Function name -> the public header that declares it."""
    declared = {}
    public = os.path.join(include_dir, "ardelix")
    if not os.path.isdir(public):
        return declared
    for name in sorted(os.listdir(public)):
        if name.endswith(".h"):
            for kind, function, _ in scan(read(os.path.join(public, name))):
                if kind == "declaration":
                    declared.setdefault(function, f"ardelix/{name}")
    return declared


def collect(library, include_dir):
    edges = {}  # (from_node, to_node) -> list of "file -> header" and "file calls ..."
    problems = []
    declared = public_functions(include_dir)
    scans = {}
    builders = {}  # public function -> folders that define it
    for rel, path in library_files(library):
        text = read(path)
        scans[rel] = text, scan(text)
        for kind, name, _ in scans[rel][1]:
            if kind == "definition" and name in declared:
                builders.setdefault(name, set()).add(rel.split("/")[0])
    for rel, (text, found) in scans.items():
        source = rel.split("/")[0] if "/" in rel else ""
        if rank_of(source) is None:
            problems.append(f"{rel}: folder '{source}' is in no layer")
            continue
        for header in INCLUDE.findall(text):
            if header.startswith("ardelix/") or "/" not in header:
                continue
            target = header.split("/")[0]
            if target != source:
                edges.setdefault((source, target), []).append(f"{rel} -> {header}")
        for kind, name, line in found:
            if kind != "use" or name not in builders or source in builders[name]:
                continue
            for target in sorted(builders[name]):
                edges.setdefault((source, target), []).append(
                    f"{rel}:{line} uses {name} ({declared[name]}, built in {target})")
    return edges, problems


def find_cycle(nodes, edges):
    graph = {n: sorted({t for (s, t) in edges if s == n and t in nodes}) for n in nodes}
    state = {}

    def visit(n, stack):
        state[n] = 1
        for t in graph[n]:
            if state.get(t) == 1:
                return stack[stack.index(t):] + [t]
            if t not in state:
                found = visit(t, stack + [t])
                if found:
                    return found
        state[n] = 2
        return None

    for n in nodes:
        if n not in state:
            found = visit(n, [n])
            if found:
                return found
    return None


def describe(where):
    calls = sum(1 for w in where if " uses " in w)
    parts = []
    if len(where) > calls:
        parts.append(f"{len(where) - calls} include(s)")
    if calls:
        parts.append(f"{calls} use(s) through public headers")
    return ", ".join(parts)


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("-"):
        print(__doc__)
        return 2
    library = args[0]
    include_dir = os.path.join(library, os.pardir, "include")
    if "--include" in args:
        include_dir = args[args.index("--include") + 1]
    edges, problems = collect(library, include_dir)
    for (source, target), where in sorted(edges.items()):
        rs, rt = rank_of(source), rank_of(target)
        if rt is None:
            problems.append(f"{where[0]}: '{target}' is in no layer")
        elif rt > rs:
            problems += [f"{w}: '{source}' depends on the higher layer '{target}'" for w in where]
    for nodes in LAYERS:
        cycle = find_cycle(nodes, edges)
        if cycle:
            problems.append("cycle between folders of one layer: " + " -> ".join(cycle))
    if "--graph" in args or problems:
        # The top layer first: runtime heads the list, core ends it.
        for (source, target), where in sorted(
                edges.items(), key=lambda e: (-(rank_of(e[0][0]) or 0), e[0])):
            print(f"{source:10} -> {target:10} {describe(where)}")
    for p in problems:
        print("error:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
