# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Every text of the window in its language, and the user's file names as they are.

The window in German and in English, each through the states a user meets first: empty,
twelve tracks busy with rows scrolled out of view, ready with one that failed, an export menu
open, the key details open, About open. In each, every node of the accessibility tree,
showing or hidden, is read (name, description, text, value text) and none may be in the
other language. In English, files named like German texts of the program (Metronom.wav,
Bereit.flac, Drums entfernen.wav, Bereit.mp3) keep their names in the rows, the heading,
the failure notice, the export file name, the dragged file and the accessible names.

Usage: /usr/bin/python3 e2e_texts.py PATH/TO/korvani PATH/TO/text_leaks
"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (Accessibility, Desktop, Failure, WINDOW_TITLE, answer_file_dialog,  # noqa: E402
                             centre, click_centre, require_tools, run_script, wait_for)
from e2e_window import START_TIMEOUT, step  # noqa: E402

ANALYSIS_TIMEOUT = 400
TONE = ("0.15*sin(2*PI*110*t)+0.15*sin(2*PI*220*t)+0.12*sin(2*PI*261.63*t)+0.12*sin(2*PI*329.63*t)"
        "+0.5*exp(-60*mod(t,0.5))*sin(2*PI*1000*t)")
# Named like texts of the program: a translation that reached them would rename them.
NAMED_LIKE_TEXTS = ["Metronom.wav", "Bereit.flac", "Drums entfernen.wav"]
BROKEN = "Bereit.mp3"
PLAIN = [f"take {n:02d}.wav" for n in range(1, 9)]
WORDS = {
    "de": {"add": "Track hinzufügen", "profile": "Ziel-DAW wählen", "details": "Nächste und harmonisch passende Tonarten",
           "about": "Über & Lizenzen", "waiting": "Wartet auf Analyse", "ready": "11 bereit"},
    "en": {"add": "Add track", "profile": "Choose target DAW", "details": "Closest and harmonically compatible keys",
           "about": "About & licenses", "waiting": "Waiting for analysis", "ready": "11 ready"},
}


def make_fixtures(folder):
    paths = []
    for index, name in enumerate(NAMED_LIKE_TEXTS + PLAIN):
        path = os.path.join(folder, name)
        # The first track is long, so the queue behind it still waits while the busy window is
        # read, whatever the build type and the machine's speed: the analysis of twelve short
        # tracks in an optimised build could end before the reading did.
        seconds = 60 if index == 0 else 4
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                        "-i", f"aevalsrc='{TONE}':s=44100:d={seconds}", "-ac", "2", path], check=True, timeout=120)
        paths.append(path)
    broken = os.path.join(folder, BROKEN)
    with open(broken, "wb") as f:
        f.write(b"\x01\x02\x03\x04")
    paths.insert(3, broken)
    return paths


def user_data(paths):
    """The fixtures' names and bases, longest first: data, left out of the language check."""
    names = [os.path.basename(p) for p in paths]
    return sorted(set(names + [n.rsplit(".", 1)[0] for n in names]), key=len, reverse=True)


def node_texts(tree, node):
    """What a screen reader can read of one node."""
    texts = [("name", node.name), ("description", node.description)]
    if node.getRoleName() != "text":  # the tempo field holds a number the user typed
        texts.append(("text", tree.text(node)))
    try:
        value = node.queryValue()
        texts.append(("value text", getattr(value, "text", None) or value.get_text()))
    except Exception:
        pass
    return [(field, text) for field, text in texts if text]


def walk(tree):
    """Every node of the application, showing or hidden, with its texts."""
    found = []
    for node in tree.nodes(showing_only=False):
        try:
            role = node.getRoleName()
            found.extend((role, field, text) for field, text in node_texts(tree, node))
        except Exception:
            continue
    return found


# Licence names and their SPDX expressions read the same in every language.
LICENCE_NAMES = re.compile(r"GNU (Affero |Lesser )?General Public License|\b[\w.+]+-(only|or-later)\b|\b(AND|OR|WITH)\b")


