#!/usr/bin/env python3
"""Writes the small images the texture tests load: PNG, JPEG, TGA, DXT-compressed DDS with mip levels,
an uncompressed cube DDS and six cube face images.

Usage: make_test_textures.py OUTPUT_DIR

Every image is computed from its description, so every run writes the same bytes.
"""
import os
import struct
import sys

from PIL import Image

# Colours of the levels of the mip-mapped DDS files and of the cube faces (+X, -X, +Y, -Y, +Z, -Z).
LEVEL_COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (255, 0, 255),
                 (255, 255, 255), (128, 128, 128), (255, 128, 0), (0, 128, 255), (128, 0, 255), (64, 64, 64)]
FACE_COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (255, 0, 255)]


def rgb565(c):
    r, g, b = c
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)


def dxt1_block(colour):
    """A 4x4 block of one colour: both end points equal, every index 0."""
    c = rgb565(colour)
    return struct.pack('<HHI', c, c, 0)


def dxt5_block(colour, alpha):
    alpha_part = struct.pack('<BB', alpha, alpha) + bytes(6)
    return alpha_part + dxt1_block(colour)


def dds_header(width, height, mips, fourcc=None, rgb_bits=None, cube=False):
    DDSD_CAPS, DDSD_HEIGHT, DDSD_WIDTH, DDSD_PITCH = 0x1, 0x2, 0x4, 0x8
    DDSD_PIXELFORMAT, DDSD_MIPMAPCOUNT, DDSD_LINEARSIZE = 0x1000, 0x20000, 0x80000
    flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT
    if mips > 1:
        flags |= DDSD_MIPMAPCOUNT
    caps = 0x1000  # texture
    if mips > 1:
        caps |= 0x400008  # mip map, complex
    caps2 = 0
    if cube:
        caps |= 0x8
        caps2 = 0x200 | 0xFC00  # cube map with all six faces
    if fourcc:
        flags |= DDSD_LINEARSIZE
        block = 8 if fourcc == b'DXT1' else 16
        pitch = max(1, width // 4) * max(1, height // 4) * block
        pf = struct.pack('<II4sIIIII', 32, 0x4, fourcc, 0, 0, 0, 0, 0)
    else:
        flags |= DDSD_PITCH
        pitch = width * 4
        pf = struct.pack('<II4sIIIII', 32, 0x41, b'\0\0\0\0', 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    header = struct.pack('<IIIIIII', 124, flags, height, width, pitch, 0, mips) + bytes(44) + pf
    header += struct.pack('<IIIII', caps, caps2, 0, 0, 0)
    assert len(header) == 124
    return b'DDS ' + header


def write_dxt(path, size, fourcc, alpha=255):
    """A square DXT image with its full mip chain; level n has LEVEL_COLOURS[n] everywhere."""
    mips = size.bit_length()
    data = bytearray(dds_header(size, size, mips, fourcc))
    w = size
    for level in range(mips):
        blocks = max(1, w // 4) ** 2
        colour = LEVEL_COLOURS[level % len(LEVEL_COLOURS)]
        block = dxt1_block(colour) if fourcc == b'DXT1' else dxt5_block(colour, alpha)
        data += block * blocks
        w = max(1, w // 2)
    with open(path, 'wb') as f:
        f.write(data)


def write_cube_dds(path, size):
    data = bytearray(dds_header(size, size, 1, cube=True))
    for r, g, b in FACE_COLOURS:
        data += struct.pack('<BBBB', b, g, r, 255) * (size * size)
    with open(path, 'wb') as f:
        f.write(data)


def save(image, path, **options):
    image.save(path, **options)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    # PNG with an alpha channel: left half opaque red, right half half-transparent blue.
    png = Image.new('RGBA', (16, 16))
    png.putdata([(255, 0, 0, 255) if x < 8 else (0, 0, 255, 128) for y in range(16) for x in range(16)])
    save(png, os.path.join(out, 'Checker.png'))
    # JPEG in three bands of grey: black, mid grey (average 120) and white, for alpha derived from colour.
    grey = Image.new('RGB', (16, 16))
    grey.putdata([(0, 0, 0) if y < 5 else (120, 120, 120) if y < 11 else (255, 255, 255)
                  for y in range(16) for x in range(16)])
    save(grey, os.path.join(out, 'Bands.jpg'), quality=100, subsampling=0)
    # A plain JPEG colour (green) to combine with an alpha image.
    save(Image.new('RGB', (16, 16), (0, 200, 0)), os.path.join(out, 'Green.jpg'), quality=100, subsampling=0)
    # 32-bit TGA: top half yellow opaque, bottom half cyan with alpha 64.
    tga = Image.new('RGBA', (8, 8))
    tga.putdata([(255, 255, 0, 255) if y < 4 else (0, 255, 255, 64) for y in range(8) for x in range(8)])
    save(tga, os.path.join(out, 'Sign.tga'))
    # Not an image at all.
    with open(os.path.join(out, 'Broken.png'), 'wb') as f:
        f.write(b'this is not an image')
    write_dxt(os.path.join(out, 'Mips1024.dds'), 1024, b'DXT1')
    write_dxt(os.path.join(out, 'Small.dds'), 64, b'DXT5', alpha=200)
    write_cube_dds(os.path.join(out, 'Sky.dds'), 8)
    for i, colour in enumerate(FACE_COLOURS):
        save(Image.new('RGB', (8, 8), colour), os.path.join(out, 'Face%d.png' % i))
    save(Image.new('RGB', (8, 8), (10, 20, 30)), os.path.join(out, 'Preview.png'))


if __name__ == '__main__':
    main()
