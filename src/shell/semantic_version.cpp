// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/semantic_version.h"

#include <algorithm>

namespace korvani {
namespace {

// Turns version text into numbers and identifier lists, and orders two such results. Parsing cuts
// from the right: build text goes first, then the pre-release, and what remains must be exactly
// three numbers. Comparing walks the numbers from major to patch and looks at the pre-release
// lists only when all three are equal. The identifier comparison relies on the parser having
// refused leading zeros and non-ASCII characters.
bool isIdentifierChar(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-';
}

bool isDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isIdentifier(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isIdentifierChar);
}

// A numeric part: digits, no leading zero, fits 64 bits.
std::optional<quint64> parseNumber(const QString& text) {
    // The size test lets a lone "0" through while refusing "01".
    if (!isDigits(text) || (text.size() > 1 && text.front() == u'0'))
        return std::nullopt;
    bool ok = false;
    // Overflow clears ok: 18446744073709551615 is accepted, one more is refused.
    const quint64 value = text.toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

int sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Examples: "9" sorts below "10" because it is shorter, and "10" below "1a" because only the first
// is all digits.
int compareIdentifiers(const QString& a, const QString& b) {
    const bool aNumeric = isDigits(a);
    const bool bNumeric = isDigits(b);
    if (aNumeric != bNumeric)
        return aNumeric ? -1 : 1;
    // Numbers have no leading zeros, so the longer is the larger and equal lengths compare
    // digit by digit; this also holds beyond 64 bits.
    if (aNumeric && a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Identifiers are ASCII, so code-unit order is ASCII order.
    return sign(QString::compare(a, b, Qt::CaseSensitive));
}

// Compares instead of subtracting, since an unsigned difference would wrap when a is smaller.
int compareNumbers(quint64 a, quint64 b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

std::optional<SemanticVersion> parseSemanticVersion(const QString& text) {
    QString rest = text;
    SemanticVersion version;

    // Build text must be cut before looking for a dash, because it may contain one: "1.0.0+a-b"
    // has no pre-release.
    const qsizetype plus = rest.indexOf(u'+');
    if (plus >= 0) {
        version.build = rest.mid(plus + 1);
        rest.truncate(plus);
        // The split keeps empty parts, so "1.0.0+" and "1.0.0+a..b" are refused.
        const QStringList buildParts = version.build.split(u'.');
        if (!std::all_of(buildParts.begin(), buildParts.end(), isIdentifier))
            return std::nullopt;
    }

    // Only the first dash separates; later ones belong to the identifiers, so "1.0.0-a-b" yields
    // the single identifier "a-b".
    const qsizetype dash = rest.indexOf(u'-');
    if (dash >= 0) {
        version.preRelease = rest.mid(dash + 1).split(u'.');
        rest.truncate(dash);
        for (const QString& identifier : version.preRelease) {
            if (!isIdentifier(identifier))
                return std::nullopt;
            // Build parts skip this test: "1.0.0-01" is refused, "1.0.0+01" is accepted.
            if (isDigits(identifier) && identifier.size() > 1 && identifier.front() == u'0')
                return std::nullopt;
        }
    }

    const QStringList core = rest.split(u'.');
    if (core.size() != 3)
        return std::nullopt;
    const auto major = parseNumber(core[0]);
    const auto minor = parseNumber(core[1]);
    const auto patch = parseNumber(core[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

int compareVersions(const SemanticVersion& a, const SemanticVersion& b) {
    if (int order = compareNumbers(a.major, b.major))
        return order;
    if (int order = compareNumbers(a.minor, b.minor))
        return order;
    if (int order = compareNumbers(a.patch, b.patch))
        return order;
    // A release ranks above any of its pre-releases.
    if (a.preRelease.isEmpty() || b.preRelease.isEmpty())
        return a.preRelease.isEmpty() == b.preRelease.isEmpty() ? 0 : (a.preRelease.isEmpty() ? 1 : -1);
    const qsizetype common = std::min(a.preRelease.size(), b.preRelease.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (int order = compareIdentifiers(a.preRelease[i], b.preRelease[i]))
            return order;
    }
    // With all shared identifiers equal, the list sizes decide: "1.0.0-alpha" sorts below
    // "1.0.0-alpha.1".
    return compareNumbers(quint64(a.preRelease.size()), quint64(b.preRelease.size()));
}

}  // namespace korvani
