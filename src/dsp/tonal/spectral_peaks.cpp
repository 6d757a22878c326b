#include "dsp/tonal/spectral_peaks.h"

#include <algorithm>
#include <cmath>

namespace korvani::dsp {
namespace {

struct Peak {
    float position;
    float magnitude;
};

// Vertex of the parabola through three bins (offset from the middle one).
void interpolate(float left, float middle, float right, int bin, float& value, float& position) {
    const float delta = static_cast<float>(0.5 * ((left - right) / (left - 2 * middle + right)));
    position = static_cast<float>(bin) + delta;
    value = static_cast<float>(middle - 0.25 * (left - right) * delta);
}

}  // namespace

Result<SpectralPeaks> SpectralPeaks::create(const SpectralPeaksParams& params) {
    if (params.maxPeaks < 1) return Result<SpectralPeaks>::failure(QStringLiteral("SpectralPeaks: maxPeaks must be at least 1"));
    if (!(params.sampleRate > 0)) return Result<SpectralPeaks>::failure(QStringLiteral("SpectralPeaks: sampleRate must be positive"));
    if (!(params.minFrequency >= 0) || !(params.minFrequency < params.maxFrequency))
        return Result<SpectralPeaks>::failure(
            QStringLiteral("PeakDetection: The minimum position has to be less than the maximum position"));
    return SpectralPeaks(params);
}

Status SpectralPeaks::compute(std::span<const float> a, Peaks& out) const {
    const int size = static_cast<int>(a.size());
    if (size < 2)
        return Status::failure(
            QStringLiteral("PeakDetection: The size of the array must be at least 2, for the peak detection to work"));

    const float range = static_cast<float>(params_.sampleRate / 2.0);
    const float minPos = static_cast<float>(params_.minFrequency);
    const float maxPos = static_cast<float>(params_.maxFrequency);
    const float threshold = static_cast<float>(params_.magnitudeThreshold);
    // The last bin lies at the Nyquist frequency.
    const float scale = range / static_cast<float>(size - 1);

    std::vector<Peak> peaks;
    // Round up so no peak lies below minFrequency.
    int i = std::max(0, static_cast<int>(std::ceil(minPos / scale)));
    if (i + 1 < size && a[i] > a[i + 1] && a[i] > threshold)
        peaks.push_back({static_cast<float>(i) * scale, a[i]});

    while (true) {
        while (i + 1 < size - 1 && a[i] >= a[i + 1]) ++i;  // down
        while (i + 1 < size - 1 && a[i] < a[i + 1]) ++i;   // up
        int j = i;
        while (j + 1 < size - 1 && a[j] == a[j + 1]) ++j;  // across a plateau

        if (j + 1 < size - 1 && a[j + 1] < a[j] && a[j] > threshold) {
            float bin = 0;
            float value = 0;
            if (j != i) {
                bin = static_cast<float>((i + j) * 0.5);
                value = a[i];
            } else {
                interpolate(a[j - 1], a[j], a[j + 1], j, value, bin);
            }
            const float position = bin * scale;
            if (position > maxPos) break;
            peaks.push_back({position, value});
        }
        i = j;

        if (i + 1 >= size - 1) {
            // The bin just before the last has no right neighbour to climb past.
            if (i == size - 2 && a[i - 1] < a[i] && a[i + 1] < a[i] && a[i] > threshold) {
                float bin = 0;
                float value = 0;
                interpolate(a[i - 1], a[i], a[i + 1], j, value, bin);
                peaks.push_back({bin * scale, value});
            }
            break;
        }
    }

    const float lastPos = maxPos / scale;
    if (static_cast<float>(size - 2) < lastPos && lastPos <= static_cast<float>(size - 1) && a[size - 1] > a[size - 2] &&
        a[size - 1] > threshold)
        peaks.push_back({static_cast<float>(size - 1) * scale, a[size - 1]});

    if (params_.orderBy == PeakOrder::Magnitude) {
        // Louder first; equal magnitudes keep the lower frequency first.
        std::sort(peaks.begin(), peaks.end(), [](const Peak& p, const Peak& q) {
            if (p.magnitude != q.magnitude) return p.magnitude > q.magnitude;
            return p.position < q.position;
        });
    }

    const std::size_t wanted = std::min(static_cast<std::size_t>(params_.maxPeaks), peaks.size());
    out.frequencies.resize(wanted);
    out.magnitudes.resize(wanted);
    for (std::size_t k = 0; k < wanted; ++k) {
        out.frequencies[k] = peaks[k].position;
        out.magnitudes[k] = peaks[k].magnitude;
    }
    return succeeded();
}

}  // namespace korvani::dsp
