// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "line_format.h"

#include "core/base/result.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace korvani::cli {

// Where the lines go: standard output or the --output file. Each line is handed to the
// system in one write as soon as it is complete, so whatever stops the run (Ctrl-C, a
// kill, a crash) leaves whole lines behind, at most a cut-off last one, which a resumed
// run removes.
class LineSink {
public:
    ~LineSink();
    LineSink(const LineSink&) = delete;
    LineSink& operator=(const LineSink&) = delete;

    static std::unique_ptr<LineSink> standardOutput();
    // A new file (an existing one is replaced).
    static Result<std::unique_ptr<LineSink>> create(const QString& path);
    // Continues `stored`, read from `path`: the lines `keep` marks stay in their order, the
    // others (files changed since, or gone from the inputs) and a cut-off tail go. The file
    // is appended to where nothing goes, otherwise replaced in one rename, so a failure
    // midway never loses the lines it had.
    static Result<std::unique_ptr<LineSink>> resume(const QString& path, const QByteArray& bytes,
                                                    const StoredOutput& stored, const std::vector<bool>& keep);

    Status write(const QByteArray& line);  // the line end is added

private:
    LineSink(int fd, bool owned, QString name) : fd_(fd), owned_(owned), name_(std::move(name)) {}
    int fd_;
    bool owned_;
    QString name_;
};

}  // namespace korvani::cli
