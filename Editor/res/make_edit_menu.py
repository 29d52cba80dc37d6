#!/usr/bin/env python3
"""Draws EditMenu.bmp, the images of the text view's context menu: cut,
paste, copy, delete and find, 13 x 13 pixels each, side by side on the mask
grey 0xC0C0C0 (the strip's first pixel, which the menus make transparent).
Run it again after changing a drawing."""
import os

import make_toolbar as art

art.W, art.H = 13, 13


def cut(c):
    c.line(4, 0, 8, 7, art.INK)
    c.line(8, 0, 4, 7, art.INK)
    c.box(1, 8, 4, 11, art.RED)
    c.box(8, 8, 11, 11, art.RED)


def paste(c):
    c.box(0, 1, 8, 12, art.INK, art.BROWN)
    c.box(2, 0, 6, 2, art.INK, art.SHADE)
    c.box(5, 5, 12, 12, art.INK, art.PAPER)
    art.text_lines(c, 7, 7, 10, 2)


def copy(c):
    c.box(0, 0, 7, 8, art.INK, art.PAPER)
    art.text_lines(c, 2, 2, 5, 3)
    c.box(5, 4, 12, 12, art.INK, art.PAPER)
    art.text_lines(c, 7, 6, 10, 3)


def delete(c):
    for d in (0, 1):
        c.line(2 + d, 2, 10 + d, 10, art.RED)
        c.line(10 + d, 2, 2 + d, 10, art.RED)


def find(c):
    c.disc(5, 5, 3, art.INK)
    c.disc(5, 5, 2, art.LIGHTBLUE)
    c.line(7, 8, 11, 12, art.INK)
    c.line(8, 8, 12, 12, art.INK)


DRAWINGS = [cut, paste, copy, delete, find]


def main():
    cells = []
    for draw in DRAWINGS:
        cell = art.Cell()
        draw(cell)
        cells.append(cell)
    art.write_bmp(os.path.join(os.path.dirname(os.path.abspath(__file__)), "EditMenu.bmp"), cells)


if __name__ == "__main__":
    main()
