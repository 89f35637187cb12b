#!/usr/bin/python3
"""Draws the launcher icon (a tank seen from above on a brick-red tile) at every density Android
asks for, into app/src/main/res/mipmap-*/ic_launcher.png. Run with Debian's python3 (Pillow)."""

import os

from PIL import Image, ImageDraw

DENSITIES = {"mdpi": 48, "hdpi": 72, "xhdpi": 96, "xxhdpi": 144, "xxxhdpi": 192}
HERE = os.path.dirname(os.path.abspath(__file__))


def draw(size):
    # Drawn on a 48-unit grid, scaled up 4x and then down for smooth edges.
    scale = size * 4 / 48.0
    image = Image.new("RGBA", (size * 4, size * 4), (0, 0, 0, 0))
    pen = ImageDraw.Draw(image)

    def box(x0, y0, x1, y1, colour, radius=0):
        pen.rounded_rectangle([x0 * scale, y0 * scale, x1 * scale - 1, y1 * scale - 1], radius * scale, fill=colour)

    box(2, 2, 46, 46, (150, 62, 38, 255), radius=8)      # tile
    box(11, 12, 16, 40, (40, 40, 36, 255), radius=1)     # left track
    box(32, 12, 37, 40, (40, 40, 36, 255), radius=1)     # right track
    box(15, 15, 33, 38, (224, 180, 48, 255), radius=2)   # hull
    box(19, 21, 29, 31, (170, 130, 24, 255), radius=3)   # turret
    box(22.5, 6, 25.5, 24, (170, 130, 24, 255))          # barrel
    return image.resize((size, size), Image.LANCZOS)


def main():
    for density, size in DENSITIES.items():
        folder = os.path.join(HERE, "app", "src", "main", "res", "mipmap-" + density)
        os.makedirs(folder, exist_ok=True)
        draw(size).save(os.path.join(folder, "ic_launcher.png"), optimize=True)


if __name__ == "__main__":
    main()
