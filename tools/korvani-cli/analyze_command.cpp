// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "analyze_command.h"

#include "cli_inputs.h"
#include "cli_options.h"
#include "file_analysis.h"
#include "interrupt_watch.h"
#include "line_format.h"
#include "line_sink.h"
#include "ordered_run.h"

#include "jobs/runtime/usable_cores.h"
#include "session/source_file.h"

#include <QEventLoop>
#include <QFile>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace korvani::cli {

namespace {

// Turns the arguments of the analyze command into one output line per input file. The options are
// parsed, the paths expanded to a flat file list, and the output opened, which also marks the
// files a resumed output already covers. An ordered run then starts analyses by index and hands
// their finished lines to the sink. The skip marks and the file list share their indices, so
// neither may be reordered between these steps.
struct AnalyzeOptions {
    double threshold = -60.0;
    bool timing = false;
    int jobs = 0;  // 0: the usable cores
    bool recursive = false;
    LineFormat format = LineFormat::JsonLines;
    QString output;
    bool resume = false;
    QStringList paths;
};

// Stops at the first mistake and returns its message. A repeated option overwrites its earlier
// value, while paths add up in the order given.
Result<AnalyzeOptions> parse(const QStringList& arguments) {
    AnalyzeOptions options;
    OptionReader reader(arguments);
    while (reader.next()) {
        if (reader.is("--threshold")) {
            const std::optional<double> value = reader.number();
            // Exact comparison works here because the three accepted values are whole numbers,
            // which a double holds exactly. A missing number and one such as -50 end in the same
            // message.
            if (!value || (*value != -72.0 && *value != -60.0 && *value != -48.0))
                return Error{QStringLiteral("--threshold takes -72, -60 or -48")};
            options.threshold = *value;
        } else if (reader.is("--timing")) {
            options.timing = true;
        } else if (reader.is("--jobs", "-j")) {
            const std::optional<int> value = reader.count();
            if (!value) return Error{QStringLiteral("--jobs takes a whole number from 1")};
            options.jobs = *value;
        } else if (reader.is("--recursive", "-r")) {
            options.recursive = true;
        } else if (reader.is("--format", "-f")) {
            const std::optional<QString> value = reader.value();
            // An empty optional equals neither name, so a missing value falls through to the error
            // as a wrong one does.
            if (value == QLatin1String("jsonl")) options.format = LineFormat::JsonLines;
            else if (value == QLatin1String("csv")) options.format = LineFormat::Csv;
            else return Error{QStringLiteral("--format takes jsonl or csv")};
        } else if (reader.is("--output", "-o")) {
            const std::optional<QString> value = reader.value();
            // An empty name is refused because an empty output stands for standard output from
            // here on.
            if (!value || value->isEmpty()) return Error{QStringLiteral("--output needs a file")};
            options.output = *value;
        } else if (reader.is("--resume")) {
            options.resume = true;
        } else if (reader.isOption()) {
            // Tested after all known options, so that only an unknown one gets here and whatever
            // is left counts as a path.
            return Error{reader.unknown()};
        } else {
            options.paths << reader.argument();
        }
        // Checked after every argument, since branches such as the one for --timing accept their
        // option without asking the reader whether it found a problem.
        if (!reader.error().isEmpty()) return Error{reader.error()};
    }
    if (options.paths.isEmpty()) return Error{QStringLiteral("no files or folders given")};
    // Waits until all arguments are read, so --resume may stand before or after --output.
    if (options.resume && options.output.isEmpty()) return Error{QStringLiteral("--resume needs --output FILE")};
    return options;
}

// Opens where the lines go. For a resumed run it also marks the files whose line the output
// already holds; each stored line stands for one input.
Result<std::unique_ptr<LineSink>> openSink(const AnalyzeOptions& options, const QStringList& files, std::vector<bool>& skip) {
    // Sized for every file even when nothing is resumed, because the run looks files up by index.
    skip.assign(static_cast<std::size_t>(files.size()), false);
    QFile existing(QFile::decodeName(nativePath(options.output)));
    const bool header = options.format == LineFormat::Csv;
    // Resuming with an output that does not exist yet is an ordinary fresh start, so the same
    // command line serves the first run and later ones.
    if (options.output.isEmpty() || !options.resume || !existing.exists()) {
        Result<std::unique_ptr<LineSink>> sink =
            options.output.isEmpty() ? Result<std::unique_ptr<LineSink>>(LineSink::standardOutput()) : LineSink::create(options.output);
        if (sink && header) {
            if (Status written = (*sink)->write(csvHeader()); !written) return written.error();
        }
        // A sink that failed to open passes through here with its own error, as the header is
        // written only to an open one.
        return sink;
    }
    if (!existing.open(QIODevice::ReadOnly))
        return Error{QStringLiteral("cannot read %1: %2").arg(options.output, existing.errorString())};
    const QByteArray bytes = existing.readAll();
    QString reason;
    // Output that cannot be understood ends the command before anything is written to it.
    const std::optional<StoredOutput> stored = readStoredOutput(options.format, bytes, &reason);
    if (!stored) return Error{QStringLiteral("cannot resume %1: %2").arg(options.output, reason)};

    QHash<FileKey, QList<qsizetype>> byKey;
    for (qsizetype i = stored->lines.size() - 1; i >= 0; --i)
        if (stored->lines[i].key) byKey[*stored->lines[i].key].append(i);
    std::vector<bool> keep(static_cast<std::size_t>(stored->lines.size()), false);
    for (qsizetype i = 0; i < files.size(); ++i) {
        // The key is taken from the file as it is now, so a file changed since its line was stored
        // finds no match and is analysed again.
        const auto match = byKey.find(FileKey::of(files[i]));
        // The list runs empty when an input is repeated more often than it was stored. With two
        // stored lines and the same file given three times, the third is analysed.
        if (match == byKey.end() || match->isEmpty()) continue;
        // Taking the line out of the list keeps it from standing for a second input. Both marks
        // are set together: the stored line stays and its file is skipped.
        keep[static_cast<std::size_t>(match->takeLast())] = true;
        skip[static_cast<std::size_t>(i)] = true;
    }
    Result<std::unique_ptr<LineSink>> sink = LineSink::resume(options.output, bytes, *stored, keep);
    // Stored CSV output that already has a header must not get a second one among its rows; one
    // without any, such as an empty file, gets it now.
    if (sink && header && stored->headerBytes == 0) {
        if (Status written = (*sink)->write(csvHeader()); !written) return written.error();
    }
    return sink;
}

}  // namespace

