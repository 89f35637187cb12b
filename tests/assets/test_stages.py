#!/usr/bin/python3
"""Checks the stage maps and the enemy table in Resources/.

The maps are read here independently of the generator: they must be what the game needs (layers,
tile properties, reserved tiles, reachable base), open in Tiled's own tmxrasterizer with the
tiles we mean, and regenerate byte for byte from tools/maps.
"""

import base64
import filecmp
import gzip
import heapq
import os
import plistlib
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

from check_results import Results

try:
    from PIL import Image
except ImportError:
    # ctest may start a python3 without Pillow (e.g. a pyenv shim); Debian's has python3-pil.
    if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

ROOT = os.environ.get("FORTVALE_SOURCE_DIR") or os.getcwd()
MAP_DIR = os.path.join(ROOT, "Resources", "map")
PLIST = os.path.join(ROOT, "Resources", "AI", "AI.plist")
BUILD = os.path.join(ROOT, "tools", "maps", "build.py")
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

STAGES = range(1, 36)
N = 26
TILE = 16
FLIP_BITS = 0xF0000000

BASE = {(c, r) for c in (12, 13) for r in (24, 25)}
BASE_WALL = [(11, 23), (11, 24), (11, 25), (12, 23), (13, 23), (14, 23), (14, 24), (14, 25)]
# Spawn centres in map points (y up) -> top-left tile of the 32 x 32 footprint.
ENEMY_SPAWNS = [(208, 400), (400, 400), (16, 400)]
PLAYER_SPAWN = (144, 16)


