"""Paints the island's ground colour map and its sky from the island's layout.

    make_island_ground.py LAYOUT_FOLDER OUT_FOLDER

LAYOUT_FOLDER holds what `qv_scenetool export Island` writes: IslandHeight.f32 (the ground's heights over
the land area, row 0 in the north) and IslandLayout.json (the sun, the palms, ...). Writes
IslandGround.jpg (sand, grass, jungle and rock with the low sun's light, shadows and the palms' shade
painted in) and SkyDome.jpg (the sky dome: headings along u, from the zenith down to 12 degrees below
the horizon along v, with the sun, its glow, clouds and a horizon haze in the fog's colours)."""
import json
import math
import os
import sys

import numpy as np
from PIL import Image

from texture_noise import blur, fractal, mix, save, smoothstep, to_image

GROUND_SIZE = 2048
SKY_SIZE = (1024, 2048)  # rows (elevation), columns (heading)
SKY_LOWEST = -12.0

# The fog's colour around the horizon by heading of the view (0 = +x, clockwise seen from above, as the
# fog controller counts): the sky's haze at the horizon matches it, so sea and sky meet without a seam.
FOG_BY_HEADING = [(1.0, 0.965, 0.42), (1.0, 0.976, 0.604), (0.745, 0.914, 1.0), (1.0, 0.976, 0.604),
                  (1.0, 0.963, 0.42), (1.0, 0.976, 0.605), (1.0, 1.0, 1.0), (1.0, 0.976, 0.604)]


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


def paint_ground(layout, heights, out):
    x0, y0, x1, y1 = layout['land_area']
    n = heights.shape[0]
    sun = np.array(layout['sun'])
    texel_x, texel_y = (x1 - x0) / n, (y1 - y0) / n
    lit = sun_shadow(heights, texel_x, texel_y, sun)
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

    dry_sand = np.array([0.95, 0.88, 0.70])
    wet_sand = np.array([0.70, 0.62, 0.48])
    shallow = np.array([0.62, 0.70, 0.62])
    grass = np.array([0.52, 0.62, 0.24])
    jungle_light = np.array([0.28, 0.47, 0.14])
    jungle_dark = np.array([0.10, 0.24, 0.07])
    soil = np.array([0.50, 0.40, 0.26])
    rock = np.array([0.55, 0.50, 0.44])
    rock_dark = np.array([0.36, 0.33, 0.29])

    colour = mix(shallow, wet_sand, smoothstep(-40, -5, z))
    colour = mix(colour, dry_sand, smoothstep(4, 30, z + 6 * n2))
    # Above the beach: grass, then the jungle's canopy in clumps of crowns.
    veg = smoothstep(150, 210, z + 40 * n1 + 15 * n2)
    canopy = 0.5 + 0.5 * np.tanh(3 * (n2 + 0.6 * n3))
    green = mix(grass, mix(jungle_dark, jungle_light, canopy), smoothstep(180, 340, z + 80 * n1))
    green = mix(green, soil, smoothstep(0.35, 0.7, n1 * 0.5 + 0.5) * 0.35)
    colour = mix(colour, green, veg)
    # Rock where the ground is steep, and on the cliff.
    rocky = smoothstep(0.5, 0.68, slope + 0.1 * n2)
    colour = mix(colour, mix(rock, rock_dark, 0.5 + 0.5 * n3), rocky)
    colour *= (1 + 0.10 * grain)[..., None]

    # Light: the low warm sun, the blue sky's fill, hollows darker.
    diffuse = np.clip(normal @ sun, 0, 1) * lit
    cavity = np.clip(z - blur(z, 6, wrap=False), -80, 80) / 80.0
    fill = 0.30 + 0.16 * normal[..., 2] + 0.14 * cavity
    canopy_shade = 1 - 0.35 * veg * (1 - canopy)
    sun_colour = np.array([1.32, 1.0, 0.68])
    sky_colour = np.array([0.55, 0.66, 0.80])
    light = diffuse[..., None] * sun_colour + fill[..., None] * sky_colour
    light *= canopy_shade[..., None]

    # The palms' shade on the sand, cast away from the sun.
    shade = np.ones((size, size))
    for palm in layout['palms']:
        bx, by, bz = palm['base']
        top_height = palm['height']
        lean = palm['lean']
        d = math.hypot(bx, by) or 1.0
        cx = bx - bx / d * top_height * math.sin(lean)
        cy = by - by / d * top_height * math.sin(lean)
        cz = bz + top_height * math.cos(lean)
        reach = cz / math.tan(math.asin(sun[2]))
        hx, hy = sun[0] / math.hypot(sun[0], sun[1]), sun[1] / math.hypot(sun[0], sun[1])
        sx, sy = cx - hx * reach, cy - hy * reach
        r = 320.0
        dist = np.hypot((X - sx) * 0.55, Y - sy) if abs(hx) > 0.7 else np.hypot(X - sx, (Y - sy) * 0.55)
        frond = 0.5 + 0.5 * np.cos(np.arctan2(Y - sy, X - sx) * 11 + palm['height'])
        shade *= 1 - 0.55 * smoothstep(r, r * 0.5, dist) * (0.6 + 0.4 * frond)
    light *= shade[..., None]

    final = colour * light
    final = final / (1 + 0.15 * final)  # a soft shoulder for the brightest sand
    save(to_image(final), os.path.join(out, 'IslandGround.jpg'))


