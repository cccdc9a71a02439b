"""Paints the island's ground colour map from the island's layout.

    make_island_ground.py LAYOUT_FOLDER OUT_FOLDER

LAYOUT_FOLDER holds what `qv_scenetool export Island` writes: IslandHeight.f32 (the ground's heights over
the land area, row 0 in the north) and IslandLayout.json (the sun, the palms, ...). Writes
IslandGround.dds (sand, grass, soil, the jungle's floor and rock, with the low sun's light and the long
shadows of the hills, the palms and the jungle's trees painted in; DXT1 with its mip chain)."""
import json
import math
import os
import sys

import numpy as np
from PIL import Image

from dds_writer import write_dds
from texture_noise import blur, fractal, mix, smoothstep

GROUND_SIZE = 2048

def load_layout(folder):
    with open(os.path.join(folder, 'IslandLayout.json')) as f:
        layout = json.load(f)
    n = layout['height_samples']
    heights = np.fromfile(os.path.join(folder, 'IslandHeight.f32'), dtype='<f4').reshape(n, n).astype(np.float64)
    return layout, heights


def upsample(field, size):
    return np.asarray(Image.fromarray(field.astype(np.float32), 'F').resize((size, size), Image.BICUBIC), dtype=np.float64)


def sun_shadow(heights, texel_x, texel_y, sun, steps=160):
    """1 where the sun reaches the ground, 0 in the shadow of the terrain (a march towards the sun)."""
    n = heights.shape[0]
    horizontal = math.hypot(sun[0], sun[1])
    slope = sun[2] / horizontal  # rise per unit of horizontal distance
    dx, dy = sun[0] / horizontal, sun[1] / horizontal  # unit step on the ground towards the sun
    step = min(texel_x, texel_y)
    rows, cols = np.mgrid[0:n, 0:n].astype(np.float64)
    lit = np.ones_like(heights)
    ground = np.maximum(heights, 0)
    for k in range(1, steps + 1):
        d = step * k * (1 + k / 40.0)  # longer steps further out
        c = np.clip(np.round(cols + dx * d / texel_x).astype(int), 0, n - 1)
        r = np.clip(np.round(rows - dy * d / texel_y).astype(int), 0, n - 1)
        above = heights[r, c] - (ground + slope * d)
        lit = np.minimum(lit, np.clip(1 - above / 60.0, 0, 1))
    return lit


def cast_shadows(layout, shape, sun):
    """1 in the open, less in the long shadows the palms and the jungle's trees cast, on a grid of `shape`
    over the land area (row 0 in the north)."""
    x0, y0, x1, y1 = layout['land_area']
    rows, cols = shape
    tx, ty = (x1 - x0) / cols, (y1 - y0) / rows
    shade = np.ones(shape)
    horizontal = math.hypot(sun[0], sun[1])
    hx, hy = sun[0] / horizontal, sun[1] / horizontal  # towards the sun on the ground
    run = horizontal / sun[2]  # shadow length per unit of height
    for fx, fy, fz, cx, cy, cz, radius in layout['casters']:
        height = max(cz - fz, 1.0)
        # Where the crown's shadow falls, and how long the trunk's line reaches.
        sx, sy = cx - hx * height * run, cy - hy * height * run
        xs = [fx, sx - radius * run * 0.6, sx + radius, cx]
        ys = [fy, sy - radius * run * 0.6, sy + radius, cy]
        c0 = int(max(0, (min(xs) - radius * run - x0) / tx))
        c1 = int(min(cols, (max(xs) + radius * run - x0) / tx + 1))
        r0 = int(max(0, (y1 - max(ys) - radius * run) / ty))
        r1 = int(min(rows, (y1 - min(ys) + radius * run) / ty + 1))
        if c0 >= c1 or r0 >= r1:
            continue
        X, Y = np.meshgrid(x0 + (np.arange(c0, c1) + 0.5) * tx, y1 - (np.arange(r0, r1) + 0.5) * ty)
        # Along the shadow (a) and across it (b), from the crown's shadow.
        a = (X - sx) * -hx + (Y - sy) * -hy
        b = (X - sx) * -hy + (Y - sy) * hx
        crown = smoothstep(1.0, 0.6, np.hypot(a / (radius * (1 + run * 0.35)), b / radius))
        # The trunk: a thin line from the foot to the crown's shadow.
        ta = (X - fx) * -hx + (Y - fy) * -hy
        tb = (X - fx) * -hy + (Y - fy) * hx
        length = height * run
        trunk = smoothstep(radius * 0.12, radius * 0.04, np.abs(tb)) * (ta > 0) * (ta < length)
        shade[r0:r1, c0:c1] *= 1 - 0.6 * np.maximum(crown, trunk * 0.8)
    return shade


