"""Paints the jungle's trees: an atlas of tree pictures the island's jungle stands up on its hills, each
picture on a card that faces the camera's place (the camera hardly moves, so a card looks like a tree).

    make_island_jungle.py OUT_FOLDER

Writes JungleTrees.dds (DXT5, 2048 x 1024): eight kinds of tree in the columns (cells of 256 x 256) and
four lights in the rows: the low sun behind the viewer (row 0), 60, 120 and 180 degrees round from
there towards the right of the picture (row 3: the sun behind the tree, its crown rimmed with light).
The jungle flips a card's picture when the sun stands on its left. Trees are built of leafy clumps
(spheres) in a crown of the kind's shape, drawn from the front with their own light and shade; the light
is white: the show's sun light tints them as it tints everything it lights. The foot of every picture is
the tree's foot, its top the crown's top."""
import os
import sys

import numpy as np

from dds_writer import write_dds
from texture_noise import blur, fractal, smoothstep

CELL = 256
SUPER = 2  # drawn at twice the size, then averaged down
COLUMNS, ROWS = 8, 4
LIGHTS = [0, 60, 120, 180]  # degrees of the sun round from behind the viewer, towards the picture's right
SUN_ELEVATION = 11.0


class Kind:
    def __init__(self, seed, leaf, crown, trunk=None, clump=(0.05, 0.1), count=520, flowers=None, fronds=0):
        self.seed, self.leaf, self.crown, self.trunk = seed, np.array(leaf), crown, trunk
        self.clump, self.count, self.flowers, self.fronds = clump, count, flowers, fronds


def ellipsoid(cx, cy, rx, ry, rz, flat_bottom=None):
    """A crown envelope: points on and near an ellipsoid's surface (picture units: x right, y up, z to the
    viewer), optionally cut flat underneath."""
    def sample(rng, n):
        d = rng.normal(size=(n, 3))
        d /= np.linalg.norm(d, axis=1, keepdims=True)
        r = 0.78 + 0.22 * rng.random(n) ** 0.5
        p = np.stack([cx + d[:, 0] * rx * r, cy + d[:, 1] * ry * r, d[:, 2] * rz * r], axis=1)
        if flat_bottom is not None:
            p[:, 1] = np.maximum(p[:, 1], flat_bottom + (p[:, 1] - flat_bottom) * 0.3)
        return p
    return sample


