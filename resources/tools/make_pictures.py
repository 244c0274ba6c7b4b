#!/usr/bin/python3
"""Draws the application icon, the logo and the two spin-box arrows as PNG files.

usage: make_pictures.py OUT_DIR
Writes icon.png (256x256), logo.png (220x220), arw_up.png and arw_down.png (10x6).
Shapes are rendered with 4x4 supersampling; only the standard library is used.
"""
import os
import struct
import sys
import zlib

ACCENT = (0xd7, 0xcf, 0xb6)
DARK = (0x22, 0x22, 0x22)


def png(path, w, h, pixels):
    """pixels: list of rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def render(w, h, shade):
    """shade(x, y) -> (r, g, b, a) or None, sampled 16 times per pixel."""
    rows = []
    for py in range(h):
        row = []
        for px in range(w):
            acc = [0, 0, 0, 0]
            for sy in range(4):
                for sx in range(4):
                    c = shade((px + (sx + 0.5) / 4) / w, (py + (sy + 0.5) / 4) / h)
                    if c:
                        for i in range(3):
                            acc[i] += c[i] * c[3]
                        acc[3] += c[3]
            a = acc[3] / 16
            row.append((0, 0, 0, 0) if a == 0 else
                       tuple(round(acc[i] / acc[3]) for i in range(3)) + (round(a),))
        rows.append(row)
    return rows


def emblem(x, y):
    """A rounded disc in the accent colour holding a dark play triangle over an open book line."""
    d2 = (x - 0.5) ** 2 + (y - 0.5) ** 2
    if d2 > 0.46 ** 2:
        return None
    if in_triangle(x, y, (0.40, 0.28), (0.40, 0.64), (0.70, 0.46)):
        return DARK + (255,)
    if 0.70 < y < 0.75 and 0.28 < x < 0.72:
        return DARK + (255,)
    if d2 > 0.42 ** 2:
        return (255, 255, 255, 255)
    return ACCENT + (255,)


def arrow(up):
    def shade(x, y):
        a, b, c = ((0.0, 1.0), (1.0, 1.0), (0.5, 0.0)) if up else ((0.0, 0.0), (1.0, 0.0), (0.5, 1.0))
        return (0x66, 0x66, 0x66, 255) if in_triangle(x, y, a, b, c) else None
    return shade


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    png(os.path.join(out, "icon.png"), 256, 256, render(256, 256, emblem))
    png(os.path.join(out, "logo.png"), 220, 220, render(220, 220, emblem))
    png(os.path.join(out, "arw_up.png"), 10, 6, render(10, 6, arrow(True)))
    png(os.path.join(out, "arw_down.png"), 10, 6, render(10, 6, arrow(False)))
