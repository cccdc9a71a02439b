#!/usr/bin/env python3
"""Draws the product icon (a palm island under the sun on a lagoon) and writes it as a Windows .ico.

Usage: make_icon.py OUTPUT.ico

The picture is computed from shapes, pixel by pixel, so every run writes the same bytes.
"""
import math
import struct
import sys

SIZES = (16, 24, 32, 48, 64)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def pixel(x, y):
    """Colour (r, g, b, a) at a point of the unit square, y pointing down."""
    cx, cy = x - 0.5, y - 0.5
    if cx * cx + cy * cy > 0.25:            # round badge, transparent outside
        return (0, 0, 0, 0)
    if y < 0.58:                             # sky with a sun
        col = mix((40, 120, 220, 255), (150, 210, 250, 255), y / 0.58)
        sx, sy = x - 0.70, y - 0.28
        if sx * sx + sy * sy < 0.012:
            col = (255, 225, 90, 255)
    else:                                    # lagoon
        col = mix((40, 190, 200, 255), (10, 80, 150, 255), (y - 0.58) / 0.42)
    # island: a sand dome on the horizon
    ix, iy = (x - 0.38) / 0.26, (y - 0.60) / 0.07
    if ix * ix + iy * iy < 1.0 and y < 0.63:
        col = (235, 210, 140, 255)
    # palm trunk: a curve leaning right
    t = (0.60 - y) / 0.30
    if 0.0 <= t <= 1.0:
        tx = 0.36 + 0.08 * math.sin(t * 1.4)
        if abs(x - tx) < 0.018 + 0.01 * (1 - t):
            col = (120, 80, 40, 255)
    # palm fronds: five arcs from the crown
    kx, ky = 0.36 + 0.08 * math.sin(1.4), 0.30
    for k in range(5):
        ang = math.pi * (0.15 + 0.175 * k) + math.pi
        for s in range(12):
            u = s / 11.0
            fx = kx + math.cos(ang) * 0.17 * u
            fy = ky + math.sin(ang) * 0.10 * u + 0.09 * u * u
            if (x - fx) ** 2 + (y - fy) ** 2 < (0.022 * (1.0 - 0.6 * u)) ** 2:
                col = (30, 140, 50, 255)
    return col


def render(size):
    """Bottom-up BGRA rows plus the AND mask, as an ICO's BMP entry wants them."""
    sub = 4
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(sub):
                for sx in range(sub):
                    c = pixel((px + (sx + 0.5) / sub) / size, (py + (sy + 0.5) / sub) / size)
                    a = c[3]
                    acc[0] += c[0] * a
                    acc[1] += c[1] * a
                    acc[2] += c[2] * a
                    acc[3] += a
            n = sub * sub
            a = acc[3] / n
            if acc[3]:
                r, g, b = (acc[i] / acc[3] for i in range(3))
            else:
                r = g = b = 0
            row.append((int(b), int(g), int(r), int(round(a))))
        rows.append(row)
    return rows


def bmp_entry(size):
    rows = render(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''.join(bytes(c for px in row for c in px) for row in reversed(rows))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)        # alpha decides; the AND mask stays clear
    return header + pixels + mask


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    entries = [bmp_entry(s) for s in SIZES]
    out = struct.pack('<HHH', 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for s, data in zip(SIZES, entries):
        out += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b''.join(entries)
    with open(sys.argv[1], 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
