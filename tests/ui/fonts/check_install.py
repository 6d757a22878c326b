#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Installs the build into a fresh prefix and checks what a desktop needs is there: the
program in its version folder with the `current` and bin/korvani links the updater switches,
a valid desktop entry whose Exec and Icon resolve, the icon in every size, and the licence
with the notices of the fonts. A second install into a DESTDIR checks that the links are
made there, relative, and not in the real prefix."""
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
PNG_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)

parser = argparse.ArgumentParser()
parser.add_argument("--cmake", required=True)
parser.add_argument("--build", required=True)
parser.add_argument("--version", required=True)
args = parser.parse_args()

problems = []


def png_size(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def program_tree_problems(root, where):
    """<root>/lib/korvani/<version>/korvani, `current` -> <version>, bin/korvani ->
    ../lib/korvani/current/korvani (the layout src/shell/update_install.h expects)."""
    found = []
    versioned = root / "lib" / "korvani" / args.version / "korvani"
    if not (versioned.is_file() and not versioned.is_symlink() and os.access(versioned, os.X_OK)):
        found.append(f"{where}lib/korvani/{args.version}/korvani: missing or not an executable file")
    links = {root / "lib" / "korvani" / "current": args.version,
             root / "bin" / "korvani": "../lib/korvani/current/korvani"}
    for link, target in links.items():
        name = f"{where}{link.relative_to(root)}"
        if not link.is_symlink():
            found.append(f"{name}: not a symbolic link")
        elif os.readlink(link) != target:
            found.append(f"{name}: points to {os.readlink(link)!r}, expected {target!r}")
    program = root / "bin" / "korvani"
    if not (program.is_file() and os.access(program, os.X_OK)):
        found.append(f"{where}bin/korvani: does not lead to an executable program")
    elif program.resolve() != versioned.resolve():
        found.append(f"{where}bin/korvani: leads to {program.resolve()}, not the installed version")
    return found


with tempfile.TemporaryDirectory(prefix="korvani-install-") as prefix:
    root = pathlib.Path(prefix)
    run = subprocess.run([args.cmake, "--install", args.build, "--prefix", prefix],
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"cmake --install failed:\n{run.stdout}{run.stderr}")

    problems += program_tree_problems(root, "")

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

with tempfile.TemporaryDirectory(prefix="korvani-destdir-") as destdir:
    staged_prefix = "/opt/korvani-staged"
    run = subprocess.run([args.cmake, "--install", args.build, "--prefix", staged_prefix],
                         capture_output=True, text=True, env={**os.environ, "DESTDIR": destdir})
    if run.returncode != 0:
        problems.append(f"cmake --install with DESTDIR failed:\n{run.stdout}{run.stderr}")
    else:
        problems += program_tree_problems(pathlib.Path(destdir + staged_prefix), "DESTDIR: ")
        if os.path.lexists(staged_prefix):
            problems.append(f"DESTDIR: {staged_prefix} was written outside the DESTDIR")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
