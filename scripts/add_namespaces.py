#!/usr/bin/env python3
"""Puts every subsystem of src/ into a namespace of its own: src/<sub>/... into `linsuan::<sub>`.

  scripts/add_namespaces.py --check   list the functions and variables named like a subsystem
                                      (a namespace of that name could clash with them) and
                                      change nothing
  scripts/add_namespaces.py           make the change in this clone (run it on a clean tree,
                                      then build and run the tests)

What it does (scripts/namespace_plan.md says why):
  - every header and source under src/<sub>/ (core, render/ and ui/ alike) gets, after its last
    top-level #include, `namespace linsuan::<sub> {` and a using-directive for each subsystem
    <sub> may use by the README's table ("Subsystems and their edges"); the namespace closes at
    the end of the file, or before `int main(` where a file defines the program's entry;
  - a forward declaration (`class X;`, `struct X;`) at the top of a file moves in front of the
    namespace: into the namespace of the subsystem that defines X, or to the global namespace for
    a class that is not ours (Qt's);
  - src/main.cpp and every file under tests/, bench/, fuzz/, generators/ and doc/ that includes
    one of our headers gets, after its includes, a using-directive for every subsystem, so test
    and benchmark code stays as it is written.
Nothing else changes: class, function, slot and object names stay, and so do extern "C" symbols
(their language linkage ignores the namespace).
"""
import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TOP = "linsuan"
SUFFIXES = {".h", ".cpp"}  # .inc files are included inside a definition: never wrapped
DECLARATIONS = "common/subsystem_namespaces.h"
OUTSIDE = ("tests", "bench", "fuzz", "generators", "doc")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
FORWARD = re.compile(r"^(class|struct)\s+([A-Za-z_]\w*)\s*;\s*(//.*)?$")
DEFINITION = re.compile(r"^\s*(?:class|struct)\s+(?:\w+\s+)*?([A-Za-z_]\w*)\s*(?:final\s*)?(?::[^;{]*)?\{",
                        re.M)
MAIN = re.compile(r"^int\s+main\s*\(")


def read_edges():
    """Each subsystem and every subsystem it may use, directly or through others."""
    sys.path.insert(0, str(ROOT / "scripts"))
    import check_includes  # the table's reader, so both scripts read the same table
    edges = check_includes.read_table(ROOT / "README.md")
    return {sub: used - {sub} for sub, used in check_includes.closure(edges).items()}


def write_declarations(edges):
    """The header that declares every subsystem's namespace, so that a using-directive can name
    a namespace whose headers the file does not include."""
    lines = ["#pragma once",
             "// The namespaces of the subsystems (README, \"Subsystems and their edges\"), declared",
             "// for the using-directives with which each subsystem's namespace opens.",
             ""]
    lines += [f"namespace {TOP}::{sub} {{}}" for sub in sorted(edges)]
    (ROOT / "src" / DECLARATIONS).write_text("\n".join(lines) + "\n", encoding="utf-8")


def subsystem_of(path):
    rel = path.relative_to(ROOT / "src").parts
    return rel[0] if len(rel) > 1 else None


def sources(folder):
    for path in sorted(folder.rglob("*")):
        if path.suffix in SUFFIXES and path.is_file():
            yield path


def owners(src_files):
    """Class and struct name -> the subsystem that defines it: in a header, or else in a source
    (a widget class of a window's .cpp that its header declares)."""
    owner = {}
    for suffix in (".h", ".cpp"):
        for path in src_files:
            sub = subsystem_of(path)
            if sub is None or path.suffix != suffix:
                continue
            for name in DEFINITION.findall(path.read_text(encoding="utf-8")):
                owner.setdefault(name, sub)
    return owner


def last_include_line(lines):
    """Index after the last top-level #include (or #pragma once), and after the #endif of a
    conditional block it stands in; 0 when there is none."""
    at = 0
    depth = 0
    conditional = 0
    for i, line in enumerate(lines):
        depth += line.count("{") - line.count("}")
        directive = line.lstrip()
        if directive.startswith(("#if", "#ifdef", "#ifndef")):
            conditional += 1
        elif directive.startswith("#endif"):
            conditional -= 1
            if conditional == 0 and depth == 0 and at > 0 and at > last_code(lines, i):
                at = i + 1
        # A test's own moc output is included at its end and stays there.
        moc = INCLUDE.match(line) and INCLUDE.match(line).group(1).endswith(".moc")
        if depth == 0 and not moc and (INCLUDE.match(line) or line.startswith("#pragma once")):
            at = i + 1
    return at


def last_code(lines, before):
    """Index of the last line of code (not preprocessor, comment or blank) before `before`."""
    for i in range(before - 1, -1, -1):
        text = lines[i].strip()
        if text and not text.startswith(("#", "//")):
            return i
    return -1


FREE_FUNCTION = re.compile(r"^[A-Za-z_][\w:<>,\t \*&]*?\b([a-z]\w*)[\t ]*\(", re.M)
ELABORATED = re.compile(r"\b(class|struct)\s+([A-Za-z_]\w*)(\s*[\*&])")


def free_functions(src_files):
    """Free function name -> the subsystem whose header declares it at the global scope (not in
    a namespace or class of its own, such as DesktopOpen::open)."""
    owner = {}
    for path in src_files:
        sub = subsystem_of(path)
        if sub is None or path.suffix != ".h":
            continue
        depth = 0
        for line in path.read_text(encoding="utf-8").split("\n"):
            m = FREE_FUNCTION.match(line)
            if m and depth == 0:
                owner.setdefault(m.group(1), sub)
            depth += line.count("{") - line.count("}")
    return owner


