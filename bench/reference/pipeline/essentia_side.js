// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The reference side of the whole-pipeline comparison: runs the analysis job's measuring
// steps with essentia.js on every input of a manifest (mono 44100 Hz float32 files) and
// writes the raw detector outputs as JSON. The decisions (section summaries, key votes,
// tuning pooling, practical tempo) are left to pipeline_records.cpp, which feeds these
// outputs into our own decision code.
//
// Per input:
//   tempo:  the tempo sections (at most four windows of 30 s; the whole signal under 40 s),
//           each with RhythmExtractor2013 ("multifeature", 40 to 240) and
//           PercivalBpmEstimator (1024 / 2048 / 128 / 128, 40 to 240 BPM);
//   tonal:  15-second sections; per audible section the last value of
//           TuningFrequencyExtractor at frame 16384 and 32768 (hop 2048) on every audible
//           5-second window, the section's reference pitch from those, the mean HPCP chroma
//           at that reference and, when the chroma is tonal enough, KeyExtractor with the
//           profiles "bgate", "krumhansl" and "temperley".
// The few steps that decide what runs next (audibility, section cutting, the local tuning
// for the reference pitch, the tonal-content gate) are written out here; the composer
// checks the reference pitch against its own.
//
//   node essentia_side.js <manifest.json> <out.json> [--tempo <rhythm essentia.json>]
// --tempo takes the beat tracker's and the second method's outputs from an earlier run of
// the rhythm comparison (rhythm/essentia_side.js, same sections and parameters) wherever
// it holds the same input and section, which saves more than half of the time.
'use strict';
const fs = require('fs');
const { Essentia, EssentiaWASM } = require('essentia.js');
const { readF32, meanChroma } = require('../essentia_chroma.js');

const ess = new Essentia(EssentiaWASM);
const RATE = 44100;
const PROFILES = ['bgate', 'krumhansl', 'temperley'];
const [manifestPath, outPath, ...options] = process.argv.slice(2);
const manifest = JSON.parse(fs.readFileSync(manifestPath, 'utf8'));
const earlierTempo = new Map();
if (options[0] === '--tempo') {
  for (const r of JSON.parse(fs.readFileSync(options[1], 'utf8')).results) {
    earlierTempo.set(`${r.name}:${r.start}:${r.end}`, { beat: r.beat, percival: r.percival });
  }
}

const chroma = (samples, reference) => meanChroma(ess, samples, reference);
const roundHalfUp = (x) => Math.floor(x + 0.5);
const finiteOrNull = (x) => (Number.isFinite(x) ? x : null);

function tempoSections(length) {
  if (length === 0) return [];
  const count = Math.min(4, Math.max(1, Math.floor(length / RATE / 20)));
  if (count === 1) return [[0, length]];
  const size = Math.max(1, Math.min(roundHalfUp(RATE * 30), Math.floor(length / count)));
  const span = length - size;
  const out = [];
  for (let i = 0; i < count; i++) {
    const start = roundHalfUp((span * i) / (count - 1));
    out.push([start, Math.min(length, start + size)]);
  }
  return out;
}

function tonalSections(length, seconds) {
  const size = Math.max(1, roundHalfUp(RATE * seconds));
  const out = [];
  for (let s = 0; s < length; s += size) out.push([s, Math.min(length, s + size)]);
  if (out.length > 1 && out[out.length - 1][1] - out[out.length - 1][0] < RATE * 3) {
    out.pop();
    out[out.length - 1][1] = length;
  }
  return out;
}

function audible(samples) {
  if (samples.length === 0) return false;
  let sum = 0;
  for (let i = 0; i < samples.length; i++) sum += samples[i] * samples[i];
  return sum / samples.length > 1e-8;
}

const cents = (f) => 1200 * Math.log2(f / 440);
const wrap = (v) => ((((v + 50) % 100) + 100) % 100) - 50;
const usable = (x) => Number.isFinite(x) && x > 0;

function finalTuning(value) {
  return usable(value) ? value : 0;
}

function consistentTuning(narrow, wide) {
  if (!usable(narrow) || !usable(wide)) return 0;
  const d = wrap(cents(wide) - cents(narrow));
  return Math.abs(d) <= 5 ? narrow * Math.pow(2, d / 2400) : 0;
}

// The weighted medoid on the cent circle; 440 when nothing was measured or it varies.
function referencePitch(measurements) {
  const points = [];
  const weights = [];
  for (const m of measurements) {
    if (!usable(m.frequency) || !usable(m.weight)) continue;
    points.push(wrap(cents(m.frequency)));
    weights.push(m.weight);
  }
  if (points.length === 0) return 440;
  const distance = (a, b) => Math.abs(wrap(a - b));
  let chosen = 0;
  let best = Infinity;
  for (let i = 0; i < points.length; i++) {
    let sum = 0;
    for (let j = 0; j < points.length; j++) sum += distance(points[i], points[j]) * weights[j];
    if (sum < best) {
      best = sum;
      chosen = i;
    }
  }
  let spread = 0;
  for (const p of points) spread = Math.max(spread, distance(p, points[chosen]));
  return spread > 10 ? 440 : 440 * Math.pow(2, points[chosen] / 1200);
}

