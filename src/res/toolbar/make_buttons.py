#!/usr/bin/env python3
"""Draws the toolbar's ten 32 x 32 button pictures and their nine masks as XPM files.

Each picture uses the sixteen colours of a VGA display on the light gray (192, 192, 192)
ground of the buttons. A mask is black where its picture (or, for the shared printer mask,
either printer picture) has drawn anything, and white where the ground shows through.
Run from this folder: python3 make_buttons.py  (writes *.xpm beside it)
"""
import math
import os

N = 32
GROUND = '.'
PALETTE = {
    '.': '#C0C0C0',  # light gray ground
    'k': '#000000',
    'w': '#FFFFFF',
    'g': '#808080',  # gray
    'y': '#FFFF00',
    'o': '#808000',  # olive: the shade of yellow paper
    'r': '#FF0000',
    'm': '#800000',  # dark red
    'G': '#00FF00',
    'n': '#008000',  # dark green
    'b': '#0000FF',
    'v': '#000080',  # navy
    'p': '#FF00FF',  # magenta
    'u': '#800080',  # purple
    'c': '#00FFFF',
    't': '#008080',  # teal
}


class Picture:
    def __init__(self):
        self.grid = [[GROUND] * N for _ in range(N)]

    def put(self, x, y, c):
        if 0 <= x < N and 0 <= y < N:
            self.grid[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.put(x, y0, c)
            self.put(x, y1, c)
        for y in range(y0, y1 + 1):
            self.put(x0, y, c)
            self.put(x1, y, c)

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.put(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        """A one-pixel line, every step of the longer axis one pixel."""
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.put(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def disc(self, cx, cy, r, c):
        for y in range(N):
            for x in range(N):
                if math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r:
                    self.put(x, y, c)

    def ring(self, cx, cy, r, c):
        for y in range(N):
            for x in range(N):
                if abs(math.hypot(x + 0.5 - cx, y + 0.5 - cy) - r) <= 0.5:
                    self.put(x, y, c)

    def polygon(self, points, c):
        """Fills every pixel whose centre lies inside the polygon (even-odd rule)."""
        for y in range(N):
            for x in range(N):
                px, py = x + 0.5, y + 0.5
                inside = False
                for i in range(len(points)):
                    ax, ay = points[i]
                    bx, by = points[(i + 1) % len(points)]
                    if (ay > py) != (by > py):
                        if px < ax + (py - ay) * (bx - ax) / (by - ay):
                            inside = not inside
                if inside:
                    self.put(x, y, c)

    def drawn(self):
        return [[self.grid[y][x] != GROUND for x in range(N)] for y in range(N)]


# ---- The pictures ----------------------------------------------------------------------------

def open_scroll():
    p = Picture()
    # The sheet, unrolled between two rolls.
    p.rect(7, 5, 24, 26, 'y')
    p.frame(7, 5, 24, 26, 'k')
    for y in range(9, 24, 3):
        p.hline(10, 21 if y % 2 else 19, y, 'v')
    for cy in (4, 27):
        p.rect(4, cy - 2, 27, cy + 2, 'y')
        p.frame(4, cy - 2, 27, cy + 2, 'k')
        p.hline(5, 26, cy + 1, 'o')
        p.vline(2, cy - 1, cy + 1, 'o')
        p.vline(29, cy - 1, cy + 1, 'o')
        p.put(3, cy, 'k')
        p.put(28, cy, 'k')
    return p


def rolled_scroll():
    p = Picture()
    # A roll seen lying diagonally, with its spiral end and a red band round the middle.
    p.polygon([(6, 20), (20, 6), (27, 13), (13, 27)], 'y')
    p.line(6, 20, 20, 6, 'k')
    p.line(13, 27, 27, 13, 'k')
    p.line(9, 23, 23, 9, 'o')
    p.disc(9.5, 23.5, 5, 'y')
    p.ring(9.5, 23.5, 5, 'k')
    p.ring(9.5, 23.5, 2.6, 'o')
    p.put(9, 23, 'k')
    p.disc(23.5, 9.5, 5, 'y')
    p.ring(23.5, 9.5, 5, 'k')
    p.line(6, 20, 20, 6, 'k')
    # The band.
    p.polygon([(12, 14), (14, 12), (21, 19), (19, 21)], 'r')
    p.line(14, 12, 21, 19, 'm')
    p.polygon([(17, 22), (19, 21), (22, 27), (20, 28)], 'r')
    p.polygon([(19, 21), (21, 19), (26, 24), (24, 26)], 'r')
    return p


def printer(sheet, lines):
    p = Picture()
    # The sheet coming out of the top.
    p.rect(9, 2, 22, 15, sheet)
    p.frame(9, 2, 22, 15, 'k')
    if lines:
        for y in (5, 8, 11):
            p.hline(11, 20, y, lines)
    # The body with its paper slot, buttons and the tray.
    p.rect(3, 14, 28, 25, 'w')
    p.rect(4, 20, 27, 24, 'g')
    p.frame(3, 14, 28, 25, 'k')
    p.hline(7, 24, 16, 'k')
    p.rect(22, 18, 23, 18, 'G')
    p.rect(25, 18, 26, 18, 'r')
    p.rect(6, 25, 25, 28, 'g')
    p.frame(6, 25, 25, 28, 'k')
    p.hline(8, 23, 27, 'w')
    return p


def notebook():
    p = Picture()
    p.rect(7, 3, 26, 29, 'y')
    p.frame(7, 3, 26, 29, 'k')
    p.vline(27, 4, 29, 'o')
    p.hline(8, 27, 30, 'o')
    for y in range(5, 29, 3):
        # The spiral: a ring through the left edge.
        p.hline(4, 8, y, 'k')
        p.put(4, y + 1, 'k')
        p.put(9, y + 1, 'g')
    for y in range(8, 27, 3):
        p.hline(12, 23, y, 'b')
    p.hline(12, 23, 5, 'r')
    return p


def eraser(p, top):
    """An eraser on a handle, the rubber's green top and magenta edge facing down."""
    # The handle, leaning from the top right.
    p.polygon([(20, top), (24, top), (19, top + 9), (15, top + 9)], 'm')
    p.line(20, top, 15, top + 9, 'k')
    p.line(24, top, 19, top + 9, 'k')
    # The rubber block.
    p.rect(8, top + 9, 25, top + 14, 'G')
    p.rect(8, top + 15, 25, top + 17, 'p')
    p.frame(8, top + 9, 25, top + 17, 'k')
    p.hline(9, 24, top + 10, 'n')


def clear_all():
    p = Picture()
    eraser(p, 5)
    # What it has rubbed out: a light smear below.
    p.hline(6, 27, 25, 'w')
    p.hline(9, 24, 27, 'w')
    return p


def clear_blanks():
    p = Picture()
    for y in range(2, 10, 3):
        for x in range(4 + (y % 2) * 2, 29, 4):
            p.rect(x, y, x + 1, y + 1, 'v')
    eraser(p, 11)
    return p


def options():
    p = Picture()
    boxes = [(4, 4, True), (18, 4, False), (4, 18, False), (18, 18, True)]
    for x, y, ticked in boxes:
        p.rect(x, y, x + 9, y + 9, 'y')
        p.frame(x, y, x + 9, y + 9, 'k')
        p.hline(x + 1, x + 10, y + 10, 'g')
        p.vline(x + 10, y + 1, y + 10, 'g')
        if ticked:
            for i, (dx, dy) in enumerate([(2, 5), (3, 6), (4, 7), (5, 6), (6, 5), (7, 4), (8, 3)]):
                p.put(x + dx, y + dy, 'k')
                p.put(x + dx, y + dy - 1, 'k')
    return p


def torch(lit):
    p = Picture()
    # The barrel, lying left to right, the lens at the right end.
    p.rect(2, 13, 15, 19, 'g')
    p.hline(2, 15, 14, 'w')
    p.frame(2, 13, 15, 19, 'k')
    p.rect(7, 11, 9, 12, 'r')  # the switch
    p.frame(7, 11, 9, 12, 'k')
    # The head widening towards the lens.
    p.polygon([(15, 13), (20, 9), (20, 24), (15, 20)], 'g')
    p.line(15, 13, 20, 9, 'k')
    p.line(15, 19, 20, 23, 'k')
    p.rect(20, 9, 22, 23, 'y' if lit else 'k')
    p.frame(20, 9, 22, 23, 'k')
    if lit:
        p.rect(21, 11, 21, 21, 'w')
        for (x0, y0, x1, y1) in [(24, 16, 30, 16), (24, 12, 29, 7), (24, 20, 29, 25),
                                 (24, 14, 30, 11), (24, 18, 30, 21)]:
            p.line(x0, y0, x1, y1, 'y')
    return p


PICTURES = {
    'READFL': (open_scroll, 'READFLM'),
    'CLOSFL': (rolled_scroll, 'CLOSFLM'),
    'PRNTFL': (lambda: printer('y', 'v'), 'PRNTM'),
    'PRNMSK': (lambda: printer('k', None), 'PRNTM'),
    'REPORT': (notebook, 'REPORTM'),
    'CLRALL': (clear_all, 'CLRALLM'),
    'CLRBNK': (clear_blanks, 'CLRBNKM'),
    'GOPTS': (options, 'GOPTSM'),
    'FIND': (lambda: torch(True), 'FINDM'),
    'ENDFND': (lambda: torch(False), 'ENDFNDM'),
}


def write_xpm(path, name, rows, palette):
    with open(path, 'w') as f:
        f.write('/* XPM */\n')
        f.write('/* Made by make_buttons.py; edit that, not this. */\n')
        f.write('static const char *const %s_xpm[] = {\n' % name.lower())
        f.write('"%d %d %d 1",\n' % (N, N, len(palette)))
        for ch, colour in palette.items():
            f.write('"%s c %s",\n' % (ch, colour))
        for i, row in enumerate(rows):
            f.write('"%s"%s\n' % (row, ',' if i + 1 < len(rows) else ''))
        f.write('};\n')


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    masks = {}
    for name, (draw, mask) in PICTURES.items():
        picture = draw()
        used = {ch for row in picture.grid for ch in row}
        palette = {ch: colour for ch, colour in PALETTE.items() if ch in used}
        write_xpm(os.path.join(here, name.lower() + '.xpm'), name,
                  [''.join(row) for row in picture.grid], palette)
        drawn = picture.drawn()
        if mask in masks:
            masks[mask] = [[a or b for a, b in zip(r1, r2)] for r1, r2 in zip(masks[mask], drawn)]
        else:
            masks[mask] = drawn
    for mask, drawn in masks.items():
        rows = [''.join('k' if d else 'w' for d in row) for row in drawn]
        write_xpm(os.path.join(here, mask.lower() + '.xpm'), mask, rows,
                  {'k': '#000000', 'w': '#FFFFFF'})


if __name__ == '__main__':
    main()
