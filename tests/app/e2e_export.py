# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Exporting from the built program as a user does: add two tracks through the chooser, save
the selected one through "WAV exportieren" and the session through "Session als ZIP", each
through Qt's save dialog, and hold what lands on disk against what korvani-cli writes for the
same files: the WAV byte for byte, the ZIP entry by entry. The WAVs are also read on their
own here (RIFF chunks, format, length from Sample 0 on) and the archive with unzip.

Usage: /usr/bin/python3 e2e_export.py PATH/TO/korvani PATH/TO/korvani-cli
"""

import hashlib
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (Desktop, Failure, centre, close_and_expect_clean_exit, WINDOW_TITLE,  # noqa: E402
                             answer_file_dialog, require_tools, run_script, wait_for)
from e2e_window import add_and_analyse, label_texts, start_program, step  # noqa: E402

EXPORT_TIMEOUT = 120
EXIT_TIMEOUT = 60
RATE = 44100
# Two tracks with different names, lengths and lead-ins: 7 s from the first sample, and 6 s
# after a quarter second of silence, which the export must leave out.
TRACKS = (("groove one.wav", 7.0, 0.0), ("Groove Two (late).wav", 6.0, 0.25))
SELECTED = 1
READY = re.compile(r"^\d+(\.\d+)? BPM · [A-G]#? (Major|Minor)$")
EXPORT_WAV = "WAV exportieren"
EXPORT_ALL = "Session als ZIP"
SAVE_TITLE = "KVN-Export speichern"
ARCHIVE_NAME = "KVN-Session.zip"
DROP_ZONE = "Audiodateien hinzufügen"
# Qt's own dialogs speak the window's language too.
CHOOSER_WORDS = ("Öffnen", "Abbrechen", "Suchen in:", "Dateiname:")
SAVE_WORDS = ("Speichern", "Abbrechen", "Dateiname:")
REPLACE_QUESTION = "existiert bereits"
REPLACE_YES = "Ja"


def make_fixtures(folder):
    """An A minor chord under a click every half second (120 BPM), 44.1 kHz stereo WAV."""
    tone = ("0.15*sin(2*PI*110*t)+0.15*sin(2*PI*220*t)+0.12*sin(2*PI*261.63*t)+0.12*sin(2*PI*329.63*t)"
            "+0.5*exp(-60*mod(t,0.5))*sin(2*PI*1000*t)")
    files = []
    for name, seconds, lead in TRACKS:
        path = os.path.join(folder, name)
        delay = f",adelay={int(lead * 1000)}:all=1" if lead else ""
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                        "-i", f"aevalsrc='{tone}':s={RATE}:d={seconds}{delay}", "-ac", "2", "-c:a", "pcm_s16le", path],
                       check=True, timeout=120)
        files.append(path)
    return files


def sha(data):
    return hashlib.sha256(data).hexdigest()


def first_difference(a, b):
    """The first byte at which a and b differ, or None when they are equal."""
    if a == b:
        return None
    return next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def wav_facts(data, what):
    """Reads a WAV without the program's code: its chunks, format and frame count, and the
    peak of its first 10 ms as a fraction of full scale."""
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise Failure(f"{what} is not a RIFF/WAVE file (starts {data[:12]!r})")
    if struct.unpack_from("<I", data, 4)[0] != len(data) - 8:
        raise Failure(f"{what}: the RIFF size {struct.unpack_from('<I', data, 4)[0]} does not match "
                      f"the file's {len(data)} bytes")
    chunks, fmt, body = [], None, None
    at = 12
    while at + 8 <= len(data):
        ident, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        chunks.append(f"{ident.decode(errors='replace')}:{size}")
        payload = data[at + 8:at + 8 + size]
        if ident == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", payload)
        elif ident == b"data":
            body = payload
        at += 8 + size + (size & 1)
    if fmt is None or body is None:
        raise Failure(f"{what} lacks a fmt or data chunk: {chunks}")
    tag, channels, rate, _, align, bits = fmt
    if tag not in (1, 0xFFFE) or bits != 24 or channels != 2 or rate != RATE or align != 6:
        raise Failure(f"{what} is not 24-bit stereo PCM at {RATE} Hz: format {tag:#x}, {channels} channels, "
                      f"{rate} Hz, {bits} bits, block {align}")
    if len(body) % align:
        raise Failure(f"{what}: the data chunk ({len(body)} bytes) is not a whole number of frames")
    head = body[:RATE // 100 * align]
    peak = max((abs(int.from_bytes(head[i:i + 3], "little", signed=True)) for i in range(0, len(head), 3)), default=0)
    return {"chunks": chunks, "frames": len(body) // align, "peak": peak / (1 << 23)}


def source_frames(path):
    data = read(path)
    facts = {}
    at = 12
    while at + 8 <= len(data):
        ident, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        if ident == b"fmt ":
            facts["align"] = struct.unpack_from("<H", data, at + 8 + 12)[0]
        elif ident == b"data":
            facts["bytes"] = size
        at += 8 + size + (size & 1)
    return facts["bytes"] // facts["align"]


class Cli:
    """korvani-cli export, run in the test's own folders."""

    def __init__(self, executable, work):
        self.executable = executable
        self.env = {key: value for key, value in os.environ.items() if not key.startswith(("XDG_", "QT_", "DISPLAY"))}
        home = os.path.join(work, "cli-home")
        os.makedirs(os.path.join(home, "tmp"), exist_ok=True)
        self.env.update(HOME=home, TMPDIR=os.path.join(home, "tmp"), XDG_CONFIG_HOME=os.path.join(home, "config"),
                        LANG="C.UTF-8", LC_ALL="C.UTF-8")

    def export(self, files, target, zip_file=False, bpm=None, key=None):
        argv = [self.executable, "export", "--profile", "universal", "--headroom", "0"]
        if bpm is not None:
            argv += ["--bpm", bpm]
        if key is not None:
            argv += ["--key", key]
        argv += ["--zip" if zip_file else "--out", target, *files]
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=300)
        lines = [json.loads(line) for line in result.stdout.splitlines() if line.strip()]
        if result.returncode != 0 or len(lines) != len(files) or any(l.get("status") != "exported" for l in lines):
            raise Failure(f"korvani-cli export exited with {result.returncode}:\n{result.stdout}{result.stderr}")
        return lines


