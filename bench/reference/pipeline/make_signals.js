// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Generated signals for the whole-pipeline ctest: short pieces with a clear tempo and key,
// written as mono 44100 Hz float32 files into <folder>.
//   node make_signals.js <folder>
'use strict';
const fs = require('fs');
const path = require('path');

const RATE = 44100;
const folder = process.argv[2];
fs.mkdirSync(folder, { recursive: true });

const midi = (n) => 440 * Math.pow(2, (n - 69) / 12);

// A chord pad (three partials per note) under a beat: a decaying low thump on every beat
// and a short noise tick between beats. `chords` are MIDI note lists, one per bar.
function piece(seconds, bpm, chords, seed) {
  const n = Math.round(seconds * RATE);
  const out = new Float32Array(n);
  const beat = 60 / bpm;
  let state = seed;
  const noise = () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 1073741824 - 1;
  };
  for (let i = 0; i < n; i++) {
    const t = i / RATE;
    const bar = Math.floor(t / (4 * beat)) % chords.length;
    let v = 0;
    for (const note of chords[bar]) {
      const f = midi(note);
      v += 0.08 * Math.sin(2 * Math.PI * f * t) + 0.03 * Math.sin(4 * Math.PI * f * t) + 0.015 * Math.sin(6 * Math.PI * f * t);
    }
    const inBeat = t % beat;
    v += 0.5 * Math.sin(2 * Math.PI * 55 * inBeat) * Math.exp(-inBeat * 25);
    const offBeat = (t + beat / 2) % beat;
    v += 0.15 * noise() * Math.exp(-offBeat * 120);
    out[i] = v;
  }
  return out;
}

const signals = {
  // A minor: i - iv - v - i, one tempo and one tonal section
  a_minor_120: piece(12, 120, [[57, 60, 64], [62, 65, 69], [64, 67, 71], [57, 60, 64]], 1),
  // D major: I - IV - V - I, two tempo sections and three tonal sections
  d_major_96: piece(40, 96, [[62, 66, 69], [67, 71, 74], [69, 73, 76], [62, 66, 69]], 2),
};
for (const [name, samples] of Object.entries(signals)) {
  fs.writeFileSync(path.join(folder, `${name}.f32`), Buffer.from(samples.buffer));
}
