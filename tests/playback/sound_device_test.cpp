// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The sound device's module is looked for next to the program. A test program has none beside
// it, as a damaged install would not: opening the device then fails with the program's own
// "no audio output", the text the playback notice shows, and every later try says the same.
#include "playback/playback_texts.h"
#include "playback/rtaudio_output.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

TEST(SoundDevice, AMissingModuleIsNoAudioOutput) {
    preloadSoundDevice();  // a load under way when open() comes is waited for
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Result<std::unique_ptr<RtAudioOutput>> opened = RtAudioOutput::open();
        ASSERT_FALSE(opened) << attempt;
        EXPECT_EQ(opened.error().message, texts::noAudioOutput());
        EXPECT_EQ(opened.error().kind, FailureKind::Own);
    }
}

}  // namespace
}  // namespace korvani
