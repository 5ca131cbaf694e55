#!/usr/bin/env python3
"""Keeps the README and the guide (docs/) true to the tree.

  scripts/check-docs.py                  every check below; one line per fault, status 1
  scripts/check-docs.py --write-options  writes the options table from the CMake files

What it checks, in README.md and every page of docs/:
- Every fenced block follows a marker on the line before it (blank lines between allowed):
    <!-- snippet: NAME -->  a test takes the block by that name (scripts/snippet.sh NAME):
                            the name must be used by a script or test, and a name shown on
                            two pages must be the same block on both;
    <!-- commands -->       each line runs a script of this tree with options that script
                            takes, cmake or ctest with a preset of CMakePresets.json, or
                            apt-get install of packages that scripts/packages-*.txt name;
    <!-- output -->         what a command prints;
    <!-- tree -->           a picture of the tree: every folder it names (name/, nested by
                            two spaces of indent) exists.
- Every relative link and image: the file or folder exists, and an anchor names a heading of
  the page it points to.
- Every path in a code span (a word with a slash, outside fenced blocks) exists in the tree,
  and <engine/NAME.h> is a public header; build outputs (build*/...) and the few names below
  that are not the tree's are let through.
- Every engine:: target named is one the CMake files define, every ENGINE_ name is used in
  the tree outside docs.
- The options table (between <!-- options: begin --> and <!-- options: end -->) is exactly
  the engine's ENGINE_ options and cache variables, generated from option(),
  cmake_dependent_option(), set(... CACHE ...) and find_*() in the engine's CMake files
  (those of other projects, such as examples/, are not the engine's), with each default and
  help text.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OPTIONS_PAGE = "docs/building.md"
OPTIONS_BEGIN = "<!-- options: begin -->"
OPTIONS_END = "<!-- options: end -->"

# Code-span words with a slash that name no file of this tree, by their first folder: an
# install prefix's layout, and a game's own folders in the guide's examples.
NOT_TREE_PATHS = {
    "lib": "an install prefix's libraries",
    "share": "an install prefix's data",
    "bin": "an install prefix's programs",
    "web": "a game's own web folder",
    "art": "a game's own image folder",
}

FENCE = re.compile(r"^(\s*)```(\S*)\s*$")
MARKER = re.compile(r"^\s*<!--\s*(snippet:\s*(?P<name>[\w-]+)|commands|output|tree)\s*-->\s*$")
TREE_ENTRY = re.compile(r"^( *)([\w.-]+(?:/[\w.-]+)*/)(\s|$)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(([^)\s]+)\)")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
PATH_WORD = re.compile(r"^[\w.-]+(/[\w.-]*)+$")

faults = []


def fault(where, message):
    faults.append(f"{where}: {message}")


def tree_files():
    """Tracked and new (not ignored) files, relative to the root."""
    out = subprocess.run(
        ["git", "-C", ROOT, "ls-files", "--cached", "--others", "--exclude-standard"],
        check=True, capture_output=True, text=True).stdout
    return [f for f in out.splitlines() if os.path.exists(os.path.join(ROOT, f))]


def pages():
    found = ["README.md"]
    for folder, _, files in os.walk(os.path.join(ROOT, "docs")):
        for name in sorted(files):
            if name.endswith(".md"):
                found.append(os.path.relpath(os.path.join(folder, name), ROOT))
    return sorted(set(found), key=lambda p: (p != "README.md", p))


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


# ---- Markdown ----

class Page:
    """A page split into prose lines (fenced blocks blanked) and its fenced blocks."""

    def __init__(self, path):
        self.path = path
        self.lines = read(path).split("\n")
        self.prose = list(self.lines)
        self.blocks = []  # (first line number, marker or None, language, text)
        inside = None
        for number, line in enumerate(self.lines):
            fence = FENCE.match(line)
            if inside is None and fence:
                inside = (number, fence.group(1), fence.group(2), [])
                self.prose[number] = ""
            elif inside is not None and line.strip() == "```":
                start, indent, language, body = inside
                self.blocks.append((start + 1, self.marker_before(start), language,
                                    "\n".join(l[len(indent):] if l.startswith(indent) else l
                                              for l in body)))
                inside = None
                self.prose[number] = ""
            elif inside is not None:
                inside[3].append(line)
                self.prose[number] = ""
        if inside is not None:
            fault(f"{path}:{inside[0] + 1}", "a fenced block that does not end")

    def marker_before(self, start):
        for line in reversed(self.lines[:start]):
            if line.strip():
                match = MARKER.match(line)
                return match if match else None
        return None

    def anchors(self):
        seen = {}
        result = set()
        for line in self.prose:
            heading = HEADING.match(line)
            if not heading:
                continue
            slug = slugify(heading.group(2))
            count = seen.get(slug, 0)
            seen[slug] = count + 1
            result.add(slug if count == 0 else f"{slug}-{count}")
        return result


def slugify(text):
    """The anchor a heading gets on the usual Markdown hosts: lower case, links and code
    marks dropped, punctuation out, spaces to hyphens."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = text.replace("`", "").lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


# ---- Checks ----

def check_blocks(page, snippets):
    for line, marker, _, text in page.blocks:
        where = f"{page.path}:{line}"
        if marker is None:
            fault(where, "a fenced block without a marker (<!-- snippet: NAME -->, "
                         "<!-- commands -->, <!-- output --> or <!-- tree -->) on the line "
                         "before it")
            continue
        name = marker.group("name")
        if name:
            snippets.setdefault(name, []).append((where, text))
        elif marker.group(1) == "commands":
            check_commands(page.path, line, text)
        elif marker.group(1) == "tree":
            check_tree(page.path, line, text)


def check_snippets(snippets, files):
    # Lines (continued lines joined) of the scripts and tests that take snippets: through
    # scripts/snippet.sh, or the guide_ helpers of scripts/guide-snippets.sh.
    users = []
    for f in files:
        if (f.startswith("scripts/") or f.startswith("tests/")) and f != "scripts/check-docs.py":
            try:
                text = read(f).replace("\\\n", " ")
            except UnicodeDecodeError:
                continue
            users.extend(l for l in text.split("\n") if "snippet" in l or "guide_" in l)
    for name, shown in sorted(snippets.items()):
        first_where, first_text = shown[0]
        for where, text in shown[1:]:
            if text != first_text:
                fault(where, f'the snippet "{name}" differs from the one at {first_where}')
        word = re.compile(r"(?<![\w-])" + re.escape(name) + r"(?![\w-])")
        if not any(word.search(l) for l in users):
            fault(first_where, f'no script or test takes the snippet "{name}"')


def package_names():
    names = set()
    for f in os.listdir(os.path.join(ROOT, "scripts")):
        if re.fullmatch(r"packages-[\w-]+\.txt", f):
            for line in read(f"scripts/{f}").split("\n"):
                if line.strip() and not line.startswith("#"):
                    names.add(line.split()[0])
    return names


def presets():
    import json
    data = json.loads(read("CMakePresets.json"))
    return {kind: {p["name"] for p in data.get(kind, []) if not p.get("hidden")}
            for kind in ("configurePresets", "buildPresets", "testPresets")}


def check_commands(path, first, text):
    for number, line in enumerate(text.split("\n")):
        command = line.split("#", 1)[0].strip()
        if not command:
            continue
        for part in command.split("&&"):
            check_command(f"{path}:{first + number + 1}", part.split())


def check_tree(path, first, text):
    folders = []  # the folder at each depth of indent
    for number, line in enumerate(text.split("\n")):
        entry = TREE_ENTRY.match(line)
        if not entry or len(entry.group(1)) % 2 or len(entry.group(1)) // 2 > len(folders):
            continue
        depth = len(entry.group(1)) // 2
        folders[depth:] = [entry.group(2)]
        folder = "".join(folders)
        if not os.path.isdir(os.path.join(ROOT, folder)):
            fault(f"{path}:{first + number + 1}", f"the tree names {folder}, which is no folder")


def check_command(where, words):
    if not words:
        return
    program = words[0]
    if "/" in program:
        path = os.path.join(ROOT, program)
        if not os.path.isfile(path) or not os.access(path, os.X_OK):
            fault(where, f"{program} is not a program of this tree")
            return
        text = read(program)
        for option in (w for w in words[1:] if w.startswith("--")):
            if option not in text:
                fault(where, f"{program} takes no option {option}")
    elif program == "apt-get":
        known = package_names()
        for package in (w for w in words[2:] if not w.startswith("-")):
            if package not in known:
                fault(where, f"the package {package} is in no scripts/packages-*.txt")
    elif program in ("cmake", "ctest"):
        if "--preset" in words[1:-1]:
            name = words[words.index("--preset") + 1]
            kind = {"ctest": "testPresets"}.get(program, "configurePresets")
            if "--build" in words:
                kind = "buildPresets"
            if name not in presets()[kind]:
                fault(where, f"no {kind[:-7]} preset {name} in CMakePresets.json")
    else:
        fault(where, f"{program}: not a command this check knows (a script of the tree, "
                     "cmake, ctest or apt-get)")


def check_links(page, anchors_of):
    base = os.path.dirname(page.path)
    for number, line in enumerate(page.prose):
        for match in LINK.finditer(CODE_SPAN.sub("", line)):
            target = match.group(1)
            if re.match(r"^[a-z]+:", target):
                continue  # a URL: not this tree's to check
            where = f"{page.path}:{number + 1}"
            path, _, anchor = target.partition("#")
            resolved = os.path.normpath(os.path.join(base, path)) if path else page.path
            if not os.path.exists(os.path.join(ROOT, resolved)):
                fault(where, f"the link {target} names no file or folder ({resolved})")
                continue
            if anchor:
                if not resolved.endswith(".md"):
                    fault(where, f"the link {target} has an anchor into a file that is not a page")
                elif anchor not in anchors_of(resolved):
                    fault(where, f"the link {target}: {resolved} has no heading #{anchor}")


def check_spans(page):
    for number, line in enumerate(page.prose):
        for match in CODE_SPAN.finditer(line):
            where = f"{page.path}:{number + 1}"
            span = match.group(2).strip()
            header = re.fullmatch(r"<(engine/[\w.]+)>", span)
            if header:
                if not os.path.isfile(os.path.join(ROOT, "include", header.group(1))):
                    fault(where, f"{span} is not a public header (include/{header.group(1)})")
                continue
            for word in span.split():
                word = word.split("=", 1)[-1].strip(",;:()\"'")
                if not PATH_WORD.match(word):
                    continue
                first = word.split("/", 1)[0]
                if first.startswith("build") or first in NOT_TREE_PATHS:
                    continue
                if not os.path.exists(os.path.join(ROOT, word)):
                    fault(where, f"the path {word} is not in the tree")


def check_names(page, targets, engine_names):
    text = "\n".join(page.lines)
    for target in sorted(set(re.findall(r"engine::(\w+)", text))):
        if target not in targets:
            fault(page.path, f"engine::{target} is no target the CMake files define")
    for name in sorted(set(re.findall(r"\bENGINE_[A-Z0-9_]+\b", text))):
        if name not in engine_names:
            fault(page.path, f"{name} is named nowhere in the tree outside docs")


# ---- CMake ----

def cmake_files(files):
    """The engine's own CMake files: every CMakeLists.txt and .cmake file but those of a
    folder that is a project of its own (a game's, a test's subproject)."""
    lists = [f for f in files if os.path.basename(f) == "CMakeLists.txt"
             or f.endswith(".cmake") or f.endswith(".cmake.in")]
    others = set()
    for f in lists:
        folder = os.path.dirname(f)
        if folder and os.path.basename(f) == "CMakeLists.txt" and re.search(
                r"^\s*project\s*\(", strip_comments(read(f)), re.M | re.I):
            others.add(folder + "/")
    return [f for f in lists if not any(f.startswith(o) for o in others)]


def strip_comments(text):
    out = []
    for line in text.split("\n"):
        quoted = False
        for i, c in enumerate(line):
            if c == '"':
                quoted = not quoted
            elif c == "#" and not quoted:
                line = line[:i]
                break
        out.append(line)
    return "\n".join(out)


def commands(text, names):
    """(command, arguments) for each call of the named commands."""
    text = strip_comments(text)
    pattern = re.compile(r"\b(" + "|".join(names) + r")\s*\(", re.I)
    for match in pattern.finditer(text):
        i, depth, quoted, args, current = match.end(), 1, False, [], None
        while i < len(text) and depth > 0:
            c = text[i]
            if quoted:
                if c == "\\" and i + 1 < len(text):
                    current += text[i:i + 2]
                    i += 1
                elif c == '"':
                    quoted = False
                    args.append(current)
                    current = None
                else:
                    current += c
            elif c == '"':
                quoted, current = True, ""
            elif c.isspace() or c in "()":
                if current is not None:
                    args.append(current)
                    current = None
                depth += {"(": 1, ")": -1}.get(c, 0)
            else:
                current = (current or "") + c
            i += 1
        yield match.group(1).lower(), args


def options(files):
    """[(name, default, help)] of the engine's ENGINE_ options and cache variables."""
    found = {}
    order = sorted(cmake_files(files), key=lambda f: (f != "CMakeLists.txt", f))
    for f in order:
        for command, args in commands(read(f), ["option", "cmake_dependent_option", "set",
                                                "find_program", "find_path", "find_library"]):
            if not args or not args[0].startswith("ENGINE_"):
                continue
            name = args[0]
            if command == "option":
                row = (args[1] if len(args) > 1 else "", show(args[2] if len(args) > 2 else "OFF"))
            elif command == "cmake_dependent_option":
                where = " and ".join(f"`{c}`" for c in args[3].split(";"))
                row = (args[1], f"{show(args[2])} where {where}, else {show(args[4])}")
            elif command == "set":
                if "CACHE" not in args:
                    continue
                at = args.index("CACHE")
                if args[at + 1] == "INTERNAL":
                    continue
                row = (args[at + 2] if len(args) > at + 2 else "",
                       show(" ".join(args[1:at])) if at > 1 else '`""`')
            else:
                help_text = args[args.index("DOC") + 1] if "DOC" in args else ""
                row = (help_text, "found")
            if not row[0]:
                fault(f, f"{name} has no help text")
            if name in found and found[name][1:] != (row[1],):
                if found[name][1] != row[1]:
                    fault(f, f"{name} is defined twice with different defaults")
                continue
            found.setdefault(name, (f, row[1], row[0]))
    return [(name, default, help_text) for name, (_, default, help_text) in found.items()]


def show(value):
    if value == "${PROJECT_IS_TOP_LEVEL}":
        return "top level"
    if value == "":
        return '`""`'
    return f"`{value}`"


def options_table(files):
    rows = ["| option | default | what it does |", "|---|---|---|"]
    for name, default, help_text in options(files):
        rows.append(f"| `{name}` | {default} | {help_text.replace('|', '/')} |")
    return "\n".join(rows)


def options_in_page():
    text = read(OPTIONS_PAGE)
    if OPTIONS_BEGIN not in text or OPTIONS_END not in text:
        fault(OPTIONS_PAGE, f"no {OPTIONS_BEGIN} ... {OPTIONS_END}")
        return None, text
    start = text.index(OPTIONS_BEGIN) + len(OPTIONS_BEGIN)
    return text[start:text.index(OPTIONS_END)].strip("\n"), text


def cmake_targets(files):
    targets = set()
    for f in cmake_files(files):
        text = strip_comments(read(f))
        targets.update(re.findall(r"add_library\s*\(\s*engine::(\w+)\s+ALIAS", text))
        targets.update(re.findall(r"engine_add_driver\s*\(\s*NAME\s+(\w+)", text))
    return targets


def names_outside_docs(files):
    names = set()
    for f in files:
        if f.endswith(".md") or f.startswith("docs/") or f == "scripts/check-docs.py":
            continue
        try:
            names.update(re.findall(r"\bENGINE_[A-Z0-9_]+\b", read(f)))
        except (UnicodeDecodeError, IsADirectoryError):
            continue
    return names


def main():
    files = tree_files()
    table = options_table(files)
    if sys.argv[1:] == ["--write-options"]:
        current, text = options_in_page()
        if current is not None:
            start = text.index(OPTIONS_BEGIN) + len(OPTIONS_BEGIN)
            text = text[:start] + "\n" + table + "\n" + text[text.index(OPTIONS_END):]
            with open(os.path.join(ROOT, OPTIONS_PAGE), "w", encoding="utf-8") as f:
                f.write(text)
        for line in faults:
            print(f"check-docs: {line}", file=sys.stderr)
        return 1 if faults else 0
    elif sys.argv[1:]:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    else:
        current, _ = options_in_page()
        if current is not None and current != table:
            fault(OPTIONS_PAGE, "the options table differs from the CMake files; "
                                "scripts/check-docs.py --write-options writes it:\n" + table)
    parsed = {}

    def page(path):
        if path not in parsed:
            parsed[path] = Page(path)
        return parsed[path]

    snippets = {}
    targets = cmake_targets(files)
    engine_names = names_outside_docs(files)
    for path in pages():
        p = page(path)
        check_blocks(p, snippets)
        check_links(p, lambda target: page(target).anchors())
        check_spans(p)
        check_names(p, targets, engine_names)
    check_snippets(snippets, files)
    for line in faults:
        print(f"check-docs: {line}", file=sys.stderr)
    if faults:
        return 1
    print(f"check-docs: {len(pages())} pages, {len(snippets)} snippets, every link, path, "
          "name and the options table true")
    return 0


if __name__ == "__main__":
    sys.exit(main())
