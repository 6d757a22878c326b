// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Generated inputs for the rhythm comparison, written as mono 44100 Hz float32 files:
// click tracks at fixed and drifting tempi, a syncopated drum pattern, silence, noise and
// clicks interrupted by digital silence. The noise generator is seeded, so every run writes
// the same files.
//   node make_signals.js <out dir> [--ci]
'use strict';
const fs = require('fs');
const path = require('path');

const RATE = 44100;
const [outDir, ...flags] = process.argv.slice(2);
const ci = flags.includes('--ci');
fs.mkdirSync(outDir, { recursive: true });

let seed = 12345;
function random() {
  // xorshift32: deterministic white noise in [-1, 1)
  seed ^= seed << 13; seed >>>= 0;
  seed ^= seed >>> 17;
  seed ^= seed << 5; seed >>>= 0;
  return seed / 2147483648 - 1;
}

// A short decaying burst: noise plus a low thump, like a stick on a drum.
function addHit(x, at, gain, tone) {
  const start = Math.round(at * RATE);
  const len = Math.round(0.06 * RATE);
  for (let i = 0; i < len && start + i < x.length; i++) {
    if (start + i < 0) continue;
    const env = Math.exp(-i / (0.012 * RATE));
    const t = i / RATE;
    x[start + i] += gain * env * (0.5 * random() + 0.7 * Math.sin(2 * Math.PI * tone * t));
  }
}

function clicks(seconds, bpmAt, accentEvery = 4) {
  const x = new Float32Array(Math.round(seconds * RATE));
  let t = 0.25;
  let k = 0;
  while (t < seconds) {
    addHit(x, t, k % accentEvery === 0 ? 0.8 : 0.5, k % accentEvery === 0 ? 90 : 180);
    t += 60 / bpmAt(t);
    k++;
  }
  return x;
}

// Kick on 1 and the "and" of 2, snare on 2 and 4, offbeat hi-hats: a syncopated bar.
function pattern(seconds, bpm) {
  const x = new Float32Array(Math.round(seconds * RATE));
  const beat = 60 / bpm;
  for (let bar = 0; bar * 4 * beat < seconds; bar++) {
    const b0 = 0.1 + bar * 4 * beat;
    for (const k of [0, 1.5, 2.75]) addHit(x, b0 + k * beat, 0.9, 60);
    for (const s of [1, 3]) addHit(x, b0 + s * beat, 0.6, 220);
    for (let h = 0; h < 8; h++) addHit(x, b0 + (h + 0.5) * beat / 2, 0.15, 3000);
  }
  return x;
}

function noise(seconds, gain) {
  const x = new Float32Array(Math.round(seconds * RATE));
  for (let i = 0; i < x.length; i++) x[i] = gain * random();
  return x;
}

function gapped(seconds, bpm) {
  const x = clicks(seconds, () => bpm);
  // digital silence from 40 % to 60 % of the signal
  x.fill(0, Math.round(x.length * 0.4), Math.round(x.length * 0.6));
  return x;
}

function write(name, x) {
  fs.writeFileSync(path.join(outDir, name + '.f32'), Buffer.from(x.buffer));
}

const ciSet = {
  clicks_120: () => clicks(20, () => 120),
  clicks_93_5: () => clicks(20, () => 93.5),
  pattern_100: () => pattern(20, 100),
  drift_96_104: () => clicks(20, (t) => 96 + 8 * t / 20),
  silence: () => new Float32Array(10 * RATE),
};
const fullSet = {
  ...ciSet,
  clicks_60: () => clicks(30, () => 60),
  clicks_75: () => clicks(30, () => 75),
  clicks_128: () => clicks(30, () => 128),
  clicks_140: () => clicks(30, () => 140),
  clicks_174: () => clicks(30, () => 174),
  clicks_200: () => clicks(30, () => 200),
  clicks_120_long: () => clicks(30, () => 120, 3),
  drift_110_130: () => clicks(30, (t) => 110 + 20 * t / 30),
  drift_85_80: () => clicks(30, (t) => 85 - 5 * t / 30),
  pattern_87: () => pattern(30, 87),
  pattern_124: () => pattern(30, 124),
  pattern_150: () => pattern(30, 150),
  noise_loud: () => noise(20, 0.5),
  noise_quiet: () => noise(20, 0.001),
  gapped_110: () => gapped(30, 110),
  short_3s: () => clicks(3, () => 120),
};
for (const [name, make] of Object.entries(ci ? ciSet : fullSet)) write(name, make());