function activeDuration(samples) {
  let active = 0;
  for (let s = 0; s < samples.length; s += 4096) {
    const block = samples.subarray(s, Math.min(samples.length, s + 4096));
    if (audible(block)) active += block.length;
  }
  return active / RATE;
}

function errorText(e) {
  return typeof e === 'number' ? `essentia.js exception ${e}` : String(e && e.message ? e.message : e);
}

function beatTracker(samples) {
  const v = ess.arrayToVector(samples);
  try {
    const r = ess.RhythmExtractor2013(v, 240, 'multifeature', 40);
    const out = { bpm: finiteOrNull(r.bpm), confidence: finiteOrNull(r.confidence),
                  ticks: Array.from(ess.vectorToArray(r.ticks)) };
    for (const k of ['ticks', 'estimates', 'bpmIntervals']) if (r[k] && r[k].delete) r[k].delete();
    return out;
  } catch (e) {
    return { error: errorText(e) };
  } finally {
    v.delete();
  }
}

function percival(samples) {
  const v = ess.arrayToVector(samples);
  try {
    return { bpm: finiteOrNull(ess.PercivalBpmEstimator(v, 1024, 2048, 128, 128, 240, 40, RATE).bpm) };
  } catch (e) {
    return { error: errorText(e) };
  } finally {
    v.delete();
  }
}

function lastTuning(samples, frameSize) {
  const v = ess.arrayToVector(samples);
  try {
    const r = ess.TuningFrequencyExtractor(v, frameSize, 2048);
    const values = ess.vectorToArray(r.tuningFrequency);
    r.tuningFrequency.delete();
    return { value: values.length ? finiteOrNull(values[values.length - 1]) : null };
  } catch (e) {
    return { error: errorText(e) };
  } finally {
    v.delete();
  }
}

function tonalContentWarrantsKeys(values) {
  if (!values) return false;
  const peak = Math.max(...values);
  if (!(peak > 0)) return false;
  const pitchClasses = values.filter((v) => v >= 0.2 * peak).length;
  const contrast = peak / (values.reduce((a, b) => a + b, 0) / 12);
  return pitchClasses >= 3 && contrast >= 1.3;
}

function key(samples, reference, profile) {
  const v = ess.arrayToVector(samples);
  try {
    const r = ess.KeyExtractor(v, true, 4096, 2048, 36, 3500, 60, 25, 0.2, profile, RATE, 0.0001,
                               reference, 'cosine', 'hann');
    return { key: r.key, scale: r.scale, strength: finiteOrNull(r.strength) };
  } catch (e) {
    return { error: errorText(e) };
  }
  finally {
    v.delete();
  }
}

function tonalSection(signal, start, end) {
  const samples = signal.subarray(start, end);
  const out = { start, end };
  if (!audible(samples)) {
    out.silent = true;
    return out;
  }
  out.windows = [];
  const measurements = [];
  for (const [ws, we] of tonalSections(end - start, 5)) {
    const window = samples.subarray(ws, we);
    if (!audible(window)) continue;
    const entry = { start: start + ws, end: start + we };
    const narrow = lastTuning(window, 16384);
    const wide = narrow.error ? null : lastTuning(window, 32768);
    if (narrow.error || wide.error) {
      entry.error = narrow.error || wide.error;
    } else {
      entry.narrow = narrow.value;
      entry.wide = wide.value;
      const measured = consistentTuning(finalTuning(narrow.value), finalTuning(wide.value));
      if (measured !== 0) measurements.push({ frequency: measured, weight: activeDuration(window) });
    }
    out.windows.push(entry);
  }
  out.reference = referencePitch(measurements);
  try {
    out.chroma = chroma(samples, out.reference);
  } catch (e) {
    out.chromaError = errorText(e);
    return out;
  }
  if (tonalContentWarrantsKeys(out.chroma)) {
    out.keys = PROFILES.map((profile) => Object.assign({ profile }, key(samples, out.reference, profile)));
  }
  return out;
}

const results = [];
const began = process.hrtime.bigint();
for (const input of manifest.inputs) {
  const signal = readF32(input.file);
  const t0 = process.hrtime.bigint();
  const cpu0 = process.cpuUsage();
  const tempo = tempoSections(signal.length).map(([start, end]) => {
    const earlier = earlierTempo.get(`${input.name}:${start}:${end}`);
    if (earlier) return Object.assign({ start, end, reused: true }, earlier);
    const samples = signal.subarray(start, end);
    return { start, end, beat: beatTracker(samples), percival: percival(samples) };
  });
  const tonal = tonalSections(signal.length, 15).map(([start, end]) => tonalSection(signal, start, end));
  const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
  const cpu = process.cpuUsage(cpu0);
  const cpuSeconds = (cpu.user + cpu.system) / 1e6;
  results.push({ name: input.name, file: input.file, length: signal.length, seconds, cpuSeconds, tempo, tonal });
  if (manifest.verbose) process.stderr.write(`${input.name}: ${seconds.toFixed(1)} s\n`);
  // Written after every input, so a long corpus run can be compared before it ends.
  const elapsed = Number(process.hrtime.bigint() - began) / 1e9;
  fs.writeFileSync(outPath, JSON.stringify({ version: ess.version, elapsed, results }));
}
