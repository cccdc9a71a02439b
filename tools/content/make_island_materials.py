"""Paints the island's tiling material textures.

    make_island_materials.py OUT_FOLDER

GroundDetail.jpg (grain the ground's colour map is brightened and darkened by, mid grey on average),
SeaFloor.jpg (rippled sand), SeaFar.jpg (the far sea's waves with the sky in them), PalmTrunk.jpg (ringed
bark), PalmLeaf.png (a frond's leaflets, cut out by alpha; u across the frond, v from the tip at the top
to the stem at the bottom), WoodPlanks.jpg (weathered planks), Bungalows02.jpg with Bungalows02alpha.jpg
(thatch with a ragged eave at the bottom), Rock.jpg, Waterfall.jpg with Waterfallalpha.jpg (falling
streaks), Paint.jpg (painted hulls, tinted by their materials), FarIsland.jpg, and the water sheets'
WaterSurface.jpg with WaterSurfacealpha.jpg."""
import os
import sys

import numpy as np

from texture_noise import blur, fractal, mix, save, save_grey, smoothstep, to_image


def grid(size):
    rows, cols = size if isinstance(size, tuple) else (size, size)
    y, x = np.mgrid[0:rows, 0:cols].astype(np.float64)
    return x / cols, y / rows


def ground_detail(out):
    n = 512
    g = 0.5 + 0.16 * fractal((n, n), 8, 21, 6) + 0.06 * fractal((n, n), 64, 22, 3)
    pebbles = smoothstep(0.55, 0.75, fractal((n, n), 48, 23, 2))
    g = g - 0.08 * pebbles
    save_grey(np.clip(g, 0, 1), os.path.join(out, 'GroundDetail.jpg'))


def sea_floor(out):
    n = 512
    u, v = grid(n)
    warp = fractal((n, n), 4, 31, 3)
    ripples = 0.5 + 0.5 * np.sin((v * 18 + warp * 1.5 + 0.3 * np.sin(u * 2 * np.pi * 2)) * 2 * np.pi)
    sand = np.array([0.86, 0.82, 0.66])
    dark = np.array([0.70, 0.66, 0.52])
    c = mix(dark, sand, 0.55 + 0.3 * ripples + 0.15 * fractal((n, n), 32, 32, 3))
    weed = smoothstep(0.35, 0.6, fractal((n, n), 6, 33, 4))
    c = mix(c, np.array([0.45, 0.55, 0.35]), weed * 0.45)
    save(to_image(c), os.path.join(out, 'SeaFloor.jpg'))


def sea_far(out):
    n = 512
    u, v = grid(n)
    waves = fractal((n, n), 6, 41, 6, gain=0.6)
    crest = smoothstep(0.25, 0.6, waves + 0.3 * fractal((n, n), 32, 42, 3))
    deep = np.array([0.06, 0.27, 0.40])
    light = np.array([0.22, 0.48, 0.62])
    c = mix(deep, light, 0.5 + 0.5 * waves)
    c = mix(c, np.array([0.75, 0.82, 0.85]), crest * 0.25)
    save(to_image(c), os.path.join(out, 'SeaFar.jpg'))


def palm_trunk(out):
    rows, cols = 512, 256
    u, v = grid((rows, cols))
    rings = np.abs(np.sin(v * np.pi * 9 + 0.15 * fractal((rows, cols), 4, 51, 3))) ** 0.35
    bark = np.array([0.52, 0.44, 0.34])
    dark = np.array([0.30, 0.24, 0.18])
    c = mix(dark, bark, rings * (0.75 + 0.25 * fractal((rows, cols), (16, 8), 52, 4)))
    c *= (1 + 0.12 * fractal((rows, cols), (64, 32), 53, 2))[..., None]
    save(to_image(c), os.path.join(out, 'PalmTrunk.jpg'))


def palm_leaf(out):
    rows, cols = 512, 256
    u, v = grid((rows, cols))
    # v: 0 at the tip (top row), 1 at the stem; u: 0.5 is the midrib.
    side = np.abs(u - 0.5) * 2  # 0 at the midrib, 1 at the edge
    # Leaflets sweep from the midrib towards the tip; 34 a side.
    phase = (v * 34 + side * 2.2) % 1.0
    width = 0.32 + 0.1 * (1 - side)
    leaflet = smoothstep(width, width * 0.6, np.abs(phase - 0.5))
    # Each leaflet ends at its own length; near the tip and the stem they are shorter.
    reach = 0.95 - 0.25 * np.abs(fractal((rows, cols), (32, 4), 61, 2, tile=False))
    reach *= smoothstep(0.0, 0.12, v) * 0.6 + 0.4
    alpha = leaflet * smoothstep(reach, reach - 0.06, side)
    midrib = smoothstep(0.035, 0.015, np.abs(u - 0.5)) * smoothstep(0.02, 0.06, v)
    alpha = np.maximum(alpha, midrib)
    green = np.array([0.30, 0.52, 0.14])
    yellow = np.array([0.62, 0.64, 0.24])
    c = mix(green, yellow, smoothstep(0.5, 0.0, v) * 0.5 + 0.2 * side)
    c *= (0.75 + 0.25 * (1 - np.abs(phase - 0.5) * 2))[..., None]
    c = mix(c, np.array([0.72, 0.70, 0.42]), midrib)
    save(to_image(c, alpha), os.path.join(out, 'PalmLeaf.png'))


