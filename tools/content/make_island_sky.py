"""Paints the island's sky from its layout: the dome, the sun's glow and the horizon's haze.

    make_island_sky.py LAYOUT_FOLDER OUT_FOLDER

LAYOUT_FOLDER holds what `qv_scenetool export Island` writes (IslandLayout.json: the sun and the rows of
the sky map). Writes
- SkyDome.jpg: the late afternoon sky over the dome, headings along u and elevations along v as the
  layout's "sky_rows" give them (most rows near the horizon). The director turns the dome slowly, so
  it holds nothing that belongs to one heading: the blue deepening towards the zenith, a warm pale band
  above the horizon, and clouds lit from above, warm on top and lilac-grey underneath.
- SunGlow.jpg: the sun's disc and glow on black (it is added to the sky), 32 degrees from the middle to
  the edges; the disc is warm, its glow wide and soft.
- SkyHaze.jpg and SkyHazealpha.jpg: the haze band over the horizon, from 24 degrees (v = 0) down to one
  degree under it (v = 1): its colour (the fog gives it its own, so this only shows where the fog is
  thin) and how much of the sky it covers."""
import json
import os
import sys

import numpy as np

from texture_noise import fractal, mix, save, save_grey, smoothstep, to_image

DOME_SIZE = (1024, 2048)  # rows (elevation), columns (heading)
GLOW_SIZE = 512
GLOW_REACH = 32.0  # degrees from the sun to the glow texture's edge
HAZE_SIZE = (256, 8)
HAZE_TOP, HAZE_FOOT = 24.0, -1.0

# The sky's colour by elevation (degrees), from the horizon up.
SKY_RAMP = [(-12, (0.93, 0.87, 0.74)), (0, (0.93, 0.87, 0.74)), (3, (0.85, 0.82, 0.76)),
            (8, (0.67, 0.73, 0.82)), (16, (0.49, 0.63, 0.82)), (30, (0.33, 0.51, 0.78)),
            (55, (0.22, 0.40, 0.70)), (90, (0.16, 0.31, 0.61))]


def ramp(points, x):
    """Colours at x from (x, colour) points, linear between them."""
    xs = np.array([p[0] for p in points], dtype=np.float64)
    cs = np.array([p[1] for p in points], dtype=np.float64)
    return np.stack([np.interp(x, xs, cs[:, c]) for c in range(3)], axis=-1)


def elevation_of_rows(rows, knots):
    """The elevation (degrees) of each map row's middle, inverting the layout's piecewise-linear v."""
    v = (np.arange(rows) + 0.5) / rows
    return np.interp(v, [k[1] for k in knots], [k[0] for k in knots])


