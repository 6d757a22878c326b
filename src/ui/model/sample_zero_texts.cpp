#include "ui/model/sample_zero_texts.h"

#include "core/base/rounding.h"

namespace korvani {

const std::vector<ThresholdChoice>& thresholdChoices() {
    static const std::vector<ThresholdChoice> choices = [] {
        std::vector<ThresholdChoice> list{
            {-72.0, QString::fromUtf8("−72 dB · empfindlich"), {}},
            {-60.0, QString::fromUtf8("−60 dB · normal"), {}},
            {-48.0, QString::fromUtf8("−48 dB · strikt"), {}},
        };
        for (auto& choice : list) choice.buttonText = choice.label.section(QString::fromUtf8("·"), 0, 0).trimmed();
        return list;
    }();
    return choices;
}

QString sampleZeroLine(const Track& track) {
    const double ms = track.hasAudio() && track.buffer->sampleRate > 0
                          ? static_cast<double>(track.start) / track.buffer->sampleRate * 1000.0
                          : 0.0;
    return QString::fromUtf8("Sample 0 automatisch · %1 ms entfernt").arg(formatFixedTwoDecimals(ms));
}

}  // namespace korvani
