#!/usr/bin/env python3
"""Renders the program's bitmap fonts (".fnt", magic "fnt0", version "0") from a free TrueType face.

Usage: make_fonts.py TTF_FILE OUTPUT.FNT CODEPAGE

One file holds a 512 x 512 atlas of pre-rendered glyphs for the byte codes 32 to 255 of the code page
(a code the page leaves undefined is skipped), a metrics record per glyph and the kerning pairs the face
defines between the letters, digits and punctuation of that page. The atlas is an uncompressed 32-bit
TGA with its origin at the top left: white, with the glyph coverage in alpha.

Glyph records (32 bytes): code byte, 3 reserved, then signed 32-bit x offset, y offset, atlas left,
atlas top, cell width, cell height, advance. Kerning records (8 bytes): first and second character as
UTF-16 code units, signed 32-bit amount in pixels.

The output depends only on the face file, the code page and this script, so every run writes the same
bytes.
"""
import struct
import sys
import unicodedata

from PIL import Image, ImageDraw, ImageFont

LINE_HEIGHT = 43
FONT_SIZE = 32
BASELINE = 33  # pixels from the cell top
ATLAS = 512
PADDING = 1  # empty pixels around every cell, so that filtering never reaches a neighbour


def glyph_codes(codepage):
    codes = []
    for code in range(32, 256):
        if code == 127:
            continue
        try:
            ch = bytes([code]).decode(codepage)
        except UnicodeDecodeError:
            continue
        if unicodedata.category(ch) == 'Cc':
            continue
        codes.append((code, ch))
    return codes


def kerning_candidates(codes):
    return [(code, ch) for code, ch in codes
            if ch.isalnum() or ch in '.,;:\'"-!?()/&' or unicodedata.category(ch) in ('Pi', 'Pf')]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ttf, out, codepage = sys.argv[1], sys.argv[2], sys.argv[3]
    font = ImageFont.truetype(ttf, FONT_SIZE, layout_engine=ImageFont.Layout.RAQM)
    codes = glyph_codes(codepage)

    atlas = Image.new('L', (ATLAS, ATLAS), 0)
    draw = ImageDraw.Draw(atlas)
    records = []
    x, y = PADDING, PADDING
    for code, ch in codes:
        advance = int(round(font.getlength(ch)))
        left, _, right, _ = font.getbbox(ch, anchor='ls')
        x_offset = min(0, left)
        width = max(advance, right) - x_offset
        if x + width + PADDING > ATLAS:
            x, y = PADDING, y + LINE_HEIGHT + PADDING
        if y + LINE_HEIGHT + PADDING > ATLAS:
            sys.exit('the glyphs do not fit the atlas')
        draw.text((x - x_offset, y + BASELINE), ch, fill=255, font=font, anchor='ls')
        records.append(struct.pack('<B3xiiiiiii', code, x_offset, 0, x, y, width, LINE_HEIGHT, advance))
        x += width + PADDING

    kerning = []
    candidates = kerning_candidates(codes)
    plain = {ch: font.getlength(ch, features=['-kern']) for _, ch in candidates}
    for _, first in candidates:
        for _, second in candidates:
            pair = first + second
            amount = font.getlength(pair, features=['kern']) - font.getlength(pair, features=['-kern'])
            amount = int(round(amount))
            if amount:
                kerning.append(struct.pack('<HHi', ord(first), ord(second), amount))
    del plain

    # TGA: no id, no palette, uncompressed true colour, 32 bits, 8 alpha bits, top-left origin.
    pixels = bytearray()
    for value in atlas.tobytes():
        pixels += bytes((255, 255, 255, value))  # blue, green, red, alpha
    tga = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, ATLAS, ATLAS, 32, 0x28) + bytes(pixels)

    header = b'fnt0' + b'0' + b'\0\0\0' + struct.pack('<iiiiii', LINE_HEIGHT, ATLAS, ATLAS, len(tga), len(records),
                                                      len(kerning))
    with open(out, 'wb') as f:
        f.write(header + b''.join(records) + b''.join(kerning) + tga)


if __name__ == '__main__':
    main()
