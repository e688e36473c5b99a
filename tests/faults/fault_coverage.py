#!/usr/bin/python3
"""How much of the library's platform-failure handling the fault sweeps ran, per subsystem folder.
A failure branch is a platform call whose failure the library traces: the call's name is the first
string given to a trace helper (TraceFailedCall, TraceFileError, Traced, Succeeded ...) in that
folder's sources, or the call a kept reason starts with ("fread failed ...").
One call traced at several places of a folder counts once. A branch ran when a sweep's summary
(the "Call in Function" lines the faults test prints) names the call with a function the folder
traces for.
Usage: fault_coverage.py LIBRARY_DIR SWEEP_LOG..."""
import collections
import os
import re
import sys

FOLDERS = ["graphics", "runtime", "images", "scene3d", "media", "net", "files", "packs", "input"]
HELPERS = re.compile(r"\b(TraceFailedCall|TraceLastError|TraceSocketFailure|TraceFileError|Traced|"
                     r"Succeeded|AcmSucceeded)\s*\(")
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')  # escapes too ("\\*.*")
CALL = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z0-9_]+)?(\([A-Za-z0-9]+\))?$")
# Calls named in a record the trace helper takes later (media's read failures), or at the start
# of a reason kept for the trace ("fread failed " in the pack reader).
RECORDED = re.compile(r'(?:fail\(\{|\.call = )"([A-Za-z_][A-Za-z0-9_]*)"|"([A-Za-z_]+) failed "')
SUMMARY = re.compile(r"^  (\S+) in ([A-Za-z0-9_/]+)$")  # "HostNetSession/JoinNetSession" too


def sources(folder):
    for name in sorted(os.listdir(folder)):
        if name.endswith((".cpp", ".h")):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                yield f.read()


def sites_and_functions(library):
    """(folder -> set of traced calls, folder -> set of string literals, which hold the
    function names the folder traces for)."""
    sites, literals = collections.defaultdict(set), collections.defaultdict(set)
    for folder in FOLDERS:
        for text in sources(os.path.join(library, folder)):
            literals[folder].update(LITERAL.findall(text))
            for helper in HELPERS.finditer(text):
                window = text[helper.end():helper.end() + 240]
                if helper.group(1) == "TraceFailedCall" and not window.lstrip().startswith('"'):
                    continue  # a helper forwarding its caller's call name
                for literal in LITERAL.findall(window):
                    if CALL.match(literal):
                        sites[folder].add(literal)
                        break
            for recorded in RECORDED.findall(text):
                sites[folder].update(name for name in recorded if name)
    return sites, literals


def traced(logs):
    pairs = set()
    for log in logs:
        with open(log, encoding="utf-8", errors="replace") as f:
            for line in f:
                match = SUMMARY.match(line.rstrip("\r\n"))  # Wine writes CR LF
                if match:
                    pairs.add((match.group(1), match.group(2)))
    return pairs


def main():
    library, logs = sys.argv[1], sys.argv[2:]
    sites, literals = sites_and_functions(library)
    ran = collections.defaultdict(set)
    for call, function in traced(logs):
        for folder in FOLDERS:
            if call in sites[folder] and function in literals[folder]:
                ran[folder].add(call)
    print(f"{'folder':10} {'ran':>4} {'branches':>8}  not run")
    total_ran = total = 0
    for folder in FOLDERS:
        missing = sorted(sites[folder] - ran[folder])
        total_ran, total = total_ran + len(ran[folder]), total + len(sites[folder])
        print(f"{folder:10} {len(ran[folder]):4} {len(sites[folder]):8}  {', '.join(missing)}")
    print(f"{'all':10} {total_ran:4} {total:8}")


main()
