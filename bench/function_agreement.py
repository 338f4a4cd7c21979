#!/usr/bin/env python3
"""tallyquill-cli's Functions list against the function definitions universal-ctags finds, over
the C and C++ files under the given folders.

usage: function_agreement.py [--cli PATH] [--rules modern|classic] [--show N] FOLDER...

A definition agrees when exactly one listed function holds its name's line and that function's
first line is the definition's first line. ctags gives the name's line; the definition starts
at the first line of its declaration: the lines above the name's that end in none of ';', '{',
'}' or a label's ':', are no directive, comment or white line, and are no macro invocation
standing alone after a block (a name in capitals, or a call of one, with no ';', after a line
that ends in '{' or '}', either on the very next line or with a white line after it; a call of
a name in lower case with a white line after it; a run of such lines that ends so). Members defined inside a class, struct or union body are not top
level and are left out; so is code that macros make (a definition written NAME(...) where NAME
is in capitals or a macro the same file defines, or one that lies in a #define). Prints the share and each kind of
disagreement with examples. Needs universal-ctags (Debian's universal-ctags)."""
import argparse, collections, json, os, re, subprocess, sys

C_EXTS = {".c", ".h", ".cc", ".cpp", ".cxx", ".c++", ".cp", ".hh", ".hpp", ".hxx", ".h++",
          ".ipp", ".tcc"}
CAPS_MACRO = re.compile(r"^[A-Z0-9_]*[A-Z][A-Z0-9_]*\s*(\(.*\))?$")
CALL = re.compile(r"^[A-Za-z_]\w*\s*\(.*\)$")


def source_files(folders):
    """Each file once, however many links lead to it, as a tree run takes it."""
    seen = set()
    for folder in folders:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                ext = os.path.splitext(name)[1]
                path = os.path.join(root, name)
                if (ext.lower() in C_EXTS or ext == ".C") and os.path.isfile(path) and \
                        os.path.realpath(path) not in seen:
                    seen.add(os.path.realpath(path))
                    yield os.path.abspath(path)


def ctags_tags(paths):
    run = subprocess.run(["ctags", "--output-format=json", "--fields=+neKZ", "--extras=-F",
                          "--languages=C,C++", "--langmap=C++:+.ipp.tcc.h++", "-f", "-", "-L",
                          "-"], input="\n".join(paths) + "\n", capture_output=True, text=True,
                         check=True)
    tags = collections.defaultdict(list)
    for line in run.stdout.splitlines():
        tag = json.loads(line)
        if tag.get("_type") == "tag":
            tags[os.path.abspath(tag["path"])].append(tag)
    return tags


def listed_functions(cli, rules, paths):
    run = subprocess.run([cli, "report", "--json", "--functions", "--rules", rules, "--style",
                          "c"] + paths,
                         capture_output=True, text=True)
    if run.returncode not in (0, 1):
        sys.exit(f"function_agreement.py: {cli} failed: {run.stderr.strip()}")
    listed = {}
    for f in json.loads(run.stdout)["files"]:
        listed[os.path.abspath(f["path"])] = [(fn["first"], fn["last"])
                                              for fn in f.get("functions", [])]
    return listed


def code_of(line):
    """The line without its comments (as far as one line shows them), stripped."""
    line = re.sub(r"/\*.*?\*/", " ", line)
    line = re.sub(r"//.*", "", line)
    line = re.sub(r"/\*.*", "", line)
    return line.strip()


def code_line_above(lines, i):
    """The code of the nearest line above line i (0-based) that holds code; '' for none."""
    for j in range(i - 1, -1, -1):
        code = code_of(lines[j])
        if code:
            return code
    return ""


def in_directive(lines, i):
    """Line i (0-based) is a directive or a line a backslash joins to one."""
    while True:
        if lines[i].lstrip().startswith("#"):
            return True
        if i == 0 or not lines[i - 1].rstrip().endswith("\\"):
            return False
        i -= 1


