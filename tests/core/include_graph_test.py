#!/usr/bin/env python3
"""The layer check itself, on small fake trees: a downward include and a downward call through a
public header pass; an upward include, an upward call through a public header (also one taken as a
function pointer, and one from an internal header), a cycle inside one layer and a folder in no
layer fail; the graph lists the top layer first.

usage: include_graph_test.py PATH_TO_include_graph.py"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None

# A lowest folder, a window layer, and a top that calls down: the shape of the real library.
CLEAN_TREE = {
    "include/ardelix/shell.h": "#pragma once\n"
                               "/// Pumps.\nint PumpFrame();\n"
                               "/// Opens.\n[[noreturn]] void FailHard(const char* text);\n"
                               "typedef void (*Handler)(const char* line);\n"
                               "struct Box { int Size() const; };\n"
                               "inline int Twice(int x) { return 2 * x; }\n",
    "include/ardelix/strings.h": "#pragma once\nint StringLength(const char* text);\n",
    "library/core/strings.cpp": '#include "ardelix/strings.h"\n'
                                "int StringLength(const char* text) { return text ? 1 : 0; }\n",
    "library/shell/window.h": "#pragma once\nvoid OpenWindow();\n",
    "library/shell/window.cpp": '#include "shell/window.h"\n#include "ardelix/strings.h"\n'
                                "void OpenWindow() { StringLength(\"PumpFrame()\"); }\n"
                                "// PumpFrame() in a comment is no call\n",
    "library/runtime/frame_pump.cpp": '#include "ardelix/shell.h"\n#include "shell/window.h"\n'
                                      "namespace {\nint PumpFrame() { return 0; }\n}\n"
                                      "int PumpFrame() { OpenWindow(); return Twice(1); }\n",
    "library/runtime/fail.cpp": '#include "ardelix/shell.h"\n'
                                "void FailHard(const char*) { for (;;) {} }\n",
}


def run_check(tree, *extra):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in tree.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        result = subprocess.run([sys.executable, CHECK, os.path.join(root, "library"), *extra],
                                capture_output=True, text=True)
        return result.returncode, result.stdout


class LayerCheck(unittest.TestCase):
    def test_a_tree_that_only_goes_down_passes(self):
        code, out = run_check(CLEAN_TREE)
        self.assertEqual(code, 0, out)

    def test_upward_dependencies_fail_and_name_the_file_and_function(self):
        cases = {
            "include": ("library/shell/probe.cpp", '#include "runtime/lifecycle.h"\n',
                        "shell/probe.cpp -> runtime/lifecycle.h"),
            "call through a public header": (
                "library/shell/waits.cpp",
                '#include "ardelix/shell.h"\nvoid Wait() {\n  while (PumpFrame()) {}\n}\n',
                "shell/waits.cpp:3 uses PumpFrame (ardelix/shell.h, built in runtime)"),
            "function pointer": (
                "library/core/hooks.cpp",
                '#include "ardelix/shell.h"\nint (*const kPump)() = PumpFrame;\n',
                "core/hooks.cpp:2 uses PumpFrame"),
            "call from an internal inline": (
                "library/shell/pump_inline.h",
                '#pragma once\n#include "ardelix/shell.h"\ninline void Pump() { PumpFrame(); }\n',
                "shell/pump_inline.h:3 uses PumpFrame"),
            "noreturn function": (
                "library/shell/fatal.cpp",
                '#include "ardelix/shell.h"\nvoid Fatal() { FailHard("x"); }\n',
                "shell/fatal.cpp:2 uses FailHard (ardelix/shell.h, built in runtime)"),
        }
        for label, (rel, text, expected) in cases.items():
            with self.subTest(label):
                code, out = run_check(dict(CLEAN_TREE, **{rel: text}))
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)
                self.assertIn("depends on the higher layer 'runtime'", out)

    def test_names_that_are_not_calls_of_the_public_function_pass(self):
        text = ('#include "ardelix/shell.h"\n'
                "struct Pump { int PumpFrame(); };\n"     # a member of the same name
                "int Use(Pump& p) { return p.PumpFrame(); }\n"
                'const char* kName = "PumpFrame";\n'     # a string
                "/* PumpFrame(); */\n"                   # a comment
                "namespace { int PumpFrame() { return 1; } }\n")  # a local helper
        code, out = run_check(dict(CLEAN_TREE, **{"library/shell/names.cpp": text}))
        self.assertEqual(code, 0, out)

    def test_a_cycle_inside_one_layer_fails(self):
        tree = dict(CLEAN_TREE)
        tree["library/images/a.h"] = '#pragma once\n#include "input/b.h"\n'
        tree["library/input/b.h"] = '#pragma once\n#include "images/a.h"\n'
        code, out = run_check(tree)
        self.assertEqual(code, 1, out)
        self.assertIn("cycle between folders of one layer", out)

    def test_a_folder_in_no_layer_fails(self):
        code, out = run_check(dict(CLEAN_TREE, **{"library/extras/x.cpp": "int X() { return 0; }\n"}))
        self.assertEqual(code, 1, out)
        self.assertIn("folder 'extras' is in no layer", out)

    def test_the_graph_lists_the_top_layer_first(self):
        code, out = run_check(CLEAN_TREE, "--graph")
        self.assertEqual(code, 0, out)
        lines = out.splitlines()
        self.assertTrue(lines[0].startswith("runtime"), out)
        self.assertIn("use(s) through public headers", out)
        self.assertTrue(lines[-1].startswith("shell"), out)


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    unittest.main()
