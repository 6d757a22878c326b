// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <QString>
#include <QTextStream>
#include <QStringList>

#include <functional>
#include <optional>

namespace korvani::cli {

// Whether the arguments ask for a command's help ("--help" or "-h" before any "--"), which
// answers before anything else is checked.
bool wantsHelp(const QStringList& arguments);

// Walks a command's arguments: options as "--name value", "--name=value" or "-n value",
// everything after "--" as a plain argument (a file may be called "-h").
class OptionReader {
public:
    explicit OptionReader(QStringList arguments) : arguments_(std::move(arguments)) {}

    bool next();
    bool is(const char* name, const char* shortName = nullptr) const;
    bool isOption() const;
    QString argument() const { return name_; }
    QString unknown() const { return QStringLiteral("unknown option ") + name_; }

    // The option's value; none (and `error`) when it has none.
    std::optional<QString> value();
    std::optional<double> number();
    // A whole number from 1 (the --jobs of every command).
    std::optional<int> count();
    // Set when the last option lacked its value.
    const QString& error() const { return error_; }

private:
    QStringList arguments_;
    qsizetype index_ = -1;
    QString name_;
    std::optional<QString> attached_;  // the part after '=' of "--name=value"
    bool plain_ = false;               // after "--"
    QString error_;
};

// The common frame of a command: its help (exit 0), a usage error with the hint to the help
// (exit 2), otherwise what `body` returns for the parsed options.
template <typename Options>
int runCommand(const char* command, const QStringList& arguments, QTextStream& out, QTextStream& err,
               void (*usage)(QTextStream&), Result<Options> (*parse)(const QStringList&),
               const std::function<int(const Options&)>& body) {
    if (wantsHelp(arguments)) {
        usage(out);
        return 0;
    }
    const Result<Options> parsed = parse(arguments);
    if (!parsed) {
        err << "korvani-cli " << command << ": " << parsed.message() << "\n"
            << "Try 'korvani-cli " << command << " --help'.\n";
        return 2;
    }
    return body(*parsed);
}

}  // namespace korvani::cli
