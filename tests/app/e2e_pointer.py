# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""The window as a musician uses it with the mouse and the space bar, in a private Xvfb
with a PulseAudio null sink whose monitor is recorded.

1. A real pointer click on "Track hinzufügen", the path typed into the chooser and a
   pointer click on its accept button; then Space: the recording holds the track from
   Sample 0 on, and no window or popup opened.
2. After a pointer click on the play button, on the waveform (before Sample 0, outside the
   slices), on the zoom slider, on a slice, and on the export button's menu opened and
   closed again, Space plays or stops as the play button would.
3. A click on one slice while another plays: the recording of the switch holds no gap
   longer than one device block.
4. In English: the same pointer-added track plays and stops on Space, also after a click on
   the play button.

Real pointer clicks (xdotool) move the keyboard focus as a person's do; accessibility
actions would not, and would hide exactly the faults this test is for.

Usage: /usr/bin/python3 e2e_pointer.py PATH/TO/korvani
"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import close_and_expect_clean_exit, Desktop, Failure, WINDOW_TITLE, require_tools, run_script, wait_for  # noqa: E402
from desktop_session import Accessibility  # noqa: E402
from e2e_window import EXIT_TIMEOUT, label_texts, row_meta, start_program, step  # noqa: E402
import e2e_playback  # noqa: E402
from e2e_playback import (BUSY_META, RATE, SAMPLE_ZERO, SOUND_TOOLS, TRACK_NAME,  # noqa: E402
                          SoundServer, check_playback_start, make_track, measured, numpy)

# Long enough for two four-bar slices at the tempo the analysis hears in the fixture.
e2e_playback.SOUND_SECONDS = 20

# The names the controls are found by, in each language; German is the full run.
TEXTS = {
    "de": {"add": "Track hinzufügen", "play": "Ab Schnitt abspielen", "stop": "Wiedergabe stoppen",
           "waveform": "Automatisch erkannte Loop-Bereiche",
           "zoom": "Horizontal in die Wellenform hineinzoomen; Doppelklick setzt auf 1×",
           "arrow": "Ziel-DAW wählen", "about_close": "Über schließen"},
    "en": {"add": "Add track", "play": "Play from cut", "stop": "Stop playback",
           "waveform": "Automatically detected loop ranges",
           "zoom": "Zoom horizontally into the waveform; double-click resets to 1×",
           "arrow": "Choose target DAW", "about_close": "Close About"},
}
T = dict(TEXTS["de"])
ACCEPT = ("Öffnen", "Open", "&Öffnen", "&Open")
DEVICE_BLOCK = 512  # frames the program asks the device for per callback (about 11 ms at 48 kHz)


