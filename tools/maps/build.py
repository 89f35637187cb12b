#!/usr/bin/python3
"""Builds the stage maps, their tile set image and the enemy table from the text sources here.

Usage: build.py [--out DIR]   (DIR defaults to the repository's Resources/ folder)

Writes DIR/map/fortvale_tiles.png, DIR/map/tank1.tmx ... tank35.tmx and DIR/AI/AI.plist.
The output depends only on the sources, so running it twice gives byte-identical files.

Stage sources (stages/stageNN.txt): optional header lines starting with ';' ("; title: ...",
"; encoding: csv | base64-zlib | base64-gzip"), then 26 lines of 26 characters, one per tile row,
top row first:
    .  empty ground            #  brick (GID 1)        @  steel (GID 3)
    %  forest cover, drawn above tanks on "TopLayer" (GIDs 2 and 4, alternating)
    B  the base, exactly columns 12-13 of rows 24-25
    E  an enemy spawn point (2 x 2, kept empty)        P  the player's spawn point (2 x 2, kept empty)
The eight tiles that wall in the base must be brick; the game writes GID 1 and GID 3 there itself.
"""

import argparse
import base64
import gzip
import os
import plistlib
import random
import sys
import zlib

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))

STAGE_COUNT = 35
MAP_SIZE = 26
TILE = 16
TILESET_IMAGE = "fortvale_tiles.png"
TILESET_COLUMNS = 4
TILESET_ROWS = 3

# GIDs (tileset firstgid 1, so local id = GID - 1).
GID_BRICK = 1
GID_FOREST = 2
GID_STEEL = 3
GID_FOREST_ALT = 4
GID_BASE = ((5, 6), (9, 10))      # isBoss slab under the base sprite, [row][column]
GID_EMBLEM = ((7, 8), (11, 12))   # the keep drawn on "HomeLayer" so editors see the base

TILE_PROPERTIES = {
    GID_BRICK: ("isBrick",),
    GID_STEEL: ("isSteel",),
    GID_BASE[0][0]: ("isBoss",),
    GID_BASE[0][1]: ("isBoss",),
    GID_BASE[1][0]: ("isBoss",),
    GID_BASE[1][1]: ("isBoss",),
}

BASE_TILES = [(c, r) for r in (24, 25) for c in (12, 13)]
BASE_WALL = [(11, 23), (11, 24), (11, 25), (12, 23), (13, 23), (14, 23), (14, 24), (14, 25)]
# Top-left tile (column, row) of each 32 x 32 spawn footprint: enemy slots at map points
# (208, 400), (400, 400), (16, 400); the player at (144, 16).
ENEMY_SPAWNS = [(12, 0), (24, 0), (0, 0)]
PLAYER_SPAWN = (8, 24)

ENCODINGS = ("csv", "base64-zlib", "base64-gzip")
LEGEND = set(".#@%BEP")

ENEMY_TYPES = range(0, 10)
CARRIER_TYPES = {1, 3, 5}
ENEMIES_PER_STAGE = 20


class SourceError(Exception):
    pass


# ---------------------------------------------------------------- tile set image

def _paint(image, ox, oy, rows, palette):
    for y, line in enumerate(rows):
        for x, ch in enumerate(line):
            image.putpixel((ox + x, oy + y), palette[ch])


def _brick(image, ox, oy):
    # One 8 x 8 pattern per quarter, so a tile chipped a quarter at a time still reads as brick.
    quarter = [
        "hhhhhhhm",
        "bbbbbbsm",
        "bbbbbbsm",
        "mmmmmmmm",
        "hhhmhhhh",
        "bbsmbbbb",
        "bbsmbbbs",
        "mmmmmmmm",
    ]
    palette = {"h": (222, 132, 84, 255), "b": (178, 82, 46, 255), "s": (122, 50, 28, 255),
               "m": (92, 80, 72, 255)}
    for qy in (0, 8):
        for qx in (0, 8):
            _paint(image, ox + qx, oy + qy, quarter, palette)


