"""Block-compressed DDS textures with their whole mip chain, from float colour arrays: DXT1 for opaque
colour (half a byte a texel), DXT5 for colour with a smooth alpha (one byte). The chain is written by us,
so that the show's loader only takes levels off the top when it wants a texture smaller (low quality),
and never has to resize one.

    write_dds(path, rgb, alpha=None, alpha_ref=None)

rgb is (height, width, 3) in [0, 1], both sides powers of two; alpha (height, width) in [0, 1] makes a
DXT5 file. With alpha_ref (0..1) the smaller levels keep as much of the picture above that alpha as the
top level has, so alpha-tested leaves neither thin out nor swell in the distance."""
import struct

import numpy as np


def _header(width, height, mips, fourcc):
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000  # caps, height, width, pixel format, mips, linear size
    caps = 0x1000 | 0x400008  # texture, mip map, complex
    block = 8 if fourcc == b'DXT1' else 16
    size = max(1, width // 4) * max(1, height // 4) * block
    pixel_format = struct.pack('<II4sIIIII', 32, 0x4, fourcc, 0, 0, 0, 0, 0)
    header = struct.pack('<IIIIIII', 124, flags, height, width, size, 0, mips) + bytes(44) + pixel_format
    header += struct.pack('<IIIII', caps, 0, 0, 0, 0)
    return b'DDS ' + header


def _blocks(array):
    """(height, width, channels) into (blocks, 16, channels), row by row of 4x4 blocks."""
    h, w, c = array.shape
    return array.reshape(h // 4, 4, w // 4, 4, c).transpose(0, 2, 1, 3, 4).reshape(-1, 16, c)


def _pad4(array):
    """Levels smaller than a block repeat their texels to fill one."""
    h, w = array.shape[:2]
    if h >= 4 and w >= 4:
        return array
    return np.tile(array, (max(1, 4 // h), max(1, 4 // w)) + (1,) * (array.ndim - 2))[:max(4, h), :max(4, w)]


def _to565(colour):
    c = np.clip(np.rint(colour * [31, 63, 31]), 0, [31, 63, 31]).astype(np.uint32)
    return (c[..., 0] << 11) | (c[..., 1] << 5) | c[..., 2]


def _from565(value):
    return np.stack([(value >> 11) & 31, (value >> 5) & 63, value & 31], axis=-1) / np.array([31.0, 63.0, 31.0])


def _colour_blocks(rgb):
    """DXT1 colour blocks (four-colour mode) of an (N, 16, 3) array: 8 bytes each."""
    mean = rgb.mean(axis=1, keepdims=True)
    centred = rgb - mean
    covariance = np.einsum('nki,nkj->nij', centred, centred)
    axis = np.ones((rgb.shape[0], 3)) / np.sqrt(3)
    for _ in range(6):  # the principal axis, by power iteration
        axis = np.einsum('nij,nj->ni', covariance, axis)
        axis /= np.maximum(np.linalg.norm(axis, axis=1, keepdims=True), 1e-12)
    t = np.einsum('nki,ni->nk', centred, axis)
    ends = [mean[:, 0] + t.max(axis=1)[:, None] * axis, mean[:, 0] + t.min(axis=1)[:, None] * axis]
    c0, c1 = _to565(np.clip(ends[0], 0, 1)), _to565(np.clip(ends[1], 0, 1))
    swap = c0 < c1
    c0, c1 = np.where(swap, c1, c0), np.where(swap, c0, c1)
    flat = c0 == c1  # one colour: c1 one step lower, all texels on c0
    c1 = np.where(flat & (c0 > 0), c0 - 1, c1)
    c0 = np.where(flat & (c0 == 0), 1, c0)
    e0, e1 = _from565(c0), _from565(c1)
    palette = np.stack([e0, e1, (2 * e0 + e1) / 3, (e0 + 2 * e1) / 3], axis=1)  # (N, 4, 3)
    distance = ((rgb[:, :, None, :] - palette[:, None, :, :]) ** 2).sum(axis=-1)
    index = distance.argmin(axis=2).astype(np.uint32)
    bits = (index << (2 * np.arange(16, dtype=np.uint32))).sum(axis=1, dtype=np.uint64).astype(np.uint32)
    out = np.zeros((rgb.shape[0], 2), dtype='<u4')
    out[:, 0] = c0 | (c1 << 16)
    out[:, 1] = bits
    return out.tobytes()


def _alpha_blocks(alpha):
    """DXT5 alpha blocks of an (N, 16) array: 8 bytes each (eight-value mode)."""
    a = np.clip(np.rint(alpha * 255), 0, 255)
    a0, a1 = a.max(axis=1), a.min(axis=1)
    a1 = np.where(a0 == a1, np.maximum(a0 - 1, 0), a1)
    a0 = np.where(a0 == a1, a1 + 1, a0)
    weights = np.array([[7, 0], [0, 7], [6, 1], [5, 2], [4, 3], [3, 4], [2, 5], [1, 6]]) / 7.0
    palette = np.rint(weights[None, :, 0] * a0[:, None] + weights[None, :, 1] * a1[:, None])  # (N, 8)
    index = np.abs(a[:, :, None] - palette[:, None, :]).argmin(axis=2).astype(np.uint64)
    bits = (index << (3 * np.arange(16, dtype=np.uint64))).sum(axis=1, dtype=np.uint64)
    out = np.zeros((a.shape[0], 8), dtype=np.uint8)
    out[:, 0] = a0.astype(np.uint8)
    out[:, 1] = a1.astype(np.uint8)
    for k in range(6):
        out[:, 2 + k] = ((bits >> np.uint64(8 * k)) & np.uint64(255)).astype(np.uint8)
    return out


def _half(array):
    """The next mip level: 2x2 means (a side of 1 stays 1)."""
    h, w = array.shape[:2]
    if h > 1:
        array = 0.5 * (array[0::2] + array[1::2])
    if w > 1:
        array = 0.5 * (array[:, 0::2] + array[:, 1::2])
    return array


def _coverage(alpha, ref):
    return float((alpha >= ref).mean())


def _keep_coverage(alpha, ref, wanted):
    """Scales a level's alpha so that the share of it at or above `ref` is `wanted` again."""
    lo, hi = 0.25, 4.0
    for _ in range(20):
        mid = 0.5 * (lo + hi)
        if _coverage(np.clip(alpha * mid, 0, 1), ref) < wanted:
            lo = mid
        else:
            hi = mid
    return np.clip(alpha * hi, 0, 1)


def write_dds(path, rgb, alpha=None, alpha_ref=None):
    rgb = np.asarray(rgb, dtype=np.float64)
    h, w = rgb.shape[:2]
    assert h & (h - 1) == 0 and w & (w - 1) == 0, 'sides must be powers of two'
    fourcc = b'DXT1' if alpha is None else b'DXT5'
    mips = max(h, w).bit_length()
    data = bytearray(_header(w, h, mips, fourcc))
    level_rgb = rgb
    level_alpha = None if alpha is None else np.asarray(alpha, dtype=np.float64)
    wanted = None if level_alpha is None or alpha_ref is None else _coverage(level_alpha, alpha_ref)
    for level in range(mips):
        colour = _blocks(_pad4(level_rgb))
        if level_alpha is None:
            data += _colour_blocks(colour)
        else:
            a = level_alpha if wanted is None or level == 0 else _keep_coverage(level_alpha, alpha_ref, wanted)
            alpha_part = _alpha_blocks(_blocks(_pad4(a[..., None]))[..., 0])
            colour_part = np.frombuffer(_colour_blocks(colour), dtype=np.uint8).reshape(-1, 8)
            data += np.hstack([alpha_part, colour_part]).tobytes()
        level_rgb = _half(level_rgb)
        if level_alpha is not None:
            level_alpha = _half(level_alpha)
    with open(path, 'wb') as f:
        f.write(bytes(data))
