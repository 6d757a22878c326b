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

const ess = new Essentia(EssentiaWASM);
const [manifestPath, outPath] = process.argv.slice(2);
const manifest = JSON.parse(fs.readFileSync(manifestPath, 'utf8'));
const profiles = ['bgate', 'krumhansl', 'temperley'];

function readF32(file) {
  const b = fs.readFileSync(file);
  return new Float32Array(b.buffer, b.byteOffset, b.length / 4);
}

function frames(signal, frameSize, hopSize, visit) {
  const n = signal.length;
  if (n === 0) return;
  for (let start = -Math.floor((frameSize + 1) / 2); start < n; start += hopSize) {
    const frame = new Float32Array(frameSize);
    const from = Math.max(0, start);
    const to = Math.min(n, start + frameSize);
    frame.set(signal.subarray(from, to), from - start);
    visit(frame);
    if (to - start < frameSize && start + Math.floor(frameSize / 2) >= n) break;
  }
}

function chroma(samples, reference) {
  const sum = new Float64Array(12);
  let count = 0;
  frames(samples, 4096, 4096, (frame) => {
    const fv = ess.arrayToVector(frame);
    const w = ess.Windowing(fv, true, 4096, 'blackmanharris62', 0, true);
    const s = ess.Spectrum(w.frame, 4096);
    const p = ess.SpectralPeaks(s.spectrum, 0.0001, 3500, 60, 25, 'magnitude', 44100);
    const h = ess.HPCP(p.frequencies, p.magnitudes, true, 500, 0, 3500, false, 25, false, 'unitMax',
                       reference, 44100, 12, 'cosine', 1);
    const hpcp = ess.vectorToArray(h.hpcp);
    for (let b = 0; b < 12; b++) sum[(b + 9) % 12] += hpcp[b];
    count++;
    for (const v of [fv, w.frame, s.spectrum, p.frequencies, p.magnitudes, h.hpcp]) v.delete();
  });
  return count ? Array.from(sum, (v) => v / count) : null;
}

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
