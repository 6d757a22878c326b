// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "cli_options.h"

namespace korvani::cli {

// Turns a command's raw arguments into options and their values. A parser calls next() until it
// returns false, tests the current argument with is(), then asks value(), number() or count() for
// what belongs to it. All of them share one index, so a value taken from the list does not come up
// again in next().
bool wantsHelp(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--")) return false;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) return true;
    }
    return false;
}

bool OptionReader::next() {
    if (++index_ >= arguments_.size()) return false;
    name_ = arguments_[index_];
    attached_.reset();
    if (!plain_ && name_ == QLatin1String("--")) {
        plain_ = true;
        return next();
    }
    if (!plain_ && name_.startsWith(QLatin1String("--"))) {
        const qsizetype equals = name_.indexOf(QLatin1Char('='));
        if (equals > 0) {
            attached_ = name_.mid(equals + 1);
            name_ = name_.left(equals);
        }
    }
    return true;
}

bool OptionReader::isOption() const {
    // A lone "-" has size 1 and so counts as a plain argument.
    return !plain_ && name_.size() > 1 && name_.startsWith(QLatin1Char('-'));
}

bool OptionReader::is(const char* name, const char* shortName) const {
    return isOption() && (name_ == QLatin1String(name) || (shortName != nullptr && name_ == QLatin1String(shortName)));
}

std::optional<QString> OptionReader::value() {
    if (attached_) return std::exchange(attached_, std::nullopt);
    if (index_ + 1 >= arguments_.size()) {
        error_ = name_ + QStringLiteral(" needs a value");
        return std::nullopt;
    }
    // Taken whatever it begins with, so "--headroom -6" yields "-6" and next() then moves past it.
    return arguments_[++index_];
}

std::optional<double> OptionReader::number() {
    const std::optional<QString> text = value();
    if (!text) return std::nullopt;
    bool ok = false;
    const double parsed = text->toDouble(&ok);
    if (!ok) return std::nullopt;
    return parsed;
}

std::optional<int> OptionReader::count() {
    const std::optional<double> parsed = number();
    // 2.5 is refused because the cast gives 2, while "1e3" passes as 1000.
    if (!parsed || *parsed < 1 || *parsed > 1e6 || *parsed != static_cast<int>(*parsed)) return std::nullopt;
    return static_cast<int>(*parsed);
}

}  // namespace korvani::cli