def window_values(name):
    """Tempo and key as the export name written by the window spells them:
    <base>_<Key-with-dashes, # as sharp>_<tempo, up to two decimals>BPM.wav."""
    match = re.fullmatch(r".*_([A-G](?:sharp)?-(?:Major|Minor))_(\d+(?:\.\d{1,2})?)BPM\.wav", name)
    if match is None:
        raise Failure(f"the proposed export name {name!r} does not end in _<key>_<tempo>BPM.wav")
    return match.group(2), match.group(1).replace("sharp", "#").replace("-", " ")


def notice_reads(tree, text):
    return any(node.getRoleName() == "status bar" and node.name == text for node in tree.nodes())


def dialog_words(tree, dialog):
    """The names of a dialog's buttons and labels, without their mnemonic marks."""
    return {n.name.replace("&", "") for n in tree.nodes(dialog) if n.getRoleName() in ("push button", "label") and n.name}


def expect_words(tree, dialog, words, what, screenshot=None, desktop=None):
    found = dialog_words(tree, dialog)
    missing = [w for w in words if w not in found]
    if missing:
        raise Failure(f"{what} lacks {missing}; it shows {sorted(found)}")
    if screenshot and desktop is not None:
        desktop.screenshot(screenshot, size=(1600, 1000))


def check_chooser_language(desktop, tree, shots):
    """Opens the file chooser from the add button, holds its words against the window's
    language and cancels it with Escape."""
    main = wait_for("the main window", lambda: tree.top_level(name=WINDOW_TITLE), EXPORT_TIMEOUT)[0]
    tree.press(tree.find("push button", "Track hinzufügen", root=main))
    dialog = wait_for("the file chooser", lambda: tree.top_level(role="dialog"), EXPORT_TIMEOUT)[0]
    wait_for("the chooser's buttons", lambda: "Öffnen" in dialog_words(tree, dialog), 30)
    expect_words(tree, dialog, CHOOSER_WORDS, "the file chooser",
                 shots and os.path.join(shots, "dialog-chooser-de.png"), desktop)
    wait_for(f'keyboard focus on "{dialog.name}"', lambda: desktop.focused_window_name() == dialog.name, 30)
    desktop.xdotool("key", "Escape")
    wait_for("the file chooser to close", lambda: not tree.top_level(role="dialog"), 30)


