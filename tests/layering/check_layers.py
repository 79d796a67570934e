#!/usr/bin/env python3
"""Checks that the layers depend one way, by their includes and their links.

    syntax <- vm <- builtins <- host        (inside vemu_core)
    adapters and helpers never reach vemu_core
    native plug-ins never reach each other
    base reaches none of the deliverables

usage: check_layers.py <source root> <link graph file>
"""
import os
import re
import sys

ROOT, GRAPH = sys.argv[1], sys.argv[2]
CORE = "engines/vemu_core/"
CORE_LAYERS = ["syntax", "vm", "builtins", "host"]


def layer_of(path):
    """The layer a source folder (relative to the root) belongs to, or None."""
    parts = path.split("/")
    if path.startswith(CORE) and len(parts) > 2 and parts[2] in CORE_LAYERS:
        return "core:" + parts[2]
    if parts[0] == "engines" and len(parts) > 2 and parts[1] in ("plugins", "helpers"):
        return "engine-side:" + parts[2]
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
    if s_kind == "engine-side" and t_kind == "core":
        return "adapters and helpers never reach vemu_core"
    if s_kind == "port" and t_kind == "port":
        return "native plug-ins never reach each other"
    return None


# Which layer an include names, by its qualifying folder.
INCLUDE_LAYERS = {layer: "core:" + layer for layer in CORE_LAYERS}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def include_target(including_dir, name):
    first = name.split("/")[0]
    if first in INCLUDE_LAYERS:
        return INCLUDE_LAYERS[first]
    # Folders included from the root of their group ("hoardbox/...").
    for group in ("plugin-ports", "engines/plugins", "engines/helpers"):
        if "/" in name and os.path.isdir(os.path.join(ROOT, group, first)):
            return layer_of(f"{group}/{first}")
    # Relative includes into another folder of the tree.
    resolved = os.path.normpath(os.path.join(including_dir, name))
    rel = os.path.relpath(resolved, ROOT)
    if not rel.startswith(".."):
        return layer_of(os.path.dirname(rel))
    return None


def check_includes(problems):
    for top in ("base", "engines", "plugin-ports"):
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            rel_dir = os.path.relpath(dirpath, ROOT)
            source = layer_of(rel_dir)
            for f in files:
                if not f.endswith((".h", ".hpp", ".cpp", ".c", ".mm")):
                    continue
                text = open(os.path.join(dirpath, f), encoding="utf-8", errors="replace").read()
                for name in INCLUDE.findall(text):
                    why = forbidden(source, include_target(dirpath, name))
                    if why:
                        problems.append(f"{rel_dir}/{f} includes \"{name}\": {why}")


def check_links(problems):
    graph = {}
    for line in open(GRAPH, encoding="utf-8"):
        target, folder, libs = line.rstrip("\n").split("|")
        graph[target] = (folder, [l for l in libs.split(";") if l])

    def reach(target):
        seen, todo = set(), [target]
        while todo:
            t = todo.pop()
            for lib in graph.get(t, ("", []))[1]:
                lib = re.sub(r"^\$<TARGET_OBJECTS:([^>]+)>$", r"\1", lib)
                lib = re.sub(r"^\$<LINK_ONLY:([^>]+)>$", r"\1", lib)
                if lib in graph and lib not in seen:
                    seen.add(lib)
                    todo.append(lib)
        return seen

    for target, (folder, _) in graph.items():
        source = layer_of(folder)
        for lib in reach(target):
            why = forbidden(source, layer_of(graph[lib][0]))
            if why:
                problems.append(f"target {target} ({folder}) links {lib}: {why}")


def main():
    problems = []
    check_includes(problems)
    check_links(problems)
    for p in problems:
        print(p)
    if not graph_has_core():
        print("link graph lists no vemu_core target: it was not written")
        return 1
    return 1 if problems else 0


def graph_has_core():
    return any("|engines/vemu_core/" in line for line in open(GRAPH, encoding="utf-8"))


if __name__ == "__main__":
    sys.exit(main())
