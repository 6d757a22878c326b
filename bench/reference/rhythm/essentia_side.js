// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The reference side: runs essentia.js's RhythmExtractor2013 ("multifeature", tempo 40 to
// 240) and PercivalBpmEstimator (1024/2048/128/128, 40 to 240 BPM) on every section of a
// manifest (see run_comparison.py) and writes what they return as JSON, one entry per
// section in manifest order. A failure is recorded as { error } instead of a value.
//   node essentia_side.js <manifest.json> <out.json> [--timing]
'use strict';
const fs = require('fs');
const { Essentia, EssentiaWASM } = require('essentia.js');

const ess = new Essentia(EssentiaWASM);
const [manifestPath, outPath] = process.argv.slice(2);
const manifest = JSON.parse(fs.readFileSync(manifestPath, 'utf8'));

function readF32(file) {
  const b = fs.readFileSync(file);
  return new Float32Array(b.buffer, b.byteOffset, b.length / 4);
}

function beatTracker(samples) {
  const v = ess.arrayToVector(samples);
  try {
    const r = ess.RhythmExtractor2013(v, 240, 'multifeature', 40);
    const out = { bpm: r.bpm, confidence: r.confidence, ticks: Array.from(ess.vectorToArray(r.ticks)) };
    for (const k of ['ticks', 'estimates', 'bpmIntervals']) if (r[k] && r[k].delete) r[k].delete();
    return out;
  } catch (e) {
    return { error: String(e) };
  } finally {
    v.delete();
  }
}

function percival(samples) {
  const v = ess.arrayToVector(samples);
  try {
    return { bpm: ess.PercivalBpmEstimator(v, 1024, 2048, 128, 128, 240, 40, 44100).bpm };
  } catch (e) {
    return { error: String(e) };
  } finally {
    v.delete();
  }
}

const results = [];
let seconds = 0;
const began = process.hrtime.bigint();
for (const input of manifest.inputs) {
  const signal = readF32(input.file);
  for (const [start, end] of input.sections) {
    const samples = signal.subarray(start, end);
    seconds += samples.length / 44100;
    results.push({ name: input.name, start, end, beat: beatTracker(samples), percival: percival(samples) });
  }
}
const elapsed = Number(process.hrtime.bigint() - began) / 1e9;
fs.writeFileSync(outPath, JSON.stringify({ results, seconds, elapsed }));
