"""Noise fields and colour helpers for the texture generators: value noise and its fractal sums on
numpy grids (tiling or not), smooth steps, colour ramps, and writing images. Every field comes from a
seeded generator, so each texture is the same on every run."""
import numpy as np
from PIL import Image


def value_noise(shape, cells, rng, tile=True):
    """Value noise in [-1, 1] of `shape` (rows, columns) with `cells` lattice cells along each side;
    tiling fields wrap at their edges."""
    rows, cols = shape
    cy, cx = (cells, cells) if np.isscalar(cells) else cells
    lattice = rng.random((cy + 1, cx + 1)) * 2 - 1
    if tile:
        lattice[-1, :] = lattice[0, :]
        lattice[:, -1] = lattice[:, 0]
    y = (np.arange(rows) + 0.5) / rows * cy
    x = (np.arange(cols) + 0.5) / cols * cx
    iy = np.minimum(y.astype(int), cy - 1)
    ix = np.minimum(x.astype(int), cx - 1)
    ty = y - iy
    tx = x - ix
    ty = ty * ty * (3 - 2 * ty)
    tx = tx * tx * (3 - 2 * tx)
    a = lattice[iy][:, ix]
    b = lattice[iy][:, ix + 1]
    c = lattice[iy + 1][:, ix]
    d = lattice[iy + 1][:, ix + 1]
    top = a + (b - a) * tx[None, :]
    bottom = c + (d - c) * tx[None, :]
    return top + (bottom - top) * ty[:, None]


def fractal(shape, cells, seed, octaves=5, gain=0.5, tile=True):
    """A fractal sum of value noise, normalised to about [-1, 1]; `cells` is one count for both sides or
    (rows, columns) lattice cells of the first octave."""
    rng = np.random.default_rng(seed)
    cy, cx = (cells, cells) if np.isscalar(cells) else cells
    total = np.zeros(shape)
    amplitude, weight = 1.0, 0.0
    for octave in range(octaves):
        c = (int(cy * 2 ** octave), int(cx * 2 ** octave))
        if max(c) > max(shape):
            break
        total += value_noise(shape, c, rng, tile) * amplitude
        weight += amplitude
        amplitude *= gain
    return total / weight


def smoothstep(edge0, edge1, x):
    t = np.clip((x - edge0) / (edge1 - edge0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    """Blends colour arrays (or colours) a and b by t (a field); t = 0 gives a."""
    t = np.asarray(t)[..., None]
    return np.asarray(a) * (1 - t) + np.asarray(b) * t


def blur(field, radius, wrap=True):
    """A box blur of a 2-D field, repeated three times (close to a Gaussian)."""
    out = field.astype(np.float64)
    r = int(max(1, radius))
    for _ in range(3):
        for axis in (0, 1):
            if wrap:
                acc = sum(np.roll(out, k, axis=axis) for k in range(-r, r + 1))
            else:
                padded = np.pad(out, [(r, r) if a == axis else (0, 0) for a in (0, 1)], mode='edge')
                csum = np.cumsum(padded, axis=axis)
                zero = np.zeros_like(np.take(csum, [0], axis=axis))
                csum = np.concatenate([zero, csum], axis=axis)
                n = out.shape[axis]
                acc = np.take(csum, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis) - np.take(csum, np.arange(0, n), axis=axis)
            out = acc / (2 * r + 1)
    return out


def to_image(rgb, alpha=None):
    """An 8-bit RGB (or RGBA) image from float colours in [0, 1]."""
    data = np.clip(np.asarray(rgb) * 255 + 0.5, 0, 255).astype(np.uint8)
    if alpha is not None:
        a = np.clip(np.asarray(alpha) * 255 + 0.5, 0, 255).astype(np.uint8)
        return Image.fromarray(np.dstack([data, a]), 'RGBA')
    return Image.fromarray(data, 'RGB')


def save(image, path):
    if path.lower().endswith('.jpg'):
        image.convert('RGB').save(path, quality=92, subsampling=0, optimize=True)
    else:
        image.save(path, optimize=True)


def save_grey(field, path):
    save(Image.fromarray(np.clip(field * 255 + 0.5, 0, 255).astype(np.uint8), 'L'), path)
