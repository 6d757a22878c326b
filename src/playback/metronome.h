// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/click_schedule.h"
#include "core/audio/playback_position.h"
#include "playback/audio_output.h"

#include <chrono>
#include <optional>
#include <vector>

namespace korvani {

inline constexpr double kDefaultAudioMix = 0.4;
inline constexpr double kDefaultClickMix = 0.6;
inline constexpr double kMixTimeConstant = 0.012;  // seconds
// How often the owner calls pump while running() holds.
inline constexpr std::chrono::milliseconds kMetronomePumpInterval{40};

// The metronome and the mix of track against clicks, on the interface thread: it turns the
// click schedule into click voices on the output clock, a little ahead of it, and sets the
// two bus levels. The owner drives it with a repeating timer (kMetronomePumpInterval) while
// running() holds.
class Metronome {
public:
    explicit Metronome(AudioOutput& output);

    bool on() const { return on_; }
    // Only the state; the owner applies the mix and starts or clears the scheduler.
    void setOn(bool on) { on_ = on; }
    double audioMix() const { return audioMix_; }
    double clickMix() const { return clickMix_; }
    // Clamped to 0 … 1; the owner applies the mix.
    void setAudioMix(double mix);
    void setClickMix(double mix);

    // Both buses move from now towards their levels: the mix while on; full track and
    // silent clicks while off.
    void applyMixer();

    // (Re)starts scheduling for the playback anchored at `anchor` on `grid`. Nothing is
    // scheduled while off or when the grid gives no click (tempo off range, a loop without
    // a beat). Pumps once at once.
    void startMetronome(const ClickGrid& grid, const PlaybackAnchor& anchor);
    // Schedules the clicks due up to the look-ahead.
    void pumpMetronome();
    // Schedules one click at clock time `at`; a click already more than 20 ms past is skipped.
    void scheduleClick(double at, bool accented);
    // Drops the schedule and silences every click scheduled, sounding or still ahead.
    void clear();

    // A schedule exists: the owner's timer should run.
    bool running() const { return schedule_.has_value(); }
    // Clicks scheduled and not yet over, by the clock.
    std::size_t scheduledClicks() const { return voices_.size(); }

private:
    struct ScheduledVoice {
        VoiceId id = 0;
        double stopAt = 0;
    };
    void forgetFinishedVoices(double now);

    AudioOutput& output_;
    bool on_ = false;
    double audioMix_ = kDefaultAudioMix;
    double clickMix_ = kDefaultClickMix;
    std::optional<ClickSchedule> schedule_;
    std::vector<ScheduledVoice> voices_;
};

}  // namespace korvani
