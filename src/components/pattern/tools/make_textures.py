#!/usr/bin/env python3
"""Writes the program's default background textures.

Three 150 x 150 BMP files with a 16-colour palette, made from periodic noise
so that each tiles without seams:

  res/BackGrd.BMP                      the main window's background (linen)
  res/BackWnd.BMP                      the child windows' background (paper)
  src/components/pattern/Pattern.bmp   the texture built into the program

The built-in texture is mostly silver (C0C0C0), so that a holder with
SubstColor silver recolours it to the current button face.

Deterministic: the same script always writes the same bytes. Run it from
anywhere; paths are taken relative to this file.
"""
import math
import os
import struct

SIZE = 150
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", "..", ".."))


class Lcg:
    """A small linear congruential generator (fixed, platform independent)."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0


def lattice(seed, cells):
    rng = Lcg(seed)
    return [[rng.next() for _ in range(cells)] for _ in range(cells)]


def smooth(t):
    return t * t * (3 - 2 * t)


def value_noise(grid, cells, x, y):
    """Periodic value noise: the lattice wraps, so the texture tiles."""
    fx = x * cells / SIZE
    fy = y * cells / SIZE
    x0, y0 = int(fx) % cells, int(fy) % cells
    x1, y1 = (x0 + 1) % cells, (y0 + 1) % cells
    tx, ty = smooth(fx - int(fx)), smooth(fy - int(fy))
    top = grid[y0][x0] * (1 - tx) + grid[y0][x1] * tx
    bottom = grid[y1][x0] * (1 - tx) + grid[y1][x1] * tx
    return top * (1 - ty) + bottom * ty


def fbm(seed, x, y, octaves):
    total, weight, norm = 0.0, 1.0, 0.0
    for i, cells in enumerate(octaves):
        total += weight * value_noise(GRIDS[(seed, cells)], cells, x, y)
        norm += weight
        weight *= 0.55
    return total / norm


GRIDS = {}


def prepare(seed, octaves):
    for cells in octaves:
        GRIDS[(seed, cells)] = lattice(seed * 131 + cells, cells)


def ramp(dark, light, count=16):
    return [tuple(round(d + (l - d) * i / (count - 1)) for d, l in zip(dark, light))
            for i in range(count)]


def quantise(value, levels=16):
    return max(0, min(levels - 1, int(value * levels)))


def linen(x, y):
    """Warm linen: crossing threads with a little slub noise."""
    warp = 0.5 + 0.5 * math.sin(2 * math.pi * x * 50 / SIZE)
    weft = 0.5 + 0.5 * math.sin(2 * math.pi * y * 50 / SIZE)
    slub = fbm(1, x, y, (5, 10, 25, 50))
    fibre = fbm(2, x * 1.0, y, (75,))
    v = 0.30 + 0.18 * (warp * 0.5 + weft * 0.5) + 0.35 * slub + 0.17 * fibre
    return min(0.999, max(0.0, v))


def paper(x, y):
    """Light paper: soft clouds and fine grain."""
    cloud = fbm(3, x, y, (3, 6, 15))
    grain = fbm(4, x, y, (50, 75))
    v = 0.25 + 0.45 * cloud + 0.30 * grain
    return min(0.999, max(0.0, v))


def builtin(x, y):
    """Mostly silver (palette index 8 is exactly C0C0C0) with faint grain."""
    grain = fbm(5, x, y, (10, 30, 75))
    return min(0.999, max(0.0, 0.5 + (grain - 0.5) * 1.6))


def write_bmp4(path, palette, index_of):
    """A 4-bit paletted bottom-up BMP with a 40-byte info header."""
    row_bytes = ((SIZE * 4 + 31) // 32) * 4
    pixels = bytearray()
    for y in range(SIZE - 1, -1, -1):
        row = bytearray()
        for x in range(0, SIZE, 2):
            hi = index_of(x, y)
            lo = index_of(x + 1, y) if x + 1 < SIZE else 0
            row.append((hi << 4) | lo)
        row.extend(b"\0" * (row_bytes - len(row)))
        pixels.extend(row)
    pal = bytearray()
    for r, g, b in palette:
        pal.extend((b, g, r, 0))
    offset = 14 + 40 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    with open(path, "wb") as f:
        f.write(header + info + pal + pixels)


def main():
    prepare(1, (5, 10, 25, 50))
    prepare(2, (75,))
    prepare(3, (3, 6, 15))
    prepare(4, (50, 75))
    prepare(5, (10, 30, 75))

    linen_pal = ramp((200, 188, 164), (236, 228, 210))
    paper_pal = ramp((214, 214, 208), (246, 246, 242))
    # Greys around silver; index 8 must be exactly C0C0C0.
    silver_pal = [(0xC0 + 3 * (i - 8),) * 3 for i in range(16)]
    assert silver_pal[8] == (0xC0, 0xC0, 0xC0)

    write_bmp4(os.path.join(ROOT, "res", "BackGrd.BMP"), linen_pal,
               lambda x, y: quantise(linen(x, y)))
    write_bmp4(os.path.join(ROOT, "res", "BackWnd.BMP"), paper_pal,
               lambda x, y: quantise(paper(x, y)))

    def silver_index(x, y):
        v = builtin(x, y)
        # Most of the picture is plain silver; the grain shows in a few pixels.
        if 0.33 <= v < 0.70:
            return 8
        return quantise(v)

    write_bmp4(os.path.join(ROOT, "src", "components", "pattern", "Pattern.bmp"), silver_pal,
               silver_index)


if __name__ == "__main__":
    main()
