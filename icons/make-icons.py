#!/usr/bin/env python3
"""Draws the application icon and writes every icon file the packaging and the window use.

The artwork is a rounded square in an indigo-to-violet gradient holding a white page with a folded
corner and three text lines. Each size is drawn directly with 4 x 4 supersampling, so small sizes
stay crisp. Run it from anywhere: the files land beside this script.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 4


def rounded_box(px, py, x0, y0, x1, y1, radius):
    """True when the point lies inside the rectangle with rounded corners."""
    cx = min(max(px, x0 + radius), x1 - radius)
    cy = min(max(py, y0 + radius), y1 - radius)
    return (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2 and x0 <= px <= x1 and y0 <= py <= y1


def sample(u, v):
    """Colour (r, g, b, a) at the unit-square point (u, v), before supersampling."""
    if not rounded_box(u, v, 0.04, 0.04, 0.96, 0.96, 0.2):
        return (0, 0, 0, 0)
    t = (u + v) / 2
    background = (int(79 + (139 - 79) * t), int(70 + (92 - 70) * t), int(229 + (246 - 229) * t), 255)
    # The page: a box whose top-right corner is cut by the fold.
    x0, y0, x1, y1, fold = 0.28, 0.2, 0.72, 0.8, 0.14
    on_page = rounded_box(u, v, x0, y0, x1, y1, 0.03) and (u - (x1 - fold)) + (y0 + fold - v) <= fold
    if on_page:
        in_fold = u >= x1 - fold and v <= y0 + fold and (u - (x1 - fold)) + (y0 + fold - v) >= 0
        if in_fold and (x1 - u) + (v - y0) >= fold * 0.999:
            return (199, 210, 254, 255)
        for index, length in enumerate((0.3, 0.3, 0.2)):
            ly = 0.46 + index * 0.1
            if abs(v - ly) <= 0.025 and x0 + 0.07 <= u <= x0 + 0.07 + length:
                return (99, 102, 241, 255)
        return (255, 255, 255, 255)
    return background


def render(size):
    """Straight-alpha RGBA bytes of the icon at size x size pixels, rows top to bottom."""
    pixels = bytearray()
    for y in range(size):
        for x in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    cr, cg, cb, ca = sample((x + (sx + 0.5) / SAMPLES) / size, (y + (sy + 0.5) / SAMPLES) / size)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a:
                pixels += bytes((round(r / a), round(g / a), round(b / a), round(a / SAMPLES ** 2)))
            else:
                pixels += bytes(4)
    return bytes(pixels)


def png(size, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + rgba[y * size * 4:(y + 1) * size * 4] for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def ico(images):
    """An icon group with PNG-compressed images, one per size."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory = b""
    data = b""
    for size, encoded in images:
        edge = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(encoded), offset + len(data))
        data += encoded
    return header + directory + data


def icns(images):
    kinds = {16: b"icp4", 32: b"icp5", 64: b"icp6", 128: b"ic07", 256: b"ic08"}
    body = b"".join(kinds[size] + struct.pack(">I", 8 + len(encoded)) + encoded for size, encoded in images if size in kinds)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main():
    encoded = {size: png(size, render(size)) for size in (16, 24, 32, 48, 64, 128, 256)}
    outputs = {
        "32x32.png": encoded[32],
        "128x128.png": encoded[128],
        "128x128@2x.png": encoded[256],
        "icon.ico": ico([(size, encoded[size]) for size in (16, 24, 32, 48, 64, 256)]),
        "icon.icns": icns(sorted(encoded.items())),
    }
    for name, data in outputs.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
