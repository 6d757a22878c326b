// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "analyze_command.h"
#include "export_command.h"

#include "session/about.h"
#include "session/source_file.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

void printUsage(QTextStream& out) {
    out << "Usage: korvani-cli <command> [options] FILE...\n"
           "\n"
           "Commands:\n"
           "  analyze [--threshold DB] [--timing] FILE...\n"
           "                                     decode and analyse each file, one JSON object per line\n"
           "  export  [--profile ID] [--headroom 0|-6|-8] [--bpm X] [--key K] (--out DIR | --zip FILE) FILE...\n"
           "                                     write 24-bit WAV files or one session ZIP\n"
           "  --version                          the version and licence\n"
           "  --licenses                         the libraries and fonts Korvani ships, with their licences\n"
           "  --help                             show this text\n"
           "\n"
           "analyze runs the import and analysis of the application on each file on its own: the\n"
           "same checks, decoder, Sample 0 detection (DB: -72, -60 or -48; default -60), tempo,\n"
           "key and tuning analysis and key cross-check. Each line has file, status (\"ready\" or\n"
           "\"error\"), message, and once decoded format, sampleRate, channels, frames, start,\n"
           "silent, bpm, key and the analysis result. --timing adds wall times per stage.\n"
           "Exit status: 0 when every file was processed, 2 on a usage error.\n"
           "\n"
           "export imports every file into one session (at most 12 files, the same limits as the\n"
           "application) and writes each exportable track as the application does: one WAV per\n"
           "track into DIR, or all of them as one stored ZIP archive in FILE. Tempo and key are\n"
           "those given (--bpm 20..400, --key such as \"A Minor\" or \"F# Major\", sharps only);\n"
           "when both are given no analysis runs, otherwise the analysis supplies what is missing\n"
           "and a file whose analysis fails is reported as an error. ID is one of universal,\n"
           "studio-one, cubase, fl-studio, pro-tools, bitwig, reaper, ableton, logic (default\n"
           "universal); headroom lowers loud files to at most -6 or -8 dBFS (default 0: off).\n"
           "One JSON line per file: file, status (\"exported\" or \"error\"), message, name\n"
           "(the WAV or archive entry name), bpm, key and start. Exit status: 0 when every file\n"
           "was exported, 1 when any failed, 2 on a usage error.\n";
}

void printVersion(QTextStream& out) {
    out << korvani::kProgramName << ' ' << korvani::programVersion() << '\n'
        << "Licence: " << korvani::kProgramLicence << " (GNU Affero General Public License, version 3 or later)\n"
        << "This program comes with ABSOLUTELY NO WARRANTY. It is free software: you may redistribute\n"
           "and modify it under the terms of that licence. korvani-cli --licenses lists what it ships.\n";
}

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
    for (int i = 1; i < argc; ++i) args << korvani::pathFromNative(QByteArray(argv[i]));
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printUsage(out);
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
    if (args.first() == QLatin1String("analyze")) return korvani::cli::runAnalyze(args.mid(1), out, err);
    if (args.first() == QLatin1String("export")) return korvani::cli::runExport(args.mid(1), out, err);
    err << "korvani-cli: unknown command " << args.first() << "\n";
    printUsage(err);
    return 2;
}
