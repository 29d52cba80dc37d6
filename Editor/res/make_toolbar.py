#!/usr/bin/env python3
"""Draws the editor's toolbar image strip, Toolbar.bmp: 20 images of 17 x 15
pixels side by side on the mask grey 0xC0C0C0, in the order of the toolbar
resource's buttons.  The images are built from simple shapes in one palette
so that they look like one set.  Run it again after changing a drawing."""
import os
import struct

W, H = 17, 15
MASK = (192, 192, 192)
INK = (40, 40, 48)        # outlines
PAPER = (255, 255, 255)
SHADE = (128, 128, 128)
BLUE = (24, 80, 176)
LIGHTBLUE = (120, 168, 232)
YELLOW = (232, 184, 56)
RED = (200, 40, 40)
GREEN = (40, 144, 64)
BROWN = (150, 100, 48)


class Cell:
    def __init__(self):
        self.px = [[MASK] * W for _ in range(H)]

    def dot(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def box(self, x0, y0, x1, y1, edge, inside=None):
        if inside:
            self.fill(x0, y0, x1, y1, inside)
        for x in range(x0, x1 + 1):
            self.dot(x, y0, edge)
            self.dot(x, y1, edge)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, edge)
            self.dot(x1, y, edge)

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def disc(self, cx, cy, r, c):
        for y in range(H):
            for x in range(W):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + r:
                    self.dot(x, y, c)


def page(c, x0=3, y0=1, x1=12, y1=13):
    """A sheet with a folded top-right corner."""
    c.box(x0, y0, x1, y1, INK, PAPER)
    for i in range(3):
        c.dot(x1 - i, y0 + 2 - i, INK)
        c.fill(x1 - 2 + i + 1, y0, x1, y0 + i, MASK)
    c.line(x1 - 3, y0, x1 - 3, y0 + 3, INK)
    c.line(x1 - 3, y0 + 3, x1, y0 + 3, INK)


def text_lines(c, x0, y0, x1, count, colour=SHADE):
    for i in range(count):
        c.line(x0, y0 + 2 * i, x1 - (i % 2) * 2, y0 + 2 * i, colour)


def floppy(c):
    c.box(2, 1, 14, 13, INK, BLUE)
    c.fill(5, 2, 11, 6, PAPER)
    text_lines(c, 6, 3, 10, 2)
    c.fill(5, 9, 11, 13, SHADE)
    c.fill(9, 10, 10, 12, INK)


def new(c):
    page(c)
    c.line(14, 9, 16, 11, YELLOW)
    c.line(16, 9, 14, 11, YELLOW)
    c.dot(15, 10, YELLOW)


def open_(c):
    c.box(1, 4, 14, 13, INK, YELLOW)
    c.box(1, 2, 6, 4, INK, YELLOW)
    c.fill(3, 7, 15, 12, (248, 216, 120))
    c.line(3, 7, 16, 7, INK)
    c.line(16, 7, 14, 13, INK)


def save(c):
    floppy(c)


def save_as(c):
    floppy(c)
    c.line(9, 13, 15, 7, YELLOW)
    c.line(10, 13, 16, 7, BROWN)
    c.dot(9, 14, INK)


def print_setup(c):
    c.box(4, 1, 12, 6, INK, PAPER)
    c.box(1, 6, 15, 11, INK, SHADE)
    c.fill(2, 7, 14, 7, PAPER)
    c.dot(13, 9, GREEN)
    c.box(4, 10, 12, 13, INK, PAPER)
    text_lines(c, 6, 3, 10, 2)


def cut(c):
    c.line(5, 1, 10, 9, INK)
    c.line(11, 1, 6, 9, INK)
    c.box(3, 9, 6, 13, RED)
    c.box(10, 9, 13, 13, RED)


def copy(c):
    page(c, 1, 1, 9, 10)
    text_lines(c, 3, 4, 7, 3)
    page(c, 7, 4, 15, 14)
    text_lines(c, 9, 7, 13, 3)


def paste(c):
    c.box(1, 2, 11, 14, INK, BROWN)
    c.box(4, 1, 8, 3, INK, SHADE)
    page(c, 7, 5, 15, 14)
    text_lines(c, 9, 8, 13, 3)


def clear(c):
    for d in (-1, 0, 1):
        c.line(3 + d, 2, 13 + d, 12, RED)
        c.line(13 + d, 2, 3 + d, 12, RED)


