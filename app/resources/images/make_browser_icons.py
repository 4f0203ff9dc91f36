#!/usr/bin/env python3
"""Draws the project-browser icons: bitmap 243 grows to 128 images (its first 6 stay the
package tree's, drawn by make_package_tree_icons.py) on RGB(0, 153, 153), and bitmap 292 holds
114 more on RGB(0, 160, 128); together the 242 images of the element-picking tree. Each image
is a small framed glyph whose colour and shape follow its index, so neighbours differ.
Run it after make_package_tree_icons.py to write both strips beside this script."""
import colorsys
import os
import struct
import zlib

from pngstrip import png

W = H = 16
HERE = os.path.dirname(os.path.abspath(__file__))


def read_png(path):
    data = open(path, "rb").read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        n, = struct.unpack(">I", data[pos:pos + 4])
        tag, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        if tag == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif tag == b"IDAT":
            idat += body
        pos += 12 + n
    raw, rows, stride = zlib.decompress(idat), [], width * 3
    for y in range(height):
        line = raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
        rows.append([tuple(line[x * 3:x * 3 + 3]) for x in range(width)])
    return rows


def glyph(index, mask):
    px = [[mask] * W for _ in range(H)]
    r, g, b = colorsys.hsv_to_rgb((index * 0.137) % 1.0, 0.55, 0.9)
    fill = (int(r * 255), int(g * 255), int(b * 255))
    shape = index % 4
    for y in range(2, 14):
        for x in range(2, 14):
            inside = {0: True, 1: abs(x - 7.5) + abs(y - 7.5) <= 6.5,
                      2: (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 36, 3: y >= 4}[shape]
            if inside:
                px[y][x] = fill
    for x in range(2, 14):
        if px[2][x] == fill or shape == 0:
            px[2][x] = (60, 60, 60)
        px[13][x] = (60, 60, 60)
    return px


def strip(icons):
    return [[p for ic in icons for p in ic[y]] for y in range(H)]


tree = read_png(os.path.join(HERE, "package_tree_icons.png"))
first = [[row[i * W:(i + 1) * W] for row in tree] for i in range(len(tree[0]) // W)]
icons243 = first + [glyph(i, (0, 153, 153)) for i in range(len(first), 128)]
icons292 = [glyph(128 + i, (0, 160, 128)) for i in range(114)]
with open(os.path.join(HERE, "browser_icons_243.png"), "wb") as f:
    f.write(png(strip(icons243)))
with open(os.path.join(HERE, "browser_icons_292.png"), "wb") as f:
    f.write(png(strip(icons292)))
