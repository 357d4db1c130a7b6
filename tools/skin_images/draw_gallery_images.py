#!/usr/bin/env python3
"""Draws the images of the control gallery examples/controls_gallery/ (PNG, 8-bit RGBA), with the
shapes and canvas of draw_skin_images.py.

Usage: draw_gallery_images.py [output folder]   (default: examples/controls_gallery/)
"""
import math
import os
import sys

from draw_skin_images import Canvas, circle, round_rect, segment, union, vertical_gradient

ACCENT = (38, 116, 230)
INK = (86, 96, 112)
FACES = ((226, 231, 238), (204, 214, 228), (178, 192, 214))  # normal, hover, pressed


def triangle(ax, ay, bx, by, cx, cy):
    """A filled triangle as the largest signed distance to its three edges (negative inside)."""
    gx, gy = (ax + bx + cx) / 3, (ay + by + cy) / 3
    edges = []
    for (x0, y0), (x1, y1) in (((ax, ay), (bx, by)), ((bx, by), (cx, cy)), ((cx, cy), (ax, ay))):
        nx, ny = y1 - y0, x0 - x1
        length = math.hypot(nx, ny)
        nx, ny = nx / length, ny / length
        if (gx - x0) * nx + (gy - y0) * ny > 0:  # the normal must point away from the inside
            nx, ny = -nx, -ny
        edges.append((x0, y0, nx, ny))
    return lambda px, py: max((px - x0) * nx + (py - y0) * ny for x0, y0, nx, ny in edges)


def arrows():
    """Arrow buttons, 16 x 16 each: columns normal, hover, pressed; rows up, down, left, right."""
    canvas = Canvas(48, 64)
    glyphs = (
        lambda x, y: triangle(x + 4.5, y + 10, x + 11.5, y + 10, x + 8, y + 5.5),
        lambda x, y: triangle(x + 4.5, y + 6, x + 11.5, y + 6, x + 8, y + 10.5),
        lambda x, y: triangle(x + 10, y + 4.5, x + 10, y + 11.5, x + 5.5, y + 8),
        lambda x, y: triangle(x + 6, y + 4.5, x + 6, y + 11.5, x + 10.5, y + 8),
    )
    for row, glyph in enumerate(glyphs):
        for column, face in enumerate(FACES):
            x, y = column * 16, row * 16
            canvas.paint(x, y, x + 16, y + 16, round_rect(x + 1, y + 1, x + 15, y + 15, 3), face)
            canvas.paint(x, y, x + 16, y + 16, glyph(x, y), ACCENT if column else INK)
    return canvas


def thumb():
    """Thumb faces, 16 x 16 each (normal, hover, pressed), for nine-part stretching with borders 5."""
    canvas = Canvas(48, 16)
    for column, color in enumerate(((150, 162, 180), (110, 140, 200), ACCENT)):
        x = column * 16
        canvas.paint(x, 0, x + 16, 16, round_rect(x + 3, 3, x + 13, 13, 4), color)
    return canvas


def landscape():
    """The scroll view's document: a 360 x 260 landscape of sky, sun, hills and a grid of fields."""
    canvas = Canvas(360, 260)
    sky = vertical_gradient((120, 180, 240), (214, 234, 250), 0, 170)
    canvas.paint_all(lambda px, py: -1.0, sky)
    canvas.paint_all(circle(280, 60, 26), (255, 214, 90))
    far = lambda px, py: (150 - 34 * math.sin(px / 52.0) - 12 * math.sin(px / 17.0)) - py
    canvas.paint_all(far, (96, 150, 120))
    near = lambda px, py: (190 - 24 * math.sin(px / 70.0 + 1.3)) - py
    canvas.paint_all(near, vertical_gradient((88, 170, 92), (52, 120, 64), 160, 260))
    for i in range(0, 360, 40):
        canvas.paint_all(segment(i, 260, 180 + (i - 180) * 0.35, 196, 0.6), (70, 140, 72))
    return canvas


def folder():
    """A 16 x 16 folder icon for list rows."""
    canvas = Canvas(16, 16)
    canvas.paint_all(round_rect(1, 3, 8, 7, 1.2), (230, 170, 50))
    canvas.paint_all(round_rect(1, 5, 15, 14, 1.5), (246, 196, 80))
    return canvas


def note():
    """A 16 x 16 page icon for list rows."""
    canvas = Canvas(16, 16)
    canvas.paint_all(round_rect(3, 1, 13, 15, 1.5), (150, 162, 180))
    canvas.paint_all(round_rect(4, 2, 12, 14, 1.0), (255, 255, 255))
    for y in (5.5, 8.0, 10.5):
        canvas.paint_all(segment(5.5, y, 10.5, y, 0.5), ACCENT)
    return canvas


def chevron():
    """Group header glyphs, 12 x 12 each: expanded (pointing down), collapsed (pointing right)."""
    canvas = Canvas(24, 12)
    down = union(segment(3, 4.5, 6, 7.5, 0.9), segment(6, 7.5, 9, 4.5, 0.9))
    right = union(segment(16.5, 3, 19.5, 6, 0.9), segment(19.5, 6, 16.5, 9, 0.9))
    canvas.paint(0, 0, 12, 12, down, INK)
    canvas.paint(12, 0, 24, 12, right, INK)
    return canvas


def main():
    folder_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "examples", "controls_gallery")
    images = (("arrows.png", arrows), ("thumb.png", thumb), ("landscape.png", landscape),
              ("folder.png", folder), ("note.png", note), ("chevron.png", chevron))
    for name, draw in images:
        with open(os.path.join(folder_path, name), "wb") as out:
            out.write(draw().png())


if __name__ == "__main__":
    main()
