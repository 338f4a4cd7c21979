#!/usr/bin/env python3
"""Blank, comment and program lines of tallyquill-cli's modern rules against cloc's blank,
comment and code, file by file, over the C, C++ and FORTRAN files under the given folders.

usage: cloc_agreement.py [--cli PATH] [--rules modern|classic] [--free-form STYLE] FOLDER...

Free-form files (.f90 and its kin) are counted as --style fortran90 (the modern rules' free
form); --free-form fortran counts them as fixed form, as a build without free form did.

Prints the agreement and every file that differs with both counts. Needs cloc (Debian's)."""
import argparse, csv, io, os, subprocess, sys, tempfile

STYLES = {".c": "c", ".h": "c", ".cc": "c", ".cpp": "c", ".cxx": "c", ".hpp": "c", ".hh": "c",
          ".hxx": "c", ".f": "fortran", ".for": "fortran", ".f77": "fortran", ".ftn": "fortran",
          ".f90": "fortran90", ".f95": "fortran90", ".f03": "fortran90", ".f08": "fortran90"}


def source_files(folders):
    for folder in folders:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                if os.path.splitext(name)[1].lower() in STYLES:
                    yield os.path.join(root, name)


def cloc_counts(paths):
    with tempfile.NamedTemporaryFile("w", suffix=".lst", delete=False) as lst:
        lst.write("\n".join(paths) + "\n")
    try:
        out = subprocess.run(["cloc", "--quiet", "--by-file", "--csv", "--skip-uniqueness",
                              "--list-file=" + lst.name], check=True, capture_output=True,
                             text=True).stdout
    finally:
        os.unlink(lst.name)
    counts = {}
    for row in csv.reader(io.StringIO(out)):
        if len(row) >= 5 and row[0] not in ("language", "SUM") and row[1] != "SUM":
            counts[os.path.abspath(row[1])] = tuple(int(x) for x in row[2:5])
    return counts


def tallyquill_counts(cli, rules, path, free_form):
    style = STYLES[os.path.splitext(path)[1].lower()]
    if style == "fortran90":
        style = free_form
    run = subprocess.run([cli, "report", path, "--rules", rules, "--style", style],
                         capture_output=True, text=True)
    if run.returncode != 0:
        return None, run.stderr.strip().splitlines()[0] if run.stderr else "failed"
    totals = {}
    for line in run.stdout.splitlines():
        words = line.split()
        if words and words[0] in ("Blank", "Comments", "Program"):
            totals[words[0]] = int(words[-1])
    return (totals["Blank"], totals["Comments"], totals["Program"]), None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default=os.path.join(here, "..", "build", "src", "tallyquill-cli"))
    ap.add_argument("--rules", default="modern")
    ap.add_argument("--free-form", default="fortran90")
    ap.add_argument("folders", nargs="+")
    args = ap.parse_args()
    paths = [os.path.abspath(p) for p in source_files(args.folders)]
    theirs = cloc_counts(paths)
    same, differ, unread = 0, [], []
    for path in paths:
        ours, problem = tallyquill_counts(args.cli, args.rules, path, args.free_form)
        if ours is None:
            unread.append((path, problem))
        elif path not in theirs and os.path.getsize(path) == 0:
            same += ours == (0, 0, 0)  # cloc leaves empty files out
            differ += [] if ours == (0, 0, 0) else [(path, ours, (0, 0, 0))]
        elif path not in theirs:
            unread.append((path, "cloc gave no counts"))
        elif ours == theirs[path]:
            same += 1
        else:
            differ.append((path, ours, theirs[path]))
    compared = same + len(differ)
    for path, ours, cloc in differ:
        print(f"differs  {path}\n         tallyquill blank/comment/program {ours}, "
              f"cloc blank/comment/code {cloc}")
    for path, problem in unread:
        print(f"skipped  {path}: {problem}")
    share = 100.0 * same / compared if compared else 100.0
    print(f"{args.rules} rules agree with cloc on {same} of {compared} files ({share:.1f} %)"
          f"{f', {len(unread)} not compared' if unread else ''}")


if __name__ == "__main__":
    sys.exit(main())
