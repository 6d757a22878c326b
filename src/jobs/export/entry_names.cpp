// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/export/entry_names.h"

#include "core/audio/export_name.h"

namespace korvani {
namespace {

// `stem` + "_<counter>" + `extension`, shortened in its base (what comes before
// "_<key>_<bpm>BPM") so it still fits a file name.
QString counted(const QString& stem, int counter, QLatin1StringView extension) {
    const QString tail = QLatin1Char('_') + QString::number(counter) + extension;
    const qsizetype room = kMaxFileNameBytes - tail.toUtf8().size();
    if (stem.toUtf8().size() <= room) return stem + tail;
    const qsizetype keyStart = stem.lastIndexOf(QLatin1Char('_'), stem.lastIndexOf(QLatin1Char('_')) - 1);
    const QString kept = keyStart > 0 ? stem.mid(keyStart) : QString();
    const qsizetype baseRoom = room - kept.toUtf8().size();
    if (keyStart <= 0 || baseRoom <= 0) return fitUtf8(stem, room) + tail;
    return fitUtf8(stem.left(keyStart), baseRoom) + kept + tail;
}

}  // namespace

QString fileNameIdentity(const QString& name) {
    // Folding can undo a composition (and compose differently per form): normalise on both sides.
    return name.normalized(QString::NormalizationForm_D).toCaseFolded().normalized(QString::NormalizationForm_C);
}

QString EntryNames::take(const QString& name) {
    const QLatin1StringView extension(".wav");
    const bool hasExtension = name.endsWith(extension, Qt::CaseInsensitive);
    const QString stem = hasExtension ? name.chopped(extension.size()) : name;
    QString candidate = name;
    for (int counter = 2; taken_.contains(fileNameIdentity(candidate)); ++counter)
        candidate = counted(stem, counter, extension);
    taken_.insert(fileNameIdentity(candidate));
    return candidate;
}

QStringList uniqueEntryNames(const QStringList& names) {
    EntryNames entries;
    QStringList unique;
    unique.reserve(names.size());
    for (const QString& name : names) unique << entries.take(name);
    return unique;
}

}  // namespace korvani
