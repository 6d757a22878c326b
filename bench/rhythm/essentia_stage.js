// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The tempo stage's Essentia work done with essentia.js, for the speed comparison: the four
// 30-second sections of a 4-minute signal (at the start, at the end and evenly between),
// each through RhythmExtractor2013 ("multifeature", 40 to 240 BPM) and PercivalBpmEstimator
// (1024/2048/128/128). Prints the wall and CPU seconds it took and the tempi.
'use strict';
const fs = require('fs');
const { Essentia, EssentiaWASM } = require('essentia.js');

const ess = new Essentia(EssentiaWASM);
const b = fs.readFileSync(process.argv[2]);
const signal = new Float32Array(b.buffer, b.byteOffset, Math.min(240 * 44100, b.length / 4));
const size = 30 * 44100;
const span = signal.length - size;

const started = process.hrtime.bigint();
const cpuStarted = process.cpuUsage();
const tempi = [];
for (let i = 0; i < 4; i++) {
  const start = Math.floor((span * i) / 3 + 0.5);
  const v = ess.arrayToVector(signal.subarray(start, start + size));
  const r = ess.RhythmExtractor2013(v, 240, 'multifeature', 40);
  const p = ess.PercivalBpmEstimator(v, 1024, 2048, 128, 128, 240, 40, 44100);
  tempi.push([r.bpm, p.bpm]);
  v.delete();
}
const seconds = Number(process.hrtime.bigint() - started) / 1e9;
const cpu = process.cpuUsage(cpuStarted);
console.log(JSON.stringify({ seconds, cpuSeconds: (cpu.user + cpu.system) / 1e6, tempi }));
