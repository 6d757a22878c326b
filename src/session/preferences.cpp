// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/preferences.h"

#include <QSettings>

namespace korvani {

// Reads and writes preferences as text, either through QSettings or in a map that lasts as long as
// its object, and stores the key notation on top of either one. The notation functions see just
// the store interface, so a failed read turns into a default and a failed write is dropped.
SettingsPreferences::SettingsPreferences()
    : settings_(std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("Korvani"), QStringLiteral("Korvani"))) {}

SettingsPreferences::SettingsPreferences(const QString& path)
    : settings_(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

SettingsPreferences::~SettingsPreferences() = default;

std::optional<QString> SettingsPreferences::read(const QString& key) {
    // A store in an error state answers like one without the key, so callers need a single
    // fallback.
    if (settings_->status() != QSettings::NoError) return std::nullopt;
    const QVariant value = settings_->value(key);
    if (!value.isValid()) return std::nullopt;
    return value.toString();
}

bool SettingsPreferences::write(const QString& key, const QString& value) {
    settings_->setValue(key, value);
    // setValue may only cache the value; syncing first lets the status below cover this write.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

std::optional<QString> MemoryPreferences::read(const QString& key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool MemoryPreferences::write(const QString& key, const QString& value) {
    values_[key] = value;
    return true;
}

KeyNotation readKeyNotation(PreferencesStore& store) {
    if (const auto id = store.read(kKeyNotationKey))
        if (const auto notation = notationFromId(*id)) return *notation;
    // An empty optional never equals "flat", so a missing key ends in sharps.
    return store.read(kKeySpellingKey) == QStringLiteral("flat") ? KeyNotation::Flat : KeyNotation::Sharp;
}

void writeKeyNotation(PreferencesStore& store, KeyNotation notation) {
    (void)store.write(kKeyNotationKey, QString::fromLatin1(notationRow(notation).id));
    // Choosing "camelot" after "flat" leaves "flat" in the spelling key.
    if (notation == KeyNotation::Sharp || notation == KeyNotation::Flat)
        (void)store.write(kKeySpellingKey, QString::fromLatin1(notationRow(notation).id));
}

}  // namespace korvani
