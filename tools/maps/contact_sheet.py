#!/usr/bin/python3
"""Renders every stage map with Tiled's tmxrasterizer and lays them out, labelled, on one sheet.

Usage: contact_sheet.py [--maps DIR] [--out FILE]
(defaults: Resources/map and tools/contact-sheet/stages.png; needs QT_QPA_PLATFORM=offscreen
when no display is available, which this script sets if it is missing).
"""

import argparse
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import build  # noqa: E402

COLUMNS = 7
SCALE = 1  # maps render at 416 x 416
LABEL = 26
GAP = 12
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def render(tmx, png):
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    subprocess.run(["tmxrasterizer", "--no-smoothing", tmx, png], check=True, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return Image.open(png).convert("RGBA")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--maps", default=os.path.join(REPO, "Resources", "map"))
    parser.add_argument("--out", default=os.path.join(REPO, "tools", "contact-sheet", "stages.png"))
    args = parser.parse_args()

    size = build.MAP_SIZE * build.TILE * SCALE
    rows = (build.STAGE_COUNT + COLUMNS - 1) // COLUMNS
    sheet = Image.new("RGB", (GAP + COLUMNS * (size + GAP), GAP + rows * (size + LABEL + GAP)), (36, 34, 35))
    draw = ImageDraw.Draw(sheet)
    font = ImageFont.truetype(FONT, 18) if os.path.exists(FONT) else ImageFont.load_default()
    with tempfile.TemporaryDirectory() as tmp:
        for stage in range(1, build.STAGE_COUNT + 1):
            header, _ = build.read_stage(os.path.join(HERE, "stages", "stage%02d.txt" % stage))
            image = render(os.path.join(args.maps, "tank%d.tmx" % stage), os.path.join(tmp, "s.png"))
            field = Image.new("RGBA", image.size, (0, 0, 0, 255))
            field.alpha_composite(image)
            x = GAP + ((stage - 1) % COLUMNS) * (size + GAP)
            y = GAP + ((stage - 1) // COLUMNS) * (size + LABEL + GAP)
            draw.text((x, y + 2), "%d  %s" % (stage, header.get("title", "")), fill=(240, 240, 240), font=font)
            sheet.paste(field.convert("RGB").resize((size, size), Image.NEAREST), (x, y + LABEL))
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    sheet.save(args.out, optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