def qualify_global_calls(text, functions):
    """`::sizeDesignFlow(` meant the global function of ours: it now lives in a namespace. POSIX
    calls (`::close(`) stay."""
    def replace(m):
        name = m.group(2)
        sub = functions.get(name)
        return f"{m.group(1)}{TOP}::{sub}::{name}(" if sub else m.group(0)
    return re.sub(r"(^|[^\w:>])::([a-z]\w*)\(", replace, text, flags=re.M)


def namespace_clashes(src_files, edges):
    """Functions and variables at namespace scope named like a subsystem: a namespace of that
    name would clash with them."""
    names = set(edges)
    found = []
    pattern = re.compile(r"^[A-Za-z_][\w:<>,\s\*&]*\b(" + "|".join(sorted(names)) + r")\s*[\(=;\[]")
    for path in src_files:
        for n, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            if pattern.match(line) and not line.startswith(("return", "using", "namespace")):
                found.append(f"{path.relative_to(ROOT)}:{n}: {line.strip()}")
    return found


def hoist_late_includes(lines):
    """Top-level #include lines that come after the first declaration move up to the others, so
    that everything the file declares lands inside its namespace."""
    first = next((i for i, line in enumerate(lines) if line.strip()
                  and not line.lstrip().startswith(("#", "//"))), len(lines))
    depth = 0
    conditional = 0
    late = []
    for i, line in enumerate(lines):
        directive = line.lstrip()
        if directive.startswith(("#if", "#ifdef", "#ifndef")):
            conditional += 1
        elif directive.startswith("#endif"):
            conditional -= 1
        if i > first and depth == 0 and conditional == 0 and INCLUDE.match(line) \
                and not INCLUDE.match(line).group(1).endswith(".moc"):
            late.append(i)
        depth += line.count("{") - line.count("}")
    if not late:
        return lines
    moved = [lines[i] for i in late]
    rest = [line for i, line in enumerate(lines) if i not in set(late)]
    at = last_include_line(rest[:first])
    return rest[:at] + moved + rest[at:]


def wrap(path, sub, edges, owner, functions):
    lines = qualify_global_calls(path.read_text(encoding="utf-8"), functions).split("\n")
    lines = hoist_late_includes(lines)
    at = last_include_line(lines)
    head, body = lines[:at], lines[at:]
    forwards = []
    kept = []
    for line in body:
        m = FORWARD.match(line)
        if m:
            kind, name = m.group(1), m.group(2)
            other = owner.get(name)
            if other == sub:
                kept.append(line)
            elif other:
                forwards.append(f"namespace {TOP}::{other} {{ {kind} {name}; }}")
            else:
                forwards.append(f"{kind} {name};")
            continue
        # `class X *member;` declares X in the file's namespace: declare it where it is defined.
        def elaborated(m):
            other = owner.get(m.group(2))
            if not other or other == sub:
                return m.group(0)
            forwards.append(f"namespace {TOP}::{other} {{ {m.group(1)} {m.group(2)}; }}")
            return m.group(2) + m.group(3)
        kept.append(ELABORATED.sub(elaborated, line))
    end = len(kept)
    for i, line in enumerate(kept):
        if MAIN.match(line):
            end = i
            break
    while end > 0 and kept[end - 1].strip() == "":
        end -= 1
    opening = [f"namespace {TOP}::{sub} {{"]
    opening += [f"using namespace {TOP}::{used};" for used in sorted(edges[sub])]
    closing = [f"}} // namespace {TOP}::{sub}"]
    after = kept[end:]
    if after and any(MAIN.match(l) for l in after):
        closing += ["", f"using namespace {TOP}::{sub};"]
    if path.relative_to(ROOT / "src").as_posix() != DECLARATIONS:
        head = head + [f'#include "{DECLARATIONS}"']
    new = head + ([""] + forwards if forwards else []) + [""] + opening + kept[:end] + closing + [""] + after
    text = "\n".join(new).rstrip("\n") + "\n"
    path.write_text(text, encoding="utf-8")


def use_all(path, edges):
    text = path.read_text(encoding="utf-8")
    lines = text.split("\n")
    ours = [l for l in lines if INCLUDE.match(l) and INCLUDE.match(l).group(1).split("/")[0] in edges]
    if not ours:
        return False
    at = last_include_line(lines)
    directives = [f"using namespace {TOP}::{sub};" for sub in sorted(edges)]
    lines[at:at] = [f'#include "{DECLARATIONS}"', ""] + directives
    path.write_text("\n".join(lines), encoding="utf-8")
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    edges = read_edges()
    src_files = list(sources(ROOT / "src"))
    clashes = namespace_clashes(src_files, edges)
    # A declaration inside a namespace of its own (InstalledCommands::update) hides the subsystem's
    # namespace only there, which is harmless; one at the global scope today would clash. The
    # pattern cannot tell them apart: each is shown for a look.
    for c in clashes:
        print(f"look at: {c}", file=sys.stderr)
    if args.check:
        print(f"add_namespaces: {len(clashes)} names to look at; {len(src_files)} files under src/")
        return 0
    owner = owners(src_files)
    functions = free_functions(src_files)
    write_declarations(edges)
    wrapped = 0
    for path in src_files:
        sub = subsystem_of(path)
        if sub is None or path.relative_to(ROOT / "src").as_posix() == DECLARATIONS:
            continue
        if sub not in edges:
            sys.exit(f"add_namespaces: {sub} is not in the README's table")
        wrap(path, sub, edges, owner, functions)
        wrapped += 1
    used = 0
    for folder in OUTSIDE:
        if (ROOT / folder).is_dir():
            for path in sources(ROOT / folder):
                used += use_all(path, edges)
    used += use_all(ROOT / "src" / "main.cpp", edges)
    print(f"add_namespaces: wrapped {wrapped} files; using-directives in {used} others")
    return 0


if __name__ == "__main__":
    sys.exit(main())
