#!/usr/bin/env python3
"""Writes the waterfall pond's textures: the tiling ripple normal map "Bump.dds", the sky environment cube
"Environment.dds", the sun highlight cube "Specular.dds", the tiling foam "Seafoam02.jpg" and the water
mesh's own diffuse texture "LagoonWater.jpg" (what the lowest quality draws).

Usage: make_water_textures.py OUTPUT_DIR

The cubes are looked up by the water's shaders with the direction (x, -up, y) of the scene (z up): the
sky therefore lies on their -Y face and half, the horizon on the middle of the side faces. Every image is
computed from fixed seeds, so every run writes the same bytes.
"""
import math
import os
import struct
import sys

import numpy as np
from PIL import Image

from make_test_textures import dds_header

# The low sun of the island, in the scene's axes (x east, y north, z up): north-west, 20 degrees high.
SUN = np.array([-0.66, 0.66, 0.36])
SUN = SUN / np.linalg.norm(SUN)
ZENITH = np.array([0.16, 0.42, 0.78])
HORIZON = np.array([0.74, 0.86, 0.92])
SEA = np.array([0.10, 0.32, 0.40])


def periodic_noise(size, octaves, seed, falloff):
    """A field that tiles: random Fourier modes with whole wave numbers, amplitude 1/k^falloff."""
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:size, 0:size] / size
    field = np.zeros((size, size))
    for _ in range(octaves):
        kx, ky = rng.integers(-12, 13, size=2)
        if kx == 0 and ky == 0:
            continue
        k = math.hypot(kx, ky)
        phase = rng.uniform(0, 2 * math.pi)
        field += np.cos(2 * math.pi * (kx * x + ky * y) + phase) / k ** falloff
    return field


def write_argb_dds(path, faces, size, cube=False):
    """Uncompressed A8R8G8B8 faces (rows of (r, g, b, a) floats in 0..1), one level each."""
    data = bytearray(dds_header(size, size, 1, cube=cube))
    for face in faces:
        pixels = np.clip(np.rint(face * 255), 0, 255).astype(np.uint8)
        data += pixels[..., [2, 1, 0, 3]].tobytes()  # B, G, R, A in memory
    with open(path, 'wb') as f:
        f.write(data)


def ripple_slopes(size, seed, k_low, k_high, spread):
    """The two slopes (d/dx, d/dy, in height units per texel) of a tiling field of wind ripples: random
    waves with whole wave numbers between k_low and k_high per tile, amplitude falling as 1/k^2, their
    crests mostly across the x axis (the directions within about `spread` radians of it, both ways)."""
    rng = np.random.default_rng(seed)
    kx = np.fft.fftfreq(size, 1.0 / size)[None, :]
    ky = np.fft.fftfreq(size, 1.0 / size)[:, None]
    k = np.hypot(kx, ky)
    band = (k >= k_low) & (k <= k_high)
    angle = np.arctan2(ky, kx)
    along = np.cos(angle) ** 2
    directional = np.exp(-(1 - along) / (spread ** 2))
    amplitude = np.where(band, directional / np.maximum(k, 1) ** 2, 0.0)
    spectrum = amplitude * (rng.normal(size=(size, size)) + 1j * rng.normal(size=(size, size)))
    to_radians = 2 * math.pi / size
    gx = np.real(np.fft.ifft2(spectrum * 1j * kx * to_radians))
    gy = np.real(np.fft.ifft2(spectrum * 1j * ky * to_radians))
    return gx, gy


def bump_map(path, size=512):
    """Ripples: the normals of a tiling height field, packed as n * 0.5 + 0.5, alpha 1. The slopes' spread
    is about 0.2 in each direction, so that three layers added stay inside the packed range."""
    gx, gy = ripple_slopes(size, 1201, 5, 44, 1.2)
    scale = 0.2 / math.sqrt(0.5 * (gx.std() ** 2 + gy.std() ** 2))
    normal = np.stack([-gx * scale, -gy * scale, np.ones_like(gx)], axis=-1)
    normal /= np.linalg.norm(normal, axis=-1, keepdims=True)
    rgba = np.concatenate([normal * 0.5 + 0.5, np.ones((size, size, 1))], axis=-1)
    write_argb_dds(path, [rgba], size)


