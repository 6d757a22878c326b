# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Float WAVs with one bad sample, as a crashed recorder leaves them (one NaN, one infinity,
a stereo pair of 2e19, forty flipped exponent bits), added through the chooser: each row ends
its analysis in the time a normal track needs, with a message or a tempo inside 20..400 BPM,
and closing the window ends the program at once (a sample like these once kept the analysis,
and with it the program, running for ever).

Usage: /usr/bin/python3 e2e_hostile_audio.py PATH/TO/korvani
"""

import math
import os
import random
import re
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import close_and_expect_clean_exit, Desktop, Failure, require_tools, run_script  # noqa: E402
from e2e_window import EXIT_TIMEOUT, add_and_analyse, start_program, step  # noqa: E402

BUSY = ("Wartet", "Audio wird", "Analyse", "Abschnitt", "Tonart gegenprüfen")
RATE = 44100


def float_wav(path, frames):
    data = struct.pack("<%df" % len(frames), *frames)
    header = (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE" + b"fmt " +
              struct.pack("<IHHIIHH", 16, 3, 2, RATE, RATE * 8, 8, 32) + b"data" + struct.pack("<I", len(data)))
    with open(path, "wb") as f:
        f.write(header + data)


def make_fixtures(folder):
    music = []
    for i in range(6 * RATE):
        t = i / RATE
        v = (0.3 if math.fmod(t, 0.5) < 0.1 else 0.05) * math.sin(2 * math.pi * 220 * t)
        music += [v, v]
    at = 2 * 2 * RATE
    cases = {"one NaN.wav": (float("nan"), 0.1), "one infinity.wav": (float("inf"), float("-inf")),
             "pair 2e19.wav": (2e19, 2e19)}
    paths = []
    for name, (left, right) in cases.items():
        frames = list(music)
        frames[at], frames[at + 1] = left, right
        paths.append(os.path.join(folder, name))
        float_wav(paths[-1], frames)
    data = bytearray(struct.pack("<%df" % len(music), *music))
    rng = random.Random(26)
    for _ in range(40):
        data[4 * rng.randrange(len(music)) + 3] ^= 1 << rng.randrange(7)
    paths.append(os.path.join(folder, "flipped bits.wav"))
    float_wav(paths[-1], struct.unpack("<%df" % len(music), bytes(data)))
    return paths


def settled(meta):
    return bool(meta) and not meta.startswith(BUSY)


def run(executable):
    require_tools()
    with tempfile.TemporaryDirectory(prefix="kvn-hostile-") as work, Desktop() as desktop:
        paths = make_fixtures(work)
        home = desktop.private_folder("user", work)
        step(f"start the program on display {desktop.display}")
        program, tree = start_program(desktop, executable, home, "hostile")
        rows = add_and_analyse(desktop, tree, program, paths, settled)
        for name, meta in rows.items():
            tempo = re.search(r"([0-9]+(?:[.,][0-9]+)?) BPM", meta)
            if tempo and not 20 <= float(tempo.group(1).replace(",", ".")) <= 400:
                raise Failure(f"{name} shows a tempo outside 20..400 BPM: {meta!r}")
        shot = os.environ.get("KVN_HOSTILE_SCREENSHOT")
        if shot:
            desktop.screenshot(shot)

        step("close the window")
        ended = close_and_expect_clean_exit(desktop, program, EXIT_TIMEOUT)
        print(f"   ended {ended:.1f} s after the window was closed")
        step("passed")


if __name__ == "__main__":
    sys.exit(run_script(run, __doc__))
