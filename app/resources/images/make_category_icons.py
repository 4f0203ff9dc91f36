#!/usr/bin/env python3
"""Draws the strip of requirement-category icons (bitmap 364): 14 images of 16 x 16 on the
transparent colour RGB(0, 128, 128), each a sheet of paper with a coloured mark of its own.
Run it to write category_icons.png beside this script."""
import os

from pngstrip import png

MASK = (0, 128, 128)
COLOURS = [
    (200, 40, 40), (40, 140, 40), (40, 70, 200), (220, 150, 0), (150, 40, 170), (0, 150, 170),
    (120, 120, 120), (230, 90, 150), (110, 70, 30), (90, 160, 220), (180, 180, 0), (60, 60, 60),
    (240, 110, 30), (20, 100, 90),
]
W, H, N = 16, 16, len(COLOURS)


def icon(index, colour):
    px = [[MASK] * W for _ in range(H)]
    # The sheet: a white page with a dark outline and a folded corner.
    for y in range(1, 15):
        for x in range(3, 13):
            px[y][x] = (255, 255, 255)
    for y in range(1, 15):
        px[y][3] = px[y][12] = (64, 64, 64)
    for x in range(3, 13):
        px[1][x] = px[14][x] = (64, 64, 64)
    for i in range(3):
        px[1 + i][10 + i] = (64, 64, 64)
        for x in range(11 + i, 13):
            px[1 + i][x] = MASK if x > 10 + i else px[1 + i][x]
    # Text lines, then the category's mark: a filled square whose notch position counts.
    for y in (4, 6):
        for x in range(5, 10):
            px[y][x] = (150, 150, 150)
    for y in range(8, 13):
        for x in range(5, 11):
            px[y][x] = colour
    notch = index % 4
    px[8 + (notch // 2) * 4][5 + (notch % 2) * 5] = (255, 255, 255)
    return px


icons = [icon(i, c) for i, c in enumerate(COLOURS)]
strip = [[p for ic in icons for p in ic[y]] for y in range(H)]
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "category_icons.png"), "wb") as f:
    f.write(png(strip))
