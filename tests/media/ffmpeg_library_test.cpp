// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "media/ffmpeg_library.h"

#include "media/audio_decoder.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <latch>
#include <optional>
#include <thread>

namespace korvani {
namespace {

bool isLoaded(const char* soname) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
}

TEST(FfmpegLibrary, ResolvesEveryFunction) {
    const auto library = openFfmpeg(kFfmpegSonames);
    ASSERT_TRUE(library.ok()) << qPrintable(library.message());
#define KORVANI_EXPECT_RESOLVED(from, name) EXPECT_NE(library->name, nullptr) << #name;
    KORVANI_FFMPEG_FUNCTIONS(KORVANI_EXPECT_RESOLVED)
#undef KORVANI_EXPECT_RESOLVED
}

TEST(FfmpegLibrary, LoadsOnceAndKeepsTheAnswer) {
    const auto first = loadFfmpeg();
    ASSERT_TRUE(first.ok()) << qPrintable(first.message());
    const auto second = loadFfmpeg();
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*first, *second);
}

TEST(FfmpegLibrary, MissingLibraryFailsWithTheLoadersText) {
    FfmpegSonames sonames = kFfmpegSonames;
    sonames.avcodec = "libkorvani-no-such-codec.so.1";
    const auto library = openFfmpeg(sonames);
    ASSERT_FALSE(library.ok());
    EXPECT_TRUE(library.message().contains(QLatin1String("libkorvani-no-such-codec.so.1"))) << qPrintable(library.message());
}

// A library of the wrong kind (or an older one) opens but lacks the functions: that must fail
// at load time, naming the function, rather than crash at the call.
TEST(FfmpegLibrary, LibraryWithoutTheFunctionsFails) {
    FfmpegSonames sonames = kFfmpegSonames;
    sonames.avformat = kFfmpegSonames.avutil;
    const auto library = openFfmpeg(sonames);
    ASSERT_FALSE(library.ok());
    EXPECT_TRUE(library.message().contains(QLatin1String("av_find_best_stream"))) << qPrintable(library.message());
}

// Runs in a process of its own where FFmpeg is not loaded yet (checked, so a link that brings
// it back at start-up fails here), and decodes from two threads that start together, so both
// race into the first load. Exits 0 when both decodes succeed with the same audio as a third
// made once the load is over.
[[noreturn]] void decodeFromTwoThreadsAtFirstUse(const QString& path) {
    if (isLoaded(kFfmpegSonames.avcodec) || isLoaded(kFfmpegSonames.avformat)) {
        std::fputs("FFmpeg was loaded before the first decode\n", stderr);
        std::exit(2);
    }
    const auto bytes = fixtures::readBytes(path);
    const DecodeRequest request{48000, -1, nullptr};
    std::latch start(2);
    std::optional<Result<DecodedAudio>> results[2];
    auto decode = [&](int which) {
        start.arrive_and_wait();
        results[which].emplace(decodeAudio(bytes, QStringLiteral("lazy-load.flac"), request));
    };
    std::thread first(decode, 0);
    std::thread second(decode, 1);
    first.join();
    second.join();

    const auto reference = decodeAudio(bytes, QStringLiteral("lazy-load.flac"), request);
    if (!reference) {
        std::fprintf(stderr, "decoding after the load failed: %s\n", qPrintable(reference.message()));
        std::exit(3);
    }
    for (const auto& result : results) {
        if (!*result) {
            std::fprintf(stderr, "decoding during the first load failed: %s\n", qPrintable(result->message()));
            std::exit(4);
        }
        if ((*result)->sampleRate != reference->sampleRate || (*result)->channels != reference->channels) {
            std::fputs("decoding during the first load gave other audio\n", stderr);
            std::exit(5);
        }
    }
    // Two seconds of stereo at 44.1 kHz, resampled to 48 kHz.
    if (reference->channelCount() != 2 || std::abs(reference->frames() - 96000) > 96) {
        std::fprintf(stderr, "unexpected audio: %d channels, %lld frames\n", reference->channelCount(),
                     static_cast<long long>(reference->frames()));
        std::exit(6);
    }
    std::exit(0);
}

// "DeathTest": gtest runs these first; the threadsafe style starts the child as a fresh process.
TEST(FfmpegLibraryDeathTest, TwoThreadsDecodeAtTheFirstLoad) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString path = fixtures::tone("lazy-load.flac", 2.0, 44100, 2);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EXIT(decodeFromTwoThreadsAtFirstUse(path), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace korvani