def fog_at(heading_deg):
    """The horizon fog colour at a view heading (degrees, clockwise from +x)."""
    h = heading_deg % 360.0
    k = int(h // 45) % 8
    t = (h - 45 * k) / 45.0
    a, b = np.array(FOG_BY_HEADING[k]), np.array(FOG_BY_HEADING[(k + 1) % 8])
    return a * (1 - t) + b * t


def paint_sky(layout, out):
    rows, cols = SKY_SIZE
    sun = np.array(layout['sun'])
    elevation = 90.0 - (90.0 - SKY_LOWEST) * (np.arange(rows) + 0.5) / rows
    azimuth = 360.0 * (np.arange(cols) + 0.5) / cols  # counter-clockwise from +x, as u runs
    E, A = np.meshgrid(np.radians(elevation), np.radians(azimuth), indexing='ij')
    direction = np.dstack([np.cos(E) * np.cos(A), np.cos(E) * np.sin(A), np.sin(E)])
    cos_sun = np.clip(direction @ sun, -1, 1)
    angle_sun = np.degrees(np.arccos(cos_sun))

    # The horizon haze takes the fog's colour of the heading looking that way.
    heading = (-np.degrees(A)) % 360.0
    haze = np.zeros((rows, cols, 3))
    for j in range(cols):
        haze[:, j, :] = fog_at(heading[0, j])
    zenith = np.array([0.16, 0.36, 0.70])
    mid = np.array([0.36, 0.58, 0.86])
    up = np.clip(E / np.radians(90), 0, 1)
    sky = mix(mid, zenith, smoothstep(0.0, 1.0, up) ** 0.8)
    sky = mix(sky, mix(haze, np.ones(3), 0.25) * 0.97, smoothstep(0.14, 0.0, up) ** 1.6)
    sky = mix(sky, haze, smoothstep(0.03, 0.0, up))
    # The sun's warm glow, wide and low.
    glow = np.exp(-angle_sun / 18.0)
    sky = sky + glow[..., None] * np.array([0.55, 0.38, 0.12]) * 0.8
    sky = sky + np.exp(-angle_sun / 3.0)[..., None] * np.array([0.6, 0.5, 0.3])

    # Clouds on a flat layer: the view ray meets the layer at (x, y) / z; flattened near the horizon.
    lift = np.maximum(np.sin(E), 0.03)
    px = direction[..., 0] / lift
    py = direction[..., 1] / lift
    period = 12.0
    size = 1024
    field = fractal((size, size), 8, 11, 7, gain=0.55)
    detail = fractal((size, size), 48, 12, 3)
    iu = ((px * 1.3 % period) / period * size).astype(int) % size
    iv = ((py * 1.3 % period) / period * size).astype(int) % size
    density = 1.6 * field[iv, iu] + 0.35 * detail[iv, iu]
    cover = smoothstep(0.0, 0.5, density) * smoothstep(0.01, 0.08, np.sin(E)) * (1 - 0.6 * up)
    thick = smoothstep(0.2, 0.8, density)
    cloud_lit = np.array([1.05, 0.93, 0.80]) + glow[..., None] * np.array([0.3, 0.15, 0.0])
    cloud_shadow = np.array([0.62, 0.64, 0.74])
    cloud = mix(cloud_lit, cloud_shadow, thick * 0.7)
    cloud = mix(cloud, haze, smoothstep(0.12, 0.0, np.sin(E)) * 0.6)
    sky = mix(sky, cloud, cover * 0.9)

    # The sun's disc over the clouds.
    disc = smoothstep(1.0, 0.7, angle_sun)
    sky = mix(sky, np.array([1.0, 0.97, 0.86]), disc)
    # Below the horizon only the haze.
    sky = mix(sky, haze, smoothstep(0.5, -1.5, elevation)[:, None])
    save(to_image(np.clip(sky, 0, 1)), os.path.join(out, 'SkyDome.jpg'))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    layout, heights = load_layout(sys.argv[1])
    os.makedirs(sys.argv[2], exist_ok=True)
    paint_ground(layout, heights, sys.argv[2])
    paint_sky(layout, sys.argv[2])


if __name__ == '__main__':
    main()
