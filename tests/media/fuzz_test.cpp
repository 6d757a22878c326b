// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "media/audio_decoder.h"
#include "media/container_probe.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace korvani {
namespace {

using fixtures::tone;
using Bytes = std::vector<std::uint8_t>;

// Mutates small valid files of every container (flipped bytes, overwritten runs, inserted
// and removed stretches, cut tails) and runs probe and decode on each mutant. The result
// does not matter; returning does. Seeded, and bounded in iterations, so every run checks
// the same inputs in bounded time; raise KORVANI_FUZZ_ITERATIONS to search longer.
Bytes mutate(const Bytes& seed, std::mt19937& random) {
    Bytes bytes = seed;
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const std::size_t at = random() % bytes.size();
        switch (random() % 5) {
        case 0: bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
        case 1: bytes[at] = static_cast<std::uint8_t>(random()); break;
        case 2: {
            const std::size_t run = std::min<std::size_t>(bytes.size() - at, 1 + random() % 64);
            const std::uint8_t value = (random() % 2) != 0 ? 0xFF : 0x00;
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), run, value);
            break;
        }
        case 3: {
            Bytes insert(1 + random() % 32);
            for (auto& b : insert) b = static_cast<std::uint8_t>(random());
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), insert.begin(), insert.end());
            break;
        }
        default: bytes.resize(at); break;
        }
    }
    return bytes;
}

TEST(MediaFuzz, MutatedFilesNeverCrashOrHang) {
    const std::pair<const char*, QString> kSeeds[] = {
        {"f.wav", tone("fuzz.wav", 0.25, 22050, 2)},
        {"f.flac", tone("fuzz.flac", 0.25, 22050, 2)},
        {"f.ogg", tone("fuzz.ogg", 0.25, 22050, 2, {"-c:a", "libvorbis"})},
        {"f.opus", tone("fuzz.opus", 0.25, 48000, 2, {"-c:a", "libopus"})},
        {"f.m4a", tone("fuzz.m4a", 0.25, 22050, 2, {"-c:a", "aac", "-movflags", "+faststart"})},
        {"f.aac", tone("fuzz.aac", 0.25, 22050, 2, {"-c:a", "aac"})},
        {"f.mp3", tone("fuzz.mp3", 0.25, 22050, 2, {"-c:a", "libmp3lame"})},
        // Last, so the seeds above meet the same mutants as before. Refused by libavformat,
        // so every mutant reaches libvorbisfile.
        {"f.ogg", fixtures::framingPatchedVorbis(tone("fuzz.ogg", 0.25, 22050, 2, {"-c:a", "libvorbis"}))},
    };
    const int iterations = qEnvironmentVariableIsSet("KORVANI_FUZZ_ITERATIONS")
                               ? qEnvironmentVariableIntValue("KORVANI_FUZZ_ITERATIONS")
                               : 300;
    std::mt19937 random(20261215);
    for (const auto& [name, path] : kSeeds) {
        ASSERT_FALSE(path.isEmpty()) << name;
        const Bytes seed = fixtures::readBytes(path);
        for (int i = 0; i < iterations; ++i) {
            const Bytes mutant = mutate(seed, random);
            const auto info = probeContainer(mutant, QString::fromLatin1(name));
            const int rate = info.ok() && info->sampleRate >= 8000 && info->sampleRate <= 96000 ? info->sampleRate : 22050;
            // The limit keeps a mutant whose header now claims hours from decoding for long.
            const auto audio = decodeAudio(mutant, QString::fromLatin1(name), DecodeRequest{rate, 10 * rate, nullptr});
            if (audio.ok()) {
                ASSERT_GT(audio->frames(), 0);
                for (const auto& plane : audio->channels) ASSERT_EQ(static_cast<std::int64_t>(plane.size()), audio->frames());
            }
        }
    }
}

}  // namespace
}  // namespace korvani
