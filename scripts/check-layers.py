#!/usr/bin/env python3
"""Checks the include direction between the editor's rooms (Editor/<room>/).

Usage: scripts/check-layers.py [--self-test] [root]

The rooms stand in layers, lowest first (LAYERS below, the one place the
order is written).  An include of "Editor/<room>/..." may go down to a lower
layer, or sideways to another room of the same layer as long as no two rooms
of that layer include each other, directly or round a circle.  The ids in
"Editor/resource.h" may be included from anywhere.  The check reads every
header and source under Editor/ (no build needed), lists each include that
goes up, names a room that is not in the order, and each circle, with file
and line, and exits 1 when it found any.
"""

import os
import re
import sys
import tempfile

# Lowest first.  Editor/Editor.cpp (the application object) stands with App.
LAYERS = [
    ("text and data", ["Edit", "Syntax", "Spell", "Search", "Messages"]),
    ("view", ["View"]),
    ("view commands", ["Dialogs", "Clip", "Print", "Export", "SearchCommands"]),
    ("document", ["Doc", "Formats", "Sections", "Tools"]),
    ("application", ["App"]),
]
ROOT_FILES = {"Editor.cpp": "App"}
ANYWHERE = {"resource.h"}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"Editor/([^"]+)"')


def layer_of():
    return {room: level for level, (_, rooms) in enumerate(LAYERS) for room in rooms}


def sources(editor):
    for folder, dirs, files in os.walk(editor):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def room_of_file(editor, path):
    parts = os.path.relpath(path, editor).split(os.sep)
    return parts[0] if len(parts) > 1 else ROOT_FILES.get(parts[0])


def find_circles(edges):
    """Circles of a graph {room: {room: where}}: one per strongly connected
    group of two or more rooms, as the list of rooms round it."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(edges.get(node, {})):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(set(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    circles = []
    for group in groups:
        # Walk from the group's first room inside the group until a room repeats.
        path = [min(group)]
        while True:
            nxt = min(r for r in edges[path[-1]] if r in group)
            if nxt in path:
                circles.append(path[path.index(nxt):] + [nxt])
                break
            path.append(nxt)
    return circles


def check(root):
    """The rule breaks under root/Editor as lines of text."""
    editor = os.path.join(root, "Editor")
    layers = layer_of()
    problems = []
    sideways = {}
    for path in sources(editor):
        rel = os.path.relpath(path, root)
        if os.path.relpath(path, editor) in ANYWHERE:
            continue
        source_room = room_of_file(editor, path)
        if source_room is None:
            problems.append(f"{rel}: file outside the rooms (add it to ROOT_FILES in scripts/check-layers.py)")
            continue
        if source_room not in layers:
            problems.append(f"{rel}: room {source_room}/ is not in the layer order (scripts/check-layers.py)")
            continue
        with open(path, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                where = f"{rel}:{number}"
                if target in ANYWHERE:
                    continue
                if "/" not in target:
                    problems.append(f"{where}: includes Editor/{target}, which lies in no room")
                    continue
                target_room = target.split("/", 1)[0]
                if target_room == source_room:
                    continue
                if target_room not in layers:
                    problems.append(f"{where}: includes Editor/{target}: room {target_room}/ is not in the layer order")
                elif layers[target_room] > layers[source_room]:
                    problems.append(
                        f"{where}: includes Editor/{target}: goes up from {source_room}/ "
                        f"({LAYERS[layers[source_room]][0]} layer) to {target_room}/ "
                        f"({LAYERS[layers[target_room]][0]} layer)")
                elif layers[target_room] == layers[source_room]:
                    sideways.setdefault(source_room, {}).setdefault(target_room, where)
    for circle in find_circles(sideways):
        steps = ", ".join(f"{a} -> {b} ({sideways[a][b]})" for a, b in zip(circle, circle[1:]))
        problems.append(f"rooms of one layer include each other: {' -> '.join(circle)}: {steps}")
    return problems


def self_test():
    """Runs the check on a small tree with one fault of each kind."""
    files = {
        "Editor/Edit/Engine.cpp": '#include "Editor/View/Grid.h"\n#include "Editor/resource.h"\n',
        "Editor/View/Grid.h": '#include "Editor/Edit/Engine.h"\n',
        "Editor/Dialogs/Find.cpp": '#include "Editor/Clip/Paste.h"\n',
        "Editor/Clip/Paste.cpp": '#include "Editor/Print/Page.h"\n',
        "Editor/Print/Page.cpp": '#include "Editor/Dialogs/Find.h"\n',
        "Editor/Export/Html.cpp": '#include "Editor/Clip/Paste.h"\n',
        "Editor/Attic/Old.cpp": "",
        "Editor/App/Main.cpp": '#include "Editor/Attic/Old.h"\n',
    }
    expected = [
        "Editor/Edit/Engine.cpp:1: includes Editor/View/Grid.h: goes up from Edit/",
        "room Attic/ is not in the layer order",
        "Editor/App/Main.cpp:1: includes Editor/Attic/Old.h: room Attic/ is not in the layer order",
        "include each other: Clip -> Print -> Dialogs -> Clip: Clip -> Print (Editor/Clip/Paste.cpp:1)",
    ]
    with tempfile.TemporaryDirectory() as root:
        for name, content in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                out.write(content)
        problems = check(root)
    failures = [e for e in expected if not any(e in p for p in problems)]
    if len(problems) != len(expected):
        failures.append(f"{len(problems)} problems found, {len(expected)} expected")
    for failure in failures:
        print(f"check-layers self-test: missing or extra: {failure}", file=sys.stderr)
    if failures:
        print("\n".join(problems), file=sys.stderr)
    return not failures


def main(argv):
    args = argv[1:]
    if args[:1] == ["--self-test"]:
        if not self_test():
            return 1
        args = args[1:]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-layers: {len(problems)} include(s) against the layer order "
              f"(lowest first: {'; '.join(', '.join(r) for _, r in LAYERS)})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
