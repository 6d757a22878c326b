#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Installs the build into a fresh prefix and checks what a desktop needs is there: the
program, a valid desktop entry whose Exec and Icon resolve, the icon in every size, and the
licence with the notices of the fonts."""
import argparse
import configparser
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile

ICON = "org.korvani.kvn"
PNG_SIZES = (32, 128, 256)

parser = argparse.ArgumentParser()
parser.add_argument("--cmake", required=True)
parser.add_argument("--build", required=True)
args = parser.parse_args()

problems = []


def png_size(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


with tempfile.TemporaryDirectory(prefix="korvani-install-") as prefix:
    root = pathlib.Path(prefix)
    run = subprocess.run([args.cmake, "--install", args.build, "--prefix", prefix],
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"cmake --install failed:\n{run.stdout}{run.stderr}")

    program = root / "bin" / "korvani"
    if not (program.is_file() and os.access(program, os.X_OK)):
        problems.append("bin/korvani: missing or not executable")

    desktop = root / "share" / "applications" / f"{ICON}.desktop"
    if not desktop.is_file():
        problems.append(f"{desktop.relative_to(root)}: missing")
    else:
        validator = shutil.which("desktop-file-validate")
        if validator is None:
            problems.append("desktop-file-validate not found (scripts/setup installs desktop-file-utils)")
        else:
            check = subprocess.run([validator, str(desktop)], capture_output=True, text=True)
            if check.returncode != 0 or check.stdout.strip():
                problems.append(f"desktop-file-validate: {check.stdout}{check.stderr}".strip())
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(desktop, encoding="utf-8")
        group = entry["Desktop Entry"] if entry.has_section("Desktop Entry") else {}
        expected = {"Type": "Application", "Name": "Korvani", "Icon": ICON, "Terminal": "false"}
        for key, value in expected.items():
            if group.get(key) != value:
                problems.append(f"desktop entry: {key}={group.get(key)!r}, expected {value!r}")
        exec_program = (group.get("Exec") or "").split(" ")[0]
        if not (root / "bin" / exec_program).is_file():
            problems.append(f"desktop entry: Exec={group.get('Exec')!r} is not an installed program")
        categories = (group.get("Categories") or "").split(";")
        for category in ("AudioVideo", "Audio"):
            if category not in categories:
                problems.append(f"desktop entry: Categories lacks {category}")

    icons = root / "share" / "icons" / "hicolor"
    for size in PNG_SIZES:
        png = icons / f"{size}x{size}" / "apps" / f"{ICON}.png"
        if not png.is_file():
            problems.append(f"{png.relative_to(root)}: missing")
        elif png_size(png) != (size, size):
            problems.append(f"{png.relative_to(root)}: {png_size(png)} instead of {size}x{size}")
    svg = icons / "scalable" / "apps" / f"{ICON}.svg"
    if not svg.is_file() or b"<svg" not in svg.read_bytes():
        problems.append(f"{svg.relative_to(root)}: missing or not SVG")

    docs = root / "share" / "doc" / "korvani"
    for notice in ("LICENSE", "inter.copyright", "material-symbols.copyright"):
        if not (docs / notice).is_file():
            problems.append(f"share/doc/korvani/{notice}: missing")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
