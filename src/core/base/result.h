// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

#include <cassert>
#include <exception>
#include <utility>
#include <variant>

namespace korvani {

// What a failure is, beside its words: callers decide by this, never by comparing texts.
enum class FailureKind {
    Own,       // one of the program's own texts, German: its English is looked up when shown
    Verbatim,  // words shown as they are: the operating system's or a library's, or a text
               // already made in the language that was asked for (the native commands')
    // The native saving failures that the save flow names in its own words.
    NotRawBytes,
    ExportPathNotLocked,
    NoExportPathSelected,
    // Audio the decoder stopped at the limits it was given: longer than its frame limit,
    // larger than its byte limit. The import names them in its own words.
    BeyondFrameLimit,
    BeyondByteLimit,
};

// A failure as the user sees it: one line of text and what kind of failure it is. The
// program's own texts are German, which is also their identity.
struct Error {
    QString message;
    FailureKind kind = FailureKind::Own;

    friend bool operator==(const Error&, const Error&) = default;
};

// The value of an operation or the message it failed with. Pure functions and jobs return
// this instead of throwing, so nothing unwinds across a thread or job boundary.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    static Result failure(QString message, FailureKind kind = FailureKind::Own) {
        return Result(Error{std::move(message), kind});
    }

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { assert(ok()); return std::get<T>(state_); }
    T& value() & { assert(ok()); return std::get<T>(state_); }
    T&& value() && { assert(ok()); return std::get<T>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    // So that std::move(*result) moves the value out instead of copying it.
    T&& operator*() && { return std::move(*this).value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { assert(!ok()); return std::get<Error>(state_); }
    const QString& message() const { return error().message; }

private:
    std::variant<T, Error> state_;
};

// For operations that only succeed or fail.
struct Done {
    friend bool operator==(const Done&, const Done&) = default;
};
using Status = Result<Done>;

inline Status succeeded() { return Done{}; }

// Runs `step` (which returns Result<T>); anything it throws (allocation failure, a rejected
// input deep in a library) becomes its failure message instead of unwinding further.
template <typename T, typename F>
Result<T> catchingFailures(F&& step) {
    try {
        return step();
    } catch (const std::exception& e) {
        return Result<T>::failure(QString::fromLocal8Bit(e.what()), FailureKind::Verbatim);
    } catch (...) {
        return Result<T>::failure(QStringLiteral("unknown error"));
    }
}

}  // namespace korvani
