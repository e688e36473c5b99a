#!/usr/bin/env python3
"""Lists the includes between the library's layers and checks that they go one way only.

The layers, lowest first: core; the shell's window and messages; graphics; images, fonts and
input; packs, files, media, net and scene3d; the shell's lifecycle table with the frame pump,
the display-mode entry and WinMain. A file may include headers of its own layer or a lower one.
Folders of one layer may use each other only without a cycle. Public headers (ardelix/...) are
not a layer. Exit status 1 and the offending includes when a rule is broken.

usage: include_graph.py LIBRARY_DIR [--graph]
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
    ["shell/lifecycle"],
]
# The shell's upper half: the only files that know every subsystem.
SHELL_TOP = {"lifecycle.h", "lifecycle.cpp", "frame_pump.cpp", "display_mode_entry.cpp",
             "winmain.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def node_of(rel_path):
    folder, name = rel_path.split("/", 1) if "/" in rel_path else ("", rel_path)
    if folder == "shell" and name in SHELL_TOP:
        return "shell/lifecycle"
    return folder


def rank_of(node):
    for rank, nodes in enumerate(LAYERS):
        if node in nodes:
            return rank
    return None


def collect(library):
    edges = {}  # (from_node, to_node) -> list of "file -> header"
    problems = []
    for folder, _, files in os.walk(library):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, library).replace(os.sep, "/")
            source = node_of(rel)
            if rank_of(source) is None:
                problems.append(f"{rel}: folder '{source}' is in no layer")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for header in INCLUDE.findall(f.read()):
                    if header.startswith("ardelix/") or "/" not in header:
                        continue
                    target = node_of(header)
                    if target == source:
                        continue
                    edges.setdefault((source, target), []).append(f"{rel} -> {header}")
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


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    library = sys.argv[1]
    edges, problems = collect(library)
    for (source, target), where in sorted(edges.items()):
        rs, rt = rank_of(source), rank_of(target)
        if rt is None:
            problems.append(f"{where[0]}: '{target}' is in no layer")
        elif rt > rs:
            problems += [f"{w}: '{source}' includes the higher layer '{target}'" for w in where]
    for nodes in LAYERS:
        cycle = find_cycle(nodes, edges)
        if cycle:
            problems.append("cycle between folders of one layer: " + " -> ".join(cycle))
    if "--graph" in sys.argv or problems:
        for (source, target), where in sorted(edges.items(), key=lambda e: (rank_of(e[0][0]) or 0, e[0])):
            print(f"{source:16} -> {target:16} {len(where):3} include(s)")
    for p in problems:
        print("error:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
