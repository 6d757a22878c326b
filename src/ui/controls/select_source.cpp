// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/select_source.h"

#include <algorithm>

namespace korvani {

// Holds the options, value and enabled state of a drop-down, apart from the widgets that show
// them. Setters return early when nothing changes, which stops handlers that write the same state
// back from looping. They never emit changed; that is left to pick. A value that matches no option
// is kept, and selectedIndex then gives -1.
SelectSource::SelectSource(QObject* parent) : QObject(parent) {}

void SelectSource::setOptions(const QList<SelectOption>& options) {
    if (options == options_) return;
    options_ = options;
    emit optionsChanged();
}

void SelectSource::setOptionText(qsizetype index, const QString& text) {
    if (index < 0 || index >= options_.size() || options_[index].text == text) return;
    options_[index].text = text;
    emit optionsChanged();
}

void SelectSource::setOptionDisabled(qsizetype index, bool disabled) {
    if (index < 0 || index >= options_.size() || options_[index].disabled == disabled) return;
    options_[index].disabled = disabled;
    emit optionsChanged();
}

void SelectSource::setValue(const QString& value) {
    if (value == value_) return;
    value_ = value;
    emit stateChanged();
}

void SelectSource::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    emit stateChanged();
}

qsizetype SelectSource::selectedIndex() const {
    for (qsizetype i = 0; i < options_.size(); ++i)
        if (options_[i].value == value_) return i;
    return -1;
}

bool SelectSource::pick(const QString& value) {
    if (!enabled_) return false;
    const auto found = std::find_if(options_.cbegin(), options_.cend(),
                                    [&](const SelectOption& option) { return option.value == value; });
    if (found == options_.cend() || found->disabled) return false;
    // The value is stored before changed goes out, so its handlers read the new one. Picking the
    // current value again emits changed but not stateChanged.
    setValue(value);
    emit changed(value);
    return true;
}

}  // namespace korvani
