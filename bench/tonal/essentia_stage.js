// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The tonal stage's Essentia work done with essentia.js, for the speed comparison: per
// 15-second section the tuning extractor at two frame sizes on every audible 5-second
// window, the section chroma (4096/4096, Blackman-Harris 62, HPCP), and the key extractor
// with three profiles when the chroma is tonal enough. Prints the wall and CPU seconds it took.
'use strict';
const fs = require('fs');
const { Essentia, EssentiaWASM } = require('essentia.js');
const { meanChroma } = require('../reference/essentia_chroma.js');

const ess = new Essentia(EssentiaWASM);
const b = fs.readFileSync(process.argv[2]);
const signal = new Float32Array(b.buffer, b.byteOffset, Math.min(240 * 44100, b.length / 4));
const rate = 44100;

function sections(length, seconds) {
  const size = Math.max(1, Math.round(rate * seconds));
  const out = [];
  for (let s = 0; s < length; s += size) out.push([s, Math.min(length, s + size)]);
  if (out.length > 1 && out[out.length - 1][1] - out[out.length - 1][0] < rate * 3) {
    out.pop();
    out[out.length - 1][1] = length;
  }
  return out;
}
const audible = (x) => x.length > 0 && x.reduce((a, v) => a + v * v, 0) / x.length > 1e-8;

function lastTuning(x, frameSize) {
  const v = ess.arrayToVector(x);
  const r = ess.TuningFrequencyExtractor(v, frameSize, 2048);
  const values = ess.vectorToArray(r.tuningFrequency);
  r.tuningFrequency.delete();
  v.delete();
  return values[values.length - 1];
}

const chroma = (x, reference) => meanChroma(ess, x, reference);

const started = process.hrtime.bigint();
const cpuStarted = process.cpuUsage();
let keyRuns = 0;
for (const [s, e] of sections(signal.length, 15)) {
  const section = signal.subarray(s, e);
  if (!audible(section)) continue;
  const readings = [];
  for (const [ws, we] of sections(section.length, 5)) {
    const w = section.subarray(ws, we);
    if (!audible(w)) continue;
    readings.push([lastTuning(w, 16384), lastTuning(w, 32768)]);
  }
  // The reference pitch choice is cheap bookkeeping; 440 keeps the work the same.
  const c = chroma(section, 440);
  const peak = Math.max(...c);
  const classes = c.filter((v) => v >= 0.2 * peak).length;
  const contrast = peak / (c.reduce((a, v) => a + v, 0) / 12);
  if (peak > 0 && classes >= 3 && contrast >= 1.3) {
    const v = ess.arrayToVector(section);
    for (const profile of ['bgate', 'krumhansl', 'temperley']) {
      ess.KeyExtractor(v, true, 4096, 2048, 36, 3500, 60, 25, 0.2, profile, 44100, 0.0001, 440, 'cosine', 'hann');
      keyRuns++;
    }
    v.delete();
  }
}
const seconds = Number(process.hrtime.bigint() - started) / 1e9;
const cpu = process.cpuUsage(cpuStarted);
console.log(JSON.stringify({ seconds, cpuSeconds: (cpu.user + cpu.system) / 1e6, keyRuns }));
