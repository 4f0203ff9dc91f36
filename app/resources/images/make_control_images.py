#!/usr/bin/env python3
"""Draws the pictures of the program's own controls, beside this script:
- format_toolbar.png (bitmap 133): ten images of 16 x 16 on the mask colour RGB(192, 192, 192):
  bold, italic, underline, text colour, bullets, numbering, two spare marks, font, table;
- check_images.png (bitmap 368): four check images of 11 x 11 side by side: unticked, ticked,
  grey, ticked and disabled."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
MASK = (192, 192, 192)
INK = (0, 0, 0)


def png(rows):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def glyph(px, pattern, x0, y0, colour=INK):
    for y, line in enumerate(pattern):
        for x, ch in enumerate(line):
            if ch == "#":
                px[y0 + y][x0 + x] = colour


LETTERS = {
    "B": ["######.", "##...##", "##...##", "######.", "##...##", "##...##", "##...##", "######."],
    "I": ["..####", "...##.", "...##.", "..##..", "..##..", ".##...", ".##...", "####.."],
    "U": ["##...##", "##...##", "##...##", "##...##", "##...##", "##...##", ".#####.", "......."],
    "A": ["..###..", ".##.##.", "##...##", "##...##", "#######", "##...##", "##...##", "......."],
    "F": ["######", "##....", "##....", "#####.", "##....", "##....", "##....", "......"],
}


def blank():
    return [[MASK] * 16 for _ in range(16)]


def letter(ch, colour=INK, underline=None):
    px = blank()
    glyph(px, LETTERS[ch], 4, 3, colour)
    if underline:
        for x in range(2, 14):
            px[13][x] = px[14][x] = underline
    return px


def lines(marks):
    px = blank()
    for i, y in enumerate((3, 7, 11)):
        marks(px, i, y)
        for x in range(7, 14):
            px[y][x] = INK
    return px


def bullet(px, i, y):
    for dy in (0, 1):
        for dx in (0, 1):
            px[y + dy - 1][3 + dx] = INK


DIGITS = [[".#", "##", ".#"], ["##", ".#", "#."], ["##", ".#", "##"]]


def number(px, i, y):
    glyph(px, DIGITS[i], 2, y - 1)


def spare(shade):
    px = blank()
    for y in range(4, 12):
        for x in range(4, 12):
            px[y][x] = shade
    return px


def table():
    px = blank()
    for y in range(2, 14):
        for x in range(1, 15):
            px[y][x] = (255, 255, 255)
    for x in range(1, 15):
        px[2][x] = px[6][x] = px[10][x] = px[13][x] = INK
    for y in range(2, 14):
        px[y][1] = px[y][5] = px[y][10] = px[y][14] = INK
    return px


toolbar = [letter("B"), letter("I"), letter("U", underline=INK), letter("A", underline=(220, 0, 0)),
           lines(bullet), lines(number), spare((128, 128, 128)), spare((96, 96, 160)),
           letter("F", colour=(0, 0, 160)), table()]
with open(os.path.join(HERE, "format_toolbar.png"), "wb") as f:
    f.write(png([[p for image in toolbar for p in image[y]] for y in range(16)]))


def check(ticked, face, mark):
    px = [[(128, 128, 128)] * 11 for _ in range(11)]
    for y in range(1, 10):
        for x in range(1, 10):
            px[y][x] = face
    if ticked:
        for i in range(3):
            for x, y in ((2, 4), (3, 5), (4, 6), (5, 5), (6, 4), (7, 3), (8, 2)):
                px[y + i][x] = mark
    return px


WHITE, GREY = (255, 255, 255), (192, 192, 192)
checks = [check(False, WHITE, INK), check(True, WHITE, INK), check(False, GREY, INK),
          check(True, GREY, (128, 128, 128))]
with open(os.path.join(HERE, "check_images.png"), "wb") as f:
    f.write(png([[p for image in checks for p in image[y]] for y in range(11)]))
