#!/usr/bin/python3
"""Checks the fourteen sound effects in Resources/: real MP3 that sox decodes, sensible lengths,
no tags, and byte-identical regeneration from tools/sounds/build.py."""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

from check_results import Results

ROOT = os.environ.get("FORTVALE_SOURCE_DIR") or os.getcwd()
RESOURCES = os.path.join(ROOT, "Resources")
BUILD = os.path.join(ROOT, "tools", "sounds", "build.py")
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

JINGLES = {"startgame.mp3", "gameover.mp3"}
SOUNDS = ["shoot.mp3", "buzz_brick.mp3", "buzz_steel.mp3", "buzz_boss.mp3", "buzz_enemy.mp3",
          "show_bonus.mp3", "pause.mp3", "sndon.mp3", "sndoff.mp3", "gameover.mp3", "click.mp3",
          "startgame.mp3", "eat_bonus.mp3", "protect.np3"]


def soxi(flag, path):
    run = subprocess.run(["soxi", flag, path], capture_output=True, text=True)
    return run.returncode, run.stdout.strip(), run.stderr.strip()


def check_file(res, name, tmp):
    path = os.path.join(RESOURCES, name)
    if not res.check("%s exists" % name, os.path.isfile(path)):
        return
    with open(path, "rb") as f:
        head = f.read(3)
    # lame writes a bare frame stream: frame sync first, no ID3 tag (nothing that could vary).
    res.check("%s starts with an MPEG audio frame" % name,
              len(head) == 3 and head[0] == 0xFF and head[1] & 0xE0 == 0xE0, head.hex())
    # soxi picks the decoder by extension, so "protect.np3" is probed under an .mp3 name.
    probe = os.path.join(tmp, os.path.splitext(name)[0] + ".mp3")
    shutil.copyfile(path, probe)
    code, kind, err = soxi("-t", probe)
    res.check("%s is MP3 to sox" % name, code == 0 and kind == "mp3", kind or err)
    code, out, err = soxi("-D", probe)
    try:
        duration = float(out)
    except ValueError:
        duration = 0.0
    if name in JINGLES:
        res.check("%s is a jingle of 2 to 5 s" % name, 2.0 <= duration <= 5.0, "%.3f s" % duration)
    else:
        res.check("%s is a short effect under 1.5 s" % name, 0.0 < duration < 1.5, "%.3f s" % duration)
    # Decode every frame; a broken stream makes sox fail or report silence.
    run = subprocess.run(["sox", "-t", "mp3", path, "-n", "stat"], capture_output=True, text=True)
    peak = 0.0
    for line in run.stderr.splitlines():
        if line.startswith("Maximum amplitude:"):
            peak = float(line.split(":")[1])
    res.check("%s decodes to audible sound" % name, run.returncode == 0 and 0.3 < peak <= 1.0,
              "rc %d, peak %.3f" % (run.returncode, peak))


def main():
    res = Results()
    with tempfile.TemporaryDirectory() as tmp:
        for name in SOUNDS:
            check_file(res, name, tmp)
        out = os.path.join(tmp, "fresh")
        run = subprocess.run([PYTHON, BUILD, "--out", out], capture_output=True, text=True)
        if res.check("tools/sounds/build.py runs", run.returncode == 0, run.stderr.strip()):
            res.check("it writes exactly the fourteen sounds", sorted(os.listdir(out)) == sorted(SOUNDS),
                      str(sorted(os.listdir(out))))
            for name in SOUNDS:
                fresh = os.path.join(out, name)
                res.check("%s regenerates byte-identical" % name,
                          os.path.exists(fresh) and os.path.exists(os.path.join(RESOURCES, name))
                          and filecmp.cmp(fresh, os.path.join(RESOURCES, name), shallow=False))
    print(res.summary())
    return 1 if res.failed else 0


if __name__ == "__main__":
    sys.exit(main())
