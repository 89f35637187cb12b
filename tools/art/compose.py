"""Pictures put together from the drawings: panels, buttons, text in the pixel fonts, the logo,
the splash, the contact sheets.

Everything is drawn on a coarse grid in palette colours and then enlarged by a whole factor, so
composed pictures share the pixel size and the colours of the hand-drawn sprites. Geometric shapes
(rounded plates, discs, arrows) are drawn without anti-aliasing.
"""

from PIL import Image, ImageDraw

import pixelart
from pixelart import enlarge


class Kit:
    """The palette and the drawings, with a few ways to turn them into images."""

    def __init__(self, palette, art):
        self.palette = palette
        self.art = art

    def colour(self, char):
        return self.palette[char]

    def sprite(self, name, scale=1):
        if name not in self.art:
            raise pixelart.ArtError(f"no drawing named {name!r}")
        return self.art[name].image(self.palette, scale)

    def drawing(self, name, scale=1, recolour=None, turn=0):
        drawing = self.art[name]
        if recolour:
            drawing = drawing.recoloured(recolour)
        if turn:
            drawing = drawing.turned(turn)
        return drawing.image(self.palette, scale)

    def glyph(self, font, char):
        names = {".": "dot", "-": "dash", "_": "underscore", "!": "bang", ":": "colon", " ": "space", "/": "slash"}
        key = f"{font}-{names.get(char, char)}"
        if key not in self.art:
            raise pixelart.ArtError(f"font {font!r} has no glyph for {char!r}")
        return self.art[key]

    def text_mask(self, text, font="big", scale=1, spacing=1):
        """A 1-bit style mask (L image, 255 = ink) of a line of text."""
        glyphs = [self.glyph(font, c) for c in text]
        width = sum(g.width for g in glyphs) + spacing * (len(glyphs) - 1)
        height = max(g.height for g in glyphs)
        mask = Image.new("L", (width, height), 0)
        x = 0
        for g in glyphs:
            for gy, row in enumerate(g.rows):
                for gx, char in enumerate(row):
                    if char != ".":
                        mask.putpixel((x + gx, gy), 255)
            x += g.width + spacing
        return enlarge(mask, scale)

    def styled_text(self, text, ramp, font="big", scale=1, outline="k", shadow=None, spacing=1, thickness=1):
        """Text filled with a vertical colour ramp (one char per band), outlined `thickness` pixels
        wide, with an optional drop shadow 2 pixels down and 1 right of the outlined shape."""
        mask = self.text_mask(text, font, scale, spacing)
        margin = thickness + (2 if shadow else 0)
        w, h = mask.width + 2 * margin, mask.height + 2 * margin
        image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        inked = set()
        for y in range(mask.height):
            for x in range(mask.width):
                if mask.getpixel((x, y)):
                    inked.add((x + margin, y + margin))
        reach = range(-thickness, thickness + 1) if outline else range(0, 1)
        outlined = {(x + dx, y + dy) for x, y in inked for dx in reach for dy in reach}
        if shadow:
            for x, y in outlined:
                for dx, dy in ((1, 1), (1, 2), (0, 2)):
                    image.putpixel((x + dx, y + dy), self.colour(shadow))
        if outline:
            for point in outlined - inked:
                image.putpixel(point, self.colour(outline))
        for x, y in inked:
            band = (y - margin) * len(ramp) // mask.height
            image.putpixel((x, y), self.colour(ramp[band]))
        return image


def paste_centred(base, image, centre):
    x = centre[0] - image.width // 2
    y = centre[1] - image.height // 2
    base.alpha_composite(image, (x, y))


def _inside(x, y, w, h, radius, inset):
    """Whether grid pixel (x, y) lies in a rounded rectangle shrunk by `inset` pixels."""
    left, top, right, bottom = inset, inset, w - 1 - inset, h - 1 - inset
    if x < left or x > right or y < top or y > bottom:
        return False
    r = max(radius - inset, 0)
    cx = min(max(x, left + r), right - r)
    cy = min(max(y, top + r), bottom - r)
    dx, dy = x - cx, y - cy
    return dx * dx + dy * dy <= r * r + r * 0.8


