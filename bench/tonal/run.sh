#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

# Speed of the tonal stage against essentia.js on the same 4-minute signal, in one session:
#   bench/tonal/run.sh <release build dir> [audio.f32]
# Without an audio file the first corpus piece of at least 4 minutes is used
# (bench/reference/downloads/corpus), else the benchmark's own generated chords.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../common/stage_speed.sh"
build="$1"
audio="${2:-$(signal_of_4_minutes "$build" chords "$build/bench/tonal/generated.f32")}"
compare_stage "tonal stage" "$here/essentia_stage.js" "$build/bench/tonal/tonal_bench" KORVANI_TONAL_BENCH_AUDIO tonalStage "$audio"
