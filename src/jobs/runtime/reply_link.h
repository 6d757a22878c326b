// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace korvani {

// A job thread's way back to the object on the interface thread that waits for it. Calls are
// queued to the receiver's thread; once the receiver has dropped the link (because it has its
// answer or is being destroyed) they go nowhere. Posting and dropping take the same lock, so
// nothing is ever posted to an object that is going away.
class ReplyLink {
public:
    explicit ReplyLink(QObject* receiver) : receiver_(receiver) {}

    static std::shared_ptr<ReplyLink> to(QObject* receiver) { return std::make_shared<ReplyLink>(receiver); }

    void post(std::function<void()> call) {
        std::lock_guard lock(mutex_);
        if (receiver_) QMetaObject::invokeMethod(receiver_, std::move(call), Qt::QueuedConnection);
    }

    void drop() {
        std::lock_guard lock(mutex_);
        receiver_ = nullptr;
    }

private:
    std::mutex mutex_;
    QObject* receiver_;
};

}  // namespace korvani