def extents(tree, node):
    box = node.queryComponent().getExtents(tree.pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def click_at(desktop, x, y):
    desktop.xdotool("mousemove", str(int(x)), str(int(y)), "click", "1")
    # Park the pointer where it hovers nothing, as a hand leaves the mouse.
    time.sleep(0.3)


def click_node(desktop, tree, node, fx=0.5, fy=0.5):
    x, y, w, h = extents(tree, node)
    click_at(desktop, x + w * fx, y + h * fy)


def named(tree, name, role=None):
    node = wait_for(f'a control named "{name}"', lambda: tree.find(role, name), 30)
    return node


def playing(tree):
    return tree.find(None, T["stop"]) is not None


def nothing_opened(tree):
    """No window besides the main one, no About card, no open list or menu."""
    extra = [n.name for n in tree.top_level() if n.name != WINDOW_TITLE]
    if extra:
        raise Failure(f"a window opened: {extra}")
    if tree.find(None, T["about_close"]) is not None:
        raise Failure("the About card opened")
    menus = [n for n in tree.find_all("menu item")]
    if menus:
        raise Failure(f"a menu is open: {[n.name for n in menus]}")


def space_toggles(desktop, tree, what, expect_playing):
    desktop.xdotool("key", "space")
    try:
        wait_for(f"Space after {what} to {'play' if expect_playing else 'stop'}",
                 lambda: playing(tree) == expect_playing, 10, 0.1)
    except Failure:
        raise Failure(f"Space after {what} did not {'play' if expect_playing else 'stop'}; "
                      f"focus on {desktop.focused_window_name()!r}; labels: {label_texts(tree)}") from None
    nothing_opened(tree)
    print(f"   after {what}: Space {'plays' if expect_playing else 'stops'}")


def add_with_pointer(desktop, tree, path):
    main = wait_for("the main window", lambda: tree.top_level(name=WINDOW_TITLE), 60)[0]
    button = tree.find("push button", T["add"], root=main)
    if button is None:
        raise Failure(f'no button "{T["add"]}"; labels: {label_texts(tree, main)}')
    click_node(desktop, tree, button)
    dialog = wait_for("the file chooser", lambda: tree.top_level(role="dialog"), 30)[0]
    title = dialog.name
    wait_for(f'keyboard focus on "{title}"', lambda: desktop.focused_window_name() == title, 30)
    desktop.xdotool("key", "ctrl+a")
    desktop.xdotool("type", "--delay", "5", path)
    editable = tree.pyatspi.STATE_EDITABLE
    wait_for("the chooser's file-name field to hold the path",
             lambda: [n for n in tree.nodes(dialog) if n.getRoleName() == "text" and n.getState().contains(editable)
                      and tree.text(n) == path], 30)
    accept = [n for n in tree.nodes(dialog) if n.getRoleName() == "push button" and n.name in ACCEPT]
    if not accept:
        raise Failure(f"no accept button in the chooser: {[n.name for n in tree.nodes(dialog)]}")
    # The completer's popup may cover the button for a moment: close it first.
    time.sleep(0.5)
    click_node(desktop, tree, accept[0])
    try:
        wait_for("the chooser to close", lambda: not tree.top_level(role="dialog"), 10)
    except Failure:
        click_node(desktop, tree, accept[0])
        wait_for("the chooser to close after a second click", lambda: not tree.top_level(role="dialog"), 20)


def slice_points(tree, track_frames, bpm):
    """Screen points on the overlay: one before Sample 0 and one inside each of the first two
    slices, laid out as the program does (bars of four beats from Sample 0, four-bar slices,
    or two-bar or one-bar ones for a track shorter than four complete bars)."""
    overlay = named(tree, T["waveform"])
    x, y, w, h = extents(tree, overlay)
    bar = 4 * RATE * 60 / bpm
    bars = int((track_frames - SAMPLE_ZERO) // bar)
    per_slice = 4 if bars >= 4 else 2 if bars >= 2 else 1
    if bars < 2 * per_slice:
        raise Failure(f"at {bpm} BPM the track holds {bars} bars: fewer than two slices")

    def at(frame):
        return x + w * frame / track_frames, y + h / 2
    return (at(SAMPLE_ZERO // 3), at(SAMPLE_ZERO + 0.5 * per_slice * bar),
            at(SAMPLE_ZERO + 1.5 * per_slice * bar))


def longest_gap(rec, start, end):
    """The longest run of digital silence on both channels in rec[start:end], and the
    recorded frame where it begins."""
    np = numpy()
    silent = np.max(np.abs(rec[start:end]), axis=1) == 0
    longest = run = 0
    where = None
    for i, quiet in enumerate(silent):
        run = run + 1 if quiet else 0
        if run > longest:
            longest, where = run, start + i - run + 1
    return longest, where


def run(executable):
    require_tools(SOUND_TOOLS)
    numpy()
    with tempfile.TemporaryDirectory(prefix="kvn-e2e-pointer-") as work, Desktop() as desktop:
        path = os.path.join(work, TRACK_NAME)
        track = make_track(path)
        step("start a PulseAudio server with a null sink")
        server = SoundServer(desktop)
        home = desktop.private_folder("user", work)
        step(f"start the program on display {desktop.display}")
        program, tree = start_program(desktop, executable, home, "program", server.client_env)

        step(f'add {TRACK_NAME} with pointer clicks on "{T["add"]}" and the chooser')
        add_with_pointer(desktop, tree, path)
        wait_for("the analysis", lambda: (row_meta(tree, TRACK_NAME) or "") not in BUSY_META + ("",)
                 and "BPM" in row_meta(tree, TRACK_NAME), 180, 1.0)
        print(f"   row: {row_meta(tree, TRACK_NAME)}")
        nothing_opened(tree)

        step("press Space: the track from Sample 0, and nothing opens")

        def space_recording():
            recording = server.record(os.path.join(work, "space.raw"))
            desktop.xdotool("key", "space")
            wait_for("Space to start playback", lambda: playing(tree), 10, 0.1)
            nothing_opened(tree)
            recording.wait_until_sound_lasts(2.0)
            desktop.xdotool("key", "space")
            wait_for("Space to stop playback", lambda: not playing(tree), 10, 0.1)
            return recording.stop()
        measured("Space after adding", space_recording,
                 lambda rec, underruns: check_playback_start(rec, underruns, track))

        step("Space after pointer clicks on the play button, waveform, zoom slider, a slice and the menu")
        click_node(desktop, tree, named(tree, T["play"]))
        wait_for("the play button to start playback", lambda: playing(tree), 10, 0.1)
        space_toggles(desktop, tree, "a click on the play button", False)

        bpm = float(row_meta(tree, TRACK_NAME).split(" BPM")[0])
        before_zero, first_slice, second_slice = slice_points(tree, len(track), bpm)
        click_at(desktop, *before_zero)
        space_toggles(desktop, tree, "a click on the waveform", True)
        space_toggles(desktop, tree, "a click on the waveform (again)", False)

        zoom = named(tree, T["zoom"])
        click_node(desktop, tree, zoom, 0.1)
        space_toggles(desktop, tree, "a click on the zoom slider", True)
        space_toggles(desktop, tree, "a click on the zoom slider (again)", False)
        # Back to the whole track, so the slices lie where they were measured.
        zoom_x, zoom_y, zoom_w, zoom_h = extents(tree, zoom)
        desktop.xdotool("mousemove", str(zoom_x + 2), str(zoom_y + zoom_h // 2), "click", "--repeat", "2", "1")
        time.sleep(0.5)

        click_at(desktop, *first_slice)
        wait_for("the slice to play", lambda: playing(tree), 10, 0.1)
        space_toggles(desktop, tree, "a click on a slice", False)

        arrows = [n for n in tree.find_all("push button", T["arrow"])]
        if not arrows:
            arrows = tree.find_all(None, T["arrow"])
        arrow = max(arrows, key=lambda n: extents(tree, n)[0])  # the editor's, right of the sidebar's
        click_node(desktop, tree, arrow)
        wait_for("the profile menu to open", lambda: tree.find_all("menu item"), 10, 0.1)
        click_node(desktop, tree, arrow)
        wait_for("the profile menu to close", lambda: not tree.find_all("menu item"), 10, 0.1)
        space_toggles(desktop, tree, "the export menu opened and closed with the pointer", True)
        space_toggles(desktop, tree, "the export menu (again)", False)

        step("switch from one slice to the other while it plays and record the switch")

        def switch_recording():
            recording = server.record(os.path.join(work, "switch.raw"))
            click_at(desktop, *first_slice)
            wait_for("the first slice to play", lambda: playing(tree), 10, 0.1)
            recording.wait_until_sound_lasts(1.5)
            click_at(desktop, *second_slice)
            time.sleep(1.5)
            desktop.xdotool("key", "space")
            wait_for("Space to stop the preview", lambda: not playing(tree), 10, 0.1)
            return recording.stop()

        def check_switch(rec, underruns):
            np = numpy()
            sounding = np.flatnonzero(np.max(np.abs(rec), axis=1) > 0)
            if sounding.size == 0:
                raise Failure("the switch recording is silent")
            gap, where = longest_gap(rec, int(sounding[0]), int(sounding[-1]) + 1)
            if gap:
                print(f"   the longest silence begins {(where - int(sounding[0])) / RATE:.3f} s after the first sound")
            print(f"   longest silence between the first and the last sounding frame: {gap} frames "
                  f"({gap / RATE * 1000:.2f} ms); one device block is {DEVICE_BLOCK} frames; "
                  f"the server reports {underruns} underruns")
            if gap > DEVICE_BLOCK:
                raise Failure(f"switching slices left {gap} frames ({gap / RATE * 1000:.1f} ms) of silence")
        measured("slice switch", switch_recording, check_switch)

        close(desktop, program)

        step("in English: add with the pointer, Space plays and stops, and after a click on play")
        T.update(TEXTS["en"])
        program = desktop.launch(executable, "en", desktop.private_folder("user-en", work), "program-en",
                                 server.client_env)
        tree = Accessibility(program.pid)
        wait_for(f'the window "{WINDOW_TITLE}"', lambda: tree.top_level(name=WINDOW_TITLE), 60)
        add_with_pointer(desktop, tree, path)
        wait_for("the analysis", lambda: "BPM" in (row_meta(tree, TRACK_NAME) or ""), 180, 1.0)
        nothing_opened(tree)
        space_toggles(desktop, tree, "adding the track", True)
        space_toggles(desktop, tree, "adding the track (again)", False)
        click_node(desktop, tree, named(tree, T["play"]))
        wait_for("the play button to start playback", lambda: playing(tree), 10, 0.1)
        space_toggles(desktop, tree, "a click on the play button", False)
        close(desktop, program)
        step("passed")


def close(desktop, program):
    step("close the window")
    close_and_expect_clean_exit(desktop, program, EXIT_TIMEOUT, one_window=False)


if __name__ == "__main__":
    sys.exit(run_script(run, __doc__))