def plate(kit, w, h, radius, rings, fill):
    """A rounded plate: `rings` lists (light, dark) colour pairs from the outside in; a ring's light
    colour is used on its upper-left half. `fill` colours what is left inside."""
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    for y in range(h):
        for x in range(w):
            if not _inside(x, y, w, h, radius, 0):
                continue
            depth = 0
            while depth < len(rings) and _inside(x, y, w, h, radius, depth + 1):
                depth += 1
            if depth < len(rings):
                light, dark = rings[depth]
                upper_left = (x - (w - 1) / 2) / w + (y - (h - 1) / 2) / h < 0
                char = light if upper_left else dark
            else:
                char = fill
            image.putpixel((x, y), kit.colour(char))
    return image


# The side panels: a bevelled frame around a recessed dark well.
PANEL_RINGS = [("k", "k"), ("L", "l"), ("l", "u"), ("u", "u"), ("k", "L"), ("Z", "z")]


def panel(kit, w, h, scale=2):
    return enlarge(plate(kit, w, h, 4, PANEL_RINGS, "U"), scale)


def round_backdrop(kit):
    return enlarge(plate(kit, 32, 32, 16, PANEL_RINGS, "U"), 2)


def score(kit, points):
    image = Image.new("RGBA", (16, 8), (0, 0, 0, 0))
    text = kit.styled_text(str(points), "W", font="tiny")
    paste_centred(image, text, (8, 4))
    return enlarge(image, 2)


def over_plate(kit):
    """The small game-over plate of the score tally (200 x 100)."""
    image = plate(kit, 100, 50, 6, [("k", "k"), ("r", "e"), ("R", "E"), ("k", "k")], "E")
    game = kit.styled_text("GAME", "yYYo", scale=2, shadow="k")
    over = kit.styled_text("OVER", "yYYo", scale=2, shadow="k")
    paste_centred(image, game, (50, 15))
    paste_centred(image, over, (50, 35))
    return enlarge(image, 2)


def gameover_banner(kit):
    """The large banner that rises over the battlefield at game over (300 x 120)."""
    image = plate(kit, 150, 60, 8, [("k", "k"), ("r", "e"), ("R", "e"), ("e", "E"), ("k", "k"),
                                     ("Y", "o"), ("k", "k")], "E")
    title = kit.styled_text("GAME OVER", "yyYYYo", scale=2, shadow="k", spacing=1)
    paste_centred(image, title, (75, 30))
    star = kit.sprite("star2")
    for x in (14, 136):
        paste_centred(image, star, (x, 30))
    return enlarge(image, 2)


