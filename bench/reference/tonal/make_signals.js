// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Writes the generated comparison inputs as mono 44100 Hz float32 files into a folder:
// pure tones, major and minor chords in every key (with harmonics), detuned chords, noise
// and silence. `--ci` writes the small fixed subset the ctest compares.
'use strict';
const fs = require('fs');
const path = require('path');

const rate = 44100;
const [outDir, mode] = [process.argv[2], process.argv[3]];
if (!outDir) {
  console.error('usage: make_signals.js <outDir> [--ci]');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

// Deterministic noise (xorshift32), so every run compares the same signals.
function noiseSource(seed) {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13; s >>>= 0; s ^= s >>> 17; s ^= s << 5; s >>>= 0;
    return s / 4294967296 * 2 - 1;
  };
}

// Notes with a few harmonics and a slow amplitude swell, so frames differ.
function chord(freqs, seconds, { harmonics = 4, level = 0.15, noise = 0, seed = 7 } = {}) {
  const n = Math.round(seconds * rate);
  const x = new Float32Array(n);
  const rnd = noiseSource(seed);
  for (let i = 0; i < n; i++) {
    const t = i / rate;
    const env = 0.8 + 0.2 * Math.sin(2 * Math.PI * 0.25 * t);
    let v = 0;
    for (const f of freqs) {
      for (let h = 1; h <= harmonics; h++) {
        if (f * h > 20000) break;
        v += Math.sin(2 * Math.PI * f * h * t + h) / (h * h);
      }
    }
    x[i] = level * env * v + noise * rnd();
  }
  return x;
}

const names = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];
const midiHz = (m, a4 = 440) => a4 * Math.pow(2, (m - 69) / 12);
const triad = (root, minor, a4) => [0, minor ? 3 : 4, 7, 12].map((d) => midiHz(48 + root + d, a4));

const signals = [];
const add = (name, data) => signals.push({ name, data });
const ci = mode === '--ci';
const seconds = ci ? 8 : 20;

add('tone_a440', chord([440], seconds, { harmonics: 1, level: 0.5 }));
add('tone_c_432', chord([midiHz(60, 432)], seconds, { harmonics: 3 }));
for (let root = 0; root < 12; root += ci ? 5 : 1) {
  for (const minor of [false, true]) {
    add(`chord_${names[root].replace('#', 's')}_${minor ? 'minor' : 'major'}`, chord(triad(root, minor, 440), seconds));
  }
}
// Progressions (I-IV-V-I and i-iv-V-i) so the key is more than one chord.
for (const [root, minor] of ci ? [[2, false], [9, true]] : [[0, false], [2, false], [7, false], [9, true], [4, true], [11, true]]) {
  const quarter = seconds / 4;
  const parts = [[0, minor], [5, minor], [7, false], [0, minor]].map(([d, m]) => chord(triad((root + d) % 12, m, 440), quarter));
  const x = new Float32Array(parts.reduce((a, p) => a + p.length, 0));
  let o = 0;
  for (const p of parts) { x.set(p, o); o += p.length; }
  add(`progression_${names[root].replace('#', 's')}_${minor ? 'minor' : 'major'}`, x);
}
for (const cents of ci ? [30, -20] : [30, -20, 12, -45, 48]) {
  const a4 = 440 * Math.pow(2, cents / 1200);
  add(`detuned_${cents > 0 ? 'p' : 'm'}${Math.abs(cents)}_G_major`, chord(triad(7, false, a4), seconds));
}
add('noisy_F_major', chord(triad(5, false, 440), seconds, { noise: 0.05, seed: 3 }));
add('noise', chord([], seconds, { noise: 0.3, seed: 11 }));
add('silence', new Float32Array(Math.round(seconds * rate)));

for (const { name, data } of signals) {
  fs.writeFileSync(path.join(outDir, `${name}.f32`), Buffer.from(data.buffer));
}
console.log(`${signals.length} signals in ${outDir}`);
