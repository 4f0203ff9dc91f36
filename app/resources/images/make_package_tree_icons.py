#!/usr/bin/env python3
"""Draws the strip of the package tree's icons (bitmap 243): 6 images of 16 x 16 on the
transparent colour RGB(0, 153, 153). Image 1 is a model (a box with a lid), image 4 a
package (a folder with a tab); 2 and 5 are their open forms, 0 and 3 plain pages.
Run it to write package_tree_icons.png beside this script."""
import os

from pngstrip import png

MASK = (0, 153, 153)
OUTLINE = (60, 60, 60)
W, H = 16, 16


def blank():
    return [[MASK] * W for _ in range(H)]


def rect(px, x0, y0, x1, y1, fill, outline=OUTLINE):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = y in (y0, y1) or x in (x0, x1)
            px[y][x] = outline if edge else fill


def page():
    px = blank()
    rect(px, 3, 1, 12, 14, (255, 255, 255))
    for y in (4, 7, 10):
        for x in range(5, 11):
            px[y][x] = (150, 150, 150)
    return px


def model(open_):
    px = blank()
    rect(px, 1, 5, 14, 14, (70, 110, 200))
    if open_:
        rect(px, 3, 1, 14, 4, (150, 180, 235))
    else:
        rect(px, 0, 3, 15, 5, (120, 150, 225))
    for x in range(5, 11):
        px[9][x] = (230, 230, 240)
    return px


def package(open_):
    px = blank()
    rect(px, 1, 3, 6, 5, (225, 185, 90))
    rect(px, 1, 5, 14, 13, (240, 200, 100))
    if open_:
        rect(px, 3, 8, 15, 14, (250, 220, 140))
    return px


icons = [page(), model(False), model(True), page(), package(False), package(True)]
strip = [[p for ic in icons for p in ic[y]] for y in range(H)]
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "package_tree_icons.png"), "wb") as f:
    f.write(png(strip))