def disc_button(kit, size, light, main, dark, pressed):
    rings = [("k", "k"), (light, dark), (main, dark)] if not pressed else [("k", "k"), (dark, main), (dark, dark)]
    return plate(kit, size, size, size // 2, rings, main if not pressed else dark)


def arrow_shape(kit, size, heading, colours):
    """A solid arrow on a size x size grid pointing to `heading` (0 up, 90 right, ...)."""
    fill, shade, ink = colours
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    s = size
    head = [(s // 2, 1), (s - 2, s // 2), (s * 2 // 3, s // 2), (s * 2 // 3, s - 2), (s // 3, s - 2),
            (s // 3, s // 2), (1, s // 2)]
    draw.polygon(head, fill=kit.colour(ink))
    inner = [(s // 2, 3), (s - 5, s // 2 - 1), (s * 2 // 3 - 2, s // 2 - 1), (s * 2 // 3 - 2, s - 4),
             (s // 3 + 2, s - 4), (s // 3 + 2, s // 2 - 1), (4, s // 2 - 1)]
    draw.polygon(inner, fill=kit.colour(fill))
    draw.line([(s // 2 + 1, 4), (s - 6, s // 2 - 1)], fill=kit.colour(shade))
    draw.line([(s * 2 // 3 - 2, s // 2), (s * 2 // 3 - 2, s - 4)], fill=kit.colour(shade))
    return image.rotate(-heading, resample=Image.NEAREST) if heading else image


def arrow_button(kit, heading):
    """The stage buttons (96 x 96, shown at half size): a gold disc with a white arrow."""
    image = disc_button(kit, 48, "y", "Y", "o", pressed=False)
    arrow = arrow_shape(kit, 28, heading, ("W", "s", "k"))
    paste_centred(image, arrow, (24, 24))
    return enlarge(image, 2)


def fire_button(kit, pressed):
    """The fire button (96 x 96); the game draws it at partial opacity."""
    image = disc_button(kit, 48, "r", "R", "e", pressed)
    draw = ImageDraw.Draw(image)
    shift = 1 if pressed else 0
    ink, bright = kit.colour("k"), kit.colour("W" if not pressed else "w")
    cx, cy = 24, 24 + shift
    # A cross-hair: ring and four ticks, ink first for an outline.
    for colour, grow in ((ink, 1), (bright, 0)):
        draw.ellipse([cx - 11 - grow, cy - 11 - grow, cx + 10 + grow, cy + 10 + grow], outline=colour, width=2 + 2 * grow)
        for dx, dy in ((0, -1), (0, 1), (-1, 0), (1, 0)):
            x0, y0 = cx + dx * 6, cy + dy * 6
            x1, y1 = cx + dx * 16, cy + dy * 16
            draw.rectangle([min(x0, x1) - 1 - grow, min(y0, y1) - 1 - grow, max(x0, x1) + grow, max(y0, y1) + grow], fill=colour)
    draw.rectangle([cx - 2, cy - 2, cx + 1, cy + 1], fill=ink)
    draw.rectangle([cx - 1, cy - 1, cx, cy], fill=bright)
    return enlarge(image, 2)


def direction_pad(kit):
    """The direction pad (128 x 128): four arrows on a translucent round base with a cross groove."""
    image = plate(kit, 64, 64, 32, [("3", "1"), ("1", "2"), ("2", "2")], "2")
    groove = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    draw = ImageDraw.Draw(groove)
    draw.rectangle([23, 5, 40, 58], fill=kit.colour("4"))
    draw.rectangle([5, 23, 58, 40], fill=kit.colour("4"))
    image.alpha_composite(groove)
    paste_centred(image, plate(kit, 12, 12, 6, [("1", "4")], "2"), (32, 32))
    for heading, place in ((0, (32, 14)), (90, (50, 32)), (180, (32, 50)), (270, (14, 32))):
        paste_centred(image, arrow_shape(kit, 18, heading, ("3", "1", "2")), place)
    return enlarge(image, 2)


def close_button(kit, pressed):
    image = disc_button(kit, 30, "r", "R", "e", pressed)
    draw = ImageDraw.Draw(image)
    shift = 1 if pressed else 0
    for colour, width in ((kit.colour("k"), 6), (kit.colour("W"), 3)):
        draw.line([(9, 9 + shift), (20, 20 + shift)], fill=colour, width=width)
        draw.line([(20, 9 + shift), (9, 20 + shift)], fill=colour, width=width)
    return enlarge(image, 2)


def default_game_icon(kit):
    image = plate(kit, 25, 25, 4, [("k", "k"), ("b", "n"), ("B", "n")], "n")
    paste_centred(image, kit.sprite("player1"), (12, 12))
    return enlarge(image, 4)


def app_icon(kit, size):
    """The program's icon at `size` pixels (a multiple of 16). Up to 48 px it is the player's tank
    alone, so that it stays legible; larger, the tank stands on a brick plate with a dark rim."""
    if size % 16:
        raise pixelart.ArtError(f"icon size {size} is not a multiple of 16")
    if size <= 48:
        return enlarge(kit.sprite("player1"), size // 16)
    bricks = brick_wall(kit, 4, 4)
    image = plate(kit, 32, 32, 6, [], "k")
    # The bricks show only inside the rim: a plate one pixel smaller is their mask.
    face = plate(kit, 30, 30, 5, [], "k")
    image.paste(bricks.crop((1, 1, 31, 31)), (1, 1), face.getchannel("A"))
    paste_centred(image, kit.sprite("player1"), (16, 16))
    return enlarge(image, size // 32)


def brick_wall(kit, columns, rows, tile="tile-brick"):
    picture = kit.sprite(tile)
    image = Image.new("RGBA", (columns * picture.width, rows * picture.height), (0, 0, 0, 0))
    for row in range(rows):
        for column in range(columns):
            image.alpha_composite(picture, (column * picture.width, row * picture.height))
    return image


def logo(kit):
    """The title (400 x 160): FORTVALE in gold block letters over a crenellated brick wall."""
    image = Image.new("RGBA", (200, 80), (0, 0, 0, 0))
    # The wall: two rows of brick tiles with merlons on top.
    wall = brick_wall(kit, 24, 2)
    image.alpha_composite(wall, (4, 47))
    for x in range(4, 196, 16):
        image.alpha_composite(kit.sprite("tile-brick"), (x, 39))
    title = kit.styled_text("FORTVALE", "yYYYoo", scale=4, shadow="O", thickness=2)
    paste_centred(image, title, (100, 20))
    subtitle = kit.styled_text("DEFEND THE KEEP", "W", scale=1)
    paste_centred(image, subtitle, (100, 72))
    tank = kit.drawing("player1", turn=90)
    enemy = kit.drawing("enemyD31", turn=270)
    image.alpha_composite(tank, (22, 64))
    image.alpha_composite(enemy, (162, 64))
    return enlarge(image, 2)


# The splash battlefield: walls as (kind, column, row, columns, rows) in 8 x 8 grid tiles, and the
# pieces on it as (drawing, heading, x, y) in grid pixels. The logo covers the top 105 rows.
SPLASH_WALLS = [
    ("b", 4, 16, 6, 2), ("b", 40, 16, 6, 2), ("b", 12, 19, 2, 6), ("b", 36, 19, 2, 6),
    ("s", 24, 18, 2, 2), ("b", 4, 23, 4, 4), ("b", 42, 23, 4, 4), ("s", 0, 21, 3, 1), ("s", 47, 21, 3, 1),
    ("b", 18, 22, 4, 2), ("b", 28, 22, 4, 2),
    ("b", 23, 26, 4, 1), ("b", 23, 27, 1, 2), ("b", 26, 27, 1, 2),
]
SPLASH_PIECES = [
    ("boss", 0, 192, 216), ("player2", 0, 168, 192), ("enemyA11", 180, 80, 110), ("enemyD21", 180, 232, 112),
    ("enemyC21", 270, 318, 150), ("enemyB11", 90, 24, 146), ("boom3", 0, 98, 136), ("star3", 0, 368, 112),
    ("props-start", 0, 314, 196), ("bullet", 0, 174, 164), ("bullet", 0, 290, 156), ("border1", 0, 168, 192),
]


def splash(kit):
    """The loading splash (800 x 480): the logo over a battle in progress."""
    image = Image.new("RGBA", (400, 240), kit.colour("K"))
    tiles = {"b": kit.sprite("tile-brick"), "s": kit.sprite("tile-steel")}
    for kind, column, row, columns, rows in SPLASH_WALLS:
        for r in range(row, row + rows):
            for c in range(column, column + columns):
                image.alpha_composite(tiles[kind], (c * 8, r * 8))
    for name, turn, x, y in SPLASH_PIECES:
        image.alpha_composite(kit.drawing(name, turn=turn), (x, y))
    loading = kit.styled_text("LOADING...", "W")
    image.alpha_composite(loading, (400 - loading.width - 4, 240 - loading.height - 3))
    image = enlarge(image, 2)
    paste_centred(image, logo(kit), (400, 124))
    return image


def contact_sheet(kit, pictures, scale, width=1200):
    """All pictures on a labelled grid, each enlarged by `scale`, over a checkerboard that shows
    transparency."""
    cells = []
    for name, picture in pictures.items():
        shown = enlarge(picture, scale)
        label = kit.styled_text(f"{name.upper()} {picture.width}X{picture.height}", "W")
        w = max(shown.width, label.width) + 16
        h = shown.height + label.height + 20
        cells.append((shown, label, w, h))
    rows, row, x = [], [], 0
    for cell in cells:
        if row and x + cell[2] > width:
            rows.append(row)
            row, x = [], 0
        row.append(cell)
        x += cell[2]
    rows.append(row)
    height = sum(max(c[3] for c in r) for r in rows) + 8
    sheet_width = max(sum(c[2] for c in r) for r in rows) + 8
    sheet = Image.new("RGBA", (sheet_width, height), kit.colour("Z"))
    y = 4
    for r in rows:
        x = 4
        row_height = max(c[3] for c in r)
        for shown, label, w, h in r:
            left = x + (w - shown.width) // 2
            for cy in range(0, shown.height, 8):
                for cx in range(0, shown.width, 8):
                    shade = kit.colour("u" if (cx // 8 + cy // 8) % 2 else "z")
                    box = [left + cx, y + 8 + cy, left + min(cx + 8, shown.width) - 1, y + 8 + min(cy + 8, shown.height) - 1]
                    ImageDraw.Draw(sheet).rectangle(box, fill=shade)
            sheet.alpha_composite(shown, (left, y + 8))
            sheet.alpha_composite(label, (x + (w - label.width) // 2, y + 12 + shown.height))
            x += w
        y += row_height
    return sheet
