// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/musical_key.h"

#include <QString>
#include <QStringList>

namespace korvani {

struct AnalysisResult;

// The key names as texts, for the records and views that hold them as text. Every one of
// these reads and writes through parseKey and keyName (musical_key.h).

// The 24 canonical key names in list order: C Major, C Minor, C# Major, ... B Minor.
QStringList allKeyNames();

// A canonical key name ("A Minor", "C# Major"), or the empty text for anything else. The
// five flats Db, Eb, Gb, Ab and Bb are turned into their sharps first; lower-case scales,
// other flats and extra text are rejected.
QString canonicalKey(const QString& value);

// Replaces a leading Db, Eb, Gb, Ab or Bb followed by a blank by its sharp; every other
// text is returned unchanged (unlike canonicalKey, nothing is rejected).
QString normalizeKey(const QString& key);

// A canonical key in `notation`. Text that is no key name is returned unchanged, except that
// the flat notation still respells a leading C#, D#, F#, G# or A# followed by a blank.
QString spellKey(const QString& key, KeyNotation notation);

// How a stored key is shown: spellKey of normalizeKey.
QString displayKey(const QString& key, KeyNotation notation);

// The two most likely detected keys besides `currentKey` (the track's key, possibly set by
// hand): result key, cross-check candidate, then the alternatives, normalised, without
// empty names, repeats and the current key.
QStringList nextKeys(const AnalysisResult& result, const QString& currentKey);

// Camelot neighbours of `key`: for a minor key the relative major and the minor keys a
// fifth up and down; for a major key the relative minor and the major keys a fifth up and
// down. Empty for anything that is not a key name.
QStringList harmonicKeys(const QString& key);

}  // namespace korvani
