// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-FileCopyrightText: 2006-2021 Music Technology Group, Universitat Pompeu Fabra
// SPDX-License-Identifier: AGPL-3.0-or-later
//
// Follows Essentia's Key (src/algorithms/tonal/key.cpp, AGPL-3.0) and the frame averaging of
// its KeyExtractor step by step so that their results match; only three of its profiles.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvani::dsp {

enum class KeyProfile { Bgate, Krumhansl, Temperley };

inline constexpr std::array<KeyProfile, 3> kKeyProfiles = {KeyProfile::Bgate, KeyProfile::Krumhansl,
                                                           KeyProfile::Temperley};

// "bgate", "krumhansl", "temperley": the reference's names, under which results are recorded.
std::string_view keyProfileName(KeyProfile profile);

// The reference's defaults for a plain Key run on one profile.
struct KeyParams {
    KeyProfile profile = KeyProfile::Bgate;
    bool usePolyphony = true;
    bool useThreeChords = true;
    int numHarmonics = 4;  // >= 1, with polyphony
    double slope = 0.6;    // >= 0, with polyphony
};

struct KeyResult {
    std::string key;    // "A", "Bb", "B", "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab"
    std::string scale;  // "major" or "minor"
    double strength = 0;
    double firstToSecondRelativeStrength = 0;
};

// Key by correlating a pitch class profile, bin 0 = A, with a major and a minor profile
// turned to every tonic (Krumhansl–Schmuckler; Temperley, "What's key for key? The
// Krumhansl-Schmuckler key-finding algorithm reconsidered", Music Perception 17(1), 1999; the
// "bgate" profiles from Faraldo, Jordà & Herrera, "A multi-profile method for key estimation
// in EDM", AES Semantic Audio 2017). With polyphony each profile degree becomes a chord with
// harmonics (Gómez 2006). Profiles are stretched to the PCP size by linear interpolation
// between semitones.
//
// Throws std::invalid_argument for parameters outside their ranges and, from compute(), for a
// PCP whose size is not a positive multiple of 12.
class Key {
public:
    explicit Key(const KeyParams& params);

    // A constant PCP correlates with nothing: it gives A minor with strength -1, as the
    // reference does.
    KeyResult compute(std::span<const float> pcp) const;

private:
    struct Profiles {
        std::vector<float> major;
        std::vector<float> minor;
        float majorMean = 0;
        float minorMean = 0;
        float majorNorm = 0;
        float minorNorm = 0;
    };

    Profiles stretched(int pcpSize) const;

    std::array<float, 12> major_{};
    std::array<float, 12> minor_{};
};

struct AveragePcpParams {
    double threshold = 0.2;  // [0, 1]; bins below it (after scaling to a peak of 1) become 0, 0 keeps all
    bool detuningCorrection = true;
};

// The summary step of the key extractor over a run of PCP frames: their mean, scaled to a
// peak of 1 with bins under the threshold zeroed, then, with detuning correction, turned by
// one sub-semitone bin so that the peak sits on a tempered bin (Faraldo et al., "Key
// estimation in electronic dance music", ECIR 2016). Throws std::invalid_argument without
// frames or for a threshold outside its range.
std::vector<float> averagePcp(const std::vector<std::vector<float>>& frames, const AveragePcpParams& params);

}  // namespace korvani::dsp
