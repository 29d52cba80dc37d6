#!/usr/bin/env python3
"""Compares the C and C++ scanner's entries with universal-ctags' tags of the
same files, by name and by line.

Usage:
  scan-compare.py check <files> <entries> <differences> <new>
  scan-compare.py recall <files> <entries>

<files> holds one path a line; <entries> is ScanFilesBench's output ("<file
index>\t<1-based line>\t<entry>").  The tags come from running ctags
(universal-ctags) over the same files.

An entry stands on its head when its own name (the last part of a qualified
name, without template arguments) stands in the head that begins at the
entry's line: that line and the lines after it up to the first one that
holds ';', '{' or '}', before any empty line.  Comments, literals and
directives are no part of a head.  A tag is found when an entry of its file
with its name has the tag's line in its head and the name on that line.

check: fails when an entry does not stand on its head ("line"), when an
entry on its head names nothing that ctags knows there ("made-up": no tag
of any kind with its name has a line in the head, in the file as it is or
with its conditional directives blanked, so that every branch is read as
the scanner reads them), or when a function, class, struct or union that
ctags lists and the scanner's scope holds is not found ("missing"), unless
<differences> lists it; it also
fails when <differences> lists one that no longer occurs.  The differences
found are written to <new> in the form of <differences>, so that the two
can be compared.  Tags outside the scanner's scope are counted by reason:
lambdas and types without a name, anything inside a function's body,
anything in a namespace without a name, types defined in a typedef with
their members, and anything inside an 'extern "C++"' block.

recall: prints the share of ctags' function definitions in the scanner's
scope that are found.
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

SCOPE_KINDS = {"function", "prototype", "class", "struct", "union"}
# A head longer than this is taken as no head.
MAX_HEAD_LINES = 40

LITERAL_OR_COMMENT = re.compile(r'"(?:\\.|[^"\\])*"?|\'(?:\\.|[^\'\\])*\'?|//.*|/\*.*?\*/|/\*.*')


def read_lines(path):
    """The file's lines, split at CR LF, LF or CR as the editor splits them."""
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    lines = re.split(r"\r\n|\n|\r", text)
    if lines and lines[-1] == "":
        lines.pop()
    return lines


class Source:
    """A file's lines as code: comments and literals blanked, with the
    lines that are empty and the lines of directives marked."""

    def __init__(self, path):
        self.code, self.empty, self.directive = [], [], []
        self.lines = read_lines(path)
        in_comment = continued = False
        for line in self.lines:
            self.empty.append(line.strip() == "")
            text = line
            if in_comment:
                end = text.find("*/")
                if end < 0:
                    self.code.append("")
                    self.directive.append(continued)
                    continue
                text = " " * (end + 2) + text[end + 2:]
                in_comment = False
            directive = continued or text.lstrip().startswith("#")
            continued = directive and line.endswith("\\")
            parts = []
            at = 0
            for match in LITERAL_OR_COMMENT.finditer(text):
                parts.append(text[at:match.start()])
                token = match.group()
                if token.startswith("/*") and not token.endswith("*/") or token == "/*/":
                    in_comment = True
                parts.append(" " * len(token) if token.startswith(("/", '"', "'")) else token)
                at = match.end()
            parts.append(text[at:])
            self.code.append("".join(parts))
            self.directive.append(directive)
        self.extern_cpp = self.extern_cpp_lines()

    def extern_cpp_lines(self):
        """The 1-based lines inside the braces of 'extern "C++" {' blocks."""
        inside = set()
        depth, opened = 0, []
        pending = False
        for i, code in enumerate(self.code):
            if self.directive[i]:
                continue
            if re.search(r'(?<![\w$])extern\s*"C\+\+"', self.lines[i]):
                pending = True
            if opened:
                inside.add(i + 1)
            for c in code:
                if c == "{":
                    depth += 1
                    if pending:
                        opened.append(depth)
                        pending = False
                elif c == "}":
                    if opened and opened[-1] == depth:
                        opened.pop()
                    depth -= 1
                elif c == ";":
                    pending = False
        return inside

    def head(self, first):
        """The 1-based lines of the head that begins at line `first`."""
        lines = []
        for number in range(first, min(first + MAX_HEAD_LINES, len(self.code) + 1)):
            i = number - 1
            if number > first and self.empty[i]:
                break
            if self.directive[i]:
                continue
            lines.append(number)
            if any(c in self.code[i] for c in ";{}"):
                break
        return lines

    def in_typedef(self, number, name):
        """True when the type named on the line (1-based) is defined in a
        typedef: "typedef" begins its statement."""
        code = self.code[number - 1]
        match = re.search(r"(?<![\w$])" + re.escape(name) + r"(?![\w$])", code)
        text = code[: match.start()] if match else code
        for i in range(number - 2, max(number - 5, -1), -1):
            if any(c in text for c in ";{}"):
                break
            if self.empty[i] or self.directive[i]:
                break
            text = self.code[i] + " " + text
        text = re.split(r"[;{}]", text)[-1]
        return re.search(r"(?<![\w$])typedef(?![\w$])", text) is not None

    def names_on(self, number, name):
        """True when the name stands on the line (1-based) as code."""
        if number < 1 or number > len(self.code):
            return False
        code = self.code[number - 1]
        if name.startswith('operator""'):
            # A literal operator's name holds a literal, which the code blanks.
            code = self.lines[number - 1]
        if name.startswith("operator") or name.startswith("~"):
            squeezed = re.sub(r"\s+", "", code)
            at = squeezed.find(name)
            while at >= 0:
                end = at + len(name)
                if end >= len(squeezed) or not (squeezed[end].isalnum() or squeezed[end] == "_") \
                        or name[-1] in "=<>!+-*/%^&|~,()[]":
                    return True
                at = squeezed.find(name, at + 1)
            return False
        return re.search(r"(?<![\w$])" + re.escape(name) + r"(?![\w$])", code) is not None