def save_over_existing(desktop, tree, program, target, shots):
    """Saves the session again onto `target`, which exists: Qt asks in German whether to
    replace it, and "Ja" replaces it."""
    tree.press(tree.find("push button", EXPORT_ALL))
    dialog = wait_for("the save dialog", lambda: tree.top_level(role="dialog"), EXPORT_TIMEOUT)[0]
    expect_words(tree, dialog, SAVE_WORDS, "the save dialog")
    answer_file_dialog(desktop, tree, target, "the save dialog", until_closed=False)

    def question():
        for window in tree.top_level():
            texts = [n.name for n in tree.nodes(window) if n.getRoleName() == "label"]
            if any(REPLACE_QUESTION in t for t in texts):
                return window
        return None
    box = wait_for(f'the question "… {REPLACE_QUESTION} …"', question, 30)
    expect_words(tree, box, (REPLACE_YES, "Nein"), "the replace question",
                 shots and os.path.join(shots, "dialog-replace-de.png"), desktop)
    tree.press(tree.find("push button", REPLACE_YES, root=box))
    wait_for("the save dialog to close", lambda: not tree.top_level(role="dialog"), 30)


def save_through_dialog(desktop, tree, program, target, expect_name):
    """Answers the save dialog with `target`; returns the name it proposed."""
    def dialog_up():
        if program.process.poll() is not None:
            raise Failure(f"the program exited with {program.process.returncode}:\n{program.errors()}")
        return tree.top_level(role="dialog")
    try:
        wait_for("the save dialog", dialog_up, EXPORT_TIMEOUT)
    except Failure as failure:
        raise Failure(f"{failure}; top-level windows: {[n.name for n in tree.top_level()]}; "
                      f"labels: {label_texts(tree)}; program errors:\n{program.errors()}") from None
    title, proposed = answer_file_dialog(desktop, tree, target, "the save dialog")
    print(f"   dialog {title!r} proposed {proposed}")
    if title != SAVE_TITLE:
        raise Failure(f"the save dialog is titled {title!r}, not {SAVE_TITLE!r}")
    if expect_name is not None and expect_name not in proposed:
        raise Failure(f"the save dialog proposed {proposed}, not {expect_name!r}")
    return proposed


def wait_saved(tree, program, path, notice):
    def saved():
        if program.process.poll() is not None:
            raise Failure(f"the program exited with {program.process.returncode}:\n{program.errors()}")
        return os.path.isfile(path) and notice_reads(tree, notice)
    try:
        wait_for(f'the notice "{notice}" and {path}', saved, EXPORT_TIMEOUT)
    except Failure as failure:
        notices = [n.name for n in tree.nodes() if n.getRoleName() == "status bar"]
        raise Failure(f"{failure}; file there: {os.path.isfile(path)}; notices: {notices}; "
                      f"program errors:\n{program.errors()}") from None


