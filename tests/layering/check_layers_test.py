#!/usr/bin/env python3
"""Self-test of check_layers.py: a small clean tree, with its link graph, must
pass; the same tree with one forbidden arrow planted must fail, for every rule
and every way of spelling the arrow (folder-qualified, relative, in angle
brackets, with a detour through "..", naming a missing file; and for links:
direct, wrapped in a generator expression, through another target).

Each case builds its tree in a temporary folder and runs the checker as the
build runs it: a program given the source root and the graph file.
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

# The headers of the clean tree, one per layer or deliverable.
HEADERS = [
    "base/unique_fd.h",
    "engines/vemu_core/syntax/value.h",
    "engines/vemu_core/syntax/char_class.h",
    "engines/vemu_core/vm/vm.h",
    "engines/vemu_core/builtins/registry.h",
    "engines/vemu_core/host/dictionary_manager.h",
    "engines/plugins/common/pipe.h",
    "engines/plugins/common/hex_wire.h",
    "engines/plugins/vemu_adapter/plugin_charset.h",
    "engines/helpers/orlek_helper/helper_session.h",
    "plugin-ports/hoardbox/store.h",
    "plugin-ports/toolnest/menu.h",
]

# Sources of the clean tree with every include a layer may make, in every
# spelling, and names of no file of the tree (system and third-party headers).
CLEAN_SOURCES = {
    "base/unique_fd.cpp": ['"unique_fd.h"', '"base/unique_fd.h"', "<string>"],
    "engines/vemu_core/syntax/rng.cpp": ['"syntax/value.h"', '"value.h"', '"../../../base/unique_fd.h"'],
    "engines/vemu_core/vm/vm_log.cpp": [
        '"vm/vm.h"', '"../syntax/value.h"', "<syntax/value.h>", '"./vm.h"', '"nlohmann/json.hpp"'],
    "engines/vemu_core/builtins/registry.cpp": ['"vm/vm.h"', '"../vm/vm.h"', '"registry.h"'],
    "engines/vemu_core/host/dictionary_manager.cpp": [
        '"builtins/registry.h"', '"../builtins/registry.h"', '"syntax/value.h"', '"base/unique_fd.h"'],
    "engines/plugins/common/pipe.cpp": ['"common/pipe.h"', '"pipe.h"', '"base/unique_fd.h"'],
    "engines/plugins/vemu_adapter/plugin_charset.cpp": [
        '"common/pipe.h"', '"../common/hex_wire.h"', '"vemu_adapter/plugin_charset.h"'],
    "engines/helpers/orlek_helper/helper_session.cpp": [
        '"orlek_helper/helper_session.h"', '"base/unique_fd.h"', '"../../../base/unique_fd.h"'],
    "plugin-ports/hoardbox/store.cpp": ['"hoardbox/store.h"', '"store.h"', "<base/unique_fd.h>"],
    "plugin-ports/toolnest/menu.cpp": ['"toolnest/menu.h"', '"base/unique_fd.h"'],
}

# target: (folder, links) of the clean link graph. Tests may link anything.
CLEAN_GRAPH = {
    "tavra_base": ("base", []),
    "vemu_syntax": ("engines/vemu_core/syntax", ["tavra_base"]),
    "vemu_vm": ("engines/vemu_core/vm", ["vemu_syntax", "tavra_base"]),
    "vemu_builtins": ("engines/vemu_core/builtins", ["vemu_vm"]),
    "vemu_host": ("engines/vemu_core/host", ["vemu_builtins", "vemu_vm"]),
    "tavra_engine_link": ("engines/plugins/common", ["tavra_base"]),
    "tavra_vemu_adapter": ("engines/plugins/vemu_adapter", ["tavra_engine_link"]),
    "tavra_orlek_helper": ("engines/helpers/orlek_helper", ["tavra_base", "dl"]),
    "hoardbox": ("plugin-ports/hoardbox", ["tavra_base"]),
    "toolnest": ("plugin-ports/toolnest", ["tavra_base"]),
    "glue": ("cmake", []),
    "vemu_tests": ("tests/engines/vemu_core", ["vemu_host", "tavra_engine_link", "hoardbox", "toolnest"]),
}

# One forbidden arrow per rule: (including file, included header, the name
# the include path knows it by, the target that would link, the target it
# would link, the reason the checker gives).
RULES = {
    "syntax reaches vm": (
        "engines/vemu_core/syntax/rng.cpp", "engines/vemu_core/vm/vm.h", "vm/vm.h",
        "vemu_syntax", "vemu_vm", "syntax may not depend on vm"),
    "vm reaches builtins": (
        "engines/vemu_core/vm/vm_log.cpp", "engines/vemu_core/builtins/registry.h",
        "builtins/registry.h", "vemu_vm", "vemu_builtins", "vm may not depend on builtins"),
    "builtins reach host": (
        "engines/vemu_core/builtins/registry.cpp", "engines/vemu_core/host/dictionary_manager.h",
        "host/dictionary_manager.h", "vemu_builtins", "vemu_host",
        "builtins may not depend on host"),
    "adapter reaches vemu_core": (
        "engines/plugins/common/pipe.cpp", "engines/vemu_core/syntax/char_class.h",
        "syntax/char_class.h", "tavra_engine_link", "vemu_syntax",
        "adapters and helpers never reach vemu_core"),
    "helper reaches vemu_core": (
        "engines/helpers/orlek_helper/helper_session.cpp", "engines/vemu_core/vm/vm.h", "vm/vm.h",
        "tavra_orlek_helper", "vemu_vm", "adapters and helpers never reach vemu_core"),
    "helper reaches the plug-ins": (
        "engines/helpers/orlek_helper/helper_session.cpp", "engines/plugins/common/hex_wire.h",
        "common/hex_wire.h", "tavra_orlek_helper", "tavra_engine_link",
        "helpers never reach the plug-ins"),
    "native plug-in reaches another": (
        "plugin-ports/toolnest/menu.cpp", "plugin-ports/hoardbox/store.h", "hoardbox/store.h",
        "toolnest", "hoardbox", "native plug-ins never reach each other"),
    "base reaches a deliverable": (
        "base/unique_fd.cpp", "engines/plugins/common/pipe.h", "common/pipe.h",
        "tavra_base", "tavra_engine_link", "base depends on no deliverable"),
}


def include_spellings(source, header, qualified):
    """Every way of writing an include of `header` in `source`."""
    relative = os.path.relpath(header, os.path.dirname(source))
    missing = os.path.join(os.path.dirname(relative), "not_written_yet.h")
    return {
        "folder-qualified": f'"{qualified}"',
        "relative": f'"{relative}"',
        "angle brackets": f"<{qualified}>",
        "detour": f'"./../{os.path.basename(os.path.dirname(source))}/{relative}"',
        "missing file, relative": f'"{missing}"',
        "missing file, qualified": f'"{os.path.join(os.path.dirname(qualified), "not_written_yet.h")}"',
        "from the root": f'"{header}"',
        "missing file, from the root": f'"{os.path.join(os.path.dirname(header), "not_written_yet.h")}"',
    }


def link_spellings(user, used):
    """Every way a forbidden link can appear in the graph, as the changed
    entries of the graph."""
    folder, links = CLEAN_GRAPH[user]
    return {
        "direct": {user: (folder, links + [used])},
        "link-only": {user: (folder, links + [f"$<LINK_ONLY:{used}>"])},
        "objects": {user: (folder, links + [f"$<TARGET_OBJECTS:{used}>"])},
        "through another target": {
            user: (folder, links + ["glue"]), "glue": (CLEAN_GRAPH["glue"][0], [used])},
    }


def run_checker(sources, graph):
    """Writes the tree and its graph to a temporary folder and runs the
    checker on them; its exit status and output."""
    with tempfile.TemporaryDirectory() as root:
        for path in HEADERS:
            write(root, path, "#pragma once\n")
        for path, includes in sources.items():
            write(root, path, "".join(f"#include {name}\n" for name in includes))
        graph_file = os.path.join(root, "link_graph.txt")
        with open(graph_file, "w", encoding="utf-8") as out:
            for target, (folder, links) in graph.items():
                out.write(f"{target}|{folder}|{';'.join(links)}\n")
        done = subprocess.run([sys.executable, CHECKER, root, graph_file],
                              capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout + done.stderr


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as out:
        out.write(text)


class CheckLayers(unittest.TestCase):
    def test_clean_tree_passes(self):
        status, output = run_checker(CLEAN_SOURCES, CLEAN_GRAPH)
        self.assertEqual(status, 0, output)
        self.assertEqual(output, "")

    def test_every_planted_include_fails_in_every_spelling(self):
        for rule, (source, header, qualified, _, _, reason) in RULES.items():
            for spelling, name in include_spellings(source, header, qualified).items():
                with self.subTest(rule=rule, spelling=spelling, include=name):
                    sources = dict(CLEAN_SOURCES)
                    sources[source] = sources[source] + [name]
                    status, output = run_checker(sources, CLEAN_GRAPH)
                    self.assertEqual(status, 1, output)
                    self.assertEqual(output.splitlines(),
                                     [f"{source} includes {name}: {reason}"])

    def test_every_planted_link_fails_in_every_spelling(self):
        for rule, (_, _, _, user, used, reason) in RULES.items():
            for spelling, changes in link_spellings(user, used).items():
                with self.subTest(rule=rule, spelling=spelling):
                    status, output = run_checker(CLEAN_SOURCES, {**CLEAN_GRAPH, **changes})
                    self.assertEqual(status, 1, output)
                    self.assertIn(f"target {user} ({CLEAN_GRAPH[user][0]}) links {used}: {reason}",
                                  output.splitlines())

    def test_a_graph_without_vemu_core_fails(self):
        graph = {t: v for t, v in CLEAN_GRAPH.items() if not v[0].startswith("engines/vemu_core")}
        status, output = run_checker(CLEAN_SOURCES, graph)
        self.assertEqual(status, 1)
        self.assertIn("lists no vemu_core target", output)


if __name__ == "__main__":
    unittest.main()
