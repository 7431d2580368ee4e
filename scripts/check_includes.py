#!/usr/bin/env python3
"""Checks that every folder includes only what the folder table of docs/design.md lets it.

Each row of that table names a folder in its first cell and, in its last, what the folder may
include: project folders and files in backticks (inside platform/, `ui/` means platform/ui/),
and libraries by name; "`X` only in `A`, `B`" lets only the files named A, B include X. A folder
may always include its own files. Prints each include that its row does not allow, and exits 1
when there is one.

    python3 scripts/check_includes.py [SOURCE_DIR]
"""

import pathlib
import re
import sys

# The headers by which a library is included.
LIBRARIES = {
    "ICU": r"unicode/",
    "Cairo": r"cairo[.-]",
    "Pango": r"pango/",
    "librsvg": r"librsvg/",
    "Xlib": r"X11/",
    "ATK": r"(atk/|atk-bridge\.h)",
    "pugixml": r"pugixml\.hpp",
    "yaml-cpp": r"yaml-cpp/",
    "CLI11": r"CLI/",
}


class Row:
    def __init__(self, folder):
        self.folder = folder  # such as "platform/ui/" or "screens/"
        self.allowed = []  # project folders and files, from the source folder
        self.libraries = set()
        self.only = {}  # a folder, file or library: the file names (without extension) allowed it

    def permits(self, source, include, library):
        stem = source.stem
        if library is not None:
            if library in self.only:
                return stem in self.only[library]
            return library in self.libraries
        if include.startswith(self.folder):
            return True
        for item, stems in self.only.items():
            if include.startswith(item) and stem in stems:
                return True
        return any(include == item or (item.endswith("/") and include.startswith(item)) for item in self.allowed)


def resolve(item, row_folder, root):
    # Inside platform/, a folder is named from platform/: `ui/` is platform/ui/.
    if row_folder.startswith("platform/") and not item.startswith("platform/"):
        inside = "platform/" + item
        if (root / inside).exists():
            return inside
    return item


def rows(design, root):
    table = design.split("## Folder layout", 1)[1].split("\n## ", 1)[0]
    found = []
    for line in table.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) < 3 or not cells[0].startswith("`"):
            continue
        first = re.findall(r"`([^`]+)`", cells[0])[0]
        parts = first.split("/")
        folder = "/".join(parts[:2]) + "/" if parts[0] == "platform" else parts[0] + "/"
        if not (root / folder).is_dir() or cells[-1] == "—":
            continue
        row = Row(folder)
        for part in cells[-1].split(";"):
            names = re.findall(r"`([^`]+)`", part)
            libraries = [name for name in LIBRARIES if re.search(r"(?<![\w-])" + re.escape(name) + r"(?![\w-])", part)]
            if " only in " in part:
                before, after = part.split(" only in ", 1)
                subjects = re.findall(r"`([^`]+)`", before) or [name for name in libraries if name in before]
                stems = set(re.findall(r"`([^`]+)`", after))
                for subject in subjects:
                    key = subject if subject in LIBRARIES else resolve(subject, folder, root)
                    row.only[key] = stems
                continue
            row.allowed += [resolve(name, folder, root) for name in names]
            row.libraries.update(libraries)
        found.append(row)
    return found


def library_of(header):
    for name, pattern in LIBRARIES.items():
        if re.match(pattern, header):
            return name
    return None


def includes_of(source, root):
    """The project files and libraries that source includes itself, with their line numbers."""
    found = []
    for number, line in enumerate(source.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        match = re.match(r'\s*#\s*include\s*([<"])([^>"]+)[>"]', line)
        if not match:
            continue
        quoted, header = match.group(1) == '"', match.group(2)
        if not quoted:
            library = library_of(header)
            if library is not None:  # not the standard library or the system's
                found.append((number, header, library))
            continue
        if "/" not in header:
            header = (source.parent / header).relative_to(root).as_posix()  # beside the file
        if (root / header).is_file():
            found.append((number, header, None))
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    table = sorted(rows((root / "docs/design.md").read_text(encoding="utf-8"), root), key=lambda r: -len(r.folder))
    if not table:
        print("check_includes: no folder table in docs/design.md", file=sys.stderr)
        return 1
    graph = {}
    for source in sorted(root.glob("**/*")):
        relative = source.relative_to(root).as_posix()
        if source.suffix in (".h", ".cpp") and not relative.startswith("build/"):
            graph[relative] = includes_of(source, root)
    wrong = 0
    for relative, direct in graph.items():
        row = next((r for r in table if relative.startswith(r.folder)), None)
        if row is None:
            continue
        source = pathlib.Path(relative)
        for number, header, library in direct:
            if not row.permits(source, header, library):
                print(f"{relative}:{number}: includes {header}, which {row.folder} may not (docs/design.md)")
                wrong += 1
        # What the project headers it includes bring with them counts too (libraries aside: a
        # header may hold a library's types for the files of its own folder).
        seen, pending = set(), [(header, header) for _, header, library in direct if library is None]
        while pending:
            header, through = pending.pop()
            if header in seen:
                continue
            seen.add(header)
            if header != through and not row.permits(source, header, None):
                print(f"{relative}: reaches {header} through {through}, which {row.folder} may not (docs/design.md)")
                wrong += 1
            pending += [(h, through) for _, h, lib in graph.get(header, []) if lib is None]
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
