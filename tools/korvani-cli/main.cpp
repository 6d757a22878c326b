// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "analyze_command.h"
#include "export_command.h"

#include "session/about.h"
#include "session/source_file.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

// Entry point of the command line tool: it reads the first argument, answers the informational
// options itself and passes the remaining arguments to runAnalyze or runExport, whose return value
// becomes the exit status. The print functions take the stream as a parameter, because the usage
// text goes to standard output when asked for and to standard error after an unknown command. Both
// streams are created in main and lent to the commands.
void printUsage(QTextStream& out) {
    out << "Usage: korvani-cli <command> [options] PATH...\n"
           "\n"
           "Commands:\n"
           "  analyze [--jobs N] [--recursive] [--format jsonl|csv] [--output FILE] [--resume] PATH...\n"
           "                     decode and analyse files and folders, one line per file\n"
           "  export  (--out DIR | --zip FILE) [--bpm X] [--key K] [--profile ID] PATH...\n"
           "                     write 24-bit WAV files or one session ZIP\n"
           "  --version          the version and licence\n"
           "  --licenses         the libraries and fonts Korvani ships, with their licences\n"
           "  --help             show this text\n"
           "\n"
           "korvani-cli <command> --help describes a command and its options.\n";
}

void printVersion(QTextStream& out) {
    out << korvani::kProgramName << ' ' << korvani::programVersion() << '\n'
        << "Licence: " << korvani::kProgramLicence << " (GNU Affero General Public License, version 3 or later)\n"
        << "This program comes with ABSOLUTELY NO WARRANTY. It is free software: you may redistribute\n"
           "and modify it under the terms of that licence. korvani-cli --licenses lists what it ships.\n";
}

// Lists each shipped component with its role and licence. `derived` and `notice` are tested by
// their first character, so they must point to text; an empty one leaves its part out.
void printLicences(QTextStream& out) {
    out << korvani::kProgramName << ' ' << korvani::programVersion() << ", " << korvani::kProgramLicence << '\n'
        << "Licence texts: LICENSES/<licence>.txt; copyright statements: assets/vendor/<notice>.\n\n";
    for (const korvani::ShippedComponent& component : korvani::shippedComponents()) {
        out << component.name << "\n  " << component.role;
        if (*component.derived != '\0') out << "; code in " << component.derived << " follows it";
        out << "\n  " << component.licence;
        if (*component.notice != '\0') out << "  (assets/vendor/" << component.notice << ')';
        out << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvani-cli"));
    // As the platform gives them: Qt's own decoding would lose file names that are not UTF-8.
    QStringList args;
    // Starts at 1 because argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i) args << korvani::pathFromNative(QByteArray(argv[i]));
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printUsage(out);
        // No arguments at all is a usage error with status 2, while an explicit --help or -h
        // succeeds with 0.
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == QLatin1String("--version")) {
        printVersion(out);
        return 0;
    }
    if (args.first() == QLatin1String("--licenses")) {
        printLicences(out);
        return 0;
    }
    // mid(1) drops the command word, so `analyze --jobs 2 a.wav` passes on `--jobs 2 a.wav`.
    if (args.first() == QLatin1String("analyze")) return korvani::cli::runAnalyze(args.mid(1), out, err);
    if (args.first() == QLatin1String("export")) return korvani::cli::runExport(args.mid(1), out, err);
    err << "korvani-cli: unknown command " << args.first() << "\n";
    printUsage(err);
    return 2;
}