def _steel(image, ox, oy):
    plate = [
        "WWWWWWWD",
        "WLLLLLLD",
        "WLHHLLLD",
        "WLHLLLLD",
        "WLLLLLLD",
        "WLLLLLLD",
        "WLLLLLLD",
        "DDDDDDDD",
    ]
    palette = {"W": (236, 238, 244, 255), "L": (170, 176, 190, 255), "H": (255, 255, 255, 255),
               "D": (88, 92, 108, 255)}
    for qy in (0, 8):
        for qx in (0, 8):
            _paint(image, ox + qx, oy + qy, plate, palette)


def _forest(image, ox, oy, seed):
    # Leaf clusters on a dark canopy, a few gaps that show what is underneath.
    rng = random.Random(seed)
    dark, mid, light = (24, 78, 30, 255), (44, 128, 48, 255), (104, 186, 72, 255)
    cells = [[dark for _ in range(TILE)] for _ in range(TILE)]
    for _ in range(22):
        cx, cy = rng.randrange(TILE), rng.randrange(TILE)
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                if abs(dx) + abs(dy) < 2:
                    cells[(cy + dy) % TILE][(cx + dx) % TILE] = mid
        cells[cy][cx] = light
    for _ in range(5):
        x, y = rng.randrange(2, TILE - 2), rng.randrange(2, TILE - 2)
        cells[y][x] = (0, 0, 0, 0)
    for y in range(TILE):
        for x in range(TILE):
            image.putpixel((ox + x, oy + y), cells[y][x])


def _base_slab(image, ox, oy):
    # 32 x 32 flagstone slab; the game draws the base sprite over it.
    edge, stone, seam = (70, 70, 84, 255), (46, 46, 58, 255), (30, 30, 38, 255)
    for y in range(32):
        for x in range(32):
            colour = stone
            if x in (0, 31) or y in (0, 31):
                colour = edge
            elif x == 16 or y == 16 or (y < 16 and x == 8) or (y > 16 and x == 24):
                colour = seam
            image.putpixel((ox + x, oy + y), colour)


def _emblem(image, ox, oy):
    # 32 x 32 keep with a pennant, on transparent ground.
    rows = [
        "................................",
        "................rr..............",
        "................rrrr............",
        "................rrrrrr..........",
        "................rrrr............",
        "................rr..............",
        "................k...............",
        "................k...............",
        "................k...............",
        "......kkkk..kkkkkkkk..kkkk......",
        "......kyyk..kyyyyyyk..kyyk......",
        "......kyykkkkyyyyyykkkkyyk......",
        "......kyyyyyyyyyyyyyyyyyyk......",
        "......kYYYYYYYYYYYYYYYYYYk......",
        "......kyyyyyyyyyyyyyyyyyyk......",
        ".......kyyyyyyyyyyyyyyyyk.......",
        ".......kyyyyyykkkkyyyyyyk.......",
        ".......kyyyyykddddkyyyyyk.......",
        ".......kYYYYYkddddkYYYYYk.......",
        ".......kyyyyykddddkyyyyyk.......",
        ".......kyyyyykddddkyyyyyk.......",
        "......kyyyyyykddddkyyyyyyk......",
        "......kyyyyyykddddkyyyyyyk......",
        ".....kyyyyyyykddddkyyyyyyyk.....",
        ".....kYYYYYYYkddddkYYYYYYYk.....",
        ".....kyyyyyyykddddkyyyyyyyk.....",
        "....kkkkkkkkkkkkkkkkkkkkkkkk....",
        "....kyyyyyyyyyyyyyyyyyyyyyyk....",
        "....kkkkkkkkkkkkkkkkkkkkkkkk....",
        "................................",
        "................................",
        "................................",
    ]
    palette = {".": (0, 0, 0, 0), "k": (40, 28, 12, 255), "y": (232, 184, 64, 255),
               "Y": (176, 128, 36, 255), "d": (64, 40, 20, 255), "r": (214, 52, 52, 255)}
    _paint(image, ox, oy, rows, palette)


