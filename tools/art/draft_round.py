"""Drafts the round drawings (explosions, the shield ring) as text into art/round.txt.

The build never runs this: art/round.txt is the source, and it may be retouched by hand after a
draft. Run it again only to start those drawings afresh (it overwrites the file).
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Bands of an explosion from its centre outwards: (fraction of the radius, colour).
FIRE = [(0.30, "W"), (0.50, "y"), (0.68, "Y"), (0.84, "f"), (1.00, "F")]
# A late explosion: the core has burnt out into a smoky ring.
SMOKE = [(0.22, "y"), (0.40, "Y"), (0.58, "f"), (0.74, "F"), (0.88, "S"), (1.00, "z")]


def blob(size, radius, bands, lobes, phase, sparks):
    centre = size / 2
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x + 0.5 - centre, y + 0.5 - centre
            distance = math.hypot(dx, dy)
            angle = math.atan2(dy, dx)
            edge = radius * (1 + 0.16 * math.sin(lobes * angle + phase) + 0.07 * math.sin((2 * lobes + 1) * angle + 2 * phase))
            char = "."
            for limit, colour in bands:
                if distance <= edge * limit:
                    char = colour
                    break
            row.append(char)
        rows.append(row)
    for index in range(sparks):
        angle = phase + index * 2 * math.pi / sparks
        distance = radius * 1.28
        x = int(centre + distance * math.cos(angle))
        y = int(centre + distance * math.sin(angle))
        if 0 <= x < size and 0 <= y < size and rows[y][x] == ".":
            rows[y][x] = "y" if index % 2 else "f"
    return ["".join(row) for row in rows]


def ring(size, radius, thickness, dashes, phase):
    centre = size / 2
    rows = []
    for y in range(size):
        row = ""
        for x in range(size):
            dx, dy = x + 0.5 - centre, y + 0.5 - centre
            distance = math.hypot(dx, dy)
            angle = (math.atan2(dy, dx) / (2 * math.pi) * dashes + phase) % 1.0
            if radius - thickness < distance <= radius and angle < 0.55:
                row += "W" if distance > radius - thickness / 2 and angle < 0.25 else ("b" if angle < 0.4 else "B")
            else:
                row += "."
        rows.append(row)
    return rows


def main():
    drawings = [
        ("boom1", blob(16, 3.2, FIRE, 4, 0.3, 4)),
        ("boom2", blob(16, 4.8, FIRE, 5, 1.1, 6)),
        ("boom3", blob(16, 6.4, FIRE, 5, 2.0, 8)),
        ("boom4", blob(32, 10.5, FIRE, 6, 0.7, 10)),
        ("boom5", blob(32, 13.5, SMOKE, 7, 1.9, 12)),
        ("border1", ring(16, 8.0, 2.2, 8, 0.0)),
        ("border2", ring(16, 8.0, 2.2, 8, 0.5)),
    ]
    with open(os.path.join(HERE, "art", "round.txt"), "w", encoding="utf-8") as handle:
        handle.write("# Explosions and the shield ring, first drafted by draft_round.py.\n")
        for name, rows in drawings:
            handle.write(f"\n== {name}\n" + "\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
