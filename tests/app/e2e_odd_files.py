# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Files that are no audio file, as a user meets them: a pipe and a device named like audio
files are added through the chooser, each row fails with its message at once, the good file
after them is still analysed, and closing the window ends the program normally (a pipe read
that waited for a writer once kept it alive for ever).

Usage: /usr/bin/python3 e2e_odd_files.py PATH/TO/korvani
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import close_and_expect_clean_exit, Desktop, Failure, missing_tools, run_script, wait_for  # noqa: E402
from e2e_window import (EXIT_TIMEOUT, START_TIMEOUT, add_through_chooser, label_texts,  # noqa: E402
                        start_program, step)

NOT_REGULAR = "Keine normale Datei (Ordner, Pipe oder Gerät)."
ROW_TIMEOUT = 30


def row_labels(tree, name):
    row = tree.find("push button", name)
    return None if row is None else label_texts(tree, row)


def run(executable):
    missing = missing_tools()
    if missing:
        raise Failure("missing tools (scripts/setup installs them): " + ", ".join(missing))
    with tempfile.TemporaryDirectory(prefix="kvn-odd-") as work, Desktop() as desktop:
        pipe = os.path.join(work, "pipe.wav")
        os.mkfifo(pipe)
        device = os.path.join(work, "device.mp3")
        os.symlink("/dev/zero", device)
        good = os.path.join(work, "good.wav")
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=44100:duration=2", good], check=True, timeout=120)
        home = desktop.private_folder("user", work)

        step(f"start the program on display {desktop.display}")
        program, tree = start_program(desktop, executable, home, "odd")
        for path in (pipe, device, good):
            name = os.path.basename(path)
            step(f"add {name} through the file chooser")
            add_through_chooser(desktop, tree, path)
            wait_for(f"a row for {name}", lambda: row_labels(tree, name) is not None, ROW_TIMEOUT)
        for name in ("pipe.wav", "device.mp3"):
            step(f"{name} fails with its message")
            wait_for(f'the row of {name} to read "{NOT_REGULAR}"',
                     lambda: NOT_REGULAR in (row_labels(tree, name) or []), ROW_TIMEOUT)
        step("the good file after them is decoded")
        wait_for("the good file's row to leave the queue",
                 lambda: not any(text.startswith(("Wartet", "Audio wird")) for text in row_labels(tree, "good.wav") or []),
                 START_TIMEOUT * 3)
        shot = os.environ.get("KVN_ODD_SCREENSHOT")
        if shot:
            desktop.screenshot(shot)

        step("close the window")
        close_and_expect_clean_exit(desktop, program, EXIT_TIMEOUT)
        step("passed")


if __name__ == "__main__":
    sys.exit(run_script(run, __doc__))
