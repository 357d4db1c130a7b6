#!/usr/bin/env python3
"""Draws the images of the example skin examples/backup_settings/ (PNG, 8-bit RGBA), with the
shapes and canvas of draw_skin_images.py.

Usage: draw_example_images.py [output folder]   (default: examples/backup_settings/)
"""
import os
import sys

from draw_skin_images import Canvas, circle, round_rect, segment, union, vertical_gradient

ACCENT_TOP = (52, 132, 246)
ACCENT_BOTTOM = (30, 104, 222)
EDGE = (198, 206, 218)


def card():
    """The window: a white card with a blue header band, for nine-part stretching with borders
    14 (left, right, bottom) and 48 (top: a 4-pixel shadow and the 44-pixel header), 40 x 72."""
    canvas = Canvas(40, 72)
    shadow = round_rect(4, 5, 36, 69, 8)
    for y in range(canvas.height):
        for x in range(canvas.width):
            d = shadow(x + 0.5, y + 0.5)
            a = 0.0 if d >= 4.0 else 0.16 * (1.0 - max(d, 0.0) / 4.0) ** 2
            canvas.pixels[y * canvas.width + x] = [20 / 255 * a, 30 / 255 * a, 50 / 255 * a, a]
    body = round_rect(4, 4, 36, 68, 8)
    canvas.paint_all(body, EDGE)
    canvas.paint_all(round_rect(5, 5, 35, 67, 7), (255, 255, 255))
    header = lambda px, py: max(body(px, py), py - 48)  # the card's top 44 pixels
    canvas.paint_all(header, vertical_gradient(ACCENT_TOP, ACCENT_BOTTOM, 4, 48))
    return canvas


def logo():
    """A white shield with a tick, 16 x 16, for the blue header."""
    canvas = Canvas(16, 16)
    # Two discs whose overlap is pointed at the bottom, cut flat at the top.
    right, left = circle(14.5, 5, 11), circle(1.5, 5, 11)
    shield = lambda px, py: max(right(px, py), left(px, py), 1.5 - py)
    canvas.paint_all(shield, (255, 255, 255))
    tick = union(segment(5.2, 8.0, 7.2, 10.0, 0.9), segment(7.2, 10.0, 10.8, 5.6, 0.9))
    canvas.paint_all(tick, ACCENT_BOTTOM)
    return canvas


def close():
    """Three 16 x 16 close glyphs for the header: normal, hover (a light disc), pressed."""
    canvas = Canvas(48, 16)
    for left, disc in ((0, 0.0), (16, 0.22), (32, 0.36)):
        c = left + 8
        if disc:
            canvas.paint(left, 0, left + 16, 16, circle(c, 8, 8), (255, 255, 255), disc)
        cross = union(segment(c - 3.2, 4.8, c + 3.2, 11.2, 0.8), segment(c - 3.2, 11.2, c + 3.2, 4.8, 0.8))
        canvas.paint(left, 0, left + 16, 16, cross, (255, 255, 255))
    return canvas


def boxes(round_box):
    """Six 16 x 16 frames: unchecked normal, hover, pressed; checked normal, hover, pressed."""
    canvas = Canvas(96, 16)
    frames = (
        (EDGE, (255, 255, 255), None),
        (ACCENT_TOP, (240, 246, 255), None),
        (ACCENT_BOTTOM, (222, 234, 252), None),
        (ACCENT_BOTTOM, ACCENT_TOP, (255, 255, 255)),
        (ACCENT_BOTTOM, (80, 152, 250), (255, 255, 255)),
        ((22, 86, 190), ACCENT_BOTTOM, (255, 255, 255)),
    )
    for index, (edge, fill, mark) in enumerate(frames):
        left = index * 16
        if round_box:
            outer, inner = circle(left + 8, 8, 7), circle(left + 8, 8, 6)
        else:
            outer, inner = round_rect(left + 1, 1, left + 15, 15, 3), round_rect(left + 2, 2, left + 14, 14, 2)
        canvas.paint(left, 0, left + 16, 16, outer, edge)
        canvas.paint(left, 0, left + 16, 16, inner, fill)
        if mark and round_box:
            canvas.paint(left, 0, left + 16, 16, circle(left + 8, 8, 2.6), mark)
        elif mark:
            tick = union(segment(left + 4.6, 8.2, left + 7.0, 10.6, 1.0), segment(left + 7.0, 10.6, left + 11.4, 5.6, 1.0))
            canvas.paint(left, 0, left + 16, 16, tick, mark)
    return canvas


def buttons(primary):
    """Three 24 x 28 button faces (normal, hover, pressed) for nine-part stretching, borders 6."""
    canvas = Canvas(72, 28)
    if primary:
        faces = ((ACCENT_BOTTOM, (ACCENT_TOP, ACCENT_BOTTOM)), ((26, 96, 210), ((78, 150, 250), (44, 120, 236))),
                 ((18, 78, 176), ((30, 100, 214), (26, 92, 200))))
    else:
        faces = ((EDGE, ((255, 255, 255), (246, 248, 251))), ((170, 182, 200), ((250, 251, 253), (236, 241, 247))),
                 ((150, 164, 186), ((226, 232, 240), (232, 237, 244))))
    for index, (edge, (top, bottom)) in enumerate(faces):
        left = index * 24
        canvas.paint(left, 0, left + 24, 28, round_rect(left, 0, left + 24, 28, 5), edge)
        canvas.paint(left, 0, left + 24, 28, round_rect(left + 1, 1, left + 23, 27, 4),
                     vertical_gradient(top, bottom, 1, 27))
    return canvas


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "examples", "backup_settings")
    images = (
        ("card.png", card), ("logo.png", logo), ("close.png", close),
        ("check.png", lambda: boxes(False)), ("radio.png", lambda: boxes(True)),
        ("button_primary.png", lambda: buttons(True)), ("button_secondary.png", lambda: buttons(False)),
    )
    for name, draw in images:
        with open(os.path.join(folder, name), "wb") as out:
            out.write(draw().png())


if __name__ == "__main__":
    main()