def stands_alone(lines, i):
    """Line i (0-based) is a macro invocation standing alone after a block, or one of a run of
    them whose last does."""
    white_below = i + 1 < len(lines) and not lines[i + 1].strip()
    code = code_of(lines[i])
    if not (CAPS_MACRO.match(code) or (CALL.match(code) and white_below)):
        return False
    j = i
    while j > 0 and CAPS_MACRO.match(code_of(lines[j - 1])):
        j -= 1  # the run of macro lines this one ends
    above = code_line_above(lines, j)
    if above[-1:] not in ("{", "}"):
        return False
    right_above = j > 0 and code_of(lines[j - 1]) == above and CAPS_MACRO.match(code)
    return right_above or white_below


def first_line(lines, name_line):
    """The 1-based first line of the declaration whose name is on name_line (1-based)."""
    i = name_line - 1
    while i > 0:
        above = lines[i - 1]
        code = code_of(above)
        if not code or in_directive(lines, i - 1) or above.rstrip().endswith("\\"):
            break
        if code[-1] in ";{}" or (code.endswith(":") and not code.endswith("::")):
            break
        if code.startswith("*") or code.startswith("/*") or code.endswith("*/"):
            break  # inside a comment block
        if stands_alone(lines, i - 1):
            break
        i -= 1
    return i + 1


def in_macro(lines, line):
    """The line continues a #define."""
    j = line - 2
    while j >= 0 and lines[j].rstrip().endswith("\\"):
        if lines[j].lstrip().startswith("#"):
            return True
        j -= 1
    return False


def check_file(path, tags, items, kinds, examples, show, macros):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    bodies = [(t["line"], t.get("end", t["line"])) for t in tags
              if t["kind"] in ("class", "struct", "union") and "end" in t]
    agreed = total = 0
    for t in tags:
        if t["kind"] != "function":
            continue
        line = t["line"]
        if any(first < line <= last for first, last in bodies):
            continue  # a member defined in its class
        text = lines[line - 1] if line <= len(lines) else ""
        called = re.match(r"\s*" + re.escape(t["name"]) + r"\s*\(", text)
        if in_macro(lines, line) or (called and (CAPS_MACRO.match(t["name"])
                                                 or t["name"] in macros)):
            holding = [it for it in items if it[0] <= line <= it[1]]
            same = len(holding) == 1 and holding[0][0] == first_line(lines, line)
            kind = f"made by a macro (not counted; {'agrees' if same else 'differs'})"
        else:
            total += 1
            first = first_line(lines, line)
            holding = [it for it in items if it[0] <= line <= it[1]]
            if len(holding) == 1 and holding[0][0] == first:
                agreed += 1
                continue
            if not holding:
                kind = "in no listed function"
            elif len(holding) > 1:
                kind = "in more than one listed function"
            elif holding[0][0] < first:
                kind = "listed function starts above the definition"
            else:
                kind = "listed function starts below the definition"
        kinds[kind] += 1
        if len(examples[kind]) < show:
            examples[kind].append(f"{path}:{line} {t['name']} (first line "
                                  f"{first_line(lines, line)}, listed "
                                  f"{[it for it in items if it[0] <= line <= it[1]]})")
    return agreed, total


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default=os.path.join(here, "..", "build", "src", "tallyquill-cli"))
    ap.add_argument("--rules", default="modern")
    ap.add_argument("--show", type=int, default=5)
    ap.add_argument("folders", nargs="+")
    args = ap.parse_args()
    paths = list(source_files(args.folders))
    tags = ctags_tags(paths)
    listed = listed_functions(args.cli, args.rules, paths)
    kinds = collections.Counter()
    examples = collections.defaultdict(list)
    agreed = total = 0
    for path in paths:
        file_tags = tags.get(path, [])
        macros = {t["name"] for t in file_tags if t["kind"] == "macro"}
        a, t = check_file(path, file_tags, listed.get(path, []), kinds, examples, args.show,
                          macros)
        agreed += a
        total += t
    for kind, n in kinds.most_common():
        print(f"{n:6d}  {kind}")
        for example in examples[kind]:
            print(f"          {example}")
    share = 100.0 * agreed / total if total else 100.0
    print(f"{args.rules} rules: {agreed} of {total} top-level definitions agree ({share:.1f} %) "
          f"in {len(paths)} files")


if __name__ == "__main__":
    sys.exit(main())
