#!/usr/bin/env python3
"""Counts the includes between the folders of src/ against their layers.

    tools/include_layers.py [SRC_DIR] [-v]

Each folder has a layer; a file may include from its own folder and from
folders of a lower layer. Printed: every include from one folder into
another (with -v each file pair), the includes that go upward or sideways
(into a folder of a higher or the same layer), and the cycles of the folder
graph. The exit status is 1 when there is an upward include or a cycle.
"""

import collections
import os
import re
import sys

# Lowest first. Folders of one layer do not include each other.
LAYERS = {
    "model": 0,
    "support": 1,
    "text": 2,
    "recognize": 3,
    "i18n": 3,
    "formats": 4,
    "fidir": 4,
    "update": 4,
    "app": 5,
}

INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def folder_of(rel):
    parts = rel.split("/")
    return parts[0] if len(parts) > 1 else "."


def read_graph(root):
    files = {}
    for d, _, names in os.walk(root):
        for n in names:
            if n.endswith((".cpp", ".h")):
                p = os.path.join(d, n)
                files[os.path.relpath(p, root)] = p
    edges = collections.defaultdict(list)
    for rel, path in sorted(files.items()):
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = INCLUDE.match(line)
                if not m:
                    continue
                inc = m.group(1)
                near = os.path.normpath(os.path.join(os.path.dirname(rel), inc))
                target = near if near in files else inc if inc in files else None
                if target is None:
                    continue
                a, b = folder_of(rel), folder_of(target)
                if a != b:
                    edges[(a, b)].append(f"{rel} -> {target}")
    return edges


def cycles(edges):
    graph = collections.defaultdict(set)
    for a, b in edges:
        graph[a].add(b)
    index, low, stack, on, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in graph[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def main():
    args = [a for a in sys.argv[1:] if a != "-v"]
    verbose = "-v" in sys.argv[1:]
    root = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "src")
    edges = read_graph(root)
    upward = 0
    print("includes between folders:")
    for (a, b), lines in sorted(edges.items()):
        la, lb = LAYERS.get(a), LAYERS.get(b)
        bad = la is None or lb is None or lb >= la
        if bad:
            upward += len(lines)
        print(f"  {a:10} -> {b:10} {len(lines):4}{'  UPWARD' if bad else ''}")
        if verbose or bad:
            for line in lines:
                print(f"      {line}")
    found = cycles(edges)
    print(f"upward or sideways includes: {upward}")
    print(f"folder cycles: {len(found)}")
    for c in found:
        print("  " + " <-> ".join(c))
    return 1 if upward or found else 0


if __name__ == "__main__":
    sys.exit(main())
