#!/usr/bin/env python3
"""Checks every `#include "sub/..."` line under src/ against the subsystem table of README.md.

The table (section "Subsystems and their edges") names each subsystem and the subsystems it may
use; a subsystem may also use whatever those use. On top of the table:
  - core files (src/<sub>/*) include core headers only, never ui/ or render/;
  - render files (src/<sub>/render/) include core and render headers, never ui/;
  - ui files (src/<sub>/ui/) include core, render and ui headers;
  - src/main.cpp, the program entry, may include anything.
Prints one line per offending include and exits 1 if there is any; exits 2 if the table cannot be
read.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLE_HEADING = "### Subsystems and their edges"
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
NAME = re.compile(r"`([a-z_]+)`")
SOURCE_SUFFIXES = {".h", ".cpp", ".inc"}


def read_table(readme):
    lines = readme.read_text(encoding="utf-8").splitlines()
    try:
        start = lines.index(TABLE_HEADING)
    except ValueError:
        sys.exit(f"check_includes: {readme} has no heading \"{TABLE_HEADING}\"")
    edges = {}
    in_table = False
    for line in lines[start + 1:]:
        if not line.startswith("|"):
            if in_table:
                break
            continue
        in_table = True
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) < 3 or set(cells[0]) <= set("-: "):
            continue
        names = NAME.findall(cells[0])
        if len(names) != 1:
            continue  # the header row
        edges[names[0]] = set(NAME.findall(cells[2]))
    if not edges:
        sys.exit(f"check_includes: the table under \"{TABLE_HEADING}\" in {readme} is empty")
    for sub, uses in edges.items():
        unknown = uses - edges.keys()
        if unknown:
            sys.exit(f"check_includes: {sub} may use {sorted(unknown)}, which the table does not list")
    return edges


def closure(edges):
    allowed = {}
    for sub in edges:
        seen, todo = set(), list(edges[sub])
        while todo:
            other = todo.pop()
            if other not in seen:
                seen.add(other)
                todo.extend(edges[other])
        if sub in seen:
            sys.exit(f"check_includes: the table has a cycle through {sub}")
        allowed[sub] = seen | {sub}
    return allowed


def layer(parts):
    """The layer of a path below src/ or of an included path: core, render or ui."""
    if len(parts) > 2 and parts[1] in ("render", "ui"):
        return parts[1]
    return "core"


LAYERS_ALLOWED = {"core": {"core"}, "render": {"core", "render"}, "ui": {"core", "render", "ui"}}


def main():
    src = ROOT / "src"
    allowed = closure(read_table(ROOT / "README.md"))
    problems = []
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        if folder.name not in allowed:
            problems.append(f"src/{folder.name}/: a folder the subsystem table of README.md does not list")
    for path in sorted(src.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        rel = path.relative_to(src)
        if len(rel.parts) == 1:
            continue  # the program entry
        sub, own_layer = rel.parts[0], layer(rel.parts)
        if sub not in allowed:
            continue  # reported above
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = pathlib.PurePosixPath(match.group(1)).parts
            if len(target) < 2 or not (src / target[0]).is_dir():
                continue  # a header of the same folder, a generated one or a third-party one
            where = f"src/{rel.as_posix()}:{number}: {match.group(1)}"
            if target[0] not in allowed:
                problems.append(f"{where}: {target[0]} is not in the subsystem table")
            elif target[0] not in allowed[sub]:
                problems.append(f"{where}: {sub} may not use {target[0]}")
            elif layer(target) not in LAYERS_ALLOWED[own_layer]:
                problems.append(f"{where}: a {own_layer} file may not include a {layer(target)} header")
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_includes: {len(problems)} include(s) break the subsystem table of README.md")
        return 1
    print("check_includes: every include follows the subsystem table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
