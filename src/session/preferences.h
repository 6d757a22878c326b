// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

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

}  // namespace korvani
