#!/usr/bin/python3
"""Writes the TMX test fixtures of this folder the way Tiled saves them.

One small map is written in every layer encoding Tiled produces (csv, base64, base64+zlib,
base64+gzip, <tile> elements); all of them hold the same cells and properties. A second map uses
an external .tsx tileset in a subfolder whose image lies beside the maps, next to an embedded one.
The tileset image is a strip of solid-coloured 16x16 tiles with a margin and spacing, so that the
tile map tests can check drawn pixels.

    /usr/bin/python3 make_fixtures.py          # rewrite the fixtures
    /usr/bin/python3 make_fixtures.py --check  # also render each map with Tiled's tmxrasterizer and compare

Needs Debian's python3-pil for the image.
"""
import base64
import gzip
import os
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))

TILE = 16
MARGIN = 1
SPACING = 2
COLUMNS = 4
ROWS = 2
# Local tile id -> RGBA colour.
COLOURS = [
    (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 0, 255),
    (255, 0, 255, 255), (0, 255, 255, 255), (255, 255, 255, 255), (128, 128, 128, 255),
]
IMAGE_W = 2 * MARGIN + COLUMNS * TILE + (COLUMNS - 1) * SPACING
IMAGE_H = 2 * MARGIN + ROWS * TILE + (ROWS - 1) * SPACING

FLIP_H, FLIP_V, FLIP_D = 0x80000000, 0x40000000, 0x20000000

# 4 x 3 cells, top row first. GID = local id + 1; one cell carries flip flags.
MAP_W, MAP_H = 4, 3
GROUND = [1, 2, 3, 4,
          5, 0, 7, 8,
          1, 1, 3 | FLIP_H, 2 | FLIP_V | FLIP_D]
COVER = [0, 0, 0, 0,
         0, 6, 0, 0,
         0, 0, 0, 0]
COVER_OFFSET = (3, -2)


# The last tile is grey with a blue top-left and a red top-right quarter, so that every
# combination of flip flags draws it differently.
MARKED_TILE = 7
MARK_TOP_LEFT = (0, 0, 255, 255)
MARK_TOP_RIGHT = (255, 0, 0, 255)


def tileset_pixel(x, y):
    for tile_id, colour in enumerate(COLOURS):
        left = MARGIN + (tile_id % COLUMNS) * (TILE + SPACING)
        top = MARGIN + (tile_id // COLUMNS) * (TILE + SPACING)
        if left <= x < left + TILE and top <= y < top + TILE:
            if tile_id == MARKED_TILE and y - top < TILE // 2:
                return MARK_TOP_LEFT if x - left < TILE // 2 else MARK_TOP_RIGHT
            return colour
    return (0, 0, 0, 0)


TILE_PROPERTIES = """\
  <tile id="0" type="wall">
   <properties>
    <property name="isBrick" type="bool" value="true"/>
    <property name="hp" type="int" value="4"/>
    <property name="label" value="brick"/>
   </properties>
  </tile>
  <tile id="2">
   <properties>
    <property name="isSteel" type="bool" value="true"/>
    <property name="speed" type="float" value="0.5"/>
    <property name="tint" type="color" value="#ff336699"/>
   </properties>
  </tile>
  <tile id="4">
   <properties>
    <property name="isBoss" type="bool" value="false"/>
    <property name="note">two
lines</property>
   </properties>
  </tile>
"""


def embedded_tileset(firstgid, name):
    return (f' <tileset firstgid="{firstgid}" name="{name}" tilewidth="{TILE}" tileheight="{TILE}" '
            f'spacing="{SPACING}" margin="{MARGIN}" tilecount="{COLUMNS * ROWS}" columns="{COLUMNS}">\n'
            f'  <image source="tiles.png" width="{IMAGE_W}" height="{IMAGE_H}"/>\n'
            + TILE_PROPERTIES + ' </tileset>\n')


def data_element(cells, encoding):
    raw = struct.pack("<%dI" % len(cells), *cells)
    if encoding == "csv":
        rows = [",".join(str(c) for c in cells[r * MAP_W:(r + 1) * MAP_W]) for r in range(MAP_H)]
        return '  <data encoding="csv">\n' + ",\n".join(rows) + "\n</data>\n"
    if encoding == "xml":
        return "  <data>\n" + "".join(
            f'   <tile gid="{c}"/>\n' if c else "   <tile/>\n" for c in cells) + "  </data>\n"
    if encoding == "base64":
        payload, attrs = raw, 'encoding="base64"'
    elif encoding == "zlib":
        payload, attrs = zlib.compress(raw), 'encoding="base64" compression="zlib"'
    elif encoding == "gzip":
        payload, attrs = gzip.compress(raw, mtime=0), 'encoding="base64" compression="gzip"'
    else:
        raise ValueError(encoding)
    return f"  <data {attrs}>\n   {base64.b64encode(payload).decode()}\n  </data>\n"


def map_document(encoding, tilesets):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" '
        f'width="{MAP_W}" height="{MAP_H}" tilewidth="{TILE}" tileheight="{TILE}" infinite="0" '
        'nextlayerid="4" nextobjectid="2">\n'
        ' <properties>\n'
        '  <property name="music" value="stage.mp3"/>\n'
        '  <property name="level" type="int" value="7"/>\n'
        '  <property name="gravity" type="float" value="2"/>\n'
        '  <property name="dark" type="bool" value="false"/>\n'
        '  <property name="backdrop" type="file" value="images/back.png"/>\n'
        ' </properties>\n'
        + tilesets +
        f' <layer id="1" name="ground" width="{MAP_W}" height="{MAP_H}">\n'
        '  <properties>\n'
        '   <property name="solid" type="bool" value="true"/>\n'
        '  </properties>\n'
        + data_element(GROUND, encoding) +
        ' </layer>\n'
        f' <layer id="2" name="cover" width="{MAP_W}" height="{MAP_H}" visible="0" opacity="0.5" '
        f'offsetx="{COVER_OFFSET[0]}" offsety="{COVER_OFFSET[1]}">\n'
        + data_element(COVER, encoding) +
        ' </layer>\n'
        ' <objectgroup id="3" name="spawns">\n'
        '  <object id="1" name="player" type="spawn" x="8" y="24">\n'
        '   <point/>\n'
        '  </object>\n'
        ' </objectgroup>\n'
        '</map>\n')


