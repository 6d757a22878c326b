// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "session/analysis_stage.h"
#include "session/session.h"
#include "event_loop.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

namespace korvani::testing {

// Stands in for the analysis: records every hand-off and answers only when told, so a
// test decides the order and outcome of each analysis.
class ScriptedStage : public AnalysisStage {
public:
    struct Pending {
        AnalysisRequest request;
        Callbacks callbacks;
    };
    void start(const AnalysisRequest& request, Callbacks callbacks) override {
        started.push_back(request.trackId);
        pending.push_back({request, std::move(callbacks)});
    }
    // Answers the oldest hand-off still waiting.
    void answer(AnalysisOutcome outcome) {
        Pending next = std::move(pending.front());
        pending.pop_front();
        next.callbacks.finished(std::move(outcome));
    }

    QStringList started;
    std::deque<Pending> pending;
};

// A session with a scripted stage that records the notices it shows.
struct SessionFixture {
    SessionFixture();
    ~SessionFixture();

    // Adds files by path, as the file chooser would.
    void add(const QStringList& paths);
    // Waits until no track is queued or decoding (analysis hand-offs wait in the stage).
    bool settle();
    const Track& at(int index) const { return session->tracks().at(static_cast<std::size_t>(index)); }

    ScriptedStage* stage = nullptr;
    std::unique_ptr<Session> session;
    QStringList notices;
};

AnalysisOutcome success(double bpm, const QString& key);
AnalysisOutcome failure(const QString& message);

}  // namespace korvani::testing
