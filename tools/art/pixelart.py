"""Reading the text-drawn pixel art of tools/art and turning it into PIL images.

A palette file maps one character to one colour; an art file holds named drawings, each a block of
rows of palette characters. Drawings can be derived from others by recolouring, flipping or turning.
Everything is scaled by whole factors with nearest-neighbour sampling, so pixels stay crisp.
"""

import os
import re

from PIL import Image

TRANSPARENT = (0, 0, 0, 0)


class ArtError(Exception):
    pass


def load_palette(path):
    """Reads 'CHAR RRGGBB[AA] description' lines; '.' is always transparent."""
    palette = {".": TRANSPARENT}
    with open(path, encoding="utf-8") as handle:
        for number, line in enumerate(handle, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            parts = line.split()
            if len(parts) < 2 or len(parts[0]) != 1 or not re.fullmatch(r"[0-9a-fA-F]{6}([0-9a-fA-F]{2})?", parts[1]):
                raise ArtError(f"{path}:{number}: expected 'CHAR RRGGBB[AA] name', got {line!r}")
            char, hexcode = parts[0], parts[1]
            if char in palette:
                raise ArtError(f"{path}:{number}: colour {char!r} defined twice")
            rgba = tuple(int(hexcode[i:i + 2], 16) for i in range(0, len(hexcode), 2))
            palette[char] = rgba if len(rgba) == 4 else rgba + (255,)
    return palette


class Drawing:
    """A grid of palette characters."""

    def __init__(self, name, rows):
        width = max(len(row) for row in rows)
        self.name = name
        self.rows = [row.ljust(width, ".") for row in rows]

    @property
    def width(self):
        return len(self.rows[0])

    @property
    def height(self):
        return len(self.rows)

    def recoloured(self, mapping):
        table = str.maketrans(mapping)
        return Drawing(self.name, [row.translate(table) for row in self.rows])

    def flipped(self, axis):
        if axis == "h":
            return Drawing(self.name, [row[::-1] for row in self.rows])
        return Drawing(self.name, list(reversed(self.rows)))

    def turned(self, degrees):
        """Turns clockwise by a multiple of 90 degrees."""
        rows = self.rows
        for _ in range((degrees // 90) % 4):
            rows = ["".join(rows[len(rows) - 1 - y][x] for y in range(len(rows))) for x in range(len(rows[0]))]
        return Drawing(self.name, rows)

    def overlaid(self, other):
        """This drawing with the non-transparent characters of another drawn over it."""
        rows = []
        for mine, theirs in zip(self.rows, other.rows):
            rows.append("".join(t if t != "." else m for m, t in zip(mine, theirs)))
        return Drawing(self.name, rows)

    def image(self, palette, scale=1):
        img = Image.new("RGBA", (self.width, self.height))
        pixels = []
        for y, row in enumerate(self.rows):
            for x, char in enumerate(row):
                if char not in palette:
                    raise ArtError(f"drawing {self.name!r}: row {y + 1} column {x + 1}: unknown colour {char!r}")
                pixels.append(palette[char])
        img.putdata(pixels)
        return enlarge(img, scale)


def enlarge(img, scale):
    if scale == 1:
        return img
    return img.resize((img.width * scale, img.height * scale), Image.NEAREST)


def load_art(paths):
    """Reads art files into a dict name -> Drawing.

    A block starts with '== name' and its rows follow until a blank line. A derived drawing is
    '== name < base [map XY ...] [flip h|v] [turn 90|180|270] [over other]' with no rows: XY recolours
    X as Y. Lines starting with '#' are comments. Rows may be indented; indentation is removed.
    """
    drawings = {}
    pending = []
    for path in paths:
        with open(path, encoding="utf-8") as handle:
            lines = handle.read().split("\n")
        index = 0
        while index < len(lines):
            line = lines[index].strip()
            index += 1
            if not line or line.startswith("#"):
                continue
            if not line.startswith("== "):
                raise ArtError(f"{path}:{index}: expected '== name', got {line!r}")
            header = line[3:].split()
            name = header[0]
            if name in drawings or any(p[0] == name for p in pending):
                raise ArtError(f"{path}:{index}: drawing {name!r} defined twice")
            if len(header) > 1:
                if header[1] != "<" or len(header) < 3:
                    raise ArtError(f"{path}:{index}: expected '== name < base ...'")
                pending.append((name, header[2], header[3:], f"{path}:{index}"))
                continue
            rows = []
            while index < len(lines) and lines[index].strip() and not lines[index].strip().startswith("#"):
                rows.append(lines[index].strip())
                index += 1
            if not rows:
                raise ArtError(f"{path}:{index}: drawing {name!r} has no rows")
            drawings[name] = Drawing(name, rows)
    # Derived drawings may build on each other; resolve until nothing changes.
    while pending:
        progress = False
        for entry in list(pending):
            name, base, ops, where = entry
            needed = [base] + [ops[i + 1] for i, op in enumerate(ops) if op == "over" and i + 1 < len(ops)]
            if not all(n in drawings for n in needed):
                continue
            drawings[name] = _derive(drawings, name, base, ops, where)
            pending.remove(entry)
            progress = True
        if not progress:
            raise ArtError("unknown base drawings: " + ", ".join(f"{p[3]}: {p[1]}" for p in pending))
    return drawings


def _derive(drawings, name, base, ops, where):
    drawing = Drawing(name, drawings[base].rows)
    index = 0
    while index < len(ops):
        op = ops[index]
        argument = ops[index + 1] if index + 1 < len(ops) else None
        if op == "map":
            mapping = {}
            index += 1
            while index < len(ops) and len(ops[index]) == 2:
                mapping[ops[index][0]] = ops[index][1]
                index += 1
            drawing = drawing.recoloured(mapping)
            continue
        if op == "flip" and argument in ("h", "v"):
            drawing = drawing.flipped(argument)
        elif op == "turn" and argument in ("90", "180", "270"):
            drawing = drawing.turned(int(argument))
        elif op == "over" and argument in drawings:
            drawing = drawing.overlaid(drawings[argument])
        else:
            raise ArtError(f"{where}: cannot apply {op!r} {argument!r}")
        index += 2
    drawing.name = name
    return drawing


def art_files(folder):
    return sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".txt"))
