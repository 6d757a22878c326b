// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/musical_key.h"

#include <QString>

#include <memory>
#include <map>
#include <optional>

class QSettings;

namespace korvani {

// The preferences store: key to text, kept between runs. Failures are not errors to the
// caller: a read that fails gives nothing, a write that fails says false.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual bool write(const QString& key, const QString& value) = 0;
};

// Kept with QSettings: the platform's place for the application, or an INI file at `path`.
class SettingsPreferences : public PreferencesStore {
public:
    SettingsPreferences();
    explicit SettingsPreferences(const QString& path);
    ~SettingsPreferences() override;

    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& value) override;

private:
    std::unique_ptr<QSettings> settings_;
};

// For one run only (tests, the command-line tool).
class MemoryPreferences : public PreferencesStore {
public:
    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& value) override;

private:
    std::map<QString, QString> values_;
};

// The key notation between runs. `kvn-key-notation` holds the chosen notation's id
// ("sharp", "flat", "camelot", "open-key"); `kvn-key-spelling` keeps "sharp" or "flat", the
// last spelling chosen, so that a build that knows only the spellings still reads a valid
// one. Read: a known notation id wins; else "flat" in the spelling key gives flats; anything
// else, or a store that cannot be read, sharps.
inline const QString kKeyNotationKey = QStringLiteral("kvn-key-notation");
inline const QString kKeySpellingKey = QStringLiteral("kvn-key-spelling");
KeyNotation readKeyNotation(PreferencesStore& store);
// Failures to write are ignored: the choice holds for this run.
void writeKeyNotation(PreferencesStore& store, KeyNotation notation);

}  // namespace korvani
