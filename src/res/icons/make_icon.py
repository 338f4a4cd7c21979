#!/usr/bin/env python3
"""Draws the Tallyquill icon (a page of tally marks with a quill) as an XPM, 32 x 32 by default.

The picture is laid out on a 32 x 32 grid; a SIZE that is a multiple of 32 draws the same shapes
that many times finer, so that the large icons are the same picture with fine strokes rather
than the small one's pixels blown up.

The 32 x 32 XPM is the program's icon resource: python3 make_icon.py > tlyq.xpm
The PNG files for the desktop are made with ImageMagick, the large ones without a date so that
making them again changes no byte:
    convert tlyq.xpm -filter point -resize 64x64 tallyquill-64.png
    python3 make_icon.py 128 | convert xpm:- -define png:exclude-chunks=date,time tallyquill-128.png
    (and the same with 256)
"""
import math
import sys

GRID = 32
N = int(sys.argv[1]) if len(sys.argv) > 1 else GRID
if N % GRID:
    sys.exit('make_icon.py: SIZE must be a multiple of %d' % GRID)
K = N // GRID   # pixels per grid cell
PALETTE = {
    ' ': 'None',      # transparent
    '.': '#FFFFFF',   # page
    '#': '#404040',   # page edge
    'b': '#1F3F9F',   # tally marks
    'r': '#C03030',   # the fifth, crossing stroke
    'f': '#E8C060',   # feather
    'd': '#A07020',   # feather shadow and shaft
    'k': '#202020',   # nib
    's': '#B0B0B0',   # page shadow
}

grid = [[' '] * N for _ in range(N)]


def put(x, y, c):
    if 0 <= x < N and 0 <= y < N:
        grid[y][x] = c


def rect(x0, y0, x1, y1, c):
    """The grid cells x0..x1, y0..y1."""
    for y in range(y0 * K, (y1 + 1) * K):
        for x in range(x0 * K, (x1 + 1) * K):
            put(x, y, c)


def line(x0, y0, x1, y1, c, width=1.0):
    """Every pixel whose centre lies within width/2 of the segment (in grid units)."""
    for y in range(N):
        for x in range(N):
            px, py = (x + 0.5) / K, (y + 0.5) / K
            dx, dy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
            if math.hypot(px - (x0 + t * dx), py - (y0 + t * dy)) <= width / 2:
                put(x, y, c)


# The page with its shadow.
rect(5, 4, 26, 30, 's')
rect(3, 2, 24, 28, '#')
rect(4, 3, 23, 27, '.')
# Four tally marks and the stroke that closes the group of five.
for x in (7, 10, 13, 16):
    line(x + 0.5, 9, x + 0.5, 23, 'b', 1.6)
line(5, 21, 20, 11, 'r', 1.8)
# The quill, from the upper right down to its nib on the page.
line(30.5, 1.5, 21, 19, 'f', 5.0)
line(30.5, 1.5, 20.5, 20, 'd', 1.2)
line(21, 19, 18.5, 24.5, 'k', 1.6)

out = sys.stdout
out.write('/* XPM */\nstatic const char *const tlyq_xpm[] = {\n')
out.write('"%d %d %d 1",\n' % (N, N, len(PALETTE)))
for ch, colour in PALETTE.items():
    out.write('"%s c %s",\n' % (ch, colour))
for y, row in enumerate(grid):
    out.write('"%s"%s\n' % (''.join(row), ',' if y < N - 1 else '};'))