def check_language(leaks_tool, language, state, texts, data):
    neutral = []
    for role, field, text in texts:
        for name in data:
            text = text.replace(name, "F")
        text = LICENCE_NAMES.sub("L", text)
        neutral.append((role, field, text.replace("\n", "\\n")))
    result = subprocess.run([leaks_tool, language], input="\n".join(t for _, _, t in neutral) + "\n",
                            capture_output=True, text=True, check=True, timeout=60)
    leaked = set(result.stdout.splitlines())
    bad = [f"{role} {field}: {text!r}" for role, field, text in neutral if text in leaked]
    print(f"   {state}: {len(texts)} texts read, {len(bad)} in the other language")
    if bad:
        raise Failure(f"{language} window, {state}: texts in the other language:\n  " + "\n  ".join(sorted(set(bad))))


def add_files(desktop, tree, words, paths):
    """All files at once through the chooser: its file-name field takes quoted names."""
    main = wait_for("the main window", lambda: tree.top_level(name=WINDOW_TITLE), START_TIMEOUT)[0]
    button = wait_for(f'the button "{words["add"]}"', lambda: tree.find("push button", words["add"], root=main), 30)
    click_centre(desktop, tree, button)
    answer_file_dialog(desktop, tree, " ".join(f'"{p}"' for p in paths), "the file chooser")


def rows(tree, names):
    return {n: tree.find("push button", n) for n in names}


def row_is_showing(tree, node):
    return node is not None and tree.is_showing(node)


def hidden_rows(tree, names):
    """The rows by name, and those the list has scrolled out of the window (Qt still calls
    them showing: they are visible widgets, only clipped)."""
    found = {node.name: node for node in tree.nodes(showing_only=False)
             if node.getRoleName() == "push button" and node.name in names}
    frame = tree.top_level(name=WINDOW_TITLE)[0].queryComponent().getExtents(tree.pyatspi.DESKTOP_COORDS)
    out = []
    for name, node in found.items():
        box = node.queryComponent().getExtents(tree.pyatspi.DESKTOP_COORDS)
        if box.y + box.height > frame.y + frame.height:
            out.append(name)
    return out, found


def press_and_walk(desktop, tree, leaks_tool, language, state, data, name, role_open, close_key="Escape"):
    button = wait_for(f'"{name}"', lambda: tree.find(name=name), 30)
    tree.press(button)
    wait_for(f"{state}", role_open, 30)
    check_language(leaks_tool, language, state, walk(tree), data)
    desktop.xdotool("key", close_key)


