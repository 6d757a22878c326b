# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""The built program as a user meets it: add two files through the chooser, see both
analysed, launch it again (the running copy stays the only window), close the window.

Usage: /usr/bin/python3 e2e_window.py PATH/TO/korvani
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (Accessibility, Desktop, Failure, WINDOW_TITLE, answer_file_dialog,  # noqa: E402
                             require_tools, run_script, type_tempo, wait_for)

# Generous: a sanitizer build analyses a few seconds of audio in well under a minute.
START_TIMEOUT = 60
ANALYSIS_TIMEOUT = 180
EXIT_TIMEOUT = 60
ADD_BUTTON = "Track hinzufügen"
# What the fixtures are made to be; a row showing anything else shows the wrong result.
READY_META = "120 BPM · A Minor"
KEY_INFO = "Nächste und harmonisch passende Tonarten"


def step(text):
    print(f"-- {text}", flush=True)


def make_fixtures(folder):
    """An A minor chord under a click every half second: 120 BPM and a key the analysis is
    sure of, so both tracks end ready rather than asking for a check."""
    tone = ("0.15*sin(2*PI*110*t)+0.15*sin(2*PI*220*t)+0.12*sin(2*PI*261.63*t)+0.12*sin(2*PI*329.63*t)"
            "+0.5*exp(-60*mod(t,0.5))*sin(2*PI*1000*t)")
    files = []
    for name, seconds, channels in (("click tone.wav", 6, 2), ("chord-120.flac", 5, 1)):
        path = os.path.join(folder, name)
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                        "-i", f"aevalsrc='{tone}':s=44100:d={seconds}", "-ac", str(channels), path],
                       check=True, timeout=120)
        files.append(path)
    return files


def label_texts(tree, root=None):
    return [node.name for node in tree.find_all("label", root=root)]


def row_meta(tree, name):
    """The meta line of the track row named name, or None while there is no such row."""
    row = tree.find("push button", name)
    if row is None:
        return None
    labels = [text for text in label_texts(tree, row) if text != name]
    return labels[0] if labels else ""


def add_through_chooser(desktop, tree, path):
    main = wait_for("the main window", lambda: tree.top_level(name=WINDOW_TITLE), START_TIMEOUT)[0]
    button = tree.find("push button", ADD_BUTTON, root=main)
    if button is None:
        raise Failure(f'no button "{ADD_BUTTON}" in the window; labels: {label_texts(tree, main)}')
    tree.press(button)
    answer_file_dialog(desktop, tree, path, "the file chooser")


def start_program(desktop, executable, home, log_name, extra_env=None):
    """Launches the program in German and waits for its window in the accessibility tree."""
    program = desktop.launch(executable, "de", home, log_name, extra_env)
    tree = Accessibility(program.pid)

    def window_up():
        if program.process.poll() is not None:
            raise Failure(f"the program exited with {program.process.returncode} before its window showed:\n"
                          + program.errors())
        return tree.top_level(name=WINDOW_TITLE)
    wait_for(f'the window "{WINDOW_TITLE}" in the accessibility tree', window_up, START_TIMEOUT)
    return program, tree


def add_and_analyse(desktop, tree, program, paths, ready, count=None):
    """Adds the files through the file chooser one by one, then waits until every row's meta
    line passes `ready` (and the ready count reads `count`, when given); returns the rows'
    meta lines by file name."""
    names = [os.path.basename(path) for path in paths]
    for path, name in zip(paths, names):
        step(f"add {name} through the file chooser")
        add_through_chooser(desktop, tree, path)
        wait_for(f"a row for {name}", lambda: tree.find("push button", name) is not None, 30)

    step("wait for the analysis of " + ", ".join(names))
    rows = {}

    def all_ready():
        if program.process.poll() is not None:
            raise Failure(f"the program exited with {program.process.returncode} during analysis:\n"
                          + program.errors())
        rows.update({name: row_meta(tree, name) for name in names})
        return (count is None or tree.find("label", count) is not None) and all(ready(m or "") for m in rows.values())
    try:
        wait_for("every row to show its analysis" + (f' and the count to read "{count}"' if count else ""),
                 all_ready, ANALYSIS_TIMEOUT, 1.0)
    except Failure as failure:
        raise Failure(f"{failure}; rows: {rows}; labels: {label_texts(tree)}") from None
    for name in names:
        print(f"   {name}: {rows[name]}")
    return rows


def run(executable):
    require_tools()
    with tempfile.TemporaryDirectory(prefix="kvn-e2e-") as work, Desktop() as desktop:
        files = make_fixtures(work)
        names = [os.path.basename(f) for f in files]
        home = desktop.private_folder("user", work)

        step(f"start the program on display {desktop.display}")
        first, tree = start_program(desktop, executable, home, "first")
        if len(desktop.visible_windows(WINDOW_TITLE)) != 1:
            raise Failure(f"expected one visible X window {WINDOW_TITLE!r} after start")
        add_and_analyse(desktop, tree, first, files, lambda meta: meta == READY_META, "2 bereit")
        if tree.find("label", "02") is None:
            raise Failure(f'the track count does not read "02"; labels: {label_texts(tree)}')

        step("type a tempo into the editor, open and close the key details with the keyboard")
        field = type_tempo(desktop, tree, "128.456")
        typed_meta = READY_META.replace("120 BPM", "128.46 BPM")
        wait_for(f'the selected row to read "{typed_meta}"', lambda: row_meta(tree, names[0]) == typed_meta, 30)
        if tree.text(field) != "128.456":
            raise Failure(f"the tempo field was rewritten while typing: {tree.text(field)!r}")
        tree.press(tree.find("push button", KEY_INFO))
        wait_for("the key details", lambda: tree.find("dialog", KEY_INFO) is not None, 30)
        desktop.xdotool("key", "Escape")
        wait_for("the key details to close on Escape", lambda: tree.find("dialog", KEY_INFO) is None, 30)

        step("launch a second time: it hands over and exits without a window")
        second = desktop.launch(executable, "de", home, "second")
        status = second.wait(EXIT_TIMEOUT)
        if status is None:
            raise Failure(f"the second launch was still running after {EXIT_TIMEOUT} s")
        if status != 0:
            raise Failure(f"the second launch exited with {status}:\n{second.errors()}")
        if second.sanitizer_reports():
            raise Failure("the second launch reported:\n" + second.errors())
        # Its handover reaches the running copy after it exits; give a stray window time to map.
        time.sleep(2)
        windows = desktop.visible_windows(WINDOW_TITLE)
        frames = tree.top_level(name=WINDOW_TITLE)
        if len(windows) != 1 or len(frames) != 1:
            raise Failure(f"expected exactly one window {WINDOW_TITLE!r}, found {len(windows)} X windows "
                          f"and {len(frames)} in the accessibility tree")
        if first.process.poll() is not None:
            raise Failure(f"the running copy exited with {first.process.returncode} on the second launch")
        if any(row_meta(tree, name) is None for name in names):
            raise Failure("the running copy lost its rows on the second launch")

        step("close the window")
        desktop.close_window(windows[0])
        status = first.wait(EXIT_TIMEOUT)
        if status is None:
            raise Failure(f"the program was still running {EXIT_TIMEOUT} s after its window was closed")
        if status != 0:
            raise Failure(f"the program exited with {status} after its window was closed:\n{first.errors()}")
        reports = first.sanitizer_reports()
        if reports:
            raise Failure("the program's sanitizers reported:\n" + first.errors())
        step("passed")


if __name__ == "__main__":
    sys.exit(run_script(run, __doc__))
