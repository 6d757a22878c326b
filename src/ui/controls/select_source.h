// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace korvani {

struct SelectOption {
    QString value;
    QString text;  // as shown; may change while the value stays (the key spelling)
    bool disabled = false;

    friend bool operator==(const SelectOption&, const SelectOption&) = default;
};

// What a drop-down offers and holds: its options in order, the selected value and whether it
// takes input. The program reads and writes only this; the drawn control mirrors it. Setting
// the value from code is silent; `changed` is raised only by a user's pick, so the code that
// handles a choice never runs because the program showed another track.
class SelectSource : public QObject {
    Q_OBJECT

public:
    explicit SelectSource(QObject* parent = nullptr);

    const QList<SelectOption>& options() const { return options_; }
    // Replacing, renaming or disabling options makes the control build its items anew.
    void setOptions(const QList<SelectOption>& options);
    void setOptionText(qsizetype index, const QString& text);
    void setOptionDisabled(qsizetype index, bool disabled);

    const QString& value() const { return value_; }
    // The program's own setting: shown by the control, no `changed`. The value need not be one
    // of the options; then none is selected.
    void setValue(const QString& value);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // The first option whose value is the selected value, or -1.
    qsizetype selectedIndex() const;

    // A user's pick of the option with this value: sets the value and raises `changed`, also
    // when the value was already selected, as a confirmed choice still counts. Refused (false)
    // while disabled, or for an option that is disabled or not in the list.
    bool pick(const QString& value);

signals:
    // A user's pick, never the program's setValue.
    void changed(const QString& value);
    // The options were replaced or one was renamed, enabled or disabled.
    void optionsChanged();
    // The selected value or the enabled flag changed, from code or from a pick.
    void stateChanged();

private:
    QList<SelectOption> options_;
    QString value_;
    bool enabled_ = true;
};

}  // namespace korvani
