// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/source_file.h"

#include "core/base/large_pages.h"
#include "session/session_texts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace korvani {
namespace {

// Carries file names as text without losing bytes that are not UTF-8, and reads whole files by
// such names. Decoding keeps a stray byte as one lone low surrogate, this base plus the byte, so
// 0xFF becomes 0xDCFF. Encoding subtracts the base again just before the file is opened. Text for
// display goes through a separate, lossy step whose output no longer leads back to the file.
constexpr char16_t kKeptByte = 0xDC00;

// Length of the valid UTF-8 sequence at `at`, or 0.
qsizetype validSequence(const QByteArray& bytes, qsizetype at, char32_t& codePoint) {
    // The cast matters where char is signed: 0xE2 would otherwise read as negative and miss every
    // range below.
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    qsizetype length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 only values past
    // U+10FFFF, so both fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) { length = 2; codePoint = lead & 0x1F; min = 0x80; }
    else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; codePoint = lead & 0x0F; min = 0x800; }
    else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; codePoint = lead & 0x07; min = 0x10000; }
    else return 0;
    if (at + length > bytes.size()) return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms must fail, or they would be encoded back shorter than they came. Encoded
    // surrogates must fail, or they could be mistaken for kept bytes.
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

QString pathFromNative(const QByteArray& native) {
    QString text;
    text.reserve(native.size());
    for (qsizetype at = 0; at < native.size();) {
        char32_t codePoint = 0;
        const qsizetype length = validSequence(native, at, codePoint);
        if (length == 0) {
            text += QChar(static_cast<char16_t>(kKeptByte + static_cast<unsigned char>(native[at])));
            // Only one byte is skipped, so a valid character right after a stray byte is still
            // decoded.
            ++at;
            continue;
        }
        text += QString::fromUcs4(&codePoint, 1);
        at += length;
    }
    return text;
}

QByteArray nativePath(const QString& path) {
    QByteArray native;
    native.reserve(path.size());
    for (qsizetype at = 0; at < path.size(); ++at) {
        const char16_t unit = path[at].unicode();
        // ASCII bytes always decode, so kept bytes fall in 0xDC80 to 0xDCFF. A low surrogate after
        // a high one is half of a real character instead.
        if (unit >= kKeptByte + 0x80 && unit <= kKeptByte + 0xFF &&
            (at == 0 || !path[at - 1].isHighSurrogate())) {
            native += static_cast<char>(unit - kKeptByte);
            continue;
        }
        const qsizetype units = QChar::isHighSurrogate(unit) && at + 1 < path.size() && path[at + 1].isLowSurrogate() ? 2 : 1;
        native += QStringView(path).mid(at, units).toUtf8();
        // Steps over the low half of a pair; the loop itself adds the other step.
        at += units - 1;
    }
    return native;
}

QString shownPath(const QString& path) {
    QString shown = path;
    for (qsizetype at = 0; at < shown.size(); ++at) {
        const char16_t unit = shown[at].unicode();
        if (unit >= kKeptByte + 0x80 && unit <= kKeptByte + 0xFF && (at == 0 || !shown[at - 1].isHighSurrogate()))
            shown[at] = QChar::ReplacementCharacter;
    }
    return shown;
}

QString pathFromFileUrl(const QUrl& url) {
    if (!url.host().isEmpty()) return url.toLocalFile();
    // The fully encoded path is plain ASCII, so toLatin1() loses nothing, and %FF comes out as the
    // byte 0xFF.
    return pathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

Result<SourceBytes> readSourceFile(const QString& path) {
    const QByteArray native = nativePath(path);
    // Not blocking: a pipe opens at once instead of waiting for a writer.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Error{qt_error_string(errno), FailureKind::Verbatim};
    struct Closer {
        int fd;
        // Closes the descriptor on every return below; an error text is built from errno before
        // this runs.
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Asks about the open descriptor, not the path, so the check and the read concern the same
    // file.
    if (::fstat(fd, &info) != 0) return Error{qt_error_string(errno), FailureKind::Verbatim};
    if (!S_ISREG(info.st_mode)) return Error{texts::notARegularFile()};

    // Read straight into fresh memory: zero-filling the whole file first would touch every
    // page twice, and on long files that first touch is most of the reading time.
    const auto capacity = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    SourceBytes bytes{std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(capacity, 1)), 0};
    preferLargePages(bytes.data.get(), capacity);
    // A read may return less than asked, so it repeats up to the size taken at the start; bytes
    // appended later are left out.
    while (bytes.size < capacity) {
        const ssize_t got = ::read(fd, bytes.data.get() + bytes.size, capacity - bytes.size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Error{qt_error_string(errno), FailureKind::Verbatim};
        if (got == 0) break;  // the file shrank meanwhile
        bytes.size += static_cast<std::size_t>(got);
    }
    return bytes;
}

}  // namespace korvani
