#!/usr/bin/env python3
"""Writes "GrassProjShadows.vsh", the grass wind program with projected shadows, from "Grass.vsh".

It is the same program plus one output: texture set 2, the bent position projected by the shadow texture
matrix (constants c27 to c30, transposed), so that a shadow texture can be laid over the grass.

usage: make_grass_shadow_shader.py Grass.vsh GrassProjShadows.vsh
"""
import sys

SHADOW_LINES = """
// Projected shadows: texture set 2 is the bent position under the shadow texture matrix (c27..c30).
m4x4 oT2, r6, c27
"""
FOG_MARKER = "// Fog 1 / 2^"


def main(source, target):
    with open(source, encoding="ascii") as f:
        text = f.read()
    if FOG_MARKER not in text or "\n//   c22" not in text:
        sys.exit("%s: the fog block or the constant list is missing" % source)
    text = text.replace("// Grass in the wind:", "// Grass in the wind, with projected shadows:", 1)
    text = text.replace("\n//   c22", "\n//   c27..c30 shadow texture matrix\n//   c22", 1)
    text = text.replace(FOG_MARKER, SHADOW_LINES.lstrip("\n") + "\n" + FOG_MARKER, 1)
    with open(target, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
