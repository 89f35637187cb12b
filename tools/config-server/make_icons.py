#!/usr/bin/env python3
"""Draws the sample icons of the development configuration server into icons/ (128 x 128 PNG).

Run with Debian's interpreter, which has Pillow: /usr/bin/python3 tools/config-server/make_icons.py
The PNGs are committed, so the server itself needs only the standard library.
"""

import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# file name, letter, top colour, bottom colour
ICONS = [
    ("brick-rush.png", "B", (230, 96, 40), (120, 30, 10)),
    ("sky-patrol.png", "S", (70, 160, 240), (20, 50, 140)),
    ("jungle-run.png", "J", (90, 200, 90), (20, 90, 30)),
    ("star-miner.png", "M", (250, 210, 60), (160, 90, 10)),
]


def draw(letter, top, bottom):
    size = 128
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    fill = Image.new("RGBA", (size, size))
    for y in range(size):
        t = y / (size - 1)
        colour = tuple(round(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
        ImageDraw.Draw(fill).line([(0, y), (size, y)], fill=colour)
    mask = Image.new("L", (size, size), 0)
    ImageDraw.Draw(mask).rounded_rectangle([2, 2, size - 3, size - 3], radius=24, fill=255)
    image.paste(fill, (0, 0), mask)
    pen = ImageDraw.Draw(image)
    pen.rounded_rectangle([2, 2, size - 3, size - 3], radius=24, outline=(255, 255, 255, 220), width=4)
    font = ImageFont.truetype(FONT, 80)
    pen.text((size / 2 + 3, size / 2 + 5), letter, font=font, anchor="mm", fill=(0, 0, 0, 90))
    pen.text((size / 2, size / 2), letter, font=font, anchor="mm", fill=(255, 255, 255, 255))
    return image


def main():
    os.makedirs(os.path.join(HERE, "icons"), exist_ok=True)
    for name, letter, top, bottom in ICONS:
        draw(letter, top, bottom).save(os.path.join(HERE, "icons", name), optimize=True)
        print("wrote icons/" + name)


if __name__ == "__main__":
    main()