def footprint_corner(point):
    x, y = point
    return int((x - 16) // TILE), int((N * TILE - y - 16) // TILE)


def footprint(corner):
    c, r = corner
    return [(c, r), (c + 1, r), (c, r + 1), (c + 1, r + 1)]


# ---------------------------------------------------------------- reading TMX

def decode_layer(layer):
    data = layer.find("data")
    encoding, compression = data.get("encoding"), data.get("compression")
    if encoding == "csv":
        gids = [int(v) for v in data.text.replace("\n", "").split(",") if v.strip()]
    elif encoding == "base64":
        raw = base64.b64decode(data.text.strip())
        if compression == "zlib":
            raw = zlib.decompress(raw)
        elif compression == "gzip":
            raw = gzip.decompress(raw)
        elif compression is not None:
            raise ValueError("unexpected compression %s" % compression)
        gids = [int.from_bytes(raw[i:i + 4], "little") for i in range(0, len(raw), 4)]
    else:
        raise ValueError("unexpected encoding %s" % encoding)
    return (encoding if compression is None else "%s-%s" % (encoding, compression)), gids


def read_map(path):
    root = ET.parse(path).getroot()
    tileset = root.findall("tileset")
    layers = {}
    encodings = set()
    for layer in root.findall("layer"):
        encoding, gids = decode_layer(layer)
        encodings.add(encoding)
        layers[layer.get("name")] = gids
    props = {}
    for ts in tileset:
        first = int(ts.get("firstgid"))
        for tile in ts.findall("tile"):
            gid = first + int(tile.get("id"))
            props[gid] = {p.get("name"): (p.get("type"), p.get("value"))
                          for p in tile.findall("properties/property")}
    return root, tileset, layers, props, encodings


def kind(props, gid):
    """Tile kind the way the game reads it: brick, then steel, then base; else empty."""
    p = props.get(gid, {})
    for name, label in (("isBrick", "brick"), ("isSteel", "steel"), ("isBoss", "base")):
        if p.get(name, (None, None))[1] == "true":
            return label
    return "empty"


# ---------------------------------------------------------------- reachability

def route_cost(grid, start, goals):
    """Fewest brick rows a tank must shoot through from footprint `start` to any of `goals`.

    Tanks drive on 16-point lanes (the player snaps onto them; an enemy centred on a lane
    probes exactly the two tiles ahead), so a position is a 2 x 2 tile footprint and a step
    covers two new tiles on the leading edge. Bricks there can be shot away (cost 1), steel and
    the base can not. Returns None when no goal is reachable.
    """
    def entering(c, r, dc, dr):
        if dc:
            col = c + 1 if dc > 0 else c
            return [(col, r), (col, r + 1)]
        row = r + 1 if dr > 0 else r
        return [(c, row), (c + 1, row)]

    best = {start: 0}
    queue = [(0, start)]
    while queue:
        cost, (c, r) = heapq.heappop(queue)
        if cost > best[(c, r)]:
            continue
        if (c, r) in goals:
            return cost
        for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            nc, nr = c + dc, r + dr
            if not (0 <= nc <= N - 2 and 0 <= nr <= N - 2):
                continue
            kinds = [grid[t[1]][t[0]] for t in entering(nc, nr, dc, dr)]
            if "steel" in kinds or "base" in kinds:
                continue
            step = cost + (1 if "brick" in kinds else 0)
            if step < best.get((nc, nr), 1 << 30):
                best[(nc, nr)] = step
                heapq.heappush(queue, (step, (nc, nr)))
    return None


# Footprints from which a bullet reaches the 32 x 32 base square: above it, or beside it.
BASE_GOALS = {(c, 22) for c in (11, 12, 13)} | {(c, r) for c in (10, 14) for r in (23, 24)}


# ---------------------------------------------------------------- checks

def check_regeneration(res):
    with tempfile.TemporaryDirectory() as tmp:
        run = subprocess.run([PYTHON, BUILD, "--out", tmp], capture_output=True, text=True)
        if not res.check("build.py runs", run.returncode == 0, run.stderr.strip()):
            return
        fresh = sorted(os.listdir(os.path.join(tmp, "map")))
        committed = sorted(f for f in os.listdir(MAP_DIR) if not f.startswith("."))
        res.check("Resources/map holds exactly the generated files", fresh == committed,
                  "generated %s, committed %s" % (fresh, committed))
        same = all(filecmp.cmp(os.path.join(tmp, "map", f), os.path.join(MAP_DIR, f), shallow=False)
                   for f in fresh if os.path.exists(os.path.join(MAP_DIR, f)))
        res.check("regenerated maps and tile set are byte-identical", same)
        res.check("regenerated AI.plist is byte-identical",
                  filecmp.cmp(os.path.join(tmp, "AI", "AI.plist"), PLIST, shallow=False))


def check_rasterizer(res, stage, path, layers, tileset_image):
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "stage.png")
        env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
        run = subprocess.run(["tmxrasterizer", "--no-smoothing", path, png], env=env,
                             capture_output=True, text=True)
        if not res.check("stage %d renders with tmxrasterizer" % stage,
                         run.returncode == 0 and os.path.exists(png), run.stderr.strip()[-300:]):
            return
        rendered = Image.open(png).convert("RGBA")
        if not res.check("stage %d renders at 416 x 416" % stage, rendered.size == (N * TILE, N * TILE),
                         str(rendered.size)):
            return
        # Compose the layers ourselves from the tile set: Tiled must have read the same GIDs.
        expected = Image.new("RGBA", rendered.size, (0, 0, 0, 0))
        columns = tileset_image.width // TILE
        for name in ("bricksLayer", "TopLayer", "HomeLayer"):
            for i, gid in enumerate(layers.get(name, [])):
                if gid:
                    local = gid - 1
                    box = ((local % columns) * TILE, (local // columns) * TILE)
                    tile = tileset_image.crop(box + (box[0] + TILE, box[1] + TILE))
                    expected.alpha_composite(tile, ((i % N) * TILE, (i // N) * TILE))
        diff = sum(1 for a, b in zip(rendered.getdata(), expected.getdata())
                   if max(abs(x - y) for x, y in zip(a, b)) > 2)
        res.check("stage %d: Tiled draws the tiles the map names" % stage, diff == 0,
                  "%d pixels differ" % diff)


def _replace_row(text, row, new):
    lines = text.split("\n")
    first = next(i for i, l in enumerate(lines) if not l.startswith(";"))
    lines[first + row] = new(lines[first + row])
    return "\n".join(lines)


def _replace_stage_line(text, types):
    return "\n".join(" 1 " + types if l.startswith(" 1 ") else l for l in text.split("\n"))


# Broken sources the generator must refuse, each with the words its message must contain.
BAD_SOURCES = [
    ("short row", "stage01.txt", lambda t: _replace_row(t, 5, lambda l: l[:-1]), "25 characters"),
    ("unknown character", "stage01.txt", lambda t: _replace_row(t, 5, lambda l: "x" + l[1:]), "unknown"),
    ("brick on an enemy spawn", "stage01.txt", lambda t: _replace_row(t, 0, lambda l: "#" + l[1:]), "(0, 0)"),
    ("hole in the base wall", "stage01.txt", lambda t: _replace_row(t, 23, lambda l: l[:11] + "." + l[12:]),
     "(11, 23)"),
    ("base outside its place", "stage01.txt", lambda t: _replace_row(t, 10, lambda l: "B" + l[1:]), "outside"),
    ("missing row", "stage01.txt", lambda t: t.rsplit("\n", 2)[0] + "\n", "25 map rows"),
    ("unknown encoding", "stage01.txt", lambda t: "; encoding: xml\n" + t, "encoding"),
    ("nineteen enemies", "enemies.txt", lambda t: _replace_stage_line(t, "1" + " 0" * 18), "19 enemies"),
    ("no carrier", "enemies.txt", lambda t: _replace_stage_line(t, " 0" * 20), "carrier"),
]


def check_generator_refuses_bad_sources(res):
    source = os.path.dirname(BUILD)
    for name, file, breaks, words in BAD_SOURCES:
        with tempfile.TemporaryDirectory() as tmp:
            tools = os.path.join(tmp, "maps")
            shutil.copytree(source, tools, ignore=shutil.ignore_patterns("__pycache__"))
            target = os.path.join(tools, "stages", file) if file.startswith("stage") else os.path.join(tools, file)
            with open(target, encoding="utf-8") as f:
                text = f.read()
            with open(target, "w", encoding="utf-8") as f:
                f.write(breaks(text))
            run = subprocess.run([PYTHON, os.path.join(tools, "build.py"), "--out", os.path.join(tmp, "out")],
                                 capture_output=True, text=True)
            res.check("build.py refuses a source with a %s" % name,
                      run.returncode == 1 and file in run.stderr and words in run.stderr,
                      "rc %d: %s" % (run.returncode, run.stderr.strip()))


def _normalised(path):
    """A TMX file's text with what a re-save may legitimately change masked out: the writer's
    version, the image path (relative to wherever the copy lives) and compressed payloads."""
    out = []
    for line in open(path, encoding="utf-8").read().split("\n"):
        line = re.sub(r'version="[^"]*" tiledversion="[^"]*"', "VERSION", line)
        line = re.sub(r'<image source="[^"]*"', '<image source="IMAGE"', line)
        if re.fullmatch(r"   [A-Za-z0-9+/=]+", line):
            line = "PAYLOAD"
        out.append(line)
    return out


def check_tiled_resave(res):
    """Tiled itself re-saves a CSV, a zlib and a gzip stage: it must write the same document."""
    env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    for stage in (1, 9, 35):
        path = os.path.join(MAP_DIR, "tank%d.tmx" % stage)
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, "resaved.tmx")
            run = subprocess.run(["tiled", "--export-map", "tmx", path, copy], env=env,
                                 capture_output=True, text=True, timeout=120)
            if not res.check("Tiled re-saves stage %d" % stage, run.returncode == 0 and os.path.exists(copy),
                             run.stderr.strip()[-300:]):
                continue
            ours, theirs = read_map(path), read_map(copy)
            res.check("stage %d re-saved by Tiled: same layers and properties" % stage,
                      ours[2] == theirs[2] and ours[3] == theirs[3] and ours[4] == theirs[4])
            a, b = _normalised(path), _normalised(copy)
            first = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), None)
            res.check("stage %d re-saved by Tiled: same text" % stage, a == b,
                      "line %s: %r vs %r" % (first, a[first] if first is not None else "",
                                             b[first] if first is not None else ""))


def check_maps(res):
    encodings_used = {}
    steel_counts, forest_counts = {}, {}
    tileset_image = None
    for stage in STAGES:
        path = os.path.join(MAP_DIR, "tank%d.tmx" % stage)
        if not res.check("stage %d exists as map/tank%d.tmx" % (stage, stage), os.path.exists(path)):
            continue
        root, tilesets, layers, props, encodings = read_map(path)
        encodings_used[stage] = encodings
        attrs = {k: root.get(k) for k in ("orientation", "width", "height", "tilewidth", "tileheight", "infinite")}
        res.check("stage %d: 26 x 26 orthogonal map of 16 x 16 tiles" % stage,
                  attrs == {"orientation": "orthogonal", "width": "26", "height": "26",
                            "tilewidth": "16", "tileheight": "16", "infinite": "0"}, str(attrs))
        ok = len(tilesets) == 1 and tilesets[0].get("firstgid") == "1"
        if res.check("stage %d: one tile set at firstgid 1" % stage, ok):
            image = tilesets[0].find("image")
            src = os.path.join(os.path.dirname(path), image.get("source"))
            if res.check("stage %d: tile set image exists" % stage, os.path.exists(src), src):
                im = Image.open(src).convert("RGBA")
                tileset_image = tileset_image or im
                count = int(tilesets[0].get("tilecount"))
                res.check("stage %d: tile set size matches its image" % stage,
                          (im.width, im.height) == (int(image.get("width")), int(image.get("height")))
                          and count == (im.width // TILE) * (im.height // TILE))
        typed = all(t == "bool" and v == "true" for p in props.values() for t, v in p.values())
        res.check("stage %d: tile properties are Tiled bools set true" % stage, typed)
        res.check("stage %d: GID 1 is brick and GID 3 is steel" % stage,
                  kind(props, 1) == "brick" and kind(props, 3) == "steel" and len(props[1]) == 1
                  and len(props[3]) == 1)
        names = [l.get("name") for l in root.findall("layer")]
        if not res.check("stage %d: layers bricksLayer, TopLayer, HomeLayer" % stage,
                         names == ["bricksLayer", "TopLayer", "HomeLayer"], str(names)):
            continue
        res.check("stage %d: every layer has 676 plain GIDs" % stage,
                  all(len(g) == N * N and all(0 <= v <= 12 and not v & FLIP_BITS for v in g)
                      for g in layers.values()))
        bricks, top = layers["bricksLayer"], layers["TopLayer"]
        grid = [[kind(props, bricks[r * N + c]) for c in range(N)] for r in range(N)]
        res.check("stage %d: bricksLayer holds only brick, steel and base tiles" % stage,
                  all(g == 0 or kind(props, g) != "empty" for g in bricks))
        res.check("stage %d: TopLayer never blocks" % stage, all(kind(props, g) == "empty" for g in top))
        base_tiles = {(c, r) for r in range(N) for c in range(N) if grid[r][c] == "base"}
        res.check("stage %d: base tiles exactly at columns 12-13, rows 24-25" % stage, base_tiles == BASE,
                  str(sorted(base_tiles)))
        res.check("stage %d: the eight base-wall tiles are GID 1" % stage,
                  all(bricks[r * N + c] == 1 for c, r in BASE_WALL))
        spawns = [footprint_corner(p) for p in ENEMY_SPAWNS + [PLAYER_SPAWN]]
        free = all(bricks[r * N + c] == 0 and top[r * N + c] == 0 for s in spawns for c, r in footprint(s))
        res.check("stage %d: spawn footprints are clear" % stage, free)
        player = footprint_corner(PLAYER_SPAWN)
        for point in ENEMY_SPAWNS:
            start = footprint_corner(point)
            to_base = route_cost(grid, start, BASE_GOALS)
            to_player = route_cost(grid, start, {player})
            res.check("stage %d: enemy spawn %s reaches the base" % (stage, point), to_base is not None)
            res.check("stage %d: enemy spawn %s reaches the player's spawn" % (stage, point),
                      to_player is not None)
        steel_counts[stage] = sum(row.count("steel") for row in grid)
        forest_counts[stage] = sum(1 for g in top if g)
        if tileset_image is not None:
            check_rasterizer(res, stage, path, layers, tileset_image)
    all_encodings = set().union(*encodings_used.values()) if encodings_used else set()
    res.check("maps use CSV and base64+zlib layer data", {"csv", "base64-zlib"} <= all_encodings,
              str(all_encodings))
    res.check("each map uses one encoding for all its layers",
              all(len(e) == 1 for e in encodings_used.values()))
    if len(steel_counts) == len(STAGES):
        early = sum(steel_counts[s] for s in range(1, 11)) / 10
        late = sum(steel_counts[s] for s in range(26, 36)) / 10
        res.check("later stages carry more steel", late > 2 * early, "%.1f vs %.1f" % (early, late))
        res.check("later stages carry more forest cover",
                  sum(forest_counts[s] for s in range(26, 36)) > sum(forest_counts[s] for s in range(1, 11)))


def check_plist(res):
    with open(PLIST, "rb") as f:
        table = plistlib.load(f)
    res.check("AI.plist is a dictionary of 35 stages",
              isinstance(table, dict) and sorted(table) == sorted("leve%d" % s for s in STAGES),
              str(sorted(table)[:5]))
    carriers = {1, 3, 5}
    for stage in STAGES:
        entry = table.get("leve%d" % stage, {})
        keys_ok = isinstance(entry, dict) and sorted(entry, key=int) == [str(i) for i in range(1, 21)]
        values = list(entry.values()) if isinstance(entry, dict) else []
        res.check("leve%d has keys 1 to 20" % stage, keys_ok)
        res.check("leve%d holds integer types 0 to 9" % stage,
                  all(type(v) is int and 0 <= v <= 9 for v in values))
        res.check("leve%d sends a power-up carrier" % stage, bool(carriers & set(values)))
    heavy = lambda s: sum(1 for v in table["leve%d" % s].values() if v >= 6)
    res.check("heavy tanks grow more common",
              sum(heavy(s) for s in range(1, 11)) < sum(heavy(s) for s in range(26, 36)))


def main():
    res = Results()
    check_regeneration(res)
    check_generator_refuses_bad_sources(res)
    check_maps(res)
    check_tiled_resave(res)
    check_plist(res)
    print(res.summary())
    return 1 if res.failed else 0


if __name__ == "__main__":
    sys.exit(main())
