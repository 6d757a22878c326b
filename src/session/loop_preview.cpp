// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/loop_preview.h"

#include "core/base/rounding.h"
#include "session/player.h"
#include "session/session.h"
#include "session/track.h"

#include <algorithm>
#include <cmath>

namespace korvani {

// Plays a range of the selected track as a loop and remembers which track that preview belongs to.
// preview() turns the range into whole frames, sets it in the session as the only loop and then
// has the player start the track, which picks the loop up from there.
LoopPreview::LoopPreview(Session& session, Player& player, QObject* parent)
    : QObject(parent), session_(session), player_(player) {}

bool LoopPreview::preview(double startSample, double endSample) {
    const Track* track = session_.current();
    if (track == nullptr || !track->hasAudio() || !tempoValid(track->bpm)) return false;
    if (!std::isfinite(startSample) || !std::isfinite(endSample)) return false;
    const double frames = static_cast<double>(track->buffer->frames());
    const double first = std::clamp(std::floor(startSample + 0.5), 0.0, frames);
    const double last = std::clamp(std::floor(endSample + 0.5), 0.0, frames);
    const std::int64_t start = std::max(track->start, static_cast<std::int64_t>(first));
    const std::int64_t end = static_cast<std::int64_t>(last);
    if (end <= start + 1) return false;
    const QString id = track->id;
    // What plays is stopped by the play below, in the same moment as the new loop starts:
    // a stop here, with the window's work on the loop change in between, could leave the
    // output silent for a moment when one slice is switched for another.
    session_.setOnlyLoop(id, {start, end});
    track_ = id;
    emit changed();
    player_.play();
    return true;
}

void LoopPreview::clearLoopOnly() {
    session_.clearLoops();
    track_.clear();
    emit changed();
}

void LoopPreview::stopPreview() {
    // Read before the loops go: clearing the loop of the playing track makes the player stop,
    // which empties session_.playing(). The second playing() check below then skips a repeated
    // stop.
    const bool previewPlays = !track_.isEmpty() && session_.playing() == track_;
    session_.clearLoops();
    track_.clear();
    if (previewPlays && player_.playing()) player_.stop();
    emit changed();
}

}  // namespace korvani
