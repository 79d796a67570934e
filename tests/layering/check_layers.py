#!/usr/bin/env python3
"""Checks that the layers depend one way, by their includes and their links.

    syntax <- vm <- builtins <- host        (inside vemu_core)
    adapters and helpers never reach vemu_core
    helpers never reach the plug-ins (engines/plugins)
    native plug-ins never reach each other
    base reaches none of the deliverables

An include is judged by the file it names, found the way the compiler finds
it: a quoted name in the including file's own folder first, then (quoted or
in angle brackets) under each folder the targets put on the include path. So
"../vm/vm.h", "vm/vm.h" and <vm/vm.h> are one and the same arrow.

usage: check_layers.py <source root> <link graph file>
"""
import os
import re
import sys

CORE = "engines/vemu_core/"
CORE_LAYERS = ["syntax", "vm", "builtins", "host"]
# The folders the project's targets add to the include path, relative to the
# source root ("" is the root itself, for "base/...").
INCLUDE_ROOTS = ["", "engines/vemu_core", "engines/plugins", "engines/helpers", "plugin-ports"]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".mm")
INCLUDE = re.compile(r'^\s*#\s*(?:include|import)\s*([<"])([^>"]+)[>"]', re.M)


def layer_of(path):
    """The layer a source folder (relative to the root) belongs to, or None."""
    parts = path.split("/")
    if path.startswith(CORE) and len(parts) > 2 and parts[2] in CORE_LAYERS:
        return "core:" + parts[2]
    if parts[0] == "engines" and len(parts) > 2 and parts[1] == "plugins":
        return "adapter:" + parts[2]
    if parts[0] == "engines" and len(parts) > 2 and parts[1] == "helpers":
        return "helper:" + parts[2]
    if parts[0] == "plugin-ports" and len(parts) > 1:
        return "port:" + parts[1]
    if parts[0] == "base":
        return "base"
    return None


def forbidden(source, target):
    """Why `source` may not depend on `target`, or None when it may."""
    if source is None or target is None or source == target:
        return None
    s_kind, _, s_name = source.partition(":")
    t_kind, _, t_name = target.partition(":")
    if source == "base":
        return "base depends on no deliverable"
    if s_kind == "core" and t_kind == "core":
        if CORE_LAYERS.index(t_name) > CORE_LAYERS.index(s_name):
            return f"{s_name} may not depend on {t_name}"
        return None
    if s_kind in ("adapter", "helper") and t_kind == "core":
        return "adapters and helpers never reach vemu_core"
    if s_kind == "helper" and t_kind == "adapter":
        return "helpers never reach the plug-ins"
    if s_kind == "port" and t_kind == "port":
        return "native plug-ins never reach each other"
    return None


def inside(root, path):
    """`path` relative to `root`, or None when it lies outside."""
    rel = os.path.relpath(path, root)
    return None if rel == ".." or rel.startswith("../") else rel


def include_target(root, including_dir, bracket, name):
    """The layer of the file an include names, or None when it names no
    file of the tree (a system or third-party header). A name found nowhere
    (a header not written yet) is judged by the first folder that would hold
    it, so a missing file cannot hide an arrow either."""
    folders = [including_dir] if bracket == '"' else []
    folders += [os.path.join(root, r) for r in INCLUDE_ROOTS]
    paths = [os.path.normpath(os.path.join(folder, name)) for folder in folders]
    paths = [path for path in paths if inside(root, path) is not None]
    found = [path for path in paths if os.path.isfile(path)]
    placed = [path for path in paths if os.path.isdir(os.path.dirname(path))]
    for path in found + placed:
        return layer_of(os.path.dirname(inside(root, path)))
    return None


def check_includes(root, problems):
    for top in ("base", "engines", "plugin-ports"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            rel_dir = os.path.relpath(dirpath, root)
            source = layer_of(rel_dir)
            for f in sorted(files):
                if not f.endswith(SOURCE_SUFFIXES):
                    continue
                with open(os.path.join(dirpath, f), encoding="utf-8", errors="replace") as text:
                    includes = INCLUDE.findall(text.read())
                for bracket, name in includes:
                    why = forbidden(source, include_target(root, dirpath, bracket, name))
                    if why:
                        spelled = f'"{name}"' if bracket == '"' else f"<{name}>"
                        problems.append(f"{rel_dir}/{f} includes {spelled}: {why}")


# How a link appears in the graph when it is wrapped in a generator expression.
LINK_WRAPPERS = [re.compile(r"^\$<TARGET_OBJECTS:([^>]+)>$"), re.compile(r"^\$<LINK_ONLY:([^>]+)>$")]


def read_graph(path):
    graph = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            target, folder, libs = line.rstrip("\n").split("|")
            graph[target] = (folder, [l for l in libs.split(";") if l])
    return graph


def check_links(graph, problems):
    def reach(target):
        seen, todo = set(), [target]
        while todo:
            t = todo.pop()
            for lib in graph.get(t, ("", []))[1]:
                for wrapper in LINK_WRAPPERS:
                    lib = wrapper.sub(r"\1", lib)
                if lib in graph and lib not in seen:
                    seen.add(lib)
                    todo.append(lib)
        return seen

    for target, (folder, _) in sorted(graph.items()):
        source = layer_of(folder)
        for lib in sorted(reach(target)):
            why = forbidden(source, layer_of(graph[lib][0]))
            if why:
                problems.append(f"target {target} ({folder}) links {lib}: {why}")


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-1])
        return 2
    root, graph_file = argv[1], argv[2]
    graph = read_graph(graph_file)
    problems = []
    check_includes(root, problems)
    check_links(graph, problems)
    for p in problems:
        print(p)
    if not any(folder.startswith(CORE) for folder, _ in graph.values()):
        print("link graph lists no vemu_core target: it was not written")
        return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
