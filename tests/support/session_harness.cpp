// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session_harness.h"

#include "event_loop.h"
#include "session/session_texts.h"

namespace korvani::testing {

// Runs a Session against a stage that the test answers by hand: add() hands files in, settle()
// waits out the decoding, and success() or failure() build the outcomes for stage->answer().
SessionFixture::SessionFixture() {
    ensureApplication();
    auto scripted = std::make_unique<ScriptedStage>();
    // Taken before the move below, which leaves `scripted` null; ownership goes to the session.
    stage = scripted.get();
    session = std::make_unique<Session>(std::move(scripted));
    QObject::connect(session.get(), &Session::notice, [this](const QString& text) { notices << text; });
    QObject::connect(session.get(), &Session::fileNotice, [this](const QString& fileName, const QString& reason) {
        notices << texts::trackFailure(fileName, reason);
    });
}

SessionFixture::~SessionFixture() = default;

void SessionFixture::add(const QStringList& paths) {
    QList<SourceFile> files;
    for (const QString& path : paths) files << SourceFile::fromPath(path);
    session->addFiles(files);
}

bool SessionFixture::settle() {
    return waitUntil([this] {
        // A queued track behind an unanswered analysis waits for the test to answer.
        bool queued = false;
        for (const Track& t : session->tracks()) {
            if (t.status == TrackStatus::Decoding) return false;
            queued = queued || t.status == TrackStatus::Queued;
        }
        // With one track handed off and another queued, the pending entry ends the wait; with
        // nothing pending, a queued track keeps it going. No tracks at all counts as settled.
        return !queued || !stage->pending.empty();
    });
}

// Only tempo and key are chosen; the detailed result stays default-constructed.
AnalysisOutcome success(double bpm, const QString& key) { return AnalysisSuccess{bpm, key, AnalysisResult{}}; }
AnalysisOutcome failure(const QString& message) { return AnalysisFailure{message}; }

}  // namespace korvani::testing
