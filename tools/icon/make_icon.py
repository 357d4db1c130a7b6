#!/usr/bin/env python3
"""Draws the program icon (resource 128) at 16, 32 and 48 pixels and writes a Windows .ico file.

The picture: a rounded square with a blue vertical gradient and a soft rim, holding a white
download arrow over a tray. Each size is rendered with 8x8 supersampling from the same geometry,
with the strokes snapped to whole pixels at 16 px so the small icon stays crisp. Entries are 32-bit
BGRA bitmaps with an AND mask, which every Windows version reads.
Usage: make_icon.py OUT.ico
"""
import struct
import sys

SS = 8  # supersampling per axis


def lerp(a, b, t):
    return a + (b - a) * t


def inside_round_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_polygon(x, y, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def shapes(size):
    """Geometry in a 0..1 unit square, adjusted per size for pixel crispness."""
    u = 1.0 / size
    snap = (lambda v: round(v * size) / size) if size <= 16 else (lambda v: v)
    stem_w = max(snap(0.16), 2 * u)
    cx = 0.5
    arrow = [
        (cx - stem_w / 2, snap(0.17)), (cx + stem_w / 2, snap(0.17)),
        (cx + stem_w / 2, snap(0.47)), (snap(0.70), snap(0.47)),
        (cx, snap(0.70)), (snap(0.30), snap(0.47)), (cx - stem_w / 2, snap(0.47)),
    ]
    tray_t = max(snap(0.09), 1.5 * u if size > 16 else u)
    tray = [
        (snap(0.20), snap(0.62)), (snap(0.20) + tray_t, snap(0.62)),
        (snap(0.20) + tray_t, snap(0.82) - tray_t), (snap(0.80) - tray_t, snap(0.82) - tray_t),
        (snap(0.80) - tray_t, snap(0.62)), (snap(0.80), snap(0.62)),
        (snap(0.80), snap(0.82)), (snap(0.20), snap(0.82)),
    ]
    return arrow, tray


def render(size):
    arrow, tray = shapes(size)
    radius = 0.22
    top = (64, 170, 245)
    bottom = (18, 104, 196)
    rim = (12, 78, 160)
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied sums
            for sy in range(SS):
                for sx in range(SS):
                    x = (px + (sx + 0.5) / SS) / size
                    y = (py + (sy + 0.5) / SS) / size
                    if not inside_round_rect(x, y, 0.04, 0.04, 0.96, 0.96, radius):
                        continue
                    if inside_polygon(x, y, arrow) or inside_polygon(x, y, tray):
                        c = (255, 255, 255)
                    elif not inside_round_rect(x, y, 0.04 + 1.0 / size, 0.04 + 1.0 / size,
                                               0.96 - 1.0 / size, 0.96 - 1.0 / size, radius):
                        c = rim
                    else:
                        t = (y - 0.04) / 0.92
                        c = tuple(lerp(top[i], bottom[i], t) for i in range(3))
                        # a faint highlight on the upper half
                        if y < 0.45:
                            c = tuple(lerp(c[i], 255, 0.10 * (0.45 - y) / 0.41) for i in range(3))
                    for i in range(3):
                        acc[i] += c[i]
                    acc[3] += 1
            n = SS * SS
            a = acc[3] / n
            if acc[3] > 0:
                rgb = [acc[i] / acc[3] for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row.append((round(rgb[0]), round(rgb[1]), round(rgb[2]), round(a * 255)))
        pixels.append(row)
    return pixels


def bmp_entry(size, pixels):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    for row in reversed(pixels):  # bottom-up rows
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(xor) + bytes(mask)


def main():
    sizes = [16, 32, 48]
    entries = [bmp_entry(s, render(s)) for s in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(sizes)))
    offset = 6 + 16 * len(sizes)
    for s, e in zip(sizes, entries):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(e), offset)
        offset += len(e)
    for e in entries:
        out += e
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
