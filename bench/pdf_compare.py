#!/usr/bin/env python3
"""Whether two PDFs print the same pages: the same page count, the same text laid out
(pdftotext -layout, page by page), and renders (pdftoppm, gray) equal within antialiasing.

A pixel that differs by more than the tolerance is explained when the other render has a pixel
within the tolerance of it in the 3x3 square around it: an edge that antialiasing put a little
to one side. Any unexplained pixel is a difference in what is drawn or where.

usage: bench/pdf_compare.py OLD.pdf NEW.pdf [--dpi N] [--pages 1,2,5 | --pages all]
       [--tolerance N]
Exit status 0 when the pages are the same, 1 when they differ, 2 when a file cannot be read.
"""
import argparse
import subprocess
import sys
import tempfile
import os


def page_count(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"pdf_compare: cannot read {pdf}: {out.stderr.strip()}")
    for line in out.stdout.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


def page_texts(pdf):
    out = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True)
    return out.stdout.split(b"\f")


def render(pdf, page, dpi, folder):
    stem = os.path.join(folder, f"p{page}")
    subprocess.run(["pdftoppm", "-gray", "-r", str(dpi), "-f", str(page), "-l", str(page),
                    "-singlefile", pdf, stem], check=True)
    data = open(stem + ".pgm", "rb").read()
    # P5 header: magic, width, height, maximum, each after white space
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def unexplained(a, b, width, height, tolerance):
    """Pixels of a that b has nothing near, and of b that a has nothing near."""
    count = 0
    for i, (x, y) in enumerate(zip(a, b)):
        if abs(x - y) <= tolerance:
            continue
        row, col = divmod(i, width)
        near_b = near_a = False
        for r in range(max(row - 1, 0), min(row + 2, height)):
            for c in range(max(col - 1, 0), min(col + 2, width)):
                j = r * width + c
                near_b = near_b or abs(b[j] - x) <= tolerance
                near_a = near_a or abs(a[j] - y) <= tolerance
        if not (near_a and near_b):
            count += 1
    return count


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--dpi", type=int, default=100)
    ap.add_argument("--pages", default="1")
    ap.add_argument("--tolerance", type=int, default=64)
    args = ap.parse_args()
    n_old, n_new = page_count(args.old), page_count(args.new)
    same = True
    if n_old != n_new:
        print(f"page count: {n_old} against {n_new}")
        same = False
    t_old, t_new = page_texts(args.old), page_texts(args.new)
    differing = [i + 1 for i, (x, y) in enumerate(zip(t_old, t_new)) if x != y]
    if differing or len(t_old) != len(t_new):
        print(f"text differs on pages {differing[:20]}")
        same = False
    else:
        print(f"text: the same on all {n_old} pages")
    pages = range(1, min(n_old, n_new) + 1) if args.pages == "all" else \
        [int(p) for p in args.pages.split(",") if 0 < int(p) <= min(n_old, n_new)]
    with tempfile.TemporaryDirectory() as folder:
        for p in pages:
            wa, ha, a = render(args.old, p, args.dpi, folder)
            wb, hb, b = render(args.new, p, args.dpi, folder)
            if (wa, ha) != (wb, hb):
                print(f"page {p}: {wa}x{ha} against {wb}x{hb}")
                same = False
                continue
            n = sum(1 for x, y in zip(a, b) if abs(x - y) > args.tolerance)
            u = unexplained(a, b, wa, ha, args.tolerance) if n else 0
            print(f"page {p}: {n} pixels differ by more than {args.tolerance}, "
                  f"{u} not explained by antialiasing")
            same = same and u == 0
    print("same pages" if same else "DIFFERENT pages")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