def arrow(c, mirror):
    pts = []
    # A hook: the shaft bends round from the right and points left.
    for x in range(4, 13):
        pts.append((x, 5))
    for y in range(5, 12):
        pts.append((13, y))
    pts += [(12, 12), (11, 12), (10, 12)]
    head = [(4, 2), (4, 8), (3, 3), (3, 7), (2, 4), (2, 6), (1, 5), (3, 4), (3, 5), (3, 6), (2, 5)]
    for (x, y) in pts:
        for dy in (0, 1):
            c.dot(W - 1 - x if mirror else x, y + dy, BLUE)
    for (x, y) in head:
        c.dot(W - 1 - x if mirror else x, y, BLUE)
    for y in range(2, 9):
        c.dot(W - 1 - 4 if mirror else 4, y, BLUE)


def undo(c):
    arrow(c, False)


def redo(c):
    arrow(c, True)


def select_all(c):
    for x in range(1, 16):
        if x % 2:
            c.dot(x, 1, INK)
            c.dot(x, 13, INK)
    for y in range(1, 14):
        if y % 2:
            c.dot(1, y, INK)
            c.dot(15, y, INK)
    c.fill(3, 3, 13, 11, LIGHTBLUE)
    text_lines(c, 4, 5, 12, 3, BLUE)


def font(c):
    # A capital A.
    c.line(2, 13, 7, 1, INK)
    c.line(3, 13, 8, 1, INK)
    c.line(8, 1, 13, 13, INK)
    c.line(9, 1, 14, 13, INK)
    c.line(5, 9, 11, 9, INK)
    c.line(1, 13, 4, 13, INK)
    c.line(12, 13, 15, 13, INK)
    c.line(5, 14, 12, 14, BLUE)


def colors(c):
    c.box(1, 1, 7, 6, INK, RED)
    c.box(9, 1, 15, 6, INK, GREEN)
    c.box(1, 8, 7, 13, INK, BLUE)
    c.box(9, 8, 15, 13, INK, YELLOW)


def spell(c):
    # "ab" with a red wavy line under it.
    c.line(1, 9, 3, 2, INK)
    c.line(3, 2, 5, 9, INK)
    c.line(2, 6, 4, 6, INK)
    c.line(8, 2, 8, 9, INK)
    c.box(8, 5, 11, 9, INK)
    for x in range(1, 16):
        c.dot(x, 12 if x % 4 in (0, 1) else 11, RED)


def caret_word(c):
    # Lines of text with one word highlighted twice.
    c.fill(3, 1, 8, 3, YELLOW)
    c.fill(8, 9, 13, 11, YELLOW)
    text_lines(c, 1, 2, 15, 6, INK)


def sections(c):
    # A page with a list of section markers beside its lines.
    page(c, 1, 1, 12, 13)
    for y in (4, 7, 10):
        c.fill(3, y, 4, y + 1, BLUE)
        c.line(6, y, 10, y, SHADE)
    c.line(14, 3, 14, 11, INK)
    c.line(13, 10, 15, 10, INK)
    c.dot(14, 12, INK)


def top_most(c):
    # A pin.
    c.disc(8, 4, 3, RED)
    c.fill(6, 7, 10, 8, RED)
    c.line(4, 9, 12, 9, INK)
    c.line(8, 10, 8, 14, INK)
    c.dot(7, 3, PAPER)


def split(c):
    c.box(1, 1, 15, 13, INK, PAPER)
    c.fill(2, 2, 14, 3, BLUE)
    c.line(2, 8, 14, 8, INK)
    text_lines(c, 3, 5, 12, 1)
    text_lines(c, 3, 10, 12, 2)


def about(c):
    c.disc(8, 7, 6, BLUE)
    c.fill(7, 6, 9, 11, PAPER)
    c.fill(7, 3, 9, 4, PAPER)
    c.line(6, 11, 10, 11, PAPER)


DRAWINGS = [new, open_, save, save_as, print_setup, cut, copy, paste, clear, undo, redo, select_all, font,
            colors, spell, caret_word, sections, top_most, split, about]


def write_bmp(path, cells):
    width = W * len(cells)
    row = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(H - 1, -1, -1):
        line = bytearray()
        for cell in cells:
            for (r, g, b) in cell.px[y]:
                line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        pixels += line
    header = struct.pack("<IiiHHIIiiII", 40, width, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0, 14 + len(header)))
        f.write(header)
        f.write(pixels)


def main():
    cells = []
    for draw in DRAWINGS:
        cell = Cell()
        draw(cell)
        cells.append(cell)
    write_bmp(os.path.join(os.path.dirname(os.path.abspath(__file__)), "Toolbar.bmp"), cells)


if __name__ == "__main__":
    main()