def paint_ground(layout, heights, out):
    x0, y0, x1, y1 = layout['land_area']
    n = heights.shape[0]
    sun = np.array(layout['sun'])
    texel_x, texel_y = (x1 - x0) / n, (y1 - y0) / n
    lit = sun_shadow(heights, texel_x, texel_y, sun) * cast_shadows(layout, heights.shape, sun)
    lit = blur(lit, 1, wrap=False)

    size = GROUND_SIZE
    z = upsample(heights, size)
    lit = np.clip(upsample(lit, size), 0, 1)
    tx, ty = (x1 - x0) / size, (y1 - y0) / size
    gy, gx = np.gradient(z)
    gx, gy = gx / tx, -gy / ty  # per unit, y towards the north
    normal = np.dstack([-gx, -gy, np.ones_like(z)])
    normal /= np.linalg.norm(normal, axis=2, keepdims=True)
    slope = 1 - normal[..., 2]  # 0 flat, 1 vertical
    # Columns are x, rows run from the north down, as the mesh's texture coordinates do.
    xs = x0 + (np.arange(size) + 0.5) * tx
    ys = y1 - (np.arange(size) + 0.5) * ty
    X, Y = np.meshgrid(xs, ys)

    n1 = fractal((size, size), 24, 1, 6, tile=False)
    n2 = fractal((size, size), 90, 2, 4, tile=False)
    n3 = fractal((size, size), 300, 3, 2, tile=False)
    grain = fractal((size, size), 700, 4, 2, tile=False)
    patches = fractal((size, size), 12, 5, 5, tile=False)

    dry_sand = np.array([0.96, 0.88, 0.72])
    wet_sand = np.array([0.66, 0.58, 0.45])
    wrack = np.array([0.52, 0.46, 0.36])
    shallow = np.array([0.62, 0.70, 0.62])
    creeper = np.array([0.40, 0.52, 0.20])
    grass = np.array([0.50, 0.58, 0.24])
    scrub = np.array([0.34, 0.44, 0.17])
    floor_light = np.array([0.22, 0.36, 0.12])
    floor_dark = np.array([0.09, 0.18, 0.06])
    soil = np.array([0.55, 0.37, 0.23])
    rock = np.array([0.56, 0.51, 0.45])
    rock_dark = np.array([0.33, 0.30, 0.27])

    colour = mix(shallow, wet_sand, smoothstep(-40, -5, z))
    colour = mix(colour, dry_sand, smoothstep(3, 26, z + 6 * n2))
    # The line of washed-up weed where the waves reach, and creepers at the top of the beach.
    colour = mix(colour, wrack, smoothstep(0.5, 0.0, np.abs(z - 34 - 8 * n2) / 9) * (0.5 + 0.3 * n1))
    colour = mix(colour, creeper, smoothstep(95, 150, z + 35 * n1) * smoothstep(-0.1, 0.4, patches) * 0.8)
    # Above the beach: grass and scrub, then the jungle's floor under its crowns.
    veg = smoothstep(130, 190, z + 40 * n1 + 15 * n2)
    canopy = 0.5 + 0.5 * np.tanh(3 * (n2 + 0.6 * n3))
    green = mix(grass, scrub, smoothstep(-0.2, 0.5, n1 + 0.5 * patches))
    forest = mix(floor_dark, floor_light, canopy)
    green = mix(green, forest, smoothstep(160, 300, z + 80 * n1))
    # Bare red soil in patches on the slopes: landslips and paths.
    bare = smoothstep(0.45, 0.7, patches * 0.7 + n2 * 0.4) * smoothstep(0.12, 0.3, slope) * smoothstep(150, 260, z)
    green = mix(green, soil * (0.85 + 0.3 * n3[..., None]), bare * 0.85)
    colour = mix(colour, green, veg)
    # Rock where the ground is steep, and on the cliff.
    rocky = smoothstep(0.42, 0.62, slope + 0.12 * n2)
    strata = 0.5 + 0.5 * np.sin(z / 55.0 + 2.0 * n2)
    colour = mix(colour, mix(rock, rock_dark, np.clip(0.5 + 0.4 * n3 + 0.3 * (strata - 0.5), 0, 1)), rocky)
    colour *= (1 + 0.10 * grain)[..., None]

    # Light: the low warm sun (its fall-off softened, so that sunlit sand stays bright), the sky's blue
    # fill, hollows darker; under the jungle's crowns the floor is in their shade.
    facing = np.clip(normal @ sun, 0, 1) ** 0.65
    diffuse = facing * lit
    cavity = np.clip(z - blur(z, 6, wrap=False), -80, 80) / 80.0
    fill = 0.30 + 0.14 * normal[..., 2] + 0.14 * cavity
    under_crowns = 1 - 0.4 * smoothstep(180, 320, z) * (1 - canopy)
    sun_colour = np.array([1.40, 1.02, 0.62])
    sky_colour = np.array([0.42, 0.52, 0.70])
    light = diffuse[..., None] * sun_colour + fill[..., None] * sky_colour
    light *= under_crowns[..., None]

    final = colour * light
    final = final / (1 + 0.18 * final)  # a soft shoulder for the brightest sand
    write_dds(os.path.join(out, 'IslandGround.dds'), np.clip(final, 0, 1))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    layout, heights = load_layout(sys.argv[1])
    os.makedirs(sys.argv[2], exist_ok=True)
    paint_ground(layout, heights, sys.argv[2])


if __name__ == '__main__':
    main()