def wood_planks(out):
    n = 512
    u, v = grid(n)
    planks = 8
    which = np.floor(v * planks)
    rng = np.random.default_rng(71)
    tint = rng.random(planks)[which.astype(int)]
    offset = rng.random(planks)[which.astype(int)]
    grain = np.sin((u * 3 + offset + 0.04 * fractal((n, n), (4, 32), 72, 3)) * 40 + v * 200) * 0.5 + 0.5
    gap = smoothstep(0.0, 0.06, (v * planks) % 1.0) * smoothstep(1.0, 0.94, (v * planks) % 1.0)
    joint = smoothstep(0.0, 0.01, np.abs(((u + offset) * 2) % 1.0 - 0.5))
    base = mix(np.array([0.55, 0.42, 0.30]), np.array([0.70, 0.60, 0.48]), 0.3 + 0.5 * tint[..., None][..., 0])
    c = base * (0.85 + 0.15 * grain)[..., None] * (0.35 + 0.65 * gap * joint)[..., None]
    c *= (1 + 0.1 * fractal((n, n), 16, 73, 3))[..., None]
    save(to_image(c), os.path.join(out, 'WoodPlanks.jpg'))


def thatch(out):
    n = 512
    u, v = grid(n)
    layers = 6
    row = (v * layers) % 1.0
    strands = fractal((n, n), (8, 96), 81, 3) * 0.5 + 0.5
    straw = np.array([0.78, 0.64, 0.38])
    dry = np.array([0.55, 0.42, 0.25])
    c = mix(dry, straw, strands)
    c *= (0.65 + 0.35 * smoothstep(0.0, 0.85, row))[..., None]  # each layer darker where the next overlaps it
    c *= (1 + 0.12 * fractal((n, n), 16, 82, 3))[..., None]
    save(to_image(c), os.path.join(out, 'Bungalows02.jpg'))
    # The eave's ragged fringe: strands of different length along the bottom.
    fringe = 0.93 + 0.05 * fractal((n, n), (1, 128), 83, 2, tile=True)
    alpha = smoothstep(fringe, fringe - 0.02, v)
    save_grey(alpha, os.path.join(out, 'Bungalows02alpha.jpg'))


def rock(out):
    n = 512
    base = fractal((n, n), 6, 91, 6)
    cracks = smoothstep(0.04, 0.0, np.abs(fractal((n, n), 10, 92, 4)))
    lichen = smoothstep(0.3, 0.55, fractal((n, n), 12, 93, 4))
    c = mix(np.array([0.40, 0.37, 0.33]), np.array([0.62, 0.58, 0.52]), 0.5 + 0.5 * base)
    c = mix(c, np.array([0.55, 0.58, 0.40]), lichen * 0.35)
    c *= (1 - 0.45 * cracks)[..., None]
    save(to_image(c), os.path.join(out, 'Rock.jpg'))


def waterfall(out):
    rows, cols = 512, 256
    u, v = grid((rows, cols))
    streaks = fractal((rows, cols), (2, 24), 101, 4) * 0.5 + 0.5
    c = mix(np.array([0.80, 0.88, 0.90]), np.array([1.0, 1.0, 1.0]), streaks)
    save(to_image(c), os.path.join(out, 'Waterfall.jpg'))
    edges = smoothstep(0.0, 0.2, u) * smoothstep(1.0, 0.8, u)
    alpha = edges * (0.45 + 0.5 * smoothstep(0.3, 0.8, streaks))
    save_grey(alpha, os.path.join(out, 'Waterfallalpha.jpg'))


def paint(out):
    n = 64
    c = np.ones((n, n, 3)) * (0.92 + 0.05 * fractal((n, n), 4, 111, 3))[..., None]
    save(to_image(c), os.path.join(out, 'Paint.jpg'))


def far_island(out):
    n = 128
    c = mix(np.array([0.20, 0.34, 0.26]), np.array([0.34, 0.46, 0.36]), 0.5 + 0.5 * fractal((n, n), 4, 121, 4))
    save(to_image(c), os.path.join(out, 'FarIsland.jpg'))


def water_surface(out):
    n = 512
    waves = fractal((n, n), 8, 131, 5, gain=0.55)
    c = mix(np.array([0.10, 0.52, 0.58]), np.array([0.42, 0.75, 0.78]), 0.5 + 0.5 * waves)
    save(to_image(c), os.path.join(out, 'WaterSurface.jpg'))
    save_grey(0.62 + 0.12 * waves, os.path.join(out, 'WaterSurfacealpha.jpg'))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for paint_one in (ground_detail, sea_floor, sea_far, palm_trunk, palm_leaf, wood_planks, thatch, rock,
                      waterfall, paint, far_island, water_surface):
        paint_one(out)


if __name__ == '__main__':
    main()