// The default job count is asked for when the text is printed, so it differs between machines.
void printAnalyzeUsage(QTextStream& out) {
    out << "Usage: korvani-cli analyze [options] PATH...\n"
           "\n"
           "Decodes and analyses audio files as the window does (the same checks, decoder, Sample 0\n"
           "detection, tempo, key and tuning analysis and key cross-check) and writes one line per\n"
           "file, in the order of the inputs. PATH is a file or a folder; a folder stands for the\n"
           "audio files in it (.mp3 .wav .wave .flac .ogg .oga .opus .m4a .aac, in any case; hidden\n"
           "files left out), sorted by path.\n"
           "\n"
           "Options:\n"
           "  -r, --recursive      include the files of subfolders\n"
           "  -j, --jobs N         analyse N files at once (default: the "
        << usableCores()
        << " cores this process may use;\n"
           "                       the files at once share them with their own section threads)\n"
           "  -f, --format F       jsonl (default): one JSON object per line;\n"
           "                       csv: a header line, then one row per file\n"
           "  -o, --output FILE    write the lines to FILE instead of standard output\n"
           "      --resume         keep the lines FILE already holds for files whose path, size and\n"
           "                       modification time are unchanged, and analyse only the others\n"
           "      --threshold DB   Sample 0 threshold: -72, -60 (default) or -48\n"
           "      --timing         add wall times per stage to each JSON line\n"
           "  -h, --help           show this text\n"
           "\n"
           "A JSON line has file, status (\"ready\" or \"error\"), message, and once decoded format,\n"
           "sampleRate, channels, frames, start, silent, bpm, key and the analysis result; lines\n"
           "written to --output also carry size and modified (UTC), by which --resume knows a file.\n"
           "CSV columns: file, size, modified, status, message, format, sampleRate, channels,\n"
           "frames, start, silent, bpm, key, tempoConfidence, keyStrength, keyConsensus,\n"
           "tuningFrequency.\n"
           "\n"
           "Each line is written as soon as it and every line before it are done. On a terminal a\n"
           "progress bar on standard error shows the files done, files per minute and the time\n"
           "left. Ctrl-C starts no further file, finishes those in flight and leaves a whole\n"
           "output (a second Ctrl-C ends at once); --resume carries on from there.\n"
           "\n"
           "Exit status: 0 when every file was processed (a file that cannot be analysed is a line\n"
           "with status \"error\"), 1 when a folder could not be read or the output not written,\n"
           "2 on a usage error, 130 when interrupted.\n";
}

int runAnalyze(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    return runCommand<AnalyzeOptions>("analyze", arguments, out, err, printAnalyzeUsage, parse, [&](const AnalyzeOptions& options) {
        const Inputs inputs = expandInputs(options.paths, options.recursive);
        // A path problem does not stop the command: the files that were found are still analysed,
        // and the problem shows in the exit code at the end.
        for (const QString& problem : inputs.problems) err << "korvani-cli analyze: " << problem << "\n";
        err.flush();

        InterruptWatch interrupts;  // before the output opens, so Ctrl-C never meets a half-made file
        std::vector<bool> skip;
        Result<std::unique_ptr<LineSink>> sink = openSink(options, inputs.files, skip);
        if (!sink) {
            err << "korvani-cli analyze: " << sink.message() << "\n";
            return 1;
        }
        // JSON lines on standard output stay as a single file's analysis has always printed them.
        const bool keyed = !options.output.isEmpty() || options.format == LineFormat::Csv;
        // The sink is declared before the run and so outlives it, which the references held by the
        // callbacks below rely on.
        LineSink& lines = **sink;
        OrderedRun run(std::move(skip), options.jobs, [&](qsizetype index, int sectionThreads, OrderedRun::Finish finish) {
            // The completion callback owns its finish function but only refers to the options and
            // the sink, so both must stay alive until the run is over.
            auto analysis = std::make_unique<FileAnalysis>(
                inputs.files[index], windowAnalysisStage(sectionThreads), options.threshold,
                [&options, &lines, keyed, finish = std::move(finish)](FileAnalysis& file) {
                    // CSV rows have size and modified columns even on standard output, so they
                    // need the key there too; JSON lines carry it only when written to a file.
                    const std::optional<FileKey> key = keyed ? std::optional<FileKey>(FileKey::of(file.path())) : std::nullopt;
                    // The text is formatted at once and captured by value, while the write itself
                    // is left to the run. A file that is done before an earlier one can thus wait
                    // its turn without its analysis being needed again.
                    finish([&lines, line = formatLine(options.format, file.line(options.timing), key)] { return lines.write(line); });
                });
            analysis->start();
            return analysis;
        });
        // The code given here depends on path problems alone, so a file that could not be analysed
        // is just a line with status error and leaves it at 0.
        return run.run(interrupts, "analyze", err, [&] { return inputs.problems.isEmpty() ? 0 : 1; });
    });
}

}  // namespace korvani::cli
