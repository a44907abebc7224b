#!/usr/bin/env python3
"""Checks the naming rule of the README ("Names") on what a script can see in src/:

  - a class or struct of our own whose name carries the T prefix of the original toolkit
    (`class TFoo`, `struct TFoo`), unless the allow-list below names it;
  - a free function declared in a header whose name is PascalCase (`QString FooBar(...)` at
    namespace scope) instead of camelCase;
  - a function declared in a header that selects behaviour by an integer tag: a parameter
    `int tag`, `int kind` or `int mode` (an enum says what the values mean).

Names that come from the original program stay where a reader traces behaviour; they are listed
below with the reason. Names still waiting for their rename (scripts/rename_functions.txt,
scripts/rename_classes.txt, PENDING_TAG_PARAMETERS below) are counted as pending, not as
faults: a new name that breaks the rule fails, an old one on the way out does not.

  scripts/check_naming.py              check src/; exit 1 when something breaks the rule
  scripts/check_naming.py --list       every finding, pending ones too, as
                                       kind<TAB>name<TAB>file:line, exit 0
  scripts/check_naming.py --self-test  check the checker on small samples
"""
import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Classes that keep the original's T prefix.
ALLOWED_CLASSES = {
    # The forms of the original program, under the names its description uses: the main window,
    # its dialogs and windows. A reader tracing a behaviour from that description finds them by
    # these names.
    "TFormStormCalc", "TFormAbout", "TFormUpdate", "TFormMyHint", "TFormAreaDefine",
    "TFormAddModifyFormula", "TFormAddDetailData", "TFormPipeCalc", "TFormRectDitchCalc",
    "TFormPipeInfo",
    # The original's records and objects: the calculation record and the chain's segment record
    # (being reshaped into values; they go with it), the formula object and the evaluator.
    "TAllData", "TDetailCalcData", "TFormulaObject", "TFormula",
}

# Free functions whose PascalCase name is the original's handler or routine name, kept at the edge
# (the window's slot names are members, not free functions, and are not checked).
ALLOWED_FUNCTIONS = {
    # The picture command of the formula panel: the name of the window's slot it serves.
    "BMP1Click",
    # The help menu's handlers, which the window's slots of the same names delegate to.
    "Menu_help1Click", "Menu_AddQQClick",
}

# Functions that still select behaviour by an integer tag, to become enums with the work on their
# files ("path:function").
PENDING_TAG_PARAMETERS = {
    # 初算 (1) and 复算 (2) of the outdoor chain's panel.
    "src/chain/ui/chain_calc_panel.h:btn_XiangSuan1Click",
    # Add, modify and delete rows of the pipe parameter editor.
    "src/tools/ui/form_pipe_info.h:Button1Click",
}

PENDING_LISTS = ("scripts/rename_functions.txt", "scripts/rename_classes.txt")

TAG_NAMES = ("tag", "kind", "mode")


