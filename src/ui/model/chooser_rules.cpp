// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/chooser_rules.h"

#include "core/audio/audio_extension.h"
#include "session/source_file.h"

#include <QDir>
#include <QLocale>

#include <algorithm>

namespace korvani {
namespace {

// Decides what the file chooser lists and what Open does with the typed text. For the list,
// chooserEntries filters with listed and sorts with naturalCompare. For Open, chooserAnswer splits
// the text with typedNames, makes each name a path with typedPath and looks up its kind, trying
// keptName when nothing is found. No state is kept between calls.
bool listed(const FolderEntry& entry, bool showHidden) {
    if (!showHidden && entry.name.startsWith(u'.')) return false;
    return entry.kind == FolderEntry::Kind::Folder || hasAudioExtension(entry.name);
}

// The one entry of `folder` that shows as `shownName`, when a typed name has U+FFFD in it.
std::optional<QString> keptName(const QString& folder, const QString& shownName) {
    // Without a replacement character the folder is not listed at all.
    if (!shownName.contains(QChar::ReplacementCharacter)) return std::nullopt;
    const Result<QList<FolderEntry>> entries = listFolder(folder);
    if (!entries) return std::nullopt;
    std::optional<QString> found;
    for (const FolderEntry& entry : *entries) {
        if (shownPath(entry.name) != shownName) continue;
        if (found) return std::nullopt;  // two names read the same: neither is meant for sure
        found = entry.name;
    }
    return found;
}

// "track 9" before "track 10": runs of digits compare by their value, the rest as the
// system's language sorts it. Both names come case-folded. Done here rather than with
// QCollator, whose numeric mode the system's locale may not have.
int naturalCompare(QStringView a, QStringView b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // When only one side stands on a digit, its run stays empty and the other takes at least
        // one character, so the loop still moves on.
        const bool digits = a[i].isDigit() && b[j].isDigit();
        const qsizetype iStart = i;
        const qsizetype jStart = j;
        while (i < a.size() && a[i].isDigit() == digits) ++i;
        while (j < b.size() && b[j].isDigit() == digits) ++j;
        QStringView x = a.sliced(iStart, i - iStart);
        QStringView y = b.sliced(jStart, j - jStart);
        // Numbers are compared as text, so a long one cannot overflow: leading zeros go (007
        // becomes 7), then the longer run is larger, as 10 over 9, and equal lengths compare digit
        // by digit.
        if (digits) {
            while (x.size() > 1 && x.front() == u'0') x = x.sliced(1);
            while (y.size() > 1 && y.front() == u'0') y = y.sliced(1);
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
            if (const int order = x.compare(y); order != 0) return order;
        } else if (const int order = QString::localeAwareCompare(x, y); order != 0) {
            return order;
        }
    }
    // The name with text left sorts later: "track" before "track 2". Different names can still
    // give 0, such as "01" and "1".
    return (a.size() - i > 0) - (b.size() - j > 0);
}

}  // namespace

QList<FolderEntry> chooserEntries(QList<FolderEntry> entries, bool showHidden) {
    // Filtering comes first because the keys below hold positions in this list.
    entries.removeIf([&](const FolderEntry& entry) { return !listed(entry, showHidden); });
    struct Key {
        bool folder;
        QString name;  // shown, case-folded: made once, not at every comparison
        QByteArray native;
        qsizetype at;
    };
    std::vector<Key> keys;
    keys.reserve(entries.size());
    for (qsizetype at = 0; at < entries.size(); ++at) {
        const FolderEntry& entry = entries[at];
        keys.push_back({entry.kind == FolderEntry::Kind::Folder, shownPath(entry.name).toCaseFolded(), nativePath(entry.name), at});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.folder != b.folder) return a.folder;
        const int order = naturalCompare(a.name, b.name);
        if (order != 0) return order < 0;
        return a.native < b.native;  // names that read alike keep one order
    });
    QList<FolderEntry> sorted;
    sorted.reserve(entries.size());
    // Each position occurs in one key, so no entry is moved twice.
    for (const Key& key : keys) sorted.append(std::move(entries[key.at]));
    return sorted;
}

