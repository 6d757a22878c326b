// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/keycheck/key_check_detector.h"

#include "dsp/keycheck/progressive_key_detector.h"

namespace korvani {
namespace {

namespace kc = dsp::keycheck;

// Adapts the progressive key detector from dsp/keycheck to the KeyCheckDetector interface. The
// factory first checks the format and only then builds the wrapper, which passes samples straight
// through and turns the detector's numeric keys into names.
QByteArray nameOf(int key) {
    const std::string_view name = kc::keyName(key);
    return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
}

class ProgressiveDetector final : public KeyCheckDetector {
public:
    ProgressiveDetector(double sampleRate, int channelCount) : detector_(sampleRate, channelCount) {}
    void feed(std::span<const float> interleaved) override { detector_.feed(interleaved); }
    QByteArray currentKey() const override { return nameOf(detector_.currentKey()); }
    // Unlike currentKey() this is not const, because it finishes the detector; it belongs after
    // the last feed().
    QByteArray finalKey() override { return nameOf(detector_.finish()); }

private:
    kc::ProgressiveKeyDetector detector_;
};

}  // namespace

std::unique_ptr<KeyCheckDetector> makeProgressiveKeyDetector(double sampleRate, int channelCount) {
    // A format the detector refuses is the job's "cannot analyse", not an error.
    if (!kc::ProgressiveKeyDetector::accepts(sampleRate, channelCount)) return nullptr;
    return std::make_unique<ProgressiveDetector>(sampleRate, channelCount);
}

}  // namespace korvani
