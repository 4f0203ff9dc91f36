"""Writes rows of RGB or RGBA pixels as a PNG file: the one encoder of the icon scripts here."""
import struct
import zlib


def png(rows):
    """rows of (r, g, b) or (r, g, b, a) tuples, all of one kind."""
    alpha = len(rows[0][0]) == 4
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6 if alpha else 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
