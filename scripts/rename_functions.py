#!/usr/bin/env python3
"""Renames free functions everywhere in the C++ sources (src/, tests/, bench/, fuzz/, generators/).

  scripts/rename_functions.py LIST            rename every function LIST names
  scripts/rename_functions.py --dry-run LIST  print, per name, the files it would change
  scripts/rename_functions.py --skip GLOB ... LIST
                                              leave the names that occur in a file matching a
                                              glob (e.g. 'src/chain/*') for later: listed, not
                                              renamed
  scripts/rename_functions.py --skip-from FILE LIST
                                              the same with the globs read from FILE, one a line

  scripts/rename_functions.py --types LIST    the same for class names
  scripts/rename_functions.py --finish LIST   finish renames already made: rename what still
                                              uses an old name (work merged after the rename)
                                              although the new name exists by now

LIST holds one name a line, `OldName` (the new name is the old one with its first letter, or its
leading run of capitals before a lower-case letter, made lower case: FindPipeSlope ->
findPipeSlope, XmlEscaped -> xmlEscaped) or `OldName newName`; `#` starts a comment. A name is
replaced as a whole identifier, in code and comments alike. A name that is also used as a member
(`.Name`, `->Name`), a type (`struct Name`, `class Name`, `enum Name`) or that the new name
already exists beside is refused and reported: those need a look by hand. Build and run the
tests afterwards.
"""
import argparse
import fnmatch
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ("src", "tests", "bench", "fuzz", "generators")
SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")


def camel(name):
    m = re.match(r"([A-Z]+)([A-Z][a-z].*)", name)
    if m and len(m.group(1)) > 1:
        # A leading abbreviation: "XMLText" -> "xmlText"; a single capital: "FindX" -> "findX".
        return m.group(1).lower() + m.group(2)
    return name[0].lower() + name[1:]


def read_list(path):
    pairs = []
    for raw in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        parts = line.split()
        if len(parts) > 2:
            sys.exit(f"rename_functions: not a name or a pair of names: {raw!r}")
        pairs.append((parts[0], parts[1] if len(parts) == 2 else camel(parts[0])))
    return pairs


def sources():
    for folder in FOLDERS:
        base = ROOT / folder
        if base.is_dir():
            for path in sorted(base.rglob("*")):
                if path.suffix in SUFFIXES and path.is_file():
                    yield path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("list")
    parser.add_argument("--dry-run", action="store_true")
    parser.add_argument("--types", action="store_true",
                        help="the names are classes: a type declaration of the name is expected")
    parser.add_argument("--finish", action="store_true",
                        help="the new names exist already: rename the old names left over")
    parser.add_argument("--skip", action="append", default=[], metavar="GLOB")
    parser.add_argument("--skip-from", metavar="FILE",
                        help="globs as --skip takes them, one a line")
    args = parser.parse_args()
    if args.skip_from:
        args.skip += [g.strip() for g in pathlib.Path(args.skip_from).read_text().splitlines()
                      if g.strip() and not g.startswith("#")]

    texts = {path: path.read_text(encoding="utf-8") for path in sources()}
    renamed = []
    left = []
    refused = []
    for old, new in read_list(args.list):
        word = re.compile(r"\b" + re.escape(old) + r"\b")
        files = [p for p, t in texts.items() if word.search(t)]
        rel = [p.relative_to(ROOT).as_posix() for p in files]
        clash = re.compile(r"(?:\.|->)[ \t]*" + re.escape(old) + r"\b|\b(?:struct|class|enum(?:\s+class)?)\s+"
                           + re.escape(old) + r"\b")
        if not files:
            if not args.finish:
                refused.append((old, "not found"))
            continue
        if not args.types and any(clash.search(texts[p]) for p in files):
            refused.append((old, "also a member or a type name"))
            continue
        if not args.finish and any(re.search(r"\b" + re.escape(new) + r"\b", t)
                                   for t in texts.values()):
            refused.append((old, f"{new} exists already"))
            continue
        if any(fnmatch.fnmatch(r, g) for r in rel for g in args.skip):
            left.append((old, new, rel))
            continue
        renamed.append((old, new, rel))
        if not args.dry_run:
            for p in files:
                texts[p] = word.sub(new, texts[p])
                p.write_text(texts[p], encoding="utf-8")
    for old, new, rel in renamed:
        print(f"{'would rename' if args.dry_run else 'renamed'} {old} -> {new}: {', '.join(rel)}")
    for old, new, rel in left:
        print(f"left {old} -> {new}: {', '.join(rel)}")
    for old, why in refused:
        print(f"refused {old}: {why}", file=sys.stderr)
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main())
