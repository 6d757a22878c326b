# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Odd files as a user meets them: a pipe and a device named like audio files are added
through the chooser, each row fails with its message at once, the good file after them is
still analysed, and closing the window ends the program normally (a pipe read that waited
for a writer once kept it alive for ever). Then, in both languages, a file whose name is not
UTF-8 is picked in the chooser with the pointer (Qt's own dialog never listed it): its row
reads the name with U+FFFD and the file is analysed.

KVN_ODD_SCREENSHOT names a screenshot of the window after the odd files; KVN_CHOOSER_SHOTS a
folder for the chooser in German and English (chooser-de.png, chooser-en.png).

Usage: /usr/bin/python3 e2e_odd_files.py PATH/TO/korvani
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (Accessibility, click_centre, close_and_expect_clean_exit, Desktop, Failure,  # noqa: E402
                             require_tools, run_script, wait_for)
from e2e_window import (EXIT_TIMEOUT, START_TIMEOUT, add_through_chooser, label_texts,  # noqa: E402
                        start_program, step)

NOT_REGULAR = "Keine normale Datei (Ordner, Pipe oder Gerät)."
ROW_TIMEOUT = 30
# Latin-1, as an old disk or archive names it: not UTF-8. The window reads it with U+FFFD.
ODD_NAME = b"b\xe9te.wav"
ODD_SHOWN = "b\ufffdte.wav"
CHOOSER = {
    "de": {"add": "Track hinzufügen", "open": "Öffnen", "field": "Dateiname:", "waiting": ("Wartet", "Audio wird")},
    "en": {"add": "Add track", "open": "Open", "field": "File name:", "waiting": ("Waiting", "Reading audio")},
}


def row_labels(tree, name):
    row = tree.find("push button", name)
    return None if row is None else label_texts(tree, row)


def pick_odd_name(desktop, tree, folder, language, shot):
    """Opens the chooser with a pointer click on the add button, types the folder into its
    file-name field (Return shows the folder), clicks the odd name in the list and then Open."""
    words = CHOOSER[language]
    main = wait_for("the main window", lambda: tree.top_level(name="Korvani"), START_TIMEOUT)[0]
    add = wait_for(f'the button "{words["add"]}"', lambda: tree.find("push button", words["add"], root=main), 30)
    click_centre(desktop, tree, add)
    dialog = wait_for("the file chooser", lambda: tree.top_level(role="dialog"), 30)[0]
    wait_for(f'keyboard focus on "{dialog.name}"', lambda: desktop.focused_window_name() == dialog.name, 30)
    desktop.xdotool("key", "ctrl+a")
    desktop.xdotool("type", "--delay", "5", folder)
    desktop.xdotool("key", "Return")

    def odd_item():
        return [n for n in tree.nodes(dialog) if n.name == ODD_SHOWN and n.getRoleName() != "text"]
    item = wait_for(f"{ODD_SHOWN!r} in the chooser's list", odd_item, 30)[0]
    if tree.top_level(role="dialog") == []:
        raise Failure("the chooser closed on a folder's path instead of showing the folder")
    click_centre(desktop, tree, item)
    editable = tree.pyatspi.STATE_EDITABLE
    wait_for(f"the file-name field to read {ODD_SHOWN!r}",
             lambda: [n for n in tree.nodes(dialog) if n.getRoleName() == "text" and n.getState().contains(editable)
                      and tree.text(n) == ODD_SHOWN], 30)
    if shot:
        time.sleep(0.5)
        desktop.screenshot(shot, size=(1600, 1000))
    button = [n for n in tree.nodes(dialog) if n.getRoleName() == "push button" and n.name == words["open"]]
    if not button:
        raise Failure(f'no button "{words["open"]}" in the chooser: {sorted({n.name for n in tree.nodes(dialog)})}')
    click_centre(desktop, tree, button[0])
    wait_for("the chooser to close", lambda: not tree.top_level(role="dialog"), 30)


def odd_name_is_analysed(desktop, tree, language):
    waiting = CHOOSER[language]["waiting"]
    wait_for(f"a row for {ODD_SHOWN!r}", lambda: row_labels(tree, ODD_SHOWN) is not None, ROW_TIMEOUT)
    wait_for(f"the row of {ODD_SHOWN!r} to leave the queue",
             lambda: not any(text.startswith(waiting) for text in row_labels(tree, ODD_SHOWN) or []),
             START_TIMEOUT * 3)
    labels = row_labels(tree, ODD_SHOWN)
    if not any("BPM" in text for text in labels):  # the tempo of an analysed track
        raise Failure(f"the row of {ODD_SHOWN!r} was not decoded: {labels}")
    print(f"   {ODD_SHOWN!r}: {labels}")
    # Selected with the pointer, the editor's heading reads the name without its extension.
    click_centre(desktop, tree, tree.find("push button", ODD_SHOWN))
    heading = ODD_SHOWN[:-len(".wav")]
    wait_for(f"the editor's heading {heading!r}", lambda: tree.find("label", heading) is not None, 30)


def run(executable):
    require_tools()
    with tempfile.TemporaryDirectory(prefix="kvn-odd-") as work, Desktop() as desktop:
        pipe = os.path.join(work, "pipe.wav")
        os.mkfifo(pipe)
        device = os.path.join(work, "device.mp3")
        os.symlink("/dev/zero", device)
        good = os.path.join(work, "good.wav")
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=44100:duration=2", good], check=True, timeout=120)
        odd = os.path.join(work.encode(), ODD_NAME)
        shutil.copyfile(good, odd)
        shots = os.environ.get("KVN_CHOOSER_SHOTS")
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

        step(f"pick {ODD_SHOWN!r} in the chooser with the pointer")
        pick_odd_name(desktop, tree, work, "de", shots and os.path.join(shots, "chooser-de.png"))
        odd_name_is_analysed(desktop, tree, "de")
        if shots:
            desktop.screenshot(os.path.join(shots, "window-odd-name-de.png"))

        step("close the window")
        close_and_expect_clean_exit(desktop, program, EXIT_TIMEOUT)

        step("the English window: pick the same name")
        english_home = desktop.private_folder("user-en", work)
        program = desktop.launch(executable, "en", english_home, "odd-en")
        tree = Accessibility(program.pid)
        pick_odd_name(desktop, tree, work, "en", shots and os.path.join(shots, "chooser-en.png"))
        odd_name_is_analysed(desktop, tree, "en")
        close_and_expect_clean_exit(desktop, program, EXIT_TIMEOUT)
        step("passed")


if __name__ == "__main__":
    sys.exit(run_script(run, __doc__))
