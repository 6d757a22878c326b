#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

# Collects real music for the reference comparisons from the soundtracks that Debian's game
# and music packages ship (free licences), without installing them: each package is
# downloaded, unpacked into downloads/, and every piece of music of at least 30 seconds is decoded
# to mono 44100 Hz float32 (downloads/corpus/<source>__<name>.f32), the input both sides read.
# Audio never enters the repository.
set -euo pipefail
cd "$(dirname "$0")"
sources=(drascula-music asc-music neverball-data xmoto-data lincity-ng-data pingus-data
         frozen-bubble-data openarena-data extremetuxracer-data warzone2100-music
         colobot-common-sounds funnyboat solarwolf boswars-data)
mkdir -p downloads/debs downloads/pkgs downloads/corpus
for p in "${sources[@]}"; do
  if [ ! -d "downloads/pkgs/$p" ]; then
    (cd downloads/debs && apt-get download -qq "$p" >/dev/null 2>&1) || { echo "skip $p (not downloadable)"; continue; }
    deb=$(ls downloads/debs/${p}_*.deb | head -n1)
    mkdir -p "downloads/pkgs/$p" && dpkg-deb -x "$deb" "downloads/pkgs/$p"
  fi
done
# Decode every music file of 30 s or more (at most 6 per source, the first by name).
for dir in downloads/pkgs/*; do
  src=$(basename "$dir")
  find "$dir" -type f \( -iname '*.ogg' -o -iname '*.mp3' -o -iname '*.flac' -o -iname '*.opus' -o -iname '*.wav' \) -size +200k \
    | sort | while read -r f; do
      name="${src}__$(basename "${f%.*}" | tr -c 'A-Za-z0-9_\n-' '_')"
      out="downloads/corpus/$name.f32"
      [ -f "$out" ] && continue
      [ "$(ls downloads/corpus/${src}__* 2>/dev/null | wc -l)" -ge 6 ] && break
      dur=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$f" 2>/dev/null || echo 0)
      awk -v d="${dur:-0}" 'BEGIN{exit !(d>=30)}' || continue
      ffmpeg -v error -nostdin -i "$f" -ac 1 -ar 44100 -f f32le "$out" || rm -f "$out"
  done
done
ls downloads/corpus | sed 's/__.*//' | sort | uniq -c
echo "pieces: $(ls downloads/corpus | wc -l)"