def drag_row_onto_drop_zone(desktop, tree, program, home, row_name):
    """Pulls a row out and drops it on the window's own drop zone, as a user dragging an
    export towards a DAW might drop it back by mistake; returns the dragged file's bytes."""
    row, zone = tree.find("push button", row_name), tree.find(name=DROP_ZONE)
    if row is None or zone is None:
        raise Failure(f"no row {row_name!r} or no drop zone {DROP_ZONE!r}; labels: {label_texts(tree)}")
    (x, y), (zx, zy) = centre(tree, row), centre(tree, zone)
    desktop.xdotool("mousemove", str(x), str(y))
    desktop.xdotool("mousedown", "1")
    for i in range(1, 11):  # past the drag distance first, then across
        desktop.xdotool("mousemove", str(x + (zx - x) * i // 10), str(y + 20 + (zy - y) * i // 10))
    desktop.xdotool("mousemove", str(zx), str(zy))
    desktop.xdotool("mouseup", "1")

    def written():
        if program.process.poll() is not None:
            raise Failure(f"the program exited with {program.process.returncode}:\n{program.errors()}")
        found = [os.path.join(folder, name) for folder, _, names in os.walk(home) if folder.endswith("dragged-exports")
                 for name in names if name.endswith(".wav")]
        return found if found else None
    files = wait_for("the dragged export in the per-user folder", written, EXPORT_TIMEOUT)
    if len(files) != 1:
        raise Failure(f"one drag wrote {len(files)} files: {files}")
    print(f"   dragged {os.path.basename(files[0])}")
    return os.path.basename(files[0]), read(files[0])


def run(executable, cli_executable):
    require_tools(("ffmpeg", "unzip"))
    with tempfile.TemporaryDirectory(prefix="kvn-export-") as work, Desktop() as desktop:
        files = make_fixtures(work)
        names = [os.path.basename(f) for f in files]
        cli = Cli(cli_executable, work)

        step("korvani-cli: the reference exports, with its own analysis")
        reference_dir = os.path.join(work, "cli-wav")
        reference = cli.export(files, reference_dir)
        for line in reference:
            print(f"   cli {os.path.basename(line['file'])}: {line['bpm']} BPM, {line['key']}, start {line['start']}"
                  f" -> {line['name']}")

        home = desktop.private_folder("user", work)
        out = os.path.join(work, "saved here")
        os.makedirs(out)
        step(f"start the program on display {desktop.display}")
        program, tree = start_program(desktop, executable, home, "program")
        shots = os.environ.get("KVN_DIALOG_SCREENSHOTS")
        step("the file chooser speaks German")
        check_chooser_language(desktop, tree, shots)
        add_and_analyse(desktop, tree, program, files, READY.match, "2 bereit")

        # The track added last, the one with the lead-in: the export must take the selected row.
        step(f'select {names[SELECTED]} and press "{EXPORT_WAV}"')
        tree.press(tree.find("push button", names[SELECTED]))
        wait_for(f"the row {names[SELECTED]} to be selected",
                 lambda: tree.find("push button", names[SELECTED]).getState().contains(tree.pyatspi.STATE_PRESSED), 30)
        button = tree.find("push button", EXPORT_WAV)
        if button is None:
            raise Failure(f'no button "{EXPORT_WAV}" in the editor; labels: {label_texts(tree)}')
        tree.press(button)
        wav_path = os.path.join(out, "single export.wav")
        proposed = save_through_dialog(desktop, tree, program, wav_path, None)
        proposed_name = next((p for p in proposed if p and p.endswith(".wav")), None)
        if proposed_name is None:
            raise Failure(f"the save dialog proposed no WAV name: {proposed}")
        wait_saved(tree, program, wav_path, f"WAV exportiert: {proposed_name}")

        step(f'press "{EXPORT_ALL}"')
        zip_path = os.path.join(out, "whole session.zip")
        button = tree.find("push button", EXPORT_ALL)
        if button is None:
            raise Failure(f'no button "{EXPORT_ALL}" in the session panel; labels: {label_texts(tree)}')
        tree.press(button)
        save_through_dialog(desktop, tree, program, zip_path, ARCHIVE_NAME)
        wait_saved(tree, program, zip_path, "ZIP exportiert.")
        first_archive = read(zip_path)
        os.truncate(zip_path, 0)

        step("save the session again over the same file: Qt asks in German, and yes replaces it")
        save_over_existing(desktop, tree, program, zip_path, shots)
        wait_for("the archive written again", lambda: os.path.getsize(zip_path) == len(first_archive), EXPORT_TIMEOUT)

        step(f"drag {names[SELECTED]} out and drop it on the window's own drop zone")
        dragged_name, dragged = drag_row_onto_drop_zone(desktop, tree, program, home, names[SELECTED])
        wait_for("the export buttons free again once the dragged file is written",
                 lambda: tree.find("push button", EXPORT_WAV).getState().contains(tree.pyatspi.STATE_ENABLED), 30)
        rows = [n.name for n in tree.find_all("push button") if n.name in names or n.name.endswith(".wav")]
        if sorted(rows) != sorted(names) or not any(n.name == "2 bereit" for n in tree.find_all("label")):
            raise Failure(f"dropping our own drag on the window changed the session: rows {rows}; "
                          f"labels: {label_texts(tree)}")

        step("close the window")
        close_and_expect_clean_exit(desktop, program, EXIT_TIMEOUT)

        step("the saved files read on their own")
        saved = read(wav_path)
        archive = read(zip_path)
        print(f"   window {os.path.basename(wav_path)}: {len(saved)} bytes, sha256 {sha(saved)}")
        print(f"   window {os.path.basename(zip_path)}: {len(archive)} bytes, sha256 {sha(archive)}")
        tested = subprocess.run(["unzip", "-t", zip_path], capture_output=True, text=True, timeout=60)
        print("\n".join("   " + line for line in tested.stdout.strip().splitlines()))
        if tested.returncode != 0:
            raise Failure(f"unzip -t failed with {tested.returncode}: {tested.stderr.strip()}")
        with zipfile.ZipFile(zip_path) as z:
            infos = z.infolist()
            entries = [(info.filename, z.read(info)) for info in infos]
        for info, (entry, data) in zip(infos, entries):
            print(f"   entry {entry}: {len(data)} bytes, sha256 {sha(data)}, method {info.compress_type}")
        if len(entries) != len(files):
            raise Failure(f"the archive holds {len(entries)} entries, not {len(files)}: {[e for e, _ in entries]}")
        if entries[SELECTED][0] != proposed_name or entries[SELECTED][1] != saved:
            raise Failure(f"the archive's entry {entries[SELECTED][0]!r} is not the single export {proposed_name!r} "
                          "byte for byte")

        if dragged_name != proposed_name or dragged != saved:
            raise Failure(f"the dragged {dragged_name!r} is not the single export {proposed_name!r} byte for byte")

        step("the window's tempo and key against korvani-cli's analysis")
        for i, (path, line, (entry, _)) in enumerate(zip(files, reference, entries)):
            bpm, key = window_values(entry)
            print(f"   {os.path.basename(path)}: window {bpm} BPM, {key}; cli {line['bpm']} BPM, {line['key']}")
            if line["name"] != entry:
                print(f"   korvani-cli's analysis differs ({line['name']!r} against {entry!r}); "
                      f"comparing against korvani-cli with --bpm {bpm} --key {key!r}")
                reference[i] = cli.export([path], os.path.join(work, f"cli-given-{i}"), bpm=bpm, key=key)[0]
                reference[i]["folder"] = os.path.join(work, f"cli-given-{i}")
        expected = [read(os.path.join(line.get("folder", reference_dir), line["name"])) for line in reference]

        step("the window's files against korvani-cli's")
        for line, data in zip(reference, expected):
            print(f"   cli {line['name']}: {len(data)} bytes, sha256 {sha(data)}")
        mismatch = first_difference(saved, expected[SELECTED])
        if mismatch is not None:
            raise Failure(f"the saved WAV differs from korvani-cli's from byte {mismatch} on "
                          f"({len(saved)} against {len(expected[SELECTED])} bytes)")
        for (entry, data), line, reference_bytes in zip(entries, reference, expected):
            if entry != line["name"]:
                raise Failure(f"the archive's entry {entry!r} is named {line['name']!r} by korvani-cli")
            mismatch = first_difference(data, reference_bytes)
            if mismatch is not None:
                raise Failure(f"the archive's {entry} differs from korvani-cli's from byte {mismatch} on "
                              f"({len(data)} against {len(reference_bytes)} bytes)")

        step("the exports are 24-bit stereo from Sample 0 on")
        for (name, _, lead), path, line, data in zip(TRACKS, files, reference, expected):
            facts = wav_facts(data, line["name"])
            frames = source_frames(path)
            print(f"   {line['name']}: chunks {facts['chunks']}, {facts['frames']} frames of {frames} "
                  f"from start {line['start']}, first 10 ms peak {facts['peak']:.3f}")
            if abs(line["start"] - lead * RATE) > RATE // 100:
                raise Failure(f"Sample 0 of {name} at frame {line['start']}, not within 10 ms of {lead * RATE:.0f}")
            if facts["frames"] != frames - line["start"]:
                raise Failure(f"{line['name']} holds {facts['frames']} frames, not the source's {frames} "
                              f"less the {line['start']} before Sample 0")
            if facts["peak"] < 0.1:
                raise Failure(f"{line['name']} does not start at the sound: "
                              f"its first 10 ms peak at {facts['peak']:.4f}")
        step("passed")


if __name__ == "__main__":
    sys.exit(run_script(run, __doc__, programs=2))
