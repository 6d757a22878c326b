// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// What every essentia.js side of our comparisons and benchmarks cuts and measures the same
// way: raw float32 signals, frames as the standard FrameCutter places them, and the mean
// chroma of the key stage. `ess` is the caller's Essentia instance.
'use strict';
const fs = require('fs');

function readF32(file) {
  const b = fs.readFileSync(file);
  return new Float32Array(b.buffer, b.byteOffset, b.length / 4);
}

// essentia.js's FrameCutter returns only the first frame: frames are cut here the way the
// standard FrameCutter cuts them (first frame centred on sample 0, zero padding, the last
// frame the first whose centre reaches the end).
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

// Mean HPCP over 4096-sample frames and hop (Blackman-Harris 62, spectral peaks, 12 bins
// with A at `reference`), index 0 = C; null without frames.
function meanChroma(ess, samples, reference) {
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

module.exports = { readF32, frames, meanChroma };
