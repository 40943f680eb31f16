#!/usr/bin/env python3
"""Draws the program icon, a ravelin (an arrow-shaped outwork of a fortress)
seen from above, and writes it as a 32 x 32, 256-colour .ico file.

    scripts/make_icon.py app/ravelin.ico
"""
import struct
import sys

SIZE = 32


def inside(polygon, x, y):
    """Even-odd test of the pixel centre (x + 0.5, y + 0.5)."""
    px, py = x + 0.5, y + 0.5
    result = False
    for i, (ax, ay) in enumerate(polygon):
        bx, by = polygon[i - 1]
        if (ay > py) != (by > py) and px < ax + (bx - ax) * (py - ay) / (by - ay):
            result = not result
    return result


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def draw():
    """Returns rows (top first) of (r, g, b) or None for transparent."""
    moat = [(16, 1), (31, 16), (16, 31), (1, 16)]
    wall = [(16, 4), (28, 16), (16, 28), (4, 16)]
    keep = [(16, 10), (22, 16), (16, 22), (10, 16)]
    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if inside(keep, x, y):
                colour = mix((250, 214, 96), (196, 132, 24), (x + y) / 62)
            elif inside(wall, x, y):
                # Lit from the top left: the upper faces lighter.
                upper = y < 16
                left = x < 16
                base = (176, 168, 150) if upper else (112, 104, 92)
                colour = mix(base, (70, 64, 58), 0.35 if upper != left else 0.0)
            elif inside(moat, x, y):
                colour = mix((40, 120, 200), (16, 60, 120), (x + y) / 62)
            else:
                colour = None
            row.append(colour)
        pixels.append(row)
    return pixels


def ico(pixels):
    palette = sorted({c for row in pixels for c in row if c is not None})
    assert len(palette) <= 256
    index = {c: i for i, c in enumerate(palette)}
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    colours += b"\0" * (4 * (256 - len(palette)))
    xor = b"".join(bytes(index.get(c, 0) if c else 0 for c in row) for row in reversed(pixels))
    mask_rows = []
    for row in reversed(pixels):
        bits = 0
        for x, c in enumerate(row):
            if c is None:
                bits |= 1 << (31 - x)
        mask_rows.append(struct.pack(">I", bits))
    image = header + colours + xor + b"".join(mask_rows)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 8, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(ico(draw()))
