#!/usr/bin/env python3
"""Paints the screensaver module's preview picture: the lagoon island at midday, as a baseline JPEG of
152 x 112 pixels that the control panel's miniature screen shows stretched.

    make_preview.py <out.jpg>

It is drawn at four times the size and scaled down, so edges are smooth. Deterministic: no randomness
but a seeded generator.
"""
import math
import random
import sys

from PIL import Image, ImageDraw, ImageFilter

W, H = 152, 112
S = 4  # supersampling


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def gradient(draw, top, bottom, y0, y1, width):
    for y in range(y0, y1):
        t = (y - y0) / max(1, y1 - y0 - 1)
        draw.line([(0, y), (width, y)], fill=lerp(top, bottom, t))


def palm(draw, x, base, height, lean, rng):
    # The trunk: a slightly bent chain of segments, then a crown of drooping fronds.
    points = []
    for i in range(13):
        t = i / 12
        points.append((x + lean * t * t, base - height * t))
    for i in range(len(points) - 1):
        w = int(S * (3.2 - 1.6 * i / 12))
        draw.line([points[i], points[i + 1]], fill=(120, 92, 58), width=max(2, w))
    tx, ty = points[-1]
    for k in range(9):
        angle = -math.pi / 2 + (k - 4) * 0.42 + rng.uniform(-0.08, 0.08)
        length = height * rng.uniform(0.42, 0.55)
        frond = []
        for j in range(9):
            t = j / 8
            frond.append((tx + math.cos(angle) * length * t,
                          ty + math.sin(angle) * length * t + (length * 0.55) * t * t))
        for j in range(len(frond) - 1):
            draw.line([frond[j], frond[j + 1]], fill=(36, 122, 52) if k % 2 else (54, 146, 62),
                      width=int(S * (2.6 - 1.8 * j / 8)))
    draw.ellipse([tx - 2 * S, ty - 2 * S, tx + 2 * S, ty + 2 * S], fill=(92, 70, 40))


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    rng = random.Random(1152)
    w, h = W * S, H * S
    horizon = int(h * 0.52)
    img = Image.new('RGB', (w, h))
    d = ImageDraw.Draw(img)
    gradient(d, (58, 132, 214), (178, 222, 246), 0, horizon, w)
    # Sun with a soft glow.
    glow = Image.new('RGB', (w, h), (0, 0, 0))
    g = ImageDraw.Draw(glow)
    sx, sy = int(w * 0.78), int(h * 0.17)
    g.ellipse([sx - 26 * S, sy - 26 * S, sx + 26 * S, sy + 26 * S], fill=(90, 80, 40))
    glow = glow.filter(ImageFilter.GaussianBlur(12 * S)).convert('L').point(lambda v: min(255, v * 2))
    img = Image.composite(Image.new('RGB', (w, h), (255, 246, 214)), img, glow)
    d = ImageDraw.Draw(img)
    d.ellipse([sx - 7 * S, sy - 7 * S, sx + 7 * S, sy + 7 * S], fill=(255, 252, 232))
    # Clouds.
    for cx, cy, r in [(0.18, 0.16, 7), (0.26, 0.14, 9), (0.34, 0.17, 6), (0.55, 0.3, 5), (0.61, 0.28, 7)]:
        d.ellipse([cx * w - r * S * 1.6, cy * h - r * S * 0.7, cx * w + r * S * 1.6, cy * h + r * S * 0.7],
                  fill=(244, 248, 252))
    # Sea: deep blue at the horizon, turquoise shallows toward the viewer and around the island.
    gradient(d, (28, 104, 164), (40, 186, 196), horizon, h, w)
    # Distant hills on the horizon.
    d.polygon([(0, horizon), (w * 0.08, horizon - 5 * S), (w * 0.2, horizon - 2 * S), (w * 0.28, horizon)],
              fill=(70, 118, 120))
    # Lagoon shallows and the island: sand rim, green hill.
    ix, iy = w * 0.42, horizon + 20 * S
    d.ellipse([ix - 62 * S, iy - 12 * S, ix + 62 * S, iy + 16 * S], fill=(96, 214, 206))
    d.ellipse([ix - 50 * S, iy - 9 * S, ix + 50 * S, iy + 11 * S], fill=(238, 222, 170))
    d.polygon([(ix - 44 * S, iy - 2 * S), (ix - 24 * S, iy - 20 * S), (ix - 4 * S, iy - 27 * S),
               (ix + 16 * S, iy - 22 * S), (ix + 40 * S, iy - 3 * S)], fill=(58, 142, 70))
    d.polygon([(ix - 20 * S, iy - 18 * S), (ix - 4 * S, iy - 27 * S), (ix + 10 * S, iy - 22 * S),
               (ix - 2 * S, iy - 14 * S)], fill=(76, 166, 84))
    # The waterfall down the hill into its pond.
    d.polygon([(ix + 1 * S, iy - 22 * S), (ix + 5 * S, iy - 22 * S), (ix + 6 * S, iy - 4 * S),
               (ix + 0 * S, iy - 4 * S)], fill=(222, 244, 250))
    d.ellipse([ix - 6 * S, iy - 6 * S, ix + 12 * S, iy], fill=(120, 210, 224))
    # A hut on stilts.
    hx, hy = ix + 28 * S, iy - 2 * S
    d.rectangle([hx - 6 * S, hy - 7 * S, hx + 6 * S, hy], fill=(150, 104, 60))
    d.polygon([(hx - 9 * S, hy - 7 * S), (hx, hy - 14 * S), (hx + 9 * S, hy - 7 * S)], fill=(196, 160, 92))
    # Palms.
    palm(d, ix - 36 * S, iy + 2 * S, 30 * S, 9 * S, rng)
    palm(d, ix - 26 * S, iy + 4 * S, 24 * S, -6 * S, rng)
    palm(d, ix + 40 * S, iy + 3 * S, 26 * S, 7 * S, rng)
    # Glints on the water.
    for _ in range(70):
        x = rng.uniform(0, w)
        y = rng.uniform(horizon + 2 * S, h)
        if abs(y - iy) < 18 * S and abs(x - ix) < 66 * S:
            continue
        length = rng.uniform(2, 6) * S * (0.5 + (y - horizon) / (h - horizon))
        d.line([(x, y), (x + length, y)], fill=(190, 236, 244), width=S)
    img = img.resize((W, H), Image.LANCZOS)
    img.save(sys.argv[1], 'JPEG', quality=90, progressive=False, optimize=False, subsampling=0)


if __name__ == '__main__':
    main()
