#!/usr/bin/env python3
"""Draws the drag cursors, 32 x 32 on magenta with the hot spot at the arrow's tip (0, 0):
105 move a requirement (arrow and sheet), 107 move a member (arrow and person), 109 create a
relationship (arrow, plus and sheet), 110 assign a member (arrow, plus and person), 111 move a
package (arrow and folder), 167 move a division (arrow and two persons), 168 assign a member
group (arrow, plus and two persons). Run it to write the PNGs beside it."""
import os

from pngstrip import png

MAGENTA = (255, 0, 255)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)


def arrow():
    px = [[MAGENTA] * 32 for _ in range(32)]
    for y in range(12):
        for x in range(y + 1):
            px[y][x] = BLACK if x in (0, y) or y == 11 else WHITE
    for y in range(12, 17):
        for x in (4, 5, 6):
            px[y][x] = BLACK if x != 5 else WHITE
    return px


def rect(px, x0, y0, x1, y1, fill):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            px[y][x] = BLACK if y in (y0, y1) or x in (x0, x1) else fill


def sheet(px):
    rect(px, 14, 14, 25, 28, WHITE)
    for y in (18, 21, 24):
        for x in range(16, 24):
            px[y][x] = (80, 80, 200)


def plus(px):
    for i in range(9, 16):
        px[12][i] = BLACK
        px[i][12] = BLACK


def person(px):
    rect(px, 17, 14, 22, 19, (250, 210, 170))
    rect(px, 15, 20, 24, 28, (60, 120, 200))


def group(px):
    rect(px, 14, 15, 18, 19, (250, 210, 170))
    rect(px, 13, 20, 19, 28, (60, 160, 90))
    rect(px, 22, 15, 26, 19, (250, 210, 170))
    rect(px, 21, 20, 27, 28, (60, 120, 200))


def folder(px):
    rect(px, 14, 15, 19, 17, (240, 200, 80))
    rect(px, 14, 17, 28, 27, (240, 200, 80))


def cursor(*parts):
    px = arrow()
    for p in parts:
        p(px)
    return px


here = os.path.dirname(os.path.abspath(__file__))
for number, parts in ((105, (sheet,)), (107, (person,)), (109, (plus, sheet)), (110, (plus, person)), (111, (folder,)),
                      (167, (group,)), (168, (plus, group))):
    with open(os.path.join(here, "cursor%d.png" % number), "wb") as f:
        f.write(png(cursor(*parts)))