def union(*parts):
    def sample(rng, n):
        per = [part(rng, max(1, n // len(parts))) for part in parts]
        return np.vstack(per)
    return sample


# The kinds, in the atlas's columns. Picture units: x from -1 to 1, y from 0 (the foot) to 2 (the top).
KINDS = [
    # A broad rounded canopy tree.
    Kind(1, (0.23, 0.42, 0.12), ellipsoid(0, 1.28, 0.92, 0.62, 0.8), trunk=(0.0, 0.75, 0.07)),
    # A taller tree, its crown an oval of several masses.
    Kind(2, (0.20, 0.38, 0.14), union(ellipsoid(0, 1.45, 0.55, 0.5, 0.5), ellipsoid(-0.28, 1.05, 0.45, 0.4, 0.45),
                                      ellipsoid(0.3, 1.12, 0.42, 0.38, 0.42)), trunk=(0.0, 0.7, 0.06)),
    # An emergent: a broad, uneven crown of several masses high on a long trunk.
    Kind(3, (0.27, 0.43, 0.15), union(ellipsoid(0, 1.58, 0.85, 0.36, 0.7), ellipsoid(-0.5, 1.36, 0.45, 0.34, 0.5),
                                      ellipsoid(0.52, 1.42, 0.42, 0.32, 0.5)), trunk=(0.0, 1.3, 0.055),
         clump=(0.045, 0.085), count=520),
    # A mass of crowns from the canopy, filling the whole picture.
    Kind(4, (0.18, 0.36, 0.10), union(ellipsoid(-0.45, 0.95, 0.55, 0.6, 0.6), ellipsoid(0.45, 1.05, 0.55, 0.65, 0.6),
                                      ellipsoid(0, 1.45, 0.6, 0.5, 0.6)), count=700),
    # A low shrub for the jungle's edge above the beach.
    Kind(5, (0.30, 0.46, 0.14), union(ellipsoid(-0.35, 0.42, 0.6, 0.42, 0.5), ellipsoid(0.4, 0.38, 0.55, 0.38, 0.5),
                                      ellipsoid(0, 0.6, 0.5, 0.4, 0.5)), clump=(0.05, 0.09)),
    # A palm among the trees: its fronds against the sky on the ridges.
    Kind(6, (0.30, 0.46, 0.14), None, fronds=18),
    # A dark, dense round crown.
    Kind(7, (0.14, 0.30, 0.10), ellipsoid(0, 1.2, 0.8, 0.72, 0.75), trunk=(0.0, 0.55, 0.06), count=600),
    # A flowering tree: red blossom over its crown.
    Kind(8, (0.24, 0.38, 0.12), ellipsoid(0, 1.3, 0.85, 0.55, 0.7), trunk=(0.0, 0.8, 0.06),
         flowers=(0.85, 0.22, 0.08)),
]


def picture_grid(size):
    t = (np.arange(size) + 0.5) / size
    x = t * 2 - 1
    y = (1 - t) * 2  # row 0 is the top (y = 2)
    return np.meshgrid(x, y)


def draw_clumps(kind, rng, X, Y):
    """The front-most clump under each pixel: (hit, depth z, normal, clump centre, leafy noise)."""
    centres = kind.crown(rng, kind.count)
    lo, hi = kind.clump
    radii = lo + (hi - lo) * rng.random(len(centres))
    depth = np.full(X.shape, -9.0)
    normal = np.zeros(X.shape + (3,))
    centre = np.zeros(X.shape + (3,))
    tint = np.zeros(X.shape)
    shades = rng.normal(size=len(centres))
    order = np.argsort(centres[:, 2])  # back to front: nearer clumps overwrite
    for i in order:
        c, r = centres[i], radii[i]
        dx, dy = X - c[0], Y - c[1]
        d2 = dx * dx + dy * dy
        inside = d2 < r * r
        if not inside.any():
            continue
        dz = np.sqrt(np.maximum(r * r - d2, 0))
        z = c[2] + dz
        front = inside & (z > depth)
        depth[front] = z[front]
        n = np.stack([dx, dy, dz], axis=-1) / r
        normal[front] = n[front]
        centre[front] = c
        tint[front] = shades[i]
    return depth > -9, depth, normal, centre, tint


def draw_fronds(kind, rng, X, Y, size):
    """A palm: a slender trunk and a star of drooping fronds, as coverage, normal and a midrib flag."""
    cover = np.zeros(X.shape)
    normal = np.zeros(X.shape + (3,))
    normal[..., 2] = 1
    top = np.array([0.08, 1.45])
    # The trunk, curving a little.
    for k in range(200):
        t = k / 199.0
        px, py = 0.1 * t * t + 0.02, t * top[1]
        w = 0.045 - 0.015 * t
        hit = (np.abs(X - px) < w) & (np.abs(Y - py) < 0.012)
        cover[hit] = np.maximum(cover[hit], 0.999)
        normal[hit] = np.stack([(X[hit] - px) / w, np.zeros(hit.sum()), np.sqrt(np.maximum(0, 1 - ((X[hit] - px) / w) ** 2))], axis=-1)
    for f in range(kind.fronds):
        a = 2 * np.pi * (f + 0.35 * rng.random()) / kind.fronds
        length = 0.8 + 0.2 * rng.random()
        side = np.cos(a)  # to the picture's left or right
        depthwise = np.sin(a)  # towards the viewer or away
        if abs(side) < 0.4 and f % 2:
            continue  # fronds seen end on: a few are enough
        side = np.sign(side) * max(abs(side), 0.3)
        rise = 0.55 + 0.2 * rng.random()
        for k in range(90):
            t = k / 89.0
            px = top[0] + side * length * t
            py = top[1] + length * (rise * t - (1.15 + 0.3 * abs(depthwise)) * t * t) + 0.03
            w = 0.075 * np.sin(np.pi * min(1.0, 0.1 + t * 0.95)) ** 0.7
            comb = np.clip(np.sin(t * 2 * np.pi * 22 + f), 0, 1) ** 0.5
            hit = np.hypot(X - px, Y - py) < w * (0.25 + 0.75 * comb)
            cover[hit] = np.maximum(cover[hit], 0.999)
            n = np.array([side * 0.3, 0.9 - t * 1.2, 0.45 + 0.45 * depthwise])
            normal[hit] = n / np.linalg.norm(n)
    return cover, normal


def light_direction(degrees):
    a, e = np.radians(degrees), np.radians(SUN_ELEVATION)
    return np.array([np.sin(a) * np.cos(e), np.sin(e), np.cos(a) * np.cos(e)])


def paint_kind(kind):
    """The kind's pictures under the four lights: a list of (rgb, alpha) at CELL size."""
    rng = np.random.default_rng(kind.seed)
    size = CELL * SUPER
    X, Y = picture_grid(size)
    leafy = fractal((size, size), 48, kind.seed + 40, 3, tile=False)
    fine = fractal((size, size), 128, kind.seed + 60, 2, tile=False)
    if kind.fronds:
        cover, normal = draw_fronds(kind, rng, X, Y, size)
        hit = cover > 0.5
        depth = np.zeros(X.shape)
        centre = np.zeros(X.shape + (3,))
        centre[..., 1] = 1.5
        occlusion = np.ones(X.shape) * 0.9
        tint = np.zeros(X.shape)
        crease = np.ones(X.shape)
    else:
        hit, depth, normal, centre, tint = draw_clumps(kind, rng, X, Y)
        # Leafy edges: a clump's rim is broken by the leaves' noise.
        rim = 1 - normal[..., 2]
        hit = hit & (rim < 0.8 + 0.35 * leafy)
        # The leaves' own relief tilts the clumps' normals.
        gy, gx = np.gradient(fine * 0.6 + leafy * 0.4)
        normal = normal + np.stack([gx, -gy, np.zeros_like(gx)], axis=-1) * size * 0.02
        normal /= np.maximum(np.linalg.norm(normal, axis=-1, keepdims=True), 1e-6)
        # Deep inside the crown, low in it and in the creases between clumps the light hardly reaches.
        crease = 0.55 + 0.45 * np.sqrt(np.clip(1 - rim, 0, 1))
        occlusion = np.clip(0.4 + 0.6 * smoothstep(-0.6, 0.5, depth) + 0.2 * normal[..., 1], 0, 1) * crease
    # A trunk under the crown, where no clump hides it.
    if kind.trunk is not None:
        tx, top, width = kind.trunk
        w = width * (1 + 0.6 * (1 - Y / max(top, 1e-3)).clip(0, 1))
        trunk = (np.abs(X - tx - 0.03 * np.sin(Y * 5)) < w) & (Y < top + 0.1) & ~hit
        branches = np.zeros(X.shape, dtype=bool)
        for k, (bx, by) in enumerate([(-0.35, 0.35), (0.3, 0.3), (-0.15, 0.2)]):
            t = np.clip((Y - top * 0.75) / (by + 0.4), 0, 1)
            branches |= (np.abs(X - (tx + bx * t)) < width * 0.45) & (Y > top * 0.75) & (Y < top + by) & ~hit
        wood = trunk | branches
    else:
        wood = np.zeros(X.shape, dtype=bool)
    flowers = None
    if kind.flowers is not None:
        flowers = hit & (smoothstep(0.35, 0.6, fractal((size, size), 24, kind.seed + 80, 3, tile=False)) > 0.5) & \
            (normal[..., 1] > -0.1)

    pictures = []
    sky = np.array([0.30, 0.40, 0.56])
    for degrees in LIGHTS:
        L = light_direction(degrees)
        # Lambert with a little wrap (leaves pass some light), and the crown's own shade: clumps on the far
        # side from the sun lie in the crown's shadow.
        direct = np.clip((normal @ L + 0.25) / 1.25, 0, 1)
        offset = centre - np.array([0, 1.25, 0])
        self_shade = smoothstep(-0.55, 0.35, (offset @ L) / 0.8)
        if kind.fronds:
            self_shade = np.ones(X.shape)
        sun = direct * (0.2 + 0.8 * self_shade) * (0.45 + 0.55 * crease)
        # Light through the leaves of a crown the sun stands behind: its rim glows.
        back = np.clip(-L[2], 0, 1) * smoothstep(0.5, 0.95, 1 - np.abs(normal[..., 2])) * 0.35 * self_shade
        # Each clump its own green: some yellower, some bluer, some darker.
        leaf = kind.leaf * (0.82 + 0.28 * leafy[..., None] + 0.12 * fine[..., None] + 0.1 * tint[..., None])
        leaf = leaf + np.array([0.05, 0.03, -0.03]) * np.clip(tint, -1.5, 1.5)[..., None]
        yellow = np.array([0.42, 0.50, 0.16])
        leaf = leaf + (yellow - kind.leaf) * (0.25 * smoothstep(0.2, 0.9, direct))[..., None]
        colour = leaf * (sun[..., None] * 1.25 + sky * occlusion[..., None] * 0.9 + back[..., None] * np.array([0.7, 0.9, 0.3]))
        if flowers is not None:
            colour[flowers] = (np.array(kind.flowers) * (0.45 + 0.9 * sun[flowers, None]) +
                               0.15 * sky)
        if wood.any():
            bark = np.array([0.34, 0.28, 0.22])
            side = np.clip(0.5 + 0.5 * L[0] * np.sign(X - (kind.trunk[0] if kind.trunk else 0)), 0.15, 1)
            colour[wood] = bark * (0.35 + 0.8 * side[wood, None] * max(L[2], 0.2))
        alpha = (hit | wood).astype(np.float64)
        # Down to the cell's size: the colour where there is a tree, the coverage as alpha.
        a = alpha.reshape(CELL, SUPER, CELL, SUPER).mean(axis=(1, 3))
        c = (colour * alpha[..., None]).reshape(CELL, SUPER, CELL, SUPER, 3).sum(axis=(1, 3))
        c = c / np.maximum(a[..., None] * SUPER * SUPER, 1e-6)
        # Under transparent texels the colour of their neighbours, so that filtering never brings in black.
        weight = np.maximum(blur(a, 3, wrap=False), 1e-4)
        spread = np.stack([blur(c[..., k] * a, 3, wrap=False) / weight for k in range(3)], axis=-1)
        c = np.where(a[..., None] > 0.02, c, spread)
        pictures.append((np.clip(c, 0, 1), a))
    return pictures


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rgb = np.zeros((ROWS * CELL, COLUMNS * CELL, 3))
    alpha = np.zeros((ROWS * CELL, COLUMNS * CELL))
    for column, kind in enumerate(KINDS):
        for row, (c, a) in enumerate(paint_kind(kind)):
            rgb[row * CELL:(row + 1) * CELL, column * CELL:(column + 1) * CELL] = c
            alpha[row * CELL:(row + 1) * CELL, column * CELL:(column + 1) * CELL] = a
    write_dds(os.path.join(out, 'JungleTrees.dds'), rgb, alpha, alpha_ref=0.5)


if __name__ == '__main__':
    main()