def own_name(entry):
    """The entry's own name: the last part of a qualified name, without
    template arguments (an operator's name stays whole), blanks removed."""
    at = entry.find("operator")
    while at >= 0:
        before = entry[at - 1] if at > 0 else ":"
        after = entry[at + 8] if at + 8 < len(entry) else ""
        if before in ": " and not (after.isalnum() or after == "_"):
            return entry[at:].replace(" ", "")
        at = entry.find("operator", at + 1)
    depth, start = 0, 0
    for i, c in enumerate(entry):
        if c == "<":
            depth += 1
        elif c == ">":
            depth = max(0, depth - 1)
        elif depth == 0 and entry.startswith("::", i):
            start = i + 2
    name = entry[start:]
    if "<" in name:
        name = name[: name.index("<")]
    return name.replace(" ", "")


def tag_name(name):
    return name.replace(" ", "")


CONDITIONAL = re.compile(r"\s*#\s*(if|ifdef|ifndef|elif|elifdef|elifndef|else|endif)\b")


def known_names(files):
    """The lines at which ctags tags each name, of any kind, by (file,
    name): in the files as they are and in copies whose conditional
    directives are blank lines, where ctags reads every branch."""
    known = collections.defaultdict(set)
    with tempfile.TemporaryDirectory() as work:
        copies = {}
        for i, path in enumerate(files):
            copy = os.path.join(work, str(i))
            with open(path, "rb") as f, open(copy, "wb") as out:
                for line in f.read().split(b"\n"):
                    out.write(b"" if CONDITIONAL.match(line.decode("latin-1")) else line)
                    out.write(b"\n")
            copies[copy] = path
        listed = os.path.join(work, "list")
        with open(listed, "w", encoding="utf-8") as f:
            f.write("".join(path + "\n" for path in list(files) + list(copies)))
        output = subprocess.run(
            ["ctags", "-f", "-", "--language-force=C++", "--kinds-C++=*", "-x",
             "--_xformat=%{input}\t%{line}\t%{name}", "-L", listed],
            check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode("latin-1")
    for line in output.splitlines():
        fields = line.split("\t")
        if len(fields) >= 3:
            path = copies.get(fields[0], fields[0])
            known[(path, tag_name(fields[2]))].add(int(fields[1]))
    return known


Entry = collections.namedtuple("Entry", "path line name text head")


def read_entries(files, path, sources):
    entries = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            index, number, text = line.rstrip("\n").split("\t", 2)
            file = files[int(index)]
            source = sources[file]
            entries.append(Entry(file, int(number), own_name(text), text, source.head(int(number))))
    return entries


def out_of_scope(tag, sources, function_scopes, typedef_scopes):
    """Why the scanner's scope does not hold the tag, or None."""
    path, number, name, kind, scope_kind, scope = tag
    if name.startswith("__anon"):
        return "lambdas and types without a name"
    parts = scope.split("::") if scope else []
    functions = function_scopes.get(path, ())
    if scope_kind in ("function", "prototype") or any(
            "::".join(parts[:n]) in functions for n in range(1, len(parts) + 1)):
        return "inside a function's body"
    if any("::".join(parts[:n]) in typedef_scopes.get(path, ()) for n in range(1, len(parts) + 1)) or \
            (kind in ("struct", "union", "class") and qualified(tag) in typedef_scopes.get(path, ())):
        return "types defined in a typedef and their members"
    if number in sources[path].extern_cpp:
        return 'inside extern "C++" blocks, which the scanner passes over'
    if any(part.startswith("__anon") for part in parts):
        return "inside a namespace or type without a name"
    return None


def qualified(tag):
    return tag[5] + "::" + tag[2] if tag[5] else tag[2]


def read_tags(files_path):
    """ctags' functions, prototypes, classes, structs and unions of the
    files, each read as C++ (headers without an extension too)."""
    output = subprocess.run(
        ["ctags", "-f", "-", "--language-force=C++", "--kinds-C++=fpcsu", "-x",
         "--_xformat=%{input}\t%{line}\t%{name}\t%{kind}\t%{scopeKind}\t%{scope}", "-L", files_path],
        check=True, stdout=subprocess.PIPE).stdout.decode("latin-1")
    tags = []
    for line in output.splitlines():
        fields = line.split("\t")
        fields += [""] * (6 - len(fields))
        file, number, name, kind, scope_kind, scope = fields[:6]
        if kind in SCOPE_KINDS:
            tags.append((file, int(number), name, kind, scope_kind, scope))
    return tags


def compare(files_path, entries_path):
    files = [line.rstrip("\n") for line in open(files_path, encoding="utf-8")]
    sources = {file: Source(file) for file in files}
    entries = read_entries(files, entries_path, sources)
    tags = read_tags(files_path)
    function_scopes = collections.defaultdict(set)
    typedef_scopes = collections.defaultdict(set)
    for tag in tags:
        file, number, name, kind = tag[:4]
        if kind == "function":
            function_scopes[file].add(qualified(tag))
        elif kind in ("struct", "union", "class") and sources[file].in_typedef(number, name):
            typedef_scopes[file].add(qualified(tag))
    by_name = collections.defaultdict(list)
    for i, entry in enumerate(entries):
        by_name[(entry.path, entry.name)].append(i)
    on_head = [any(sources[e.path].names_on(n, e.name) for n in e.head) for e in entries]
    taken = [False] * len(entries)
    outside = collections.Counter()
    missing, found = [], collections.Counter()
    for tag in tags:
        reason = out_of_scope(tag, sources, function_scopes, typedef_scopes)
        if reason:
            outside[reason] += 1
            continue
        file, number, name, kind = tag[:4]
        source = sources.get(file)
        best = None
        for i in by_name.get((file, tag_name(name)), ()):
            e = entries[i]
            if not taken[i] and number in e.head and (best is None or e.line > entries[best].line):
                best = i
        if best is not None and source.names_on(number, tag_name(name)):
            taken[best] = True
            found[kind] += 1
        else:
            missing.append(("missing", file, number, tag_name(name), kind))
    wrong = [("line", e.path, e.line, e.name, e.text) for e, ok in zip(entries, on_head) if not ok]
    known = known_names(files)
    made_up, extra = [], 0
    for i, e in enumerate(entries):
        if on_head[i] and not taken[i]:
            if known.get((e.path, e.name), set()).isdisjoint(e.head):
                made_up.append(("made-up", e.path, e.line, e.name, e.text))
            else:
                extra += 1
    return files, entries, tags, outside, found, missing, wrong, made_up, extra


def difference_line(kind, path, number, name, what):
    return f"{kind}\t{path}\t{number}\t{name}\t{what}"


def read_differences(path):
    listed = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                listed.add(line)
    return listed


def check(files_path, entries_path, differences_path, new_path):
    files, entries, tags, outside, found, missing, wrong, made_up, extra = compare(files_path, entries_path)
    wrong += made_up
    actual = [difference_line(*d) for d in wrong + missing]
    listed = read_differences(differences_path)
    kinds = collections.Counter(d[0] + " " + d[4] if d[0] == "missing" else d[0] for d in wrong + missing)
    print(f"scan-compare: {len(files)} files, {len(entries)} entries, {len(tags)} ctags tags "
          f"(functions, prototypes, classes, structs, unions)")
    print(f"  found by the scanner at their lines: {sum(found.values())} "
          f"({', '.join(f'{k} {v}' for k, v in sorted(found.items()))})")
    print(f"  outside the scanner's scope: {sum(outside.values())} "
          f"({', '.join(f'{k}: {v}' for k, v in sorted(outside.items()))})")
    print(f"  entries on their own heads that ctags knows by another kind or outside the scope: {extra}")
    print(f"  differences: {len(actual)} "
          f"({', '.join(f'{k} {v}' for k, v in sorted(kinds.items())) or 'none'})")
    with open(new_path, "w", encoding="utf-8") as f:
        f.write("".join(line + "\n" for line in sorted(actual)))
    new = sorted(set(actual) - listed)
    gone = sorted(listed - set(actual))
    for line in new:
        print("  new difference: " + line.replace("\t", " "))
    for line in gone:
        print("  listed difference no longer found: " + line.replace("\t", " "))
    if new or gone:
        print(f"scan-compare: FAILED: {len(new)} new, {len(gone)} gone; the differences found are in "
              f"{new_path}: take what a change gained or meant into {differences_path}")
        return 1
    print("scan-compare: the differences are the listed ones")
    return 0


def recall(files_path, entries_path):
    files, entries, tags, outside, found, missing, wrong, made_up, extra = compare(files_path, entries_path)
    lost = sum(1 for m in missing if m[4] == "function")
    share = 100.0 * found["function"] / (found["function"] + lost) if found["function"] + lost else 0.0
    print(f"recall: the scanner lists {found['function']} of the {found['function'] + lost} function "
          f"definitions that ctags lists in its scope, at their lines ({share:.1f}%); "
          f"{len(wrong)} entries stand on no head of their name")
    return 0


def main(argv):
    if len(argv) == 6 and argv[1] == "check":
        return check(*argv[2:])
    if len(argv) == 4 and argv[1] == "recall":
        return recall(*argv[2:])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
