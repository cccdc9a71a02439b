#!/usr/bin/env python3
"""Paints the vegetation's textures into a folder:

  Grass_Surface01.jpg  the meadow's height map: where tufts grow (red above the threshold) and how tall
                       (the red value); black where none may grow. Its u runs along x over the meadow,
                       its v from 1 at the meadow's south edge to 0 at its north edge.
  Grass_Light01.jpg    the light map the tufts take their shading from (the grass program multiplies the
                       tuft's colour by twice it, and its wave shade takes about a third off again):
                       mottled sunlight and shade, bright enough for the island's sunny slopes.
  GrassTuft01.png      one tuft's blades with alpha, their roots at the bottom edge (v = 1), tips above.
  CoralPink.jpg, CoralOrange.jpg, CoralPurple.jpg   coral skins: porous and speckled, tiling.

usage: make_vegetation_textures.py <folder>
"""
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from texture_noise import fractal  # noqa: E402


def smoothstep(edge0, edge1, x):
    t = np.clip((x - edge0) / (edge1 - edge0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def height_map(size=256):
    """A lawn with a ragged edge inside the meadow: full height in the middle, thinning towards the edge,
    clearings here and there, and nothing near the border."""
    y, x = np.mgrid[0:size, 0:size]
    u = (x + 0.5) / size * 2 - 1
    v = (y + 0.5) / size * 2 - 1
    ragged = 0.18 * fractal((size, size), 3, seed=1401, octaves=4, tile=False)
    edge = np.maximum(np.abs(u) ** 3 + np.abs(v) ** 3, 1e-9) ** (1 / 3) + ragged
    lawn = 1 - smoothstep(0.62, 0.92, edge)
    tufts = 0.5 + 0.5 * fractal((size, size), 8, seed=1402, octaves=3, tile=False)
    clearings = smoothstep(-0.72, -0.5, fractal((size, size), 7, seed=1403, octaves=2, tile=False))
    value = lawn * clearings * (0.55 + 0.45 * tufts)
    red = np.clip(value * 255, 0, 255).astype(np.uint8)
    return Image.fromarray(np.dstack([red, red, red]), "RGB")


def light_map(size=256):
    """Patches of sun and shade about a light grey (the program doubles it)."""
    broad = fractal((size, size), 4, seed=1411, octaves=3, tile=False)
    fine = fractal((size, size), 24, seed=1412, octaves=2, tile=False)
    level = 0.74 + 0.08 * broad + 0.04 * fine
    rgb = np.dstack([level * 0.98, level * 1.02, level * 0.9])
    return Image.fromarray(np.clip(rgb * 255, 0, 255).astype(np.uint8), "RGB")


def tuft(size=128, blades=26, seed=1421):
    """Blades from the bottom edge up, each a tapering curved stroke, drawn at four times the size and
    shrunk so that their edges are smooth; dark at the root, yellow-green at the tip."""
    rng = np.random.default_rng(seed)
    big = size * 4
    colour = Image.new("RGB", (big, big), (0, 0, 0))
    alpha = Image.new("L", (big, big), 0)
    draw_c = ImageDraw.Draw(colour)
    draw_a = ImageDraw.Draw(alpha)
    order = sorted(range(blades), key=lambda i: rng.random())
    for i in order:
        root = big * (0.12 + 0.76 * (i + rng.random()) / blades)
        height = big * (0.55 + 0.42 * rng.random())
        lean = (rng.random() - 0.5) * big * 0.35 + (root - big / 2) * 0.35
        width = big * (0.02 + 0.015 * rng.random())
        tint = rng.random()
        steps = 14
        left, right = [], []
        for s in range(steps + 1):
            t = s / steps
            cx = root + lean * t * t
            cy = big - height * t
            w = width * (1 - t) ** 0.8
            left.append((cx - w, cy))
            right.append((cx + w, cy))
        outline = left + right[::-1]
        draw_a.polygon(outline, fill=255)
        # The blade's colour from root to tip in bands.
        for s in range(steps):
            t = (s + 0.5) / steps
            dark = np.array([48, 78, 22]) * (0.8 + 0.4 * tint)
            light = np.array([162, 188, 72]) * (0.85 + 0.2 * tint)
            c = dark + (light - dark) * t ** 0.7
            band = [left[s], left[s + 1], right[s + 1], right[s]]
            draw_c.polygon(band, fill=tuple(int(k) for k in c))
    colour = colour.resize((size, size), Image.LANCZOS)
    alpha = alpha.resize((size, size), Image.LANCZOS)
    # The colour bleeds past the blades' edges, so that filtering at the alpha's edge stays green.
    bled = colour.filter(ImageFilter.MaxFilter(5))
    mask = Image.fromarray((np.array(alpha) > 8).astype(np.uint8) * 255, "L")
    bled.paste(colour, (0, 0), mask)
    out = bled.convert("RGBA")
    out.putalpha(alpha)
    return out


def coral(base, seed, size=128):
    """A porous coral skin: pits and bumps of the base colour, lighter tips of the pores."""
    pits = fractal((size, size), 16, seed=seed, octaves=3)
    speckle = fractal((size, size), 48, seed=seed + 1, octaves=2)
    shade = 0.78 + 0.18 * pits + 0.08 * speckle
    pores = smoothstep(0.35, 0.6, speckle)
    rgb = np.array(base)[None, None, :] / 255.0 * shade[:, :, None]
    rgb = rgb + (1 - rgb) * 0.25 * pores[:, :, None]
    return Image.fromarray(np.clip(rgb * 255, 0, 255).astype(np.uint8), "RGB")


def main(folder):
    os.makedirs(folder, exist_ok=True)
    height_map().save(os.path.join(folder, "Grass_Surface01.jpg"), quality=95)
    light_map().save(os.path.join(folder, "Grass_Light01.jpg"), quality=92)
    tuft().save(os.path.join(folder, "GrassTuft01.png"))
    coral((222, 112, 140), 1431).save(os.path.join(folder, "CoralPink.jpg"), quality=92)
    coral((232, 138, 70), 1433).save(os.path.join(folder, "CoralOrange.jpg"), quality=92)
    coral((142, 96, 176), 1435).save(os.path.join(folder, "CoralPurple.jpg"), quality=92)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
