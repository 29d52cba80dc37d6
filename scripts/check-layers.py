#!/usr/bin/env python3
"""Checks the include direction between the rooms (sub-folders) of the
editor (Editor/<room>/) and of the controls library (Controls/<room>/).

Usage: scripts/check-layers.py [--self-test] [root]

Each checked folder's rooms stand in layers, lowest first (FOLDERS below, the
one place each order is written).  An include of "<Folder>/<room>/..." may
go down to a lower layer, or sideways to another room of the same layer as
long as no two rooms of that layer include each other, directly or round a
circle.  A few files may be included from anywhere ("Editor/resource.h").
The check reads every header and source under each folder (no build
needed), lists each include that goes up, each file outside the rooms, each
room that is not in the order, and each circle, with file and line, and
exits 1 when it found any.
"""

import os
import re
import sys
import tempfile


class Folder:
    """One checked folder: its layers (lowest first), the files directly in
    it with the room they stand with, and the files anyone may include."""

    def __init__(self, name, layers, root_files=None, anywhere=()):
        self.name = name
        self.layers = layers
        self.root_files = root_files or {}
        self.anywhere = set(anywhere)
        self.include = re.compile(r'^\s*#\s*include\s*"' + re.escape(name) + r'/([^"]+)"')

    def layer_of(self):
        return {room: level for level, (_, rooms) in enumerate(self.layers) for room in rooms}

    def order(self):
        return "; ".join(", ".join(rooms) for _, rooms in self.layers)


FOLDERS = [
    # Editor/Editor.cpp (the application object) stands with App.
    Folder("Editor", [
        ("text and data", ["Edit", "Syntax", "Spell", "Search", "Messages"]),
        ("view", ["View"]),
        ("view commands", ["Dialogs", "Clip", "Print", "Export", "SearchCommands"]),
        ("document", ["Doc", "Formats", "Sections", "Tools"]),
        ("application", ["App"]),
    ], root_files={"Editor.cpp": "App"}, anywhere={"resource.h"}),
    Folder("Controls", [
        ("shell", ["Shell"]),
        ("folder listing", ["FolderList"]),
        ("controls", ["Toolbar", "TreeList", "PathBar"]),
        ("composed controls", ["FolderTree", "Select"]),
        ("dialogs", ["PathDialog"]),
    ]),
]

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".inl")


def sources(top):
    for folder, dirs, files in os.walk(top):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def room_of_file(folder, top, path):
    parts = os.path.relpath(path, top).split(os.sep)
    return parts[0] if len(parts) > 1 else folder.root_files.get(parts[0])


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


def check_folder(root, folder):
    """The rule breaks under root/<folder.name> as lines of text."""
    top = os.path.join(root, folder.name)
    name = folder.name
    layers = folder.layer_of()
    problems = []
    sideways = {}
    for path in sources(top):
        rel = os.path.relpath(path, root)
        if os.path.relpath(path, top) in folder.anywhere:
            continue
        source_room = room_of_file(folder, top, path)
        if source_room is None:
            problems.append(f"{rel}: file outside the rooms (move it into a room, or add it to "
                            f"root_files in scripts/check-layers.py)")
            continue
        if source_room not in layers:
            problems.append(f"{rel}: room {source_room}/ is not in the layer order (scripts/check-layers.py)")
            continue
        with open(path, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = folder.include.match(line)
                if not match:
                    continue
                target = match.group(1)
                where = f"{rel}:{number}"
                if target in folder.anywhere:
                    continue
                if "/" not in target:
                    problems.append(f"{where}: includes {name}/{target}, which lies in no room")
                    continue
                target_room = target.split("/", 1)[0]
                if target_room == source_room:
                    continue
                if target_room not in layers:
                    problems.append(f"{where}: includes {name}/{target}: room {target_room}/ is not in the layer order")
                elif layers[target_room] > layers[source_room]:
                    problems.append(
                        f"{where}: includes {name}/{target}: goes up from {source_room}/ "
                        f"({folder.layers[layers[source_room]][0]} layer) to {target_room}/ "
                        f"({folder.layers[layers[target_room]][0]} layer)")
                elif layers[target_room] == layers[source_room]:
                    sideways.setdefault(source_room, {}).setdefault(target_room, where)
    for circle in find_circles(sideways):
        steps = ", ".join(f"{a} -> {b} ({sideways[a][b]})" for a, b in zip(circle, circle[1:]))
        problems.append(f"rooms of one layer of {name}/ include each other: {' -> '.join(circle)}: {steps}")
    return problems


def check(root, folders=FOLDERS):
    """The rule breaks under every checked folder of root."""
    return [problem for folder in folders for problem in check_folder(root, folder)]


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
        "Controls/Loose.cpp": "",
        "Controls/Shell/Names.cpp": '#include "Controls/TreeList/Tree.h"\n',
        "Controls/TreeList/Tree.cpp": '#include "Controls/Shell/Names.h"\n#include "Controls/Toolbar/Bar.h"\n',
        "Controls/Toolbar/Bar.cpp": '#include "Controls/TreeList/Tree.h"\n',
    }
    expected = [
        "Editor/Edit/Engine.cpp:1: includes Editor/View/Grid.h: goes up from Edit/",
        "room Attic/ is not in the layer order",
        "Editor/App/Main.cpp:1: includes Editor/Attic/Old.h: room Attic/ is not in the layer order",
        "include each other: Clip -> Print -> Dialogs -> Clip: Clip -> Print (Editor/Clip/Paste.cpp:1)",
        "Controls/Loose.cpp: file outside the rooms",
        "Controls/Shell/Names.cpp:1: includes Controls/TreeList/Tree.h: goes up from Shell/",
        "of Controls/ include each other: Toolbar -> TreeList -> Toolbar",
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
        orders = "; ".join(f"{folder.name}/: {folder.order()}" for folder in FOLDERS)
        print(f"check-layers: {len(problems)} include(s) against the layer order "
              f"(lowest first, {orders})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
