#!/usr/bin/env python3
"""Draws the command pictures that no icon of the theme fits (16 x 16, transparent around):
close a page (a cross), close every page (a cross over stacked pages), filter a list (a
funnel), about the program (its picture, small); two tab icons of the options sheet: statuses (a signal of three lights) and
user-defined attributes (a tag); and the program's picture of the About box (bitmap 1480,
64 x 64: a requirement sheet with a tick). The build puts them into the command strip beside the theme's icons.
Run it to write the PNGs into commands/."""
import os

from pngstrip import png

CLEAR = (0, 0, 0, 0)
INK = (64, 64, 64, 255)
RED = (204, 0, 0, 255)
PAPER = (255, 255, 255, 255)
EDGE = (136, 138, 133, 255)
FUNNEL = (52, 101, 164, 255)
FUNNEL_LIGHT = (114, 159, 207, 255)
GREEN = (78, 154, 6, 255)


def blank(size=16):
    return [[CLEAR] * size for _ in range(size)]


def rect(px, x0, y0, x1, y1, fill, outline):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            px[y][x] = outline if y in (y0, y1) or x in (x0, x1) else fill


def cross(px, x0, y0, size, colour):
    for i in range(size):
        for d in (0, 1):
            if i + d < size:
                px[y0 + i][x0 + i + d] = colour
                px[y0 + i][x0 + size - 1 - i - d] = colour


def close():
    px = blank()
    cross(px, 3, 3, 10, INK)
    return px


def close_all():
    px = blank()
    rect(px, 5, 1, 14, 10, PAPER, EDGE)
    rect(px, 3, 3, 12, 12, PAPER, EDGE)
    rect(px, 1, 5, 10, 14, PAPER, EDGE)
    cross(px, 2, 6, 8, RED)
    return px


def filter_list():
    px = blank()
    for y in range(2, 8):
        inset = y - 2
        for x in range(1 + inset, 15 - inset):
            edge = x in (1 + inset, 14 - inset) or y == 2
            px[y][x] = FUNNEL if edge else FUNNEL_LIGHT
    for y in range(8, 15):
        for x in (7, 8):
            px[y][x] = FUNNEL
    return px


def disc(px, cx, cy, r, colour):
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 1:
                px[y][x] = colour


def statuses():
    px = blank()
    rect(px, 4, 0, 11, 15, INK, INK)
    disc(px, 7, 3, 2, RED)
    disc(px, 7, 8, 2, (237, 212, 0, 255))
    disc(px, 7, 12, 2, GREEN)
    return px


def attributes():
    px = blank()
    tag = (252, 233, 79, 255)
    outline = (196, 160, 0, 255)
    for y in range(3, 14):
        right = 14 - abs(y - 8)  # the point at the right
        for x in range(1, right + 1):
            px[y][x] = outline if y in (3, 13) or x in (1, right) else tag
    disc(px, 4, 8, 1, outline)
    return px


def about_small():
    px = blank()
    rect(px, 2, 0, 13, 15, PAPER, EDGE)
    for y in (3, 6):
        for x in range(4, 12):
            px[y][x] = EDGE
    for i in range(3):  # the tick
        px[10 + i][5 + i] = GREEN
        px[9 + i][5 + i] = GREEN
    for i in range(5):
        px[12 - i][8 + i] = GREEN
        px[11 - i][8 + i] = GREEN
    return px


def about():
    size = 64
    px = blank(size)
    rect(px, 12, 4, 51, 59, PAPER, EDGE)
    for y in (14, 22, 30, 38):
        for x in range(18, 46):
            px[y][x] = EDGE
    for i in range(8):  # the tick of an approved requirement
        for t in range(3):
            px[44 + i - t][24 + i] = GREEN
    for i in range(16):
        for t in range(3):
            px[51 - i - t][32 + i] = GREEN
    return px


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "commands")
    os.makedirs(here, exist_ok=True)
    for name, rows in (("close", close()), ("close-all", close_all()), ("filter", filter_list()),
                       ("about-program", about_small()), ("statuses", statuses()), ("attributes", attributes()),
                       ("about", about())):
        with open(os.path.join(here, name + ".png"), "wb") as f:
            f.write(png(rows))


if __name__ == "__main__":
    main()
