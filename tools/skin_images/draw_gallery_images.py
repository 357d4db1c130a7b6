#!/usr/bin/env python3
"""Draws the images of the control gallery examples/controls_gallery/ (PNG, 8-bit RGBA), with the
shapes and canvas of draw_skin_images.py.

Usage: draw_gallery_images.py [output folder]   (default: examples/controls_gallery/)
"""
import math
import os
import struct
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


def led_digits():
    """LED glyphs, 12 x 20 each, in the LED timer's cell order 1 2 3 4 5 6 7 8 9 0 : -."""
    canvas = Canvas(144, 20)
    bars = {"a": (3, 1, 9, 3), "b": (8, 2, 10, 9), "c": (8, 11, 10, 18), "d": (3, 17, 9, 19),
            "e": (2, 11, 4, 18), "f": (2, 2, 4, 9), "g": (3, 9, 9, 11)}
    lit = {"1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc", "5": "afgcd", "6": "afgedc", "7": "abc",
           "8": "abcdefg", "9": "abcdfg", "0": "abcdef", "-": "g"}
    for cell, glyph in enumerate("1234567890:-"):
        x = cell * 12
        if glyph == ":":
            for y in (6, 14):
                canvas.paint(x, 0, x + 12, 20, circle(x + 6, y, 1.2), (40, 220, 90))
            continue
        for bar in lit[glyph]:
            x0, y0, x1, y1 = bars[bar]
            canvas.paint(x, 0, x + 12, 20, round_rect(x + x0, y0, x + x1, y1, 0.8), (40, 220, 90))
    return canvas


def spinner():
    """A busy spinner in 4 frames of 24 x 24 side by side: eight dots, two lit, moving clockwise."""
    canvas = Canvas(96, 24)
    for frame in range(4):
        for dot in range(8):
            angle = dot * math.pi / 4
            cx, cy = frame * 24 + 12 + 8 * math.sin(angle), 12 - 8 * math.cos(angle)
            lit = dot in (2 * frame, 2 * frame + 1)
            canvas.paint(frame * 24, 0, frame * 24 + 24, 24, circle(cx, cy, 2.2), ACCENT if lit else (198, 206, 218))
    return canvas


def pulse_gif():
    """A square growing in three frames of 24 x 24 (delays 0.2 s, 0.3 s, 0.4 s), as a looping GIF."""
    palette = [(255, 255, 255), (230, 120, 40), (0, 0, 0), (0, 0, 0)]
    frames = []
    for size, delay in ((8, 20), (14, 30), (20, 40)):
        low = (24 - size) // 2
        pixels = [1 if low <= x < low + size and low <= y < low + size else 0 for y in range(24) for x in range(24)]
        frames.append((pixels, delay))
    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", 24, 24, 0x81, 0, 0))
    for color in palette:
        data += bytes(color)
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for pixels, delay in frames:
        data += b"\x21\xF9\x04\x00" + struct.pack("<H", delay) + b"\x00\x00"
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, 24, 24, 0)
        # LZW with 3-bit codes kept short by a clear code before every two pixels.
        codes = []
        for i in range(0, len(pixels), 2):
            codes += [4] + pixels[i:i + 2]
        codes.append(5)
        bits = 0
        count = 0
        packed = bytearray()
        for code in codes:
            bits |= code << count
            count += 3
            while count >= 8:
                packed.append(bits & 0xFF)
                bits >>= 8
                count -= 8
        if count:
            packed.append(bits & 0xFF)
        data.append(2)
        for i in range(0, len(packed), 255):
            block = packed[i:i + 255]
            data += bytes([len(block)]) + block
        data.append(0)
    data.append(0x3B)
    return bytes(data)


def main():
    folder_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "examples", "controls_gallery")
    images = (("arrows.png", arrows), ("thumb.png", thumb), ("landscape.png", landscape),
              ("folder.png", folder), ("note.png", note), ("chevron.png", chevron),
              ("led_digits.png", led_digits), ("spinner.png", spinner))
    for name, draw in images:
        with open(os.path.join(folder_path, name), "wb") as out:
            out.write(draw().png())
    with open(os.path.join(folder_path, "pulse.gif"), "wb") as out:
        out.write(pulse_gif())


if __name__ == "__main__":
    main()
