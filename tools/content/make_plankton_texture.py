#!/usr/bin/env python3
"""Paints "Plankton01.tga": one soft plankton speck, a bright core fading out, with a faint ring, white
with its shape in the alpha channel (the particles' colour multiplies the alpha)."""
import sys

import numpy as np
from PIL import Image


def main(out_path):
    size = 32
    y, x = np.mgrid[0:size, 0:size].astype(np.float32)
    r = np.hypot(x - (size - 1) / 2, y - (size - 1) / 2) / (size / 2)
    core = np.exp(-(r / 0.35) ** 2)
    ring = 0.35 * np.exp(-((r - 0.55) / 0.12) ** 2)
    alpha = np.clip(core + ring, 0, 1) * np.clip((1 - r) / 0.15, 0, 1)
    rgba = np.zeros((size, size, 4), np.uint8)
    rgba[..., 0] = 235
    rgba[..., 1] = 248
    rgba[..., 2] = 255
    rgba[..., 3] = np.round(alpha * 255).astype(np.uint8)
    Image.fromarray(rgba, "RGBA").save(out_path)


if __name__ == "__main__":
    main(sys.argv[1])
