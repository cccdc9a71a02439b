#!/usr/bin/env python3
"""Writes the overlay wallpaper's key-colour bitmap: a small BMP of the colour 0x100010 (red 16, green 0,
blue 16) that the desktop stretches over the screen, so that the overlay shows wherever the desktop is.

  make_key_bitmap.py OUT.bmp
"""
import struct
import sys

WIDTH = HEIGHT = 8
KEY = (0x10, 0x00, 0x10)  # R, G, B of COLORREF 0x100010


def main():
    row = bytes((KEY[2], KEY[1], KEY[0])) * WIDTH  # BGR, 24 bits; 8 pixels make 24 bytes, no padding
    pixels = row * HEIGHT
    header = struct.pack('<IiiHHIIiiII', 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(header)
    with open(sys.argv[1], 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset))
        f.write(header)
        f.write(pixels)


if __name__ == '__main__':
    main()
