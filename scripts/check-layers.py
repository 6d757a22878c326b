#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Fails when a source file under src/ includes a header from a layer listed after its own in
src/CMakeLists.txt, when a pure layer (core/) uses threads or file I/O, or when a layer below
the widgets uses Qt Widgets. Prints every offending line."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
src = root / "src"

listing = (src / "CMakeLists.txt").read_text()
block = re.search(r"set\(KORVANI_LAYERS(.*?)\n\)", listing, re.S).group(1)
layers = [line.split("#")[0].strip() for line in block.splitlines()]
layers = [layer for layer in layers if layer]
rank = {layer: i for i, layer in enumerate(layers)}

WIDGET_LAYERS = ("ui", "shell", "app")
PURE_LAYERS = ("core/",)
# Under ui/ but below the widgets: the models they draw and the translation they call.
QTCORE_ONLY_LAYERS = ("ui/model", "ui/i18n")
THREADS_OR_IO = re.compile(r"<(thread|mutex|shared_mutex|condition_variable|future|semaphore|stop_token|fstream|filesystem|"
                           r"QThread\w*|QMutex|QFile|QDir|QSaveFile|QTemporaryFile|QSettings|QProcess|QtConcurrent\w*)>")
WIDGETS = re.compile(r"<(QtWidgets/\w+|QWidget|QApplication|QDialog|QFileDialog|QMainWindow|QLabel|QPushButton|QPainter)>")
INCLUDE = re.compile(r'^\s*#\s*include\s+([<"])([^>"]+)[>"]')


def layer_of(path: str):
    best = None
    for layer in layers:
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


problems = []
for file in sorted(src.rglob("*")):
    if file.suffix not in (".h", ".cpp") or not file.is_file():
        continue
    relative = file.relative_to(src).as_posix()
    own = layer_of(relative)
    if own is None:
        problems.append(f"src/{relative}: in no layer of src/CMakeLists.txt")
        continue
    for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        quote, target = match.groups()
        where = f"src/{relative}:{number}: {line.strip()}"
        if quote == '"':
            other = layer_of(target)
            if other is not None and rank[other] > rank[own]:
                problems.append(f"{where}  ({own} must not use {other}, which comes after it)")
        if own.startswith(PURE_LAYERS) and THREADS_OR_IO.match("<" + target + ">"):
            problems.append(f"{where}  ({own} is pure: no threads and no I/O)")
        if not own.startswith(WIDGET_LAYERS) and WIDGETS.match("<" + target + ">"):
            problems.append(f"{where}  ({own} is below the widgets)")
        if own in QTCORE_ONLY_LAYERS and WIDGETS.match("<" + target + ">"):
            problems.append(f"{where}  ({own} is QtCore only)")

for problem in problems:
    print(problem)
print(f"layers: {len(layers)}, problems: {len(problems)}")
sys.exit(1 if problems else 0)
