// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"
#include "jobs/keycheck/key_check_protocol.h"

#include <QObject>
#include <QString>

#include <vector>

namespace korvani {

// The key cross-check job as the interface thread sees it: requests go in with send(), one
// at a time, and every request gets one answered() or the job gives up with failed(). Both
// signals are emitted on the thread that created the job.
class KeyCheckJob : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts the job. Fails with the platform's text, which may be empty.
    virtual Status start() = 0;
    virtual void send(KeyCheckRequest request) = 0;
    // Stops the job; no signal is emitted after it returns.
    virtual void end() = 0;
    // The storage of the last chunk the job has finished with, for the next chunk to be
    // written into (empty when there is none). A long track is fed as hundreds of chunks of
    // a few megabytes; fresh memory for each costs more in page faults than the copy into it.
    virtual std::vector<float> takeSpentChunk() { return {}; }

signals:
    void answered(const korvani::KeyCheckAnswer& answer);
    // A failure outside the protocol; the text may be empty.
    void failed(const QString& message);
};

}  // namespace korvani