def english_names(desktop, tree, program, home, names):
    """Files named like texts keep their names in the English window."""
    step("English: the names of the user's files, everywhere")
    for name in NAMED_LIKE_TEXTS + [BROKEN]:
        if tree.find("push button", name) is None:
            raise Failure(f"no row named {name!r}")
    remove = tree.find("push button", f"Remove {BROKEN}")
    if remove is None:
        raise Failure(f'the failed row has no remove button "Remove {BROKEN}"')
    failed = tree.find("push button", BROKEN)
    reason = failed.description
    if not reason.startswith(f"{BROKEN}: No valid MP3 detected."):
        raise Failure(f"the failed row reads {reason!r}")
    notices = [n.name for n in tree.nodes(showing_only=False) if n.getRoleName() == "status bar" and n.name]
    if not any(n.startswith(f"{BROKEN}: ") for n in notices):
        raise Failure(f"no notice names {BROKEN}: {notices}")

    for name in NAMED_LIKE_TEXTS:
        base = name.rsplit(".", 1)[0]
        click_centre(desktop, tree, tree.find("push button", name))
        heading = wait_for(f"the heading {base!r}", lambda: tree.find("label", base), 30)
        export = wait_for(f"the export name of {name}",
                          lambda: [n for n in tree.find_all("label") if n.name.startswith(base + "_")
                                   and n.name.endswith("BPM.wav")], 30)
        print(f"   {name}: heading {heading.name!r}, export {export[0].name!r}")

    name = NAMED_LIKE_TEXTS[2]
    base = name.rsplit(".", 1)[0]
    row, zone = tree.find("push button", name), tree.find(name="Add audio files")
    (x, y), (zx, zy) = centre(tree, row), centre(tree, zone)
    desktop.xdotool("mousemove", str(x), str(y))
    desktop.xdotool("mousedown", "1")
    for i in range(1, 11):
        desktop.xdotool("mousemove", str(x + (zx - x) * i // 10), str(y + 20 + (zy - y) * i // 10))
    desktop.xdotool("mouseup", "1")

    def dragged():
        if program.process.poll() is not None:
            raise Failure(f"the program exited with {program.process.returncode}:\n{program.errors()}")
        return [f for folder, _, files in os.walk(home) if folder.endswith("dragged-exports") for f in files
                if f.endswith(".wav")]
    files = wait_for("the dragged export", dragged, 60)
    if not all(f.startswith(base + "_") for f in files):
        raise Failure(f"the dragged file of {name} is named {files}")
    print(f"   dragged {files[0]!r}")


def one_language(desktop, executable, leaks_tool, language, work, paths):
    words = WORDS[language]
    # Qt gives the application's node the program's path as its description: data too.
    data = sorted(set(user_data(paths) + [executable, os.path.abspath(executable), os.path.realpath(executable)]),
                  key=len, reverse=True)
    names = [os.path.basename(p) for p in paths]
    home = desktop.private_folder(f"user-{language}", work)
    step(f"{language}: start the program")
    program = desktop.launch(executable, language, home, f"program-{language}")
    tree = Accessibility(program.pid)
    wait_for("the window", lambda: tree.top_level(name=WINDOW_TITLE), START_TIMEOUT)
    check_language(leaks_tool, language, "empty", walk(tree), data)

    step(f"{language}: twelve tracks at once, busy, rows scrolled out of view")
    add_files(desktop, tree, words, paths)
    wait_for("twelve rows", lambda: len(hidden_rows(tree, names)[1]) == 12, 60)
    texts = walk(tree)
    hidden, _ = hidden_rows(tree, names)
    if not hidden:
        raise Failure("every row shows: none is scrolled out of view")
    if not any(text == words["waiting"] for _, _, text in texts):
        raise Failure(f'no row waits ("{words["waiting"]}"): the tracks were not busy when read')
    print(f"   rows out of view: {hidden}")
    check_language(leaks_tool, language, "twelve busy", texts, data)

    step(f"{language}: ready, with one failed")

    def ready():
        if program.process.poll() is not None:
            raise Failure(f"the program exited with {program.process.returncode}:\n{program.errors()}")
        return tree.find("label", words["ready"])
    wait_for(f'"{words["ready"]}"', ready, ANALYSIS_TIMEOUT, 1.0)
    check_language(leaks_tool, language, "ready and failed", walk(tree), data)

    step(f"{language}: export menu, key details, About, file chooser")
    press_and_walk(desktop, tree, leaks_tool, language, "export menu open", data, words["profile"],
                   lambda: len([n for n in tree.find_all("push button") if n.description]) >= 9)
    press_and_walk(desktop, tree, leaks_tool, language, "key details open", data, words["details"],
                   lambda: tree.find("dialog", words["details"]) is not None)
    press_and_walk(desktop, tree, leaks_tool, language, "About open", data, words["about"],
                   lambda: tree.find("dialog", words["about"]) is not None)
    # The window's own file chooser (this desktop offers none), showing the program's folder.
    press_and_walk(desktop, tree, leaks_tool, language, "file chooser open", data, words["add"],
                   lambda: tree.top_level(role="dialog"))
    wait_for("the file chooser to close", lambda: not tree.top_level(role="dialog"), 30)

    if language == "en":
        english_names(desktop, tree, program, home, names)
    for window in desktop.visible_windows(WINDOW_TITLE):
        desktop.close_window(window)
    if program.wait(60) is None:
        raise Failure("the program was still running 60 s after its window was closed")
    if program.sanitizer_reports():
        raise Failure("the program's sanitizers reported:\n" + program.errors())


def run(executable, leaks_tool):
    require_tools(("ffmpeg",))
    with tempfile.TemporaryDirectory(prefix="kvn-texts-") as work, Desktop() as desktop:
        paths = make_fixtures(work)
        for language in ("en", "de"):
            one_language(desktop, executable, leaks_tool, language, work, paths)
        step("passed")


if __name__ == "__main__":
    sys.exit(run_script(run, __doc__, programs=2))
