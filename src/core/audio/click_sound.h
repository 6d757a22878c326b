// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

namespace korvani {

// The metronome's click: a square wave, higher and louder on the first beat of a bar,
// shaped by a short exponential envelope. Times are seconds from the click's start.
inline constexpr double kAccentFrequency = 2400.0;
inline constexpr double kBeatFrequency = 1700.0;
inline constexpr double kAccentPeak = 0.78;
inline constexpr double kBeatPeak = 0.52;
inline constexpr double kClickFloor = 0.0001;   // level at the start and after the decay
inline constexpr double kClickAttack = 0.0015;  // floor to peak
inline constexpr double kClickDecayEnd = 0.065; // peak back to the floor
inline constexpr double kClickLength = 0.07;    // the voice stops here

double clickFrequency(bool accented);
double clickPeak(bool accented);

// Envelope gain `seconds` after the click's start: exponential from the floor to `peak`
// over the attack, exponential back to the floor by kClickDecayEnd, then the floor until
// the voice stops. Zero outside 0 … kClickLength.
double clickEnvelope(double seconds, double peak);

}  // namespace korvani
