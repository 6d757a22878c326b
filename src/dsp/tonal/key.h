#pragma once

#include "core/base/result.h"

#include <QString>
#include <QStringList>

#include <array>
#include <span>
#include <vector>

namespace korvani::dsp {

// Essentia's defaults for a plain Key run on one profile.
struct KeyParams {
    QString profileType = QStringLiteral("bgate");
    bool usePolyphony = true;
    bool useThreeChords = true;
    int numHarmonics = 4;
    double slope = 0.6;
    int pcpSize = 36;  // only a hint: the size of the given profile wins
};

struct KeyResult {
    QString key;    // "A", "Bb", "B", "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab"
    QString scale;  // "major" or "minor"
    double strength = 0;
    double firstToSecondRelativeStrength = 0;
};

// Key by correlating a pitch class profile, bin 0 = A, with a major and a minor profile
// turned to every tonic (Krumhansl–Schmuckler; Temperley, "What's key for key?", Music
// Perception 17(1), 1999; the "bgate" profiles from Faraldo, Jordà & Herrera, "A
// multi-profile method for key estimation in EDM", AES Semantic Audio 2017). With polyphony
// each profile degree becomes a chord with harmonics (Gómez 2006). Profiles are stretched
// to the PCP size by linear interpolation between semitones.
class Key {
public:
    // Fails for an unknown profile type.
    static Result<Key> create(const KeyParams& params);

    // Fails for a PCP whose size is not a positive multiple of 12. A constant PCP
    // correlates with nothing: it gives A minor with strength -1, as the reference does.
    Result<KeyResult> compute(std::span<const float> pcp) const;

    static QStringList profileTypes();

private:
    struct Profiles {
        std::vector<float> major;
        std::vector<float> minor;
        float majorMean = 0;
        float minorMean = 0;
        float majorNorm = 0;
        float minorNorm = 0;
    };

    Key(std::array<float, 12> major, std::array<float, 12> minor) : major_(major), minor_(minor) {}
    Profiles stretched(int pcpSize) const;

    std::array<float, 12> major_;
    std::array<float, 12> minor_;
};

// The summary step of the key extractor over a run of PCP frames: their mean, scaled to a
// peak of 1 with bins under `threshold` zeroed (when threshold > 0), then, with
// `detuningCorrection`, turned by one sub-semitone bin so that the peak sits on a tempered
// bin (Faraldo et al., ECIR 2016). Fails without frames.
Result<std::vector<float>> averagePcp(const std::vector<std::vector<float>>& frames, double threshold,
                                      bool detuningCorrection);

}  // namespace korvani::dsp
