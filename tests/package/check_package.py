#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Runs scripts/package on the build and checks what it made: the Debian package holds the
updater's tree under /usr (the program in lib/korvani/<version>/, `current` and bin/korvani as
relative links), the desktop entry, every icon size and the notices; its Depends names the
libraries the program opens with dlopen as well as those dpkg-shlibdeps found; the update
archive holds the version folder's contents with the very program the package installs; and
with --sign, the signature verifies and the manifest offers the archive for this target."""
import argparse
import base64
import io
import json
import os
import pathlib
import subprocess
import sys
import tarfile
import tempfile

parser = argparse.ArgumentParser()
parser.add_argument("--source", required=True)
parser.add_argument("--build", required=True)
parser.add_argument("--version", required=True)
args = parser.parse_args()
version = args.version
problems = []


def run(*command, **kw):
    return subprocess.run(command, check=True, capture_output=True, **kw)


with tempfile.TemporaryDirectory(prefix="korvani-package-") as work:
    work = pathlib.Path(work)
    run("minisign", "-G", "-W", "-p", str(work / "test.pub"), "-s", str(work / "test.key"))
    made = subprocess.run([os.path.join(args.source, "scripts", "package"), "--sign", str(work / "test.key"),
                           "--url-base", "https://downloads.example/kvn/", args.build],
                          capture_output=True, text=True)
    if made.returncode != 0:
        sys.exit(f"scripts/package failed:\n{made.stdout}{made.stderr}")
    out = pathlib.Path(args.build) / "package"
    debs = list(out.glob(f"korvani_{version}_*.deb"))
    if len(debs) != 1:
        sys.exit(f"expected one korvani_{version}_<arch>.deb in {out}, found {debs}")
    deb = debs[0]

    # Contents: members with their kind and link target.
    listing = run("dpkg-deb", "--fsys-tarfile", str(deb)).stdout
    members = {m.name.removeprefix("./").rstrip("/"): m for m in tarfile.open(fileobj=io.BytesIO(listing))}
    program = f"usr/lib/korvani/{version}/korvani"
    expected_links = {"usr/lib/korvani/current": version, "usr/bin/korvani": "../lib/korvani/current/korvani"}
    if program not in members or not members[program].isfile() or not members[program].mode & 0o111:
        problems.append(f"package: {program} missing or not executable")
    for link, target in expected_links.items():
        member = members.get(link)
        if member is None or not member.issym() or member.linkname != target:
            problems.append(f"package: {link} should be a link to {target!r}, is {member and member.linkname!r}")
    wanted = ["usr/share/applications/org.korvani.kvn.desktop",
              "usr/share/icons/hicolor/scalable/apps/org.korvani.kvn.svg",
              "usr/share/doc/korvani/LICENSE", "usr/share/doc/korvani/inter.copyright",
              "usr/share/doc/korvani/ffmpeg.copyright", "usr/share/doc/korvani/qt6.copyright"]
    wanted += [f"usr/share/icons/hicolor/{s}x{s}/apps/org.korvani.kvn.png" for s in (16, 22, 24, 32, 48, 64, 128, 256, 512)]
    problems += [f"package: {path} missing" for path in wanted if path not in members]
    outside = [name for name in members if name and not name.startswith("usr")]
    if outside:
        problems.append(f"package: files outside /usr: {outside}")

    # Dependencies: the dlopen'd libraries and what the linker recorded.
    fields = run("dpkg-deb", "--field", str(deb), "Package", "Version", "Depends", "Recommends", text=True).stdout
    control = dict(line.split(": ", 1) for line in fields.strip().split("\n"))
    if control.get("Package") != "korvani" or control.get("Version") != version:
        problems.append(f"package: control says {control.get('Package')} {control.get('Version')}")
    depends = [d.strip().split(" ")[0] for d in control.get("Depends", "").split(",")]
    for package in ("libavformat59", "libavcodec59", "libswresample4", "libavutil57", "libarchive13",
                    "libqt6widgets6", "libqt6network6", "libsoxr0", "librtaudio6", "libsodium23", "libc6"):
        if package not in depends:
            problems.append(f"package: Depends lacks {package}: {control.get('Depends')}")

    if "qt6-translations-l10n" not in control.get("Recommends", ""):
        problems.append(f"package: Recommends lacks Qt's translations: {control.get('Recommends')}")

    # The update archive: the version folder's contents, the same program bytes as the package.
    target = "linux-" + {"amd64": "x86_64", "arm64": "aarch64"}.get(os.uname().machine, os.uname().machine)
    archive = out / f"korvani-{version}-{target}.tar.gz"
    if not archive.is_file():
        problems.append(f"{archive.name} missing")
    else:
        with tarfile.open(archive) as tar:
            names = tar.getnames()
            if names != ["korvani", "korvani-rtaudio.so"]:
                problems.append(f"update archive: members {names}, expected ['korvani', 'korvani-rtaudio.so']")
            member = tar.getmember("korvani") if "korvani" in names else None
            if member is not None:
                packaged = tarfile.open(fileobj=io.BytesIO(listing)).extractfile("./" + program)
                if tar.extractfile(member).read() != (packaged.read() if packaged else b""):
                    problems.append("update archive: its korvani differs from the package's")
                if not member.mode & 0o111 or member.uid != 0:
                    problems.append(f"update archive: korvani mode {oct(member.mode)} uid {member.uid}")
        check = subprocess.run(["minisign", "-V", "-p", str(work / "test.pub"), "-m", str(archive)],
                               capture_output=True, text=True)
        if check.returncode != 0 or f"version:{version}" not in check.stdout:
            problems.append(f"signature: {check.stdout}{check.stderr}".strip())
        manifest = json.loads((out / "latest.json").read_text())
        entry = manifest.get("platforms", {}).get(target, {})
        signature = (archive.parent / (archive.name + ".minisig")).read_bytes()
        if manifest.get("version") != version or entry.get("url") != f"https://downloads.example/kvn/{archive.name}" \
                or base64.b64decode(entry.get("signature", "")) != signature:
            problems.append(f"manifest: {manifest}")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