def external_tileset():
    # Saved by Tiled 1.9, which wrote a tile's class as `class`.
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<tileset version="1.9" tiledversion="1.9.0" name="terrain" tilewidth="{TILE}" tileheight="{TILE}" '
            f'spacing="{SPACING}" margin="{MARGIN}" tilecount="{COLUMNS * ROWS}" columns="{COLUMNS}">\n'
            ' <properties>\n'
            '  <property name="author" value="fixtures"/>\n'
            ' </properties>\n'
            f' <image source="../tiles.png" width="{IMAGE_W}" height="{IMAGE_H}"/>\n'
            + TILE_PROPERTIES.replace('type="wall"', 'class="wall"') + '</tileset>\n')


def write(name, data):
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode) as f:
        f.write(data)


ENCODINGS = ["csv", "base64", "zlib", "gzip", "xml"]


def main():
    image = Image.new("RGBA", (IMAGE_W, IMAGE_H))
    image.putdata([tileset_pixel(x, y) for y in range(IMAGE_H) for x in range(IMAGE_W)])
    image.save(os.path.join(HERE, "tiles.png"), optimize=True)
    for encoding in ENCODINGS:
        write(f"map_{encoding}.tmx", map_document(encoding, embedded_tileset(1, "tiles")))
    # The external tileset covers GIDs 1-8, an embedded copy 9-16; layer cells use both.
    external = (' <tileset firstgid="1" source="tilesets/terrain.tsx"/>\n' + embedded_tileset(9, "second"))
    document = map_document("csv", external)
    document = document.replace("0,6,0,0", "0,6,0,13")  # cover (3, 1): second tileset, local id 4
    write("external.tmx", document)
    write("tilesets/terrain.tsx", external_tileset())
    write("flips.tmx", flips_document())
    if "--check" in sys.argv:
        check()
        check_flips()