QStringList typedNames(const QString& text) {
    const QString trimmed = text.trimmed();
    // Text that does not begin with a quote is one name, even with blanks or quotes further in.
    if (!trimmed.startsWith(u'"')) return trimmed.isEmpty() ? QStringList() : QStringList{trimmed};
    QStringList names;
    qsizetype at = 0;
    while (at < trimmed.size()) {
        if (trimmed[at] != u'"') {
            ++at;
            continue;
        }
        const qsizetype end = trimmed.indexOf(u'"', at + 1);
        // Without a closing quote the name runs to the end of the text.
        const QString name = trimmed.mid(at + 1, end < 0 ? -1 : end - at - 1);
        if (!name.isEmpty()) names << name;
        // Going on with end at -1 would set the position back to 0 and repeat forever.
        if (end < 0) break;
        at = end + 1;
    }
    return names;
}

QString fieldText(const QStringList& names) {
    if (names.size() == 1) return names.front();
    QStringList quoted;
    for (const QString& name : names) quoted << u'"' + name + u'"';
    return quoted.join(u' ');
}

QString typedPath(const QString& folder, const QString& typed) {
    QString path = typed;
    // Only the tilde is cut: "~/Music" becomes the home path plus "/Music". A name like "~mix.wav"
    // counts as lying in the folder.
    if (path == u'~' || path.startsWith(QStringLiteral("~/"))) path = QDir::homePath() + path.mid(1);
    else if (!path.startsWith(u'/')) path = (folder.endsWith(u'/') ? folder : folder + u'/') + path;
    return QDir::cleanPath(path);
}

QStringList folderChain(const QString& folder) {
    QStringList chain;
    for (QString at = QDir::cleanPath(folder); !at.isEmpty(); at = parentFolder(at)) {
        chain << at;
        // The root is its own parent, so the loop needs this stop; a relative path ends on the
        // empty parent instead.
        if (at == u'/') break;
    }
    return chain;
}

QString parentFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    if (clean == u'/') return clean;
    const qsizetype slash = clean.lastIndexOf(u'/');
    if (slash < 0) return QString();
    // For "/music" the slash is at 0, and cutting there would leave an empty path instead of the
    // root.
    return slash == 0 ? QStringLiteral("/") : clean.left(slash);
}

QString sizeText(qint64 bytes) {
    if (bytes < 1000) return QStringLiteral("%1 B").arg(bytes);
    static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000.0;
    int unit = 0;
    // From 999.95 on, one decimal would round to 1000.0, so 999950 bytes read "1.0 MB" while
    // 999949 read "999.9 KB". The last unit takes whatever is larger.
    while (value >= 999.95 && unit + 1 < 4) {
        value /= 1000.0;
        ++unit;
    }
    return QLocale::c().toString(value, 'f', 1) + u' ' + QLatin1StringView(kUnits[unit]);
}

QString modifiedText(const QDateTime& time) {
    return time.isValid() ? QLocale::c().toString(time.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

ChooserAnswer chooserAnswer(const QString& folder, const QString& text) {
    const QStringList names = typedNames(text);
    if (names.isEmpty()) return {};
    ChooserAnswer answer;
    for (const QString& name : names) {
        QString path = typedPath(folder, name);
        std::optional<FolderEntry::Kind> kind = entryKind(path);
        if (!kind) {
            const QString parent = parentFolder(path);
            // The root already ends in a slash, others need one skipped: "/music/a.wav" is cut at
            // 7, "/a.wav" at 1. Only this last part of the path is matched against the listing.
            if (const std::optional<QString> kept = keptName(parent, path.mid(parent.size() + (parent == u'/' ? 0 : 1)))) {
                path = (parent == u'/' ? parent : parent + u'/') + *kept;
                kind = entryKind(path);
            }
        }
        // One missing name ends the whole answer, and files found before it are dropped.
        if (!kind) return {ChooserAnswer::What::Missing, {}, {}, name};
        if (*kind == FolderEntry::Kind::Folder) {
            if (names.size() == 1) return {ChooserAnswer::What::Enter, path, {}, {}};
            continue;  // among several names a folder is nothing to add
        }
        answer.files << path;
    }
    // Several names that are all folders leave no files, so the answer stays Nothing.
    if (!answer.files.isEmpty()) answer.what = ChooserAnswer::What::Choose;
    return answer;
}

}  // namespace korvani