def paint_dome(layout, out):
    rows, cols = DOME_SIZE
    elevation = elevation_of_rows(rows, layout['sky_rows'])
    E = np.radians(elevation)[:, None] * np.ones((1, cols))
    A = np.radians(360.0 * (np.arange(cols) + 0.5) / cols)[None, :] * np.ones((rows, 1))
    sky = ramp(SKY_RAMP, np.degrees(E))

    # Clouds on a flat layer: the view ray meets it at (x, y) / sin(elevation). Near the horizon the layer
    # is seen edge on, and its detail would alias: it thins out into the haze there.
    lift = np.maximum(np.sin(E), 0.02)
    px = np.cos(E) * np.cos(A) / lift
    py = np.cos(E) * np.sin(A) / lift
    period, size = 14.0, 1024

    def sample(field, x, y, scale=1.0):
        iu = ((x * scale % period) / period * size).astype(int) % size
        iv = ((y * scale % period) / period * size).astype(int) % size
        return field[iv, iu]

    body = fractal((size, size), 6, 11, 7, gain=0.55)
    detail = fractal((size, size), 40, 12, 3)
    density = 1.5 * sample(body, px, py) + 0.3 * sample(detail, px, py) - 0.12
    # Light from above: a cloud is shaded where more of it lies just above (in the map, rows up).
    shift = max(2, rows // 160)
    above = np.vstack([density[:1].repeat(shift, axis=0), density[:-shift]])
    cover = smoothstep(0.0, 0.45, density)
    thick = smoothstep(0.15, 0.9, density)
    shade = smoothstep(-0.1, 0.5, above - density * 0.6)
    lit = np.array([1.0, 0.93, 0.83])
    rim = np.array([1.0, 0.87, 0.70])
    under = np.array([0.60, 0.58, 0.68])
    cloud = mix(rim, lit, smoothstep(0.0, 0.35, thick))
    cloud = mix(cloud, under, np.clip(shade * 0.75 + thick * 0.2, 0, 1))
    # Far clouds take the haze's colour and fade into it.
    horizon = smoothstep(12.0, 1.0, np.degrees(E))
    cloud = mix(cloud, ramp(SKY_RAMP, np.degrees(E)) * 0.5 + np.array([0.5, 0.45, 0.4]), horizon * 0.5)
    fade = smoothstep(0.6, 4.0, np.degrees(E)) * (1 - 0.55 * smoothstep(30, 80, np.degrees(E)))
    sky = mix(sky, cloud, cover * fade * 0.92)

    # High thin streaks of cirrus, caught by the low sun.
    streaks = fractal((size, size), (64, 4), 13, 4, gain=0.6)
    wisp = smoothstep(0.25, 0.7, sample(streaks, px * 0.6 + py * 0.25, py * 0.6 - px * 0.25))
    wisp *= smoothstep(4.0, 15.0, np.degrees(E)) * smoothstep(75, 35, np.degrees(E))
    sky = mix(sky, np.array([1.0, 0.92, 0.80]), wisp * 0.3 * (1 - cover))

    # Under the horizon only the haze (the sea hides it).
    save(to_image(np.clip(sky, 0, 1)), os.path.join(out, 'SkyDome.jpg'))


def paint_sun_glow(out):
    n = GLOW_SIZE
    t = ((np.arange(n) + 0.5) / n * 2 - 1) * GLOW_REACH
    x, y = np.meshgrid(t, t)
    angle = np.hypot(x, y)  # degrees from the sun's middle, near enough
    disc = smoothstep(0.75, 0.55, angle)
    corona = np.exp(-angle / 1.6)
    glow = np.exp(-angle / 7.0)
    wide = np.exp(-(angle / 20.0) ** 2)
    colour = (disc[..., None] * np.array([0.55, 0.48, 0.36]) + corona[..., None] * np.array([0.42, 0.32, 0.18]) +
              glow[..., None] * np.array([0.30, 0.19, 0.08]) + wide[..., None] * np.array([0.12, 0.07, 0.02]))
    # Nothing at the square's edge, so the square never shows.
    colour *= smoothstep(GLOW_REACH, GLOW_REACH * 0.85, angle)[..., None]
    save(to_image(np.clip(colour, 0, 1)), os.path.join(out, 'SunGlow.jpg'))


def paint_haze(out):
    rows, cols = HAZE_SIZE
    elevation = HAZE_TOP + (HAZE_FOOT - HAZE_TOP) * (np.arange(rows) + 0.5) / rows
    colour = ramp(SKY_RAMP, elevation)[:, None, :] * np.ones((1, cols, 1))
    cover = np.where(elevation > 0, 0.96 * np.exp(-np.maximum(elevation, 0) / 3.6), 0.96)
    cover *= smoothstep(HAZE_TOP, HAZE_TOP * 0.6, elevation)
    save(to_image(colour), os.path.join(out, 'SkyHaze.jpg'))
    save_grey(cover[:, None] * np.ones((1, cols)), os.path.join(out, 'SkyHazealpha.jpg'))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(os.path.join(sys.argv[1], 'IslandLayout.json')) as f:
        layout = json.load(f)
    os.makedirs(sys.argv[2], exist_ok=True)
    paint_dome(layout, sys.argv[2])
    paint_sun_glow(sys.argv[2])
    paint_haze(sys.argv[2])


if __name__ == '__main__':
    main()