def cube_directions(size):
    """Per face (+X, -X, +Y, -Y, +Z, -Z) the unit lookup direction of every texel."""
    t = (np.arange(size) + 0.5) / size * 2 - 1
    s, u = np.meshgrid(t, -t)  # s to the right, u up in the face image
    one = np.ones_like(s)
    faces = [(one, u, -s), (-one, u, s), (s, one, -u), (s, -one, u), (s, u, one), (-s, u, -one)]
    out = []
    for x, y, z in faces:
        d = np.stack([x, y, z], axis=-1)
        out.append(d / np.linalg.norm(d, axis=-1, keepdims=True))
    return out


def scene_direction(lookup):
    """The scene direction (x, y, z up) of a cube lookup (x, -z, y)."""
    return np.stack([lookup[..., 0], lookup[..., 2], -lookup[..., 1]], axis=-1)


def sky(direction):
    up = direction[..., 2]
    elevation = np.clip(up, 0, 1)[..., None]
    colour = HORIZON + (ZENITH - HORIZON) * (1 - (1 - elevation) ** 3)
    below = (up < 0)[..., None]
    depth = np.clip(-up, 0, 1)[..., None]
    colour = np.where(below, HORIZON + (SEA - HORIZON) * np.sqrt(depth), colour)
    return np.clip(colour, 0, 1)


def environment_cube(path, size=128):
    """The sky without its sun: the sky dome turns, and the water's glitter follows the sun where the dome
    shows it, so a sun painted here would be reflected where there is none."""
    faces = []
    for lookup in cube_directions(size):
        colour = sky(scene_direction(lookup))
        faces.append(np.concatenate([colour, np.ones(colour.shape[:-1] + (1,))], axis=-1))
    write_argb_dds(path, faces, size, cube=True)


def specular_cube(path, size=32):
    faces = []
    for lookup in cube_directions(size):
        sun = np.clip(scene_direction(lookup) @ SUN, 0, 1)[..., None]
        glow = np.clip(sun ** 60 * np.array([1.0, 0.9, 0.7]), 0, 1)
        faces.append(np.concatenate([glow, np.ones(glow.shape[:-1] + (1,))], axis=-1))
    write_argb_dds(path, faces, size, cube=True)


def seafoam(path, size=256):
    """Foam: thin bright threads where a tiling noise field crosses zero, broken up by a second field into
    short pieces, on black; about a tenth of the texels carry foam, so that two layers multiplied leave
    only scattered flecks where the waves make no froth."""
    a = periodic_noise(size, 40, 77, 0.8)
    b = periodic_noise(size, 40, 78, 0.8)
    threads = np.exp(-(a / np.abs(a).max() * 9) ** 2)
    pieces = np.clip(b / np.abs(b).max() * 2.5 + 0.4, 0, 1)
    speckle = periodic_noise(size, 60, 79, 0.3)
    foam = np.clip(threads * pieces * (0.75 + 0.25 * speckle / np.abs(speckle).max()), 0, 1)
    grey = (foam * 255).astype(np.uint8)
    Image.fromarray(np.stack([grey, grey, grey], axis=-1), 'RGB').save(path, quality=92)


def lagoon_water(path, size=512):
    """The water's own diffuse texture, which the lowest quality draws doubled and tinted by the
    refraction colour: light cyan with the sky's glints on the ripples that face it and darker troughs."""
    gx, gy = ripple_slopes(size, 1301, 3, 22, 1.4)
    scale = 1.0 / math.sqrt(0.5 * (gx.std() ** 2 + gy.std() ** 2))
    facing = np.tanh(-gy * scale * 0.8)  # ripples tilted towards the far sky are lighter
    glint = np.clip(-gy * scale - 1.6, 0, None) ** 1.5
    base = np.array([0.50, 0.80, 0.84])
    colour = base + facing[..., None] * np.array([0.10, 0.12, 0.10]) + glint[..., None] * 0.35
    image = (np.clip(colour, 0, 1) * 255).astype(np.uint8)
    Image.fromarray(image, 'RGB').save(path, quality=92)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    bump_map(os.path.join(out, 'Bump.dds'))
    environment_cube(os.path.join(out, 'Environment.dds'))
    specular_cube(os.path.join(out, 'Specular.dds'))
    seafoam(os.path.join(out, 'Seafoam02.jpg'))
    lagoon_water(os.path.join(out, 'LagoonWater.jpg'))


if __name__ == '__main__':
    main()
