// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The WAV encoder with the metadata of every export profile, then the file read back by the
// decoder the import uses: its RIFF chunks must add up to the file, and it must hold exactly
// the frames from Sample 0, each sample the 24-bit value the encoding rules give.
#include "fuzz_support.h"

#include "core/audio/export_profiles.h"
#include "core/audio/wav_encoder.h"
#include "core/audio/wav_export_metadata.h"
#include "media/audio_decoder.h"

#include <algorithm>
#include <cmath>

using namespace korvani;

namespace {

// Reads four bytes as a little-endian number, from the highest down: 24 08 00 00 (hex) gives
// 0x824, or 2084. The caller makes sure that `at + 3` lies inside the data.
std::uint32_t le32(const QByteArray& data, qsizetype at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(data[at + i]);
    return value;
}

// The 24-bit value the encoder writes for `sample`, as the decoder gives it back.
float quantised(float sample, double gain) {
    // std::clamp would pass a NaN through, so it is turned into silence first.
    if (std::isnan(sample)) return 0.0f;
    const double x = std::clamp(static_cast<double>(sample) * gain, -1.0, 1.0);
    // The scale differs by sign because 24 bits reach from -8388608 to 8388607. Halves round up:
    // 0.5 becomes 4194303.5, then 4194304.
    const double n = std::floor((x < 0 ? x * 8388608.0 : x * 8388607.0) + 0.5);
    // Both signs are divided by 8388608, so a full-scale 1.0 comes back slightly below 1. A float
    // holds every 24-bit integer exactly, which allows the comparison with == at the end.
    return static_cast<float>(n / 8388608.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Reader in({data, size});
    // Bit 0 picks the channels, bits 1-2 the headroom, bits 3-4 the rate, bits 5-6 the gain, and
    // bit 7 plants a NaN. So 0x8B means stereo, -6, 44100 Hz, gain 1 and a NaN.
    const std::uint8_t mode = in.byte();
    const int channels = 1 + (mode & 1);
    constexpr double kHeadrooms[] = {0, -6, -8, -3};
    const double headroom = kHeadrooms[(mode >> 1) & 3];
    constexpr int kRates[] = {8000, 44100, 48000, 96000};
    const int rate = kRates[(mode >> 3) & 3];
    const auto profiles = exportProfiles();
    const QString profile = profiles[in.byte() % profiles.size()].id;
    const double bpm = in.u16() / 100.0;
    constexpr const char* kKeys[] = {"", "A Minor", "C# Major", "Bb Minor", "H Dur"};
    const QString key = QString::fromLatin1(kKeys[in.byte() % 5]);
    const std::size_t nameLength = in.byte() % 24;
    QByteArray nameBytes;
    for (std::size_t i = 0; i < nameLength; ++i) nameBytes.append(static_cast<char>(in.byte()));
    const QString name = QString::fromUtf8(nameBytes);
    constexpr float kGains[] = {1.0f, 0.5f, 4.0f, 1e19f};
    // Taken last, because it uses up the rest of the input, to at most 65536 samples.
    const std::vector<float> all = in.samples(kGains[(mode >> 5) & 3], 1 << 16);
    const std::size_t frames = all.size() / static_cast<std::size_t>(channels);
    // The code below divides by `frames` and indexes the middle frame, so it needs at least one.
    if (frames == 0) return 0;
    std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels), std::vector<float>(frames));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            planes[static_cast<std::size_t>(c)][i] = all[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
    // The reader yields finite samples only, so the encoder's NaN case has to be planted by hand.
    if (mode & 0x80) planes[0][frames / 2] = std::numeric_limits<float>::quiet_NaN();
    const std::vector<ChannelView> views(planes.begin(), planes.end());
    // Uses the mode byte a second time; it exists because there are frames. The remainder keeps
    // the start below `frames`, so at least one frame is written: byte 200 with 60 frames starts
    // at 20.
    const std::int64_t start = static_cast<std::int64_t>(data[0] % frames);

    const auto metadata = wavExportMetadata(profile, bpm, key, static_cast<double>(frames), static_cast<double>(start), rate, name);
    const auto file = encodeWav(views, rate, static_cast<double>(start), headroom, metadata);
    // Computed apart from the encoder with the same arguments, both to compare failures and to
    // predict each sample below.
    const auto gain = exportGain(views, static_cast<double>(start), headroom);
    fuzz::require(file.ok() == gain.ok(), "the encoder fails exactly when the gain does");
    if (!file) return 0;

    const QByteArray& bytes = *file;
    // The RIFF size leaves out the first 8 bytes, the tag and the size field itself.
    fuzz::require(bytes.size() >= 44 && le32(bytes, 4) == static_cast<std::uint32_t>(bytes.size() - 8), "RIFF size");
    qsizetype at = 12;
    std::uint32_t dataSize = 0;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t chunkSize = le32(bytes, at + 4);
        if (bytes.mid(at, 4) == "data") dataSize = chunkSize;
        // Chunks of odd length carry a pad byte that their size does not count: a size of 5 moves
        // on by 14.
        at += 8 + chunkSize + (chunkSize % 2);
    }
    // Equality catches both stray bytes after the last chunk and a chunk that claims more than the
    // file holds.
    fuzz::require(at == bytes.size(), "the chunks end at the file's end");
    const auto written = static_cast<std::size_t>(static_cast<std::int64_t>(frames) - start);
    // Three bytes per sample: 10 stereo frames from frame 4 on give 6 * 2 * 3 = 36 bytes.
    fuzz::require(dataSize == written * static_cast<std::size_t>(channels) * 3, "data size");

    const auto back = decodeAudio({reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())},
                                  QStringLiteral("export.wav"), DecodeRequest{rate, -1, nullptr});
    fuzz::require(back.ok(), "the written file decodes");
    fuzz::require(back->channelCount() == channels && back->frames() == static_cast<std::int64_t>(written), "frames from Sample 0");
    // The decoded file begins at Sample 0, so its frame i is matched with source frame i + start.
    for (int c = 0; c < channels; ++c)
        for (std::size_t i = 0; i < written; ++i)
            fuzz::require(back->channels[static_cast<std::size_t>(c)][i] ==
                              quantised(planes[static_cast<std::size_t>(c)][i + static_cast<std::size_t>(start)], *gain),
                          "each sample is its 24-bit value");
    return 0;
}