def strip_comments_and_strings(text):
    """Blanks comments, string and character literals, keeping line breaks and lengths."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == '"' or c == "'":
            # A raw string R"(...)" is rare in headers; an ordinary literal ends at its quote.
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + re.sub(r"[^\n]", " ", text[i + 1:j - 1]) + (c if j - 1 > i else ""))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


CLASS_RE = re.compile(r"\b(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(T[A-Z]\w*)\b\s*(?:final\s*)?[:{]")
SCOPE_OPEN_RE = re.compile(r"\b(namespace|class|struct|union|enum)\b[^;{}()]*$")
FUNCTION_RE = re.compile(
    r"^\s*(?:(?:inline|static|constexpr|extern|\[\[nodiscard\]\]|template\s*<[^>]*>)\s+)*"
    r"(?:const\s+)?[A-Za-z_][\w:]*(?:<[^;(){}]*>)?(?:\s*[*&]+\s*|\s+)([A-Z][A-Za-z0-9_]*)\s*\(")
PARAMETER_RE = re.compile(r"\bint\s+(" + "|".join(TAG_NAMES) + r")\s*[,)=]")
FUNCTION_NAME_RE = re.compile(r"([A-Za-z_]\w*)\s*\([^()]*\bint\s+(?:" + "|".join(TAG_NAMES) + r")\b")


def scan_header(rel, text, findings):
    clean = strip_comments_and_strings(text)
    # Scope stack: "ns" for namespaces (and extern "C"), "other" for classes, functions, enums.
    stack = []
    statement = ""
    line_no = 1
    statement_line = 1
    for ch in clean:
        if ch == "\n":
            line_no += 1
        if ch == "{":
            head = statement.strip()
            at_namespace = all(s == "ns" for s in stack)
            if at_namespace:
                check_function(head, rel, statement_line, findings)
            kind = SCOPE_OPEN_RE.search(head)
            stack.append("ns" if (kind and kind.group(1) == "namespace") or head.startswith("extern")
                         else "other")
            statement = ""
            statement_line = line_no
        elif ch == "}":
            if stack:
                stack.pop()
            statement = ""
            statement_line = line_no
        elif ch == ";":
            if all(s == "ns" for s in stack):
                check_function(statement.strip(), rel, statement_line, findings)
            statement = ""
            statement_line = line_no
        else:
            if not statement.strip() and not ch.isspace():
                statement_line = line_no
            statement += ch
            # A preprocessor line or an access specifier ends a statement of its own.
            if ch == "\n":
                last = statement.rstrip("\n").split("\n")[-1].strip()
                if last.startswith("#") or re.fullmatch(r"(public|private|protected|signals|"
                                                        r"Q_SIGNALS|(public |private |protected )?"
                                                        r"(slots|Q_SLOTS))\s*:", last):
                    statement = ""
    for m in CLASS_RE.finditer(clean):
        if m.group(1) not in ALLOWED_CLASSES:
            findings.append(("class", m.group(1), f"{rel}:{clean.count(chr(10), 0, m.start()) + 1}"))
    for m in FUNCTION_NAME_RE.finditer(clean):
        findings.append(("tag", m.group(1), f"{rel}:{clean.count(chr(10), 0, m.start()) + 1}"))


def check_function(statement, rel, line, findings):
    if not statement or statement.startswith(("#", "using", "typedef", "return", "friend",
                                              "Q_", "static_assert")):
        return
    m = FUNCTION_RE.match(statement)
    if not m:
        return
    name = m.group(1)
    if name.isupper() or name in ALLOWED_FUNCTIONS:  # macros, and the edge names
        return
    findings.append(("function", name, f"{rel}:{line}"))


def scan(files):
    """Findings of (kind, name, where) over (relative path, text) pairs."""
    findings = []
    for rel, text in files:
        if rel.endswith((".h", ".hpp")):
            scan_header(rel, text, findings)
        else:
            # A class defined in a source file only is ours too.
            clean = strip_comments_and_strings(text)
            for m in CLASS_RE.finditer(clean):
                if m.group(1) not in ALLOWED_CLASSES:
                    findings.append(("class", m.group(1),
                                     f"{rel}:{clean.count(chr(10), 0, m.start()) + 1}"))
    unique = []
    for f in findings:
        if f not in unique:
            unique.append(f)
    return unique


def pending_names():
    names = set()
    for listed in PENDING_LISTS:
        path = ROOT / listed
        if path.exists():
            for raw in path.read_text(encoding="utf-8").splitlines():
                line = raw.split("#", 1)[0].split()
                if line:
                    names.add(line[0])
    return names


def is_pending(finding, pending):
    kind, name, where = finding
    if kind == "tag":
        return f"{where.rsplit(':', 1)[0]}:{name}" in PENDING_TAG_PARAMETERS
    return name in pending


SELF_TEST_HEADER = """
#pragma once
// class TInComment {
class TOurWidget : public QWidget {
  Q_OBJECT
public:
  QString MemberIsNotFree(int x);
  void pick(int tag);
Q_SIGNALS:
  void picked(int kind);
};
class TFormStormCalc : public QMainWindow {};
struct TRecordOfOurs {};
namespace Names {
QString FreePascal(const QString &text);
inline int InlinePascal() { return 1; }
QString freeCamel(const QString &text);
QString Q_DECL_UNUSED_MACRO();
const QStringList &ListOf();
}
QString TopLevelPascal(int tag);
enum class Kind { Add, Modify };
inline const QString Text = QStringLiteral("class TInString { Foo(");
"""
SELF_TEST_EXPECTED = [
    ("function", "FreePascal"), ("function", "InlinePascal"), ("function", "ListOf"),
    ("function", "TopLevelPascal"), ("class", "TOurWidget"), ("class", "TRecordOfOurs"),
    ("tag", "pick"), ("tag", "picked"), ("tag", "TopLevelPascal"),
]


def self_test():
    found = [(k, n) for k, n, _ in scan([("sample.h", SELF_TEST_HEADER)])]
    source = scan([("sample.cpp", "class TLocal : public QObject {};\nclass TFormAbout {};\n")])
    found += [(k, n) for k, n, _ in source]
    expected = SELF_TEST_EXPECTED + [("class", "TLocal")]
    if sorted(found) != sorted(expected):
        print(f"check_naming: self-test found {sorted(found)}, expected {sorted(expected)}",
              file=sys.stderr)
        return 1
    print("check_naming: self-test passed")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", action="store_true", help="print every finding, exit 0")
    parser.add_argument("--self-test", action="store_true", help="check the checker")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    files = [(p.relative_to(ROOT).as_posix(), p.read_text(encoding="utf-8"))
             for p in sorted((ROOT / "src").rglob("*")) if p.suffix in (".h", ".hpp", ".cpp")]
    findings = scan(files)
    if args.list:
        for kind, name, where in findings:
            print(f"{kind}\t{name}\t{where}")
        return 0
    pending = pending_names()
    waiting = [f for f in findings if is_pending(f, pending)]
    faults = [f for f in findings if not is_pending(f, pending)]
    for kind, name, where in faults:
        print(f"{where}: {kind} {name} breaks the naming rule", file=sys.stderr)
    print(f"check_naming: {len(faults)} names break the rule, {len(waiting)} wait for their rename "
          f"({', '.join(PENDING_LISTS)})")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
