#!/usr/bin/env python3
"""Draws list_images.png (bitmap 337) beside this script: the six fixed images of the list
windows, 16 x 14 each on magenta, side by side: 0 a sheet, 1 a ticked box and 2 an empty box
both greyed (cells that cannot change now), 3 a ticked box, 4 an empty box, 5 a box of which
some rows are ticked (the check column's header)."""
import os

from pngstrip import png

MAGENTA = (255, 0, 255)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
LIGHT = (224, 224, 224)


def blank():
    return [[MAGENTA] * 16 for _ in range(14)]


def sheet():
    px = blank()
    for y in range(1, 13):
        for x in range(3, 13):
            px[y][x] = BLACK if y in (1, 12) or x in (3, 12) else WHITE
    for y in (4, 7, 10):
        for x in range(5, 11):
            px[y][x] = (80, 80, 200)
    return px


def box(ink, fill, mark):
    px = blank()
    for y in range(1, 13):
        for x in range(2, 14):
            px[y][x] = ink if y in (1, 12) or x in (2, 13) else fill
    if mark == "tick":
        for x, y in ((4, 6), (5, 7), (6, 8), (7, 7), (8, 6), (9, 5), (10, 4), (11, 3)):
            px[y][x] = px[y + 1][x] = ink
    elif mark == "some":
        for y in range(4, 10):
            for x in range(5, 11):
                px[y][x] = ink
    return px


images = [sheet(), box(GREY, LIGHT, "tick"), box(GREY, LIGHT, None), box(BLACK, WHITE, "tick"),
          box(BLACK, WHITE, None), box(BLACK, WHITE, "some")]
rows = [sum((img[y] for img in images), []) for y in range(14)]
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "list_images.png"), "wb") as f:
    f.write(png(rows))
