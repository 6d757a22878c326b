#include "jobs/keycheck/key_check_detector.h"

#include "dsp/keycheck/progressive_key_detector.h"

namespace korvani {
namespace {

namespace kc = dsp::keycheck;

QByteArray nameOf(int key) {
    const std::string_view name = kc::keyName(key);
    return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
}

class ProgressiveDetector final : public KeyCheckDetector {
public:
    explicit ProgressiveDetector(std::unique_ptr<kc::ProgressiveKeyDetector> detector) : detector_(std::move(detector)) {}
    void feed(std::span<const float> interleaved) override { detector_->feed(interleaved); }
    QByteArray currentKey() const override { return nameOf(detector_->currentKey()); }
    QByteArray finalKey() override { return nameOf(detector_->finish()); }

private:
    std::unique_ptr<kc::ProgressiveKeyDetector> detector_;
};

}  // namespace

std::unique_ptr<KeyCheckDetector> makeProgressiveKeyDetector(double sampleRate, int channelCount) {
    auto detector = kc::ProgressiveKeyDetector::create(sampleRate, channelCount);
    if (!detector) return nullptr;
    return std::make_unique<ProgressiveDetector>(std::move(detector));
}

}  // namespace korvani
