"""Paints the island's tiling material textures.

    make_island_materials.py OUT_FOLDER

GroundDetail.jpg (grain the ground's colour map is brightened and darkened by, mid grey on average),
SeaFloor.jpg (rippled sand), SeaFar.jpg (the far sea's waves with the sky in them), PalmTrunk.jpg (ringed
bark), PalmLeaf.png (a frond's leaflets, cut out by alpha; u across the frond, v from the tip at the top
to the stem at the bottom), WoodPlanks.jpg (weathered planks), Bungalows02.jpg with Bungalows02alpha.jpg
(thatch with a ragged eave at the bottom), Rock.jpg, the waterfall's Waterfall.dds with the masks
Waterfallalpha.jpg and WaterfallSprayalpha.jpg, the foam at its foot (Foam.dds, Foamalpha.jpg) and its
mist (Mist.dds, Mistalpha.jpg), the beaches' surf (Surf.dds, Surfalpha.jpg), Paint.jpg (painted hulls,
tinted by their materials), FarIsland.jpg, and the water sheets' WaterSurface.jpg with
WaterSurfacealpha.jpg."""
import os
import sys

import numpy as np

from dds_writer import write_dds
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
    """Falling water, tiling: bright streaks down it (v), their alpha as dense as the water; the masks
    fade the curtain out at its sides, in at the lip and out into the foam, and the spray in front of it
    thickens towards the foot."""
    n = 256
    u, v = grid(n)
    streaks = fractal((n, n), (3, 32), 101, 4) * 0.5 + 0.5
    fine = fractal((n, n), (12, 96), 102, 2) * 0.5 + 0.5
    foam = smoothstep(0.55, 0.85, streaks * 0.7 + fine * 0.4)
    c = mix(np.array([0.62, 0.72, 0.74]), np.array([1.0, 1.0, 0.98]), np.clip(0.35 + 0.6 * streaks + 0.3 * foam, 0, 1))
    alpha = np.clip(0.5 + 0.45 * streaks + 0.3 * foam, 0, 1)
    write_dds(os.path.join(out, 'Waterfall.dds'), c, alpha)
    m = 128
    mu, mv = grid(m)
    edges = smoothstep(0.0, 0.28, mu) * smoothstep(1.0, 0.72, mu)
    ragged = 0.85 + 0.15 * fractal((m, m), (2, 8), 103, 3)
    curtain = edges * smoothstep(0.0, 0.05, mv) * smoothstep(1.0, 0.9, mv) * ragged
    save_grey(np.clip(curtain, 0, 1), os.path.join(out, 'Waterfallalpha.jpg'))
    spray = smoothstep(0.0, 0.4, mu) * smoothstep(1.0, 0.6, mu) * smoothstep(0.25, 0.9, mv) * smoothstep(1.0, 0.93, mv)
    save_grey(np.clip(spray * ragged, 0, 1), os.path.join(out, 'WaterfallSprayalpha.jpg'))


def foam(out):
    """Churned white water, tiling; its mask (u round the landing point, v out from it) thick in the middle
    and breaking up towards the ring's edge."""
    n = 256
    cells = fractal((n, n), 10, 111, 5, gain=0.6)
    bubbles = smoothstep(0.1, 0.5, fractal((n, n), 40, 112, 2))
    f = np.clip(0.5 + 0.8 * cells + 0.25 * bubbles, 0, 1)
    c = mix(np.array([0.70, 0.80, 0.80]), np.array([1.0, 1.0, 0.98]), f)
    write_dds(os.path.join(out, 'Foam.dds'), c, smoothstep(0.25, 0.8, f))
    m = 128
    mu, mv = grid(m)
    lace = 0.75 + 0.25 * fractal((m, m), (8, 4), 113, 3)
    save_grey(np.clip(smoothstep(1.0, 0.35, mv) * lace, 0, 1), os.path.join(out, 'Foamalpha.jpg'))


def mist(out):
    """Soft drifting spray, tiling; the mask rounds each cloud off at its sides and top."""
    n = 128
    cloud = fractal((n, n), 4, 121, 5, gain=0.6) * 0.5 + 0.5
    c = np.ones((n, n, 3)) * np.array([0.95, 0.96, 0.96])
    write_dds(os.path.join(out, 'Mist.dds'), c, smoothstep(0.3, 0.8, cloud))
    m = 64
    mu, mv = grid(m)
    shape = np.clip(1 - ((mu - 0.5) * 2) ** 2, 0, 1) * smoothstep(0.0, 0.7, mv) * smoothstep(1.0, 0.92, mv)
    save_grey(shape, os.path.join(out, 'Mistalpha.jpg'))


def surf(out):
    """The beach's surf, tiling: lines of broken foam along the shore (u) that roll in across it (v);
    the mask (v from the seaward edge to the sand) is densest at the water line and breaks the band up
    along the shore (its u runs seven times slower)."""
    n = 256
    u, v = grid(n)
    warp = fractal((n, n), (4, 2), 131, 3)
    lines = np.clip(np.sin((v * 3 + 0.15 * warp) * 2 * np.pi), 0, 1) ** 3
    broken = smoothstep(-0.1, 0.45, fractal((n, n), (24, 6), 132, 3))
    lace = fractal((n, n), 48, 133, 2) * 0.5 + 0.5
    f = np.clip(lines * broken * (0.6 + 0.6 * lace), 0, 1)
    c = mix(np.array([0.80, 0.86, 0.84]), np.array([1.0, 1.0, 0.97]), f)
    write_dds(os.path.join(out, 'Surf.dds'), c, np.clip(f * 1.2, 0, 1))
    rows, cols = 64, 256
    mu, mv = grid((rows, cols))
    across = smoothstep(0.0, 0.55, mv) * smoothstep(1.0, 0.78, mv) + 0.6 * np.exp(-((mv - 0.74) / 0.05) ** 2)
    along = 0.55 + 0.45 * smoothstep(-0.4, 0.3, fractal((rows, cols), (1, 12), 134, 3))
    save_grey(np.clip(across * along, 0, 1), os.path.join(out, 'Surfalpha.jpg'))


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
                      waterfall, foam, mist, surf, paint, far_island, water_surface):
        paint_one(out)


if __name__ == '__main__':
    main()
