// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The reference side: runs essentia.js on every section of a manifest (see
// run_comparison.py) and writes what it measured as JSON.
//   chroma: mean HPCP over the stage's own framing (4096/4096, Blackman-Harris 62),
//           index 0 = C;
//   keys:   KeyExtractor with the stage's parameters, per profile;
//   tuning: last value of TuningFrequencyExtractor, frame 16384 and 32768, per window.
// essentia.js's FrameCutter returns only one frame, so frames are cut here the way the
// standard FrameCutter cuts them (first frame centred on sample 0, zero padding, the last
// frame the first whose centre reaches the end).
'use strict';
const fs = require('fs');
const { Essentia, EssentiaWASM } = require('essentia.js');
const { readF32, meanChroma } = require('../essentia_chroma.js');

const ess = new Essentia(EssentiaWASM);
const [manifestPath, outPath] = process.argv.slice(2);
const manifest = JSON.parse(fs.readFileSync(manifestPath, 'utf8'));
const profiles = ['bgate', 'krumhansl', 'temperley'];
const chroma = (samples, reference) => meanChroma(ess, samples, reference);

function key(samples, reference, profile) {
  const v = ess.arrayToVector(samples);
  try {
    const r = ess.KeyExtractor(v, true, 4096, 2048, 36, 3500, 60, 25, 0.2, profile, 44100, 0.0001,
                               reference, 'cosine', 'hann');
    return { key: r.key, scale: r.scale, strength: r.strength };
  } catch (e) {
    return { error: String(e) };
  } finally {
    v.delete();
  }
}

function tuning(samples, frameSize) {
  const v = ess.arrayToVector(samples);
  const r = ess.TuningFrequencyExtractor(v, frameSize, 2048);
  const values = ess.vectorToArray(r.tuningFrequency);
  r.tuningFrequency.delete();
  v.delete();
  return values.length ? values[values.length - 1] : 0;
}

const results = [];
const started = process.hrtime.bigint();
for (const input of manifest.inputs) {
  const signal = readF32(input.file);
  for (const section of input.sections) {
    const samples = signal.subarray(section.start, section.end);
    const out = { input: input.name, start: section.start, end: section.end, reference: section.reference };
    out.chroma = chroma(samples, section.reference);
    out.keys = {};
    for (const p of profiles) out.keys[p] = key(samples, section.reference, p);
    out.tuning = section.windows.map(([s, e]) => {
      const w = signal.subarray(s, e);
      return { start: s, narrow: tuning(w, 16384), wide: tuning(w, 32768) };
    });
    results.push(out);
  }
}
const seconds = Number(process.hrtime.bigint() - started) / 1e9;
fs.writeFileSync(outPath, JSON.stringify({ side: 'essentia.js', version: ess.version, seconds, sections: results }));