# Flag combinations of the marked tile, and which colour Tiled shows in each quarter
# (top left, top right, bottom left, bottom right); the tile map tests expect the same.
GREY = COLOURS[MARKED_TILE]
FLIPS = [
    (0, (MARK_TOP_LEFT, MARK_TOP_RIGHT, GREY, GREY)),
    (FLIP_H, (MARK_TOP_RIGHT, MARK_TOP_LEFT, GREY, GREY)),
    (FLIP_V, (GREY, GREY, MARK_TOP_LEFT, MARK_TOP_RIGHT)),
    (FLIP_H | FLIP_V, (GREY, GREY, MARK_TOP_RIGHT, MARK_TOP_LEFT)),
    (FLIP_D, (MARK_TOP_LEFT, GREY, MARK_TOP_RIGHT, GREY)),
    (FLIP_D | FLIP_H, (GREY, MARK_TOP_LEFT, GREY, MARK_TOP_RIGHT)),
    (FLIP_D | FLIP_V, (MARK_TOP_RIGHT, GREY, MARK_TOP_LEFT, GREY)),
    (FLIP_D | FLIP_H | FLIP_V, (GREY, MARK_TOP_RIGHT, GREY, MARK_TOP_LEFT)),
]


def flips_document():
    """One row: the marked tile under every combination of flip flags, in FLIPS order."""
    cells = ",".join(str((MARKED_TILE + 1) | flags) for flags, _ in FLIPS)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" '
            f'width="{len(FLIPS)}" height="1" tilewidth="{TILE}" tileheight="{TILE}" infinite="0" '
            'nextlayerid="2" nextobjectid="1">\n'
            + embedded_tileset(1, "tiles") +
            f' <layer id="1" name="flips" width="{len(FLIPS)}" height="1">\n'
            f'  <data encoding="csv">\n{cells}\n</data>\n'
            ' </layer>\n'
            '</map>\n')


def render(name):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.setdefault("XDG_RUNTIME_DIR", tempfile.mkdtemp())
    os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out.png")
        subprocess.run(["tmxrasterizer", "--hide-layer", "spawns", os.path.join(HERE, name), out],
                       check=True, env=env, capture_output=True)
        with Image.open(out) as rendered:
            return rendered.convert("RGBA").copy()


def check_flips():
    rendered = render("flips.tmx")
    failures = 0
    quarter = TILE // 4
    for index, (flags, want) in enumerate(FLIPS):
        points = [(quarter, quarter), (3 * quarter, quarter), (quarter, 3 * quarter), (3 * quarter, 3 * quarter)]
        for (x, y), colour in zip(points, want):
            got = rendered.getpixel((index * TILE + x, y))
            if got != colour:
                print(f"flips.tmx: flags {flags:#x} at ({x}, {y}) expected {colour} got {got}")
                failures += 1
    if failures:
        sys.exit(1)
    print("flip flags render as expected")


def check():
    """Renders each map with tmxrasterizer and compares every cell's centre with the tile colour."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.setdefault("XDG_RUNTIME_DIR", tempfile.mkdtemp())
    os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
    failures = 0
    for name in [f"map_{e}.tmx" for e in ENCODINGS] + ["external.tmx"]:
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "out.png")
            # The hidden cover layer and the object markers are left out, so every cell shows its ground tile.
            subprocess.run(["tmxrasterizer", "--hide-layer", "spawns", os.path.join(HERE, name), out], check=True, env=env, capture_output=True)
            with Image.open(out) as rendered:
                rendered = rendered.convert("RGBA")
                # The image covers every layer's offset bounds, the hidden one's too.
                left, top = -min(0, COVER_OFFSET[0]), -min(0, COVER_OFFSET[1])
                size = (MAP_W * TILE + abs(COVER_OFFSET[0]), MAP_H * TILE + abs(COVER_OFFSET[1]))
                if rendered.size != size:
                    print(f"{name}: rendered {rendered.size}, expected {size}")
                    failures += 1
                    continue
                for index, cell in enumerate(GROUND):
                    gid = cell & 0x0FFFFFFF
                    x = left + (index % MAP_W) * TILE + TILE // 2
                    y = top + (index // MAP_W) * TILE + TILE // 2
                    got = rendered.getpixel((x, y))
                    want = COLOURS[gid - 1] if gid else (0, 0, 0, 0)
                    if got[3] != want[3] or (want[3] and got[:3] != want[:3]):
                        print(f"{name}: cell {index} expected {want} got {got}")
                        failures += 1
    if failures:
        sys.exit(1)
    print("all fixtures render as expected")


if __name__ == "__main__":
    main()
