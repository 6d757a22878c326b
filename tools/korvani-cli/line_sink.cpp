// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "line_sink.h"

#include "session/source_file.h"


#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace korvani::cli {
namespace {

// Writes finished lines to a file descriptor, either standard output or a file that is created or
// resumed. The static functions open the descriptor and hand it to a LineSink, which closes it
// only if it owns it; write then passes each line through writeAll. System failures become error
// values whose text is taken from errno, so that text must be built before another system call can
// change errno.
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The system may accept only part of the data, so the loop moves on by what was taken: 100 bytes
// with 60 written leaves 40 for the next call.
Status writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR) continue;  // Ctrl-C arrives while lines are written
            return Error{systemError()};
        }
        data += written;
        size -= written;
    }
    return succeeded();
}

Result<int> openFile(const QString& path, int flags) {
    const int fd = ::open(nativePath(path).constData(), flags | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return Error{QStringLiteral("cannot write %1: %2").arg(shownPath(path), systemError())};
    return fd;
}

}  // namespace

LineSink::~LineSink() {
    if (owned_) ::close(fd_);
}

std::unique_ptr<LineSink> LineSink::standardOutput() {
    return std::unique_ptr<LineSink>(new LineSink(STDOUT_FILENO, false, QStringLiteral("standard output")));
}

Result<std::unique_ptr<LineSink>> LineSink::create(const QString& path) {
    const Result<int> fd = openFile(path, O_CREAT | O_TRUNC);
    if (!fd) return fd.error();
    return std::unique_ptr<LineSink>(new LineSink(*fd, true, path));
}

// `keep` needs one entry for each stored line, in the same order, since it is indexed by line
// number below.
Result<std::unique_ptr<LineSink>> LineSink::resume(const QString& path, const QByteArray& bytes,
                                                   const StoredOutput& stored, const std::vector<bool>& keep) {
    bool dropsLines = false;
    for (bool kept : keep) dropsLines = dropsLines || !kept;
    if (!dropsLines) {
        // With O_APPEND the next write lands at the end of the file, which is the last whole
        // record once ftruncate has removed the tail.
        const Result<int> fd = openFile(path, O_CREAT | O_APPEND);
        if (!fd) return fd.error();
        if (stored.completeBytes < bytes.size() && ::ftruncate(*fd, stored.completeBytes) != 0) {
            const QString text = QStringLiteral("cannot write %1: %2").arg(shownPath(path), systemError());
            ::close(*fd);
            return Error{text};
        }
        return std::unique_ptr<LineSink>(new LineSink(*fd, true, path));
    }
    // Beside the output, so the rename stays on one file system.
    const QString temporary = path + QStringLiteral(".resume-tmp");
    const Result<int> fd = openFile(temporary, O_CREAT | O_TRUNC);
    if (!fd) return fd.error();
    // The sink owns the descriptor from here, so the error return below closes it too. It stays
    // valid across the rename, and later lines therefore reach the file now found at `path`.
    auto sink = std::unique_ptr<LineSink>(new LineSink(*fd, true, path));
    QByteArray kept = bytes.left(stored.headerBytes);
    for (qsizetype i = 0; i < stored.lines.size(); ++i)
        if (keep[static_cast<std::size_t>(i)]) kept += stored.lines[i].bytes;
    Status written = writeAll(*fd, kept.constData(), kept.size());
    if (written && ::rename(nativePath(temporary).constData(), nativePath(path).constData()) != 0)
        written = Error{systemError()};
    if (!written) {
        ::unlink(nativePath(temporary).constData());
        return Error{QStringLiteral("cannot write %1: %2").arg(shownPath(path), written.message())};
    }
    return sink;
}

Status LineSink::write(const QByteArray& line) {
    // Line and line end share one buffer, so they go out in the same write call.
    const QByteArray whole = line + '\n';
    const Status written = writeAll(fd_, whole.constData(), whole.size());
    if (!written) return Error{QStringLiteral("cannot write %1: %2").arg(name_, written.message())};
    return written;
}

}  // namespace korvani::cli
