#!/usr/bin/env python3
"""Draws the tree panes' pictures: the element icons (bitmap 366: root box, closed folder,
open folder, waste basket, trash; 16 x 16 on magenta), the change item (bitmap 380: a page
with a spanner, 16 x 16 on teal) and the tree toolbar (bitmap 328: properties, up, down,
expand all, collapse all, options; 16 x 15 on teal). Run it to write the PNGs beside it."""
import os

from pngstrip import png

MAGENTA = (255, 0, 255)
TEAL = (0, 128, 128)
OUTLINE = (60, 60, 60)


def blank(mask, h=16):
    return [[mask] * 16 for _ in range(h)]


def rect(px, x0, y0, x1, y1, fill, outline=OUTLINE):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            px[y][x] = outline if y in (y0, y1) or x in (x0, x1) else fill


def box():
    px = blank(MAGENTA)
    rect(px, 1, 6, 14, 14, (200, 150, 80))
    rect(px, 0, 3, 7, 6, (230, 190, 120))
    rect(px, 8, 3, 15, 6, (230, 190, 120))
    return px


def folder(open_):
    px = blank(MAGENTA)
    rect(px, 1, 3, 6, 5, (240, 200, 80))
    rect(px, 1, 5, 14, 13, (240, 200, 80))
    if open_:
        rect(px, 3, 8, 15, 13, (255, 230, 140))
    return px


def basket(full):
    px = blank(MAGENTA)
    rect(px, 3, 4, 12, 14, (170, 170, 170))
    for x in (5, 8, 10):
        for y in range(6, 13):
            px[y][x] = (110, 110, 110)
    rect(px, 2, 2, 13, 3, (140, 140, 140))
    if full:
        rect(px, 5, 0, 10, 2, (255, 255, 255))
    return px


def change_item():
    px = blank(TEAL)
    rect(px, 2, 1, 11, 14, (255, 255, 255))
    for y in (4, 7, 10):
        for x in range(4, 10):
            px[y][x] = (150, 150, 150)
    for i in range(6):
        px[9 + i // 2][9 + i] = (90, 90, 200)
        px[8 + i // 2][9 + i] = (90, 90, 200)
    rect(px, 12, 12, 15, 15, (90, 90, 200))
    return px


def tool(kind):
    px = blank(TEAL, 15)
    c = (40, 80, 160)
    if kind == "props":
        rect(px, 2, 1, 13, 13, (255, 255, 255))
        for y in (4, 7, 10):
            for x in range(4, 12):
                px[y][x] = c
    elif kind in ("up", "down"):
        for i in range(6):
            y = 3 + i if kind == "up" else 11 - i
            for x in range(8 - i, 8 + i + 1):
                px[y][x] = c
        for y in (range(9, 14) if kind == "up" else range(1, 6)):
            for x in range(6, 11):
                px[y][x] = c
    elif kind in ("expand", "collapse"):
        rect(px, 3, 3, 12, 12, (255, 255, 255))
        for x in range(5, 11):
            px[7][x] = c
        if kind == "expand":
            for y in range(5, 11):
                px[y][7] = c
    else:
        rect(px, 2, 2, 13, 12, (220, 220, 220))
        for y in (5, 8):
            for x in range(4, 12):
                px[y][x] = c
    return px


def strip(images):
    return [sum((img[y] for img in images), []) for y in range(len(images[0]))]


here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "element_icons.png"), "wb") as f:
    f.write(png(strip([box(), folder(False), folder(True), basket(False), basket(True)])))
with open(os.path.join(here, "change_item.png"), "wb") as f:
    f.write(png(change_item()))
with open(os.path.join(here, "tree_toolbar.png"), "wb") as f:
    f.write(png(strip([tool(k) for k in ("props", "up", "down", "expand", "collapse", "options")])))
