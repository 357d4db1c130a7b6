#!/usr/bin/env python3
"""Draws the four images of the product's skin into resources/ (PNG, 8-bit RGBA).

Shapes are signed-distance functions sampled at pixel centres, which anti-aliases curves and keeps
edges that lie on pixel boundaries crisp. Layers are composited in premultiplied alpha.
Usage: draw_skin_images.py [output folder]   (default: resources/ beside tools/)
"""
import math
import os
import struct
import sys
import zlib


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]  # premultiplied

    def paint(self, x0, y0, x1, y1, distance, color, opacity=1.0):
        """Paints `color` over the box where `distance(px, py)` (pixels, negative inside) says so."""
        for y in range(y0, y1):
            for x in range(x0, x1):
                coverage = min(1.0, max(0.0, 0.5 - distance(x + 0.5, y + 0.5)))
                if coverage <= 0.0:
                    continue
                c = color(x + 0.5, y + 0.5) if callable(color) else color
                a = coverage * opacity
                p = self.pixels[y * self.width + x]
                for i in range(3):
                    p[i] = c[i] / 255.0 * a + p[i] * (1.0 - a)
                p[3] = a + p[3] * (1.0 - a)

    def paint_all(self, distance, color, opacity=1.0):
        self.paint(0, 0, self.width, self.height, distance, color, opacity)

    def png(self):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)  # filter: none
            for x in range(self.width):
                r, g, b, a = self.pixels[y * self.width + x]
                alpha = round(a * 255)
                if alpha == 0:
                    rows += bytes(4)
                    continue
                rows += bytes(min(255, round(v / a * 255)) for v in (r, g, b))
                rows.append(alpha)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
                + chunk(b"IEND", b""))


def round_rect(x0, y0, x1, y1, radius):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

    def distance(px, py):
        qx = abs(px - cx) - (hx - radius)
        qy = abs(py - cy) - (hy - radius)
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius
    return distance


def segment(ax, ay, bx, by, half_width):
    def distance(px, py):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - ax - t * dx, py - ay - t * dy) - half_width
    return distance


def circle(cx, cy, radius):
    return lambda px, py: math.hypot(px - cx, py - cy) - radius


def union(*shapes):
    return lambda px, py: min(shape(px, py) for shape in shapes)


def vertical_gradient(top, bottom, y0, y1):
    def color(px, py):
        t = max(0.0, min(1.0, (py - y0) / (y1 - y0)))
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return color


BLUE = (14, 151, 230)  # the caption colour of the update window


def box_9():
    """Pop-up frame for nine-part stretching: 6-pixel borders around a 9 x 3 centre. A white card
    with a light blue-grey edge and rounded corners sits 3 pixels in; a soft shadow fills the rest."""
    canvas = Canvas(21, 15)
    card = round_rect(3, 3, 18, 12, 3)
    shadow = round_rect(3, 3.6, 18, 12.6, 3)

    def shadow_alpha(px, py):
        d = shadow(px, py)
        return 0.0 if d >= 3.2 else 0.15 * (1.0 - max(d, 0.0) / 3.2) ** 2

    for y in range(canvas.height):
        for x in range(canvas.width):
            a = shadow_alpha(x + 0.5, y + 0.5)
            canvas.pixels[y * canvas.width + x] = [30 / 255 * a, 45 / 255 * a, 65 / 255 * a, a]
    canvas.paint_all(card, (184, 196, 210))
    canvas.paint_all(round_rect(4, 4, 17, 11, 2), (255, 255, 255))
    return canvas


def close():
    """Two 11 x 11 close glyphs: a grey cross, and for hover a white cross on a red disc."""
    canvas = Canvas(23, 11)
    for left, cross_color in ((0, (128, 134, 142)), (12, (255, 255, 255))):
        c = left + 5.5
        if left:
            canvas.paint(left, 0, left + 11, 11, circle(c, 5.5, 5.5), (226, 72, 62))
        cross = union(segment(c - 2.3, 3.2, c + 2.3, 7.8, 0.8), segment(c - 2.3, 7.8, c + 2.3, 3.2, 0.8))
        canvas.paint(left, 0, left + 11, 11, cross, cross_color)
    return canvas


def logo():
    """The product's mark: a blue rounded square with a white download arrow over a tray."""
    canvas = Canvas(16, 16)
    canvas.paint_all(round_rect(0.5, 0.5, 15.5, 15.5, 3.5), vertical_gradient((72, 186, 247), (11, 107, 166), 1, 15))
    arrow = union(segment(8, 3.2, 8, 9.6, 1.0), segment(8, 10.2, 4.9, 7.1, 1.0), segment(8, 10.2, 11.1, 7.1, 1.0))
    canvas.paint_all(arrow, (255, 255, 255))
    canvas.paint_all(segment(4, 12.6, 12, 12.6, 0.75), (255, 255, 255), 0.9)
    return canvas


def menu_item():
    """Three 102 x 29 menu-item backgrounds: normal (clear), hover and pressed (light blue)."""
    canvas = Canvas(306, 29)
    for left, fill, edge in ((102, (232, 244, 253), (186, 222, 248)), (204, (206, 232, 251), (150, 201, 240))):
        canvas.paint(left, 0, left + 102, 29, round_rect(left + 2, 2, left + 100, 27, 3), edge)
        canvas.paint(left, 0, left + 102, 29, round_rect(left + 3, 3, left + 99, 26, 2), fill)
    return canvas


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "resources")
    for name, draw in (("box_9.png", box_9), ("close.png", close), ("logo.png", logo), ("menu_item.png", menu_item)):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(draw().png())


if __name__ == "__main__":
    main()