def tileset_image():
    image = Image.new("RGBA", (TILESET_COLUMNS * TILE, TILESET_ROWS * TILE), (0, 0, 0, 0))

    def origin(gid):
        local = gid - 1
        return (local % TILESET_COLUMNS) * TILE, (local // TILESET_COLUMNS) * TILE

    _brick(image, *origin(GID_BRICK))
    _forest(image, *origin(GID_FOREST), seed=2)
    _steel(image, *origin(GID_STEEL))
    _forest(image, *origin(GID_FOREST_ALT), seed=4)
    _base_slab(image, *origin(GID_BASE[0][0]))
    _emblem(image, *origin(GID_EMBLEM[0][0]))
    return image


# ---------------------------------------------------------------- stage sources

def read_stage(path):
    """Returns (header dict, 26 row strings); raises SourceError with file:line on bad input."""
    header, rows = {}, []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    for number, line in enumerate(lines, 1):
        where = "%s:%d" % (path, number)
        if line.startswith(";"):
            if rows:
                raise SourceError("%s: header line after the map rows" % where)
            key, sep, value = line[1:].partition(":")
            if not sep:
                raise SourceError("%s: header line needs 'key: value'" % where)
            header[key.strip()] = value.strip()
            continue
        if len(line) != MAP_SIZE:
            raise SourceError("%s: row has %d characters, expected %d" % (where, len(line), MAP_SIZE))
        bad = set(line) - LEGEND
        if bad:
            raise SourceError("%s: unknown characters %s" % (where, "".join(sorted(bad))))
        rows.append(line)
    if len(rows) != MAP_SIZE:
        raise SourceError("%s: %d map rows, expected %d" % (path, len(rows), MAP_SIZE))
    encoding = header.get("encoding", "csv")
    if encoding not in ENCODINGS:
        raise SourceError("%s: unknown encoding %r" % (path, encoding))
    check_reserved(path, rows)
    return header, rows


def _footprint(corner):
    c, r = corner
    return {(c, r), (c + 1, r), (c, r + 1), (c + 1, r + 1)}


def check_reserved(path, rows):
    expected = {}
    for corner in ENEMY_SPAWNS:
        for tile in _footprint(corner):
            expected[tile] = "E"
    for tile in _footprint(PLAYER_SPAWN):
        expected[tile] = "P"
    for tile in BASE_TILES:
        expected[tile] = "B"
    for tile in BASE_WALL:
        expected[tile] = "#"
    for r, line in enumerate(rows):
        for c, ch in enumerate(line):
            want = expected.get((c, r))
            if want is not None and ch != want:
                raise SourceError("%s: tile (%d, %d) must be '%s', found '%s'" % (path, c, r, want, ch))
            if want is None and ch in "EPB":
                raise SourceError("%s: '%s' at tile (%d, %d) outside its reserved place" % (path, ch, c, r))


def layers_from_rows(rows):
    bricks = [[0] * MAP_SIZE for _ in range(MAP_SIZE)]
    top = [[0] * MAP_SIZE for _ in range(MAP_SIZE)]
    home = [[0] * MAP_SIZE for _ in range(MAP_SIZE)]
    for r, line in enumerate(rows):
        for c, ch in enumerate(line):
            if ch == "#":
                bricks[r][c] = GID_BRICK
            elif ch == "@":
                bricks[r][c] = GID_STEEL
            elif ch == "%":
                top[r][c] = GID_FOREST if (r + c) % 2 == 0 else GID_FOREST_ALT
            elif ch == "B":
                bricks[r][c] = GID_BASE[r - 24][c - 12]
                home[r][c] = GID_EMBLEM[r - 24][c - 12]
    return [("bricksLayer", bricks), ("TopLayer", top), ("HomeLayer", home)]


# ---------------------------------------------------------------- TMX writing (as Tiled saves it)

def _attr(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def _layer_data(grid, encoding):
    if encoding == "csv":
        rows = [",".join(str(g) for g in row) for row in grid]
        return '  <data encoding="csv">\n' + ",\n".join(rows) + "\n</data>\n"
    raw = b"".join(g.to_bytes(4, "little") for row in grid for g in row)
    if encoding == "base64-zlib":
        packed, compression = zlib.compress(raw, 9), "zlib"
    else:
        packed, compression = gzip.compress(raw, compresslevel=9, mtime=0), "gzip"
    text = base64.b64encode(packed).decode("ascii")
    return ('  <data encoding="base64" compression="%s">\n   %s\n  </data>\n' % (compression, text))


def tmx_text(title, rows, encoding):
    layers = layers_from_rows(rows)
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
           '<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down"'
           ' width="%d" height="%d" tilewidth="%d" tileheight="%d" infinite="0" nextlayerid="%d"'
           ' nextobjectid="1">\n' % (MAP_SIZE, MAP_SIZE, TILE, TILE, len(layers) + 1)]
    if title:
        out.append(' <properties>\n  <property name="title" value="%s"/>\n </properties>\n' % _attr(title))
    out.append(' <tileset firstgid="1" name="fortvale" tilewidth="%d" tileheight="%d" tilecount="%d"'
               ' columns="%d">\n' % (TILE, TILE, TILESET_COLUMNS * TILESET_ROWS, TILESET_COLUMNS))
    out.append('  <image source="%s" width="%d" height="%d"/>\n'
               % (TILESET_IMAGE, TILESET_COLUMNS * TILE, TILESET_ROWS * TILE))
    for gid in sorted(TILE_PROPERTIES):
        out.append('  <tile id="%d">\n   <properties>\n' % (gid - 1))
        for name in TILE_PROPERTIES[gid]:
            out.append('    <property name="%s" type="bool" value="true"/>\n' % name)
        out.append('   </properties>\n  </tile>\n')
    out.append(' </tileset>\n')
    for index, (name, grid) in enumerate(layers, 1):
        out.append(' <layer id="%d" name="%s" width="%d" height="%d">\n' % (index, name, MAP_SIZE, MAP_SIZE))
        out.append(_layer_data(grid, encoding))
        out.append(' </layer>\n')
    out.append('</map>\n')
    return "".join(out)


# ---------------------------------------------------------------- enemy table

def read_enemies(path):
    """enemies.txt: '#' comments; one line per stage: stage number, then 20 enemy types 0-9."""
    table = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            where = "%s:%d" % (path, number)
            try:
                values = [int(v) for v in line]
            except ValueError:
                raise SourceError("%s: expected whole numbers" % where)
            stage, types = values[0], values[1:]
            if not 1 <= stage <= STAGE_COUNT or stage in table:
                raise SourceError("%s: bad or repeated stage number %d" % (where, stage))
            if len(types) != ENEMIES_PER_STAGE:
                raise SourceError("%s: %d enemies, expected %d" % (where, len(types), ENEMIES_PER_STAGE))
            if any(t not in ENEMY_TYPES for t in types):
                raise SourceError("%s: enemy types are 0 to 9" % where)
            if not CARRIER_TYPES & set(types):
                raise SourceError("%s: stage %d has no power-up carrier (types 1, 3, 5)" % (where, stage))
            table[stage] = types
    missing = [s for s in range(1, STAGE_COUNT + 1) if s not in table]
    if missing:
        raise SourceError("%s: no line for stages %s" % (path, missing))
    return table


def plist_bytes(table):
    # "leve%d" is the key the battle scene looks up; values are integers.
    root = {}
    for stage in range(1, STAGE_COUNT + 1):
        root["leve%d" % stage] = {str(i + 1): t for i, t in enumerate(table[stage])}
    return plistlib.dumps(root, fmt=plistlib.FMT_XML, sort_keys=False)


# ---------------------------------------------------------------- main

def build(out_dir):
    map_dir = os.path.join(out_dir, "map")
    ai_dir = os.path.join(out_dir, "AI")
    os.makedirs(map_dir, exist_ok=True)
    os.makedirs(ai_dir, exist_ok=True)
    tileset_image().save(os.path.join(map_dir, TILESET_IMAGE), format="PNG", optimize=False,
                         compress_level=9)
    for stage in range(1, STAGE_COUNT + 1):
        header, rows = read_stage(os.path.join(HERE, "stages", "stage%02d.txt" % stage))
        text = tmx_text(header.get("title", ""), rows, header.get("encoding", "csv"))
        with open(os.path.join(map_dir, "tank%d.tmx" % stage), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    data = plist_bytes(read_enemies(os.path.join(HERE, "enemies.txt")))
    with open(os.path.join(ai_dir, "AI.plist"), "wb") as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=os.path.join(REPO, "Resources"),
                        help="folder that receives map/ and AI/ (default: Resources/)")
    args = parser.parse_args()
    try:
        build(args.out)
    except SourceError as error:
        print("build.py: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
