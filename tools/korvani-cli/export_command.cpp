// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "export_command.h"

#include "cli_inputs.h"
#include "cli_options.h"
#include "file_analysis.h"
#include "interrupt_watch.h"
#include "ordered_run.h"

#include "core/analysis/musical_key.h"
#include "core/audio/export_name.h"
#include "core/audio/export_profiles.h"
#include "session/session.h"
#include "session/track_analysis_stage.h"
#include "jobs/export/entry_names.h"
#include "jobs/export/export_job.h"
#include "jobs/runtime/usable_cores.h"
#include "shell/file_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace korvani::cli {
namespace {

// Turns the export arguments into audio files on disk and one JSON line per input file. The parsed
// options choose between two paths: an archive puts all files through one session and one export
// job, while separate WAVs give each file its own session and job under an ordered run. Both paths
// take their analysis stage from stageFor() and pass each settled track through exportItem(),
// which applies the given tempo and key and decides whether the track can be exported. The file's
// JSON object travels along and collects values, name and status until it is printed.
struct Options {
    QString profile = kDefaultExportProfile;
    double headroom = 0;
    std::optional<double> bpm;
    QString key;
    QString outDir;
    QString zipFile;
    bool recursive = false;
    int jobs = 0;  // 0: the usable cores
    QStringList paths;
};

// Parses the arguments; a usage error comes back as its text.
Result<Options> parse(const QStringList& arguments) {
    // Each branch either stores a checked value or returns at once, so the first bad argument
    // decides the message.
    Options options;
    OptionReader reader(arguments);
    while (reader.next()) {
        if (reader.is("--profile")) {
            const QString value = reader.value().value_or(QString());
            if (!isExportProfile(value)) return Error{QStringLiteral("unknown profile ") + value};
            options.profile = value;
        } else if (reader.is("--headroom")) {
            const std::optional<double> value = reader.number();
            // A value is accepted when headroomSetting() gives it back unchanged; any other
            // number, or no number at all, is a usage error.
            if (!value || headroomSetting(*value) != *value) return Error{QStringLiteral("--headroom takes 0, -6 or -8")};
            options.headroom = *value;
        } else if (reader.is("--bpm")) {
            options.bpm = reader.number();
            // A missing value, text that is no number and a tempo out of range all end in this one
            // message.
            if (!options.bpm || !tempoValid(*options.bpm)) return Error{QStringLiteral("--bpm takes a tempo from 20 to 400")};
        } else if (reader.is("--key")) {
            // Any notation the window shows is accepted; the export keeps the sharp name.
            const auto key = parseKey(reader.value().value_or(QString()), kAllKeyNotations);
            if (!key)
                return Error{QStringLiteral("--key takes a key such as \"A Minor\", \"Bb Major\", \"8A\" or \"1m\"")};
            options.key = keyName(*key);
        } else if (reader.is("--out")) {
            options.outDir = reader.value().value_or(QString());
        } else if (reader.is("--zip")) {
            options.zipFile = reader.value().value_or(QString());
        } else if (reader.is("--recursive", "-r")) {
            options.recursive = true;
        } else if (reader.is("--jobs", "-j")) {
            const std::optional<int> value = reader.count();
            if (!value) return Error{QStringLiteral("--jobs takes a whole number from 1")};
            options.jobs = *value;
        } else if (reader.isOption()) {
            return Error{reader.unknown()};
        } else {
            options.paths << reader.argument();
        }
        // Reports an --out or --zip that came last without its value; value_or() has turned that
        // into an empty string above.
        if (!reader.error().isEmpty()) return Error{reader.error()};
    }
    // The two tests are equal when both or neither are given, and both cases are errors. After
    // this exactly one of outDir and zipFile is non-empty, which runExport() relies on to pick the
    // path. An empty value, as in "--out=", counts as not given.
    if (options.outDir.isEmpty() == options.zipFile.isEmpty()) return Error{QStringLiteral("give either --out DIR or --zip FILE")};
    if (options.paths.isEmpty()) return Error{QStringLiteral("no files given")};
    return options;
}

// Answers every hand-off at once with the tempo and key given on the command line, so no
// analysis runs when both are known.
class GivenValuesStage : public AnalysisStage {
public:
    GivenValuesStage(double bpm, QString key) : bpm_(bpm), key_(std::move(key)) {}
    void start(const AnalysisRequest&, Callbacks callbacks) override {
        // Answered from the event loop, as a real stage would.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [bpm = bpm_, key = key_, finished = std::move(callbacks.finished)] {
                finished(AnalysisSuccess{bpm, key, AnalysisResult{}});
            },
            Qt::QueuedConnection);
    }

private:
    double bpm_;
    QString key_;
};

// Ties an input file to its track in the shared session and to the JSON line it will print, so
// that refused files keep their place in the output.
struct FileLine {
    QString file;
    QString trackId;  // empty when the file was refused
    QJsonObject json;
};

// Runs the queue until every track is ready or failed.
void waitForQueue(Session& session) {
    // Looks at the tracks themselves instead of trusting a single signal: one track's change says
    // nothing about the others still in the queue.
    const auto settled = [&] {
        for (const Track& track : session.tracks())
            if (isBusy(track)) return false;
        return true;
    };
    QEventLoop loop;
    // Queued, so the check runs from the event loop after the session has finished the step that
    // sent the signal.
    QObject::connect(&session, &Session::trackChanged, &loop, [&] { if (settled()) loop.quit(); }, Qt::QueuedConnection);
    QObject::connect(&session, &Session::queueIdle, &loop, [&] { if (settled()) loop.quit(); }, Qt::QueuedConnection);
    // Entered only while something is busy. If every file was refused, or has already settled, no
    // further signal need come and the loop might never quit.
    if (!settled()) loop.exec();
}

// Makes the job's callback look like a plain call: runs a local event loop until the reply is
// there and returns it.
ExportReply exportThroughJob(ExportRequest request) {
    std::optional<ExportReply> reply;
    QEventLoop loop;
    ExportJob job([&](ExportReply r) {
        reply = std::move(r);
        loop.quit();
    });
    job.start(std::move(request));
    // A reply delivered inside start() calls quit() before the loop runs, which has no effect on a
    // later exec(), so the loop is entered only when there is no reply yet.
    if (!reply) loop.exec();
    return std::move(*reply);
}

// Marks the line as an error. Values inserted before, such as bpm and key, stay in it.
void fail(QJsonObject& json, const QString& message) {
    json.insert(QStringLiteral("status"), QStringLiteral("error"));
    json.insert(QStringLiteral("message"), message);
}


// With only one of the two values given, the normal analysis still runs to find the other, and
// exportItem() then puts the given one in place.
std::unique_ptr<AnalysisStage> stageFor(const Options& options, int sectionThreads) {
    if (options.bpm && !options.key.isEmpty()) return std::make_unique<GivenValuesStage>(*options.bpm, options.key);
    return windowAnalysisStage(sectionThreads);
}

// The given tempo or key replaces the analysis' own, as the user's entry would; the line
// gets what the track then holds. Returns the item when the track can be exported, else
// marks the line failed.
std::optional<ExportItem> exportItem(Session& session, const QString& trackId, const Options& options, QJsonObject& line) {
    const Track* track = session.track(trackId);
    // The caller has already written the refusal into the line, so it is left as it stands.
    if (track == nullptr) return std::nullopt;
    if (track->hasAudio()) {
        // enterBpm() and chooseKey() are not told which track they are for, so the track has to be
        // selected first. This matters in the archive, where one session holds many tracks.
        session.select(track->id);
        if (options.bpm) session.enterBpm(*options.bpm);
        if (!options.key.isEmpty()) session.chooseKey(options.key);
    }
    // Read after the given values were entered, and before the export check, so that an error line
    // also shows what the track holds.
    line.insert(QStringLiteral("bpm"), track->bpm);
    line.insert(QStringLiteral("key"), track->key);
    line.insert(QStringLiteral("start"), static_cast<qint64>(track->start));
    if (!canExport(*track)) {
        // A failed import or analysis says why; otherwise the analysis left a value out.
        QString reason = track->message;
        if (track->status != TrackStatus::Error) {
            // The tempo is tested first, so a track that lacks both values asks for --bpm, and for
            // --key only once the tempo is there.
            reason = !tempoValid(track->bpm) ? QStringLiteral("no tempo from 20 to 400 BPM: give --bpm")
                                             : QStringLiteral("no key: give --key");
        }
        fail(line, reason);
        return std::nullopt;
    }
    return ExportItem{exportName(track->file.name, track->key, track->bpm), track->file.name, track->bpm, track->key,
                      track->buffer->sampleRate, track->start, track->buffer};
}

// Completes a line with the outcome of the write. The name is set on failure too, and a success
// carries a null message so that the field is present either way.
void exported(QJsonObject& line, const QString& name, const Status& status) {
    line.insert(QStringLiteral("name"), name);
    if (status) {
        line.insert(QStringLiteral("status"), QStringLiteral("exported"));
        line.insert(QStringLiteral("message"), QJsonValue::Null);
    } else {
        fail(line, status.message());
    }
}

// The session archive: every file in one session, so the window's limits hold for the
// archive as a whole, and one export job, as the window runs one export at a time.
int exportArchive(const Options& options, const QStringList& files, QTextStream& out) {
    Session session(stageFor(options, 0));
    QString refusal;
    // Keeps the latest notice. It is cleared before each file is added, so a refusal text cannot
    // come from an earlier file.
    QObject::connect(&session, &Session::notice, [&](const QString& text) { refusal = text; });

    std::vector<FileLine> lines;
    for (const QString& file : files) {
        FileLine line{file, {}, QJsonObject{{QStringLiteral("file"), file}}};
        const std::size_t before = session.tracks().size();
        refusal.clear();
        session.addFiles({SourceFile::fromPath(file)});
        // The session reports acceptance only through its track list: if that has grown, the last
        // track is this file's. Otherwise the notice sent during addFiles() is the reason.
        if (session.tracks().size() > before) line.trackId = session.tracks().back().id;
        else fail(line.json, refusal);
        lines.push_back(std::move(line));
    }
    // Waits once, after all files are added, so that exportItem() below sees only settled tracks.
    waitForQueue(session);

    ExportRequest request;
    request.zip = true;
    request.profile = options.profile;
    request.headroomDb = options.headroom;
    // Points into `lines`, which must not grow or be reordered from here on, or the pointers would
    // dangle.
    std::vector<FileLine*> included;
    for (FileLine& line : lines) {
        if (std::optional<ExportItem> item = exportItem(session, line.trackId, options, line.json)) {
            request.items.push_back(std::move(*item));
            // Pushed together with the item, so included[i], request.items[i] and names[i] all
            // belong to the same file.
            included.push_back(&line);
        }
    }
    QStringList names;
    for (const ExportItem& item : request.items) names << item.name;
    // These names are for the printed lines; the items in the request keep their own.
    names = uniqueEntryNames(names);
    // With nothing to export no job is started and no archive is written; the lines already hold
    // their errors.
    if (!request.items.empty()) {
        const ExportReply archive = exportThroughJob(request);
        const Status written = archive ? writeWholeFile(options.zipFile, *archive) : Status(archive.error());
        // There is one file on disk, so one status holds for all its entries: if encoding or
        // writing fails, every included line becomes an error.
        for (std::size_t i = 0; i < included.size(); ++i) exported(included[i]->json, names[static_cast<qsizetype>(i)], written);
    }

    bool allExported = true;
    for (const FileLine& line : lines) {
        // Lines that were refused or could not be exported count as well, so a single one makes
        // the exit status 1 even if the archive was written.
        allExported = allExported && line.json.value(QStringLiteral("status")) == QStringLiteral("exported");
        out << QJsonDocument(line.json).toJson(QJsonDocument::Compact) << "\n";
    }
    out.flush();
    return allExported ? 0 : 1;
}

// One file's WAV: its own session and export job, so several encode side by side. The WAV
// goes to a part file beside its destination; its name is given when its turn comes, as
// the names of earlier files decide it.
class WavExport : public QObject {
public:
    using Done = std::function<void(QJsonObject line, std::optional<QString> name)>;

    // Only sets things up. Nothing runs until start(), so analysed() finds every member
    // constructed.
    WavExport(const QString& path, const Options& options, int sectionThreads, QString partPath, Done done)
        : options_(options), partPath_(std::move(partPath)), done_(std::move(done)),
          analysis_(std::make_unique<FileAnalysis>(path, stageFor(options, sectionThreads), Track{}.threshold,
                                                   [this](FileAnalysis& file) { analysed(file); })) {}

    void start() { analysis_->start(); }

private:
    void analysed(FileAnalysis& file) {
        line_ = QJsonObject{{QStringLiteral("file"), file.path()}};
        if (file.track() == nullptr) {
            fail(line_, file.refusal());
            // No name in `done_` means there is no part file to rename and the line already holds
            // its error.
            done_(line_, std::nullopt);
            return;
        }
        std::optional<ExportItem> item = exportItem(file.session(), file.track()->id, options_, line_);
        if (!item) {
            done_(line_, std::nullopt);
            return;
        }
        // Kept in a member because the item is moved into the request, while the name is needed
        // when the job replies.
        name_ = item->name;
        ExportRequest request;
        request.profile = options_.profile;
        request.headroomDb = options_.headroom;
        request.items = {std::move(*item)};
        job_ = std::make_unique<ExportJob>([this](ExportReply wav) {
            const Status written = wav ? writeWholeFile(partPath_, *wav) : Status(wav.error());
            if (written) {
                // The line has no status yet. It gets one when the file's turn comes and the part
                // file has been renamed.
                done_(line_, name_);
                return;
            }
            // A failed write may leave a partial file behind, and no later step would remove it,
            // as `done_` gets no name.
            QFile::remove(partPath_);
            exported(line_, name_, written);
            done_(line_, std::nullopt);
        });
        job_->start(std::move(request));
    }

    // A reference, so the options must outlive the export; runCommand() holds them until the
    // command returns.
    const Options& options_;
    QString partPath_;
    Done done_;
    // Owns the session the track lives in and stays alive while the job runs.
    std::unique_ptr<FileAnalysis> analysis_;
    std::unique_ptr<ExportJob> job_;
    QJsonObject line_;
    QString name_;
};

int exportWavs(const Options& options, const QStringList& files, QTextStream& out, QTextStream& err) {
    // Also succeeds when the folder already exists.
    if (!QDir().mkpath(options.outDir)) {
        err << "korvani-cli export: cannot create the folder " << options.outDir << "\n";
        return 1;
    }
    const QDir dir(options.outDir);
    // Shared by the finish steps of all files, like `allExported` and `out`, so these locals must
    // outlive the run.
    EntryNames names;
    bool allExported = true;
    InterruptWatch interrupts;
    OrderedRun run(std::vector<bool>(static_cast<std::size_t>(files.size()), false), options.jobs,
                   [&](qsizetype index, int sectionThreads, OrderedRun::Finish finish) {
        // The process id and the index keep parts apart between processes and between files, for
        // example ".korvani-cli-4242-0.part". The leading dot also makes expandInputs() skip a
        // part left in a folder that is read as input.
        const QString part = dir.filePath(QStringLiteral(".korvani-cli-%1-%2.part").arg(QCoreApplication::applicationPid()).arg(index));
        auto task = std::make_unique<WavExport>(files[index], options, sectionThreads, part,
                                                [&, part, finish = std::move(finish)](QJsonObject line, std::optional<QString> name) {
            finish([&, part, line = std::move(line), name]() mutable {
                if (name) {
                    // A name is taken only for a file that has a WAV, so failed files use none up.
                    // Taking it here, and not when encoding ends, makes the numbering follow input
                    // order instead of speed.
                    const QString unique = names.take(*name);
                    const QString target = dir.filePath(unique);
                    QFile::remove(target);  // a rerun replaces its own earlier files
                    // QFile::rename() does not overwrite, hence the removal above. Part and target
                    // share a folder, so the data need not be copied.
                    exported(line, unique, QFile::rename(part, target) ? succeeded()
                                                                       : Status(Error{QStringLiteral("cannot write ") + target}));
                    // Reached with an error status only if the rename failed; the part would
                    // otherwise stay in the output folder.
                    if (line.value(QStringLiteral("status")) != QStringLiteral("exported")) QFile::remove(part);
                }
                allExported = allExported && line.value(QStringLiteral("status")) == QStringLiteral("exported");
                out << QJsonDocument(line).toJson(QJsonDocument::Compact) << "\n";
                // Flushed per line so that a reader sees each result as it comes, and so that the
                // stream status tested next covers this line.
                out.flush();
                return out.status() == QTextStream::Ok ? succeeded() : Status(Error{QStringLiteral("cannot write standard output")});
            });
        });
        task->start();
        return task;
    });
    return run.run(interrupts, "export", err, [&] { return allExported ? 0 : 1; });
}

}  // namespace

// Folder problems go to `err` before the export starts and do not stop it; the files that were
// found are still exported.
int runExport(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    return runCommand<Options>("export", arguments, out, err, printExportUsage, parse, [&](const Options& options) {
        const Inputs inputs = expandInputs(options.paths, options.recursive);
        for (const QString& problem : inputs.problems) err << "korvani-cli export: " << problem << "\n";
        err.flush();
        const int status = options.zipFile.isEmpty() ? exportWavs(options, inputs.files, out, err)
                                                     : exportArchive(options, inputs.files, out);
        // An unreadable folder turns success into 1, while a status that is already non-zero is
        // passed on unchanged.
        return status == 0 && !inputs.problems.isEmpty() ? 1 : status;
    });
}

// Apart from the core count this is literal text, so a change to the options, ranges or defaults
// in parse() has to be repeated here.
void printExportUsage(QTextStream& out) {
    out << "Usage: korvani-cli export (--out DIR | --zip FILE) [options] PATH...\n"
           "\n"
           "Imports each file as the window does and writes it as the window exports it: a 24-bit\n"
           "WAV from Sample 0 named after key and tempo, with the metadata of the target DAW. PATH\n"
           "is a file or a folder (its audio files, sorted by path, as for analyze).\n"
           "\n"
           "Options:\n"
           "      --out DIR        one WAV per file into DIR; several files are analysed and\n"
           "                       encoded at once\n"
           "      --zip FILE       all files as one session archive: one session, so at most 12\n"
           "                       files and the window's memory limit, and one export\n"
           "      --bpm X          the tempo, 20 to 400, instead of the analysed one\n"
           "      --key K          the key instead of the analysed one, in any notation the window\n"
           "                       shows: \"F# Major\", \"Gb Major\", \"2B\" (Camelot) or \"7d\" (Open\n"
           "                       Key); exported under its sharp name. When both are given no\n"
           "                       analysis runs\n"
           "      --profile ID     universal (default), studio-one, cubase, fl-studio, pro-tools,\n"
           "                       bitwig, reaper, ableton, logic\n"
           "      --headroom DB    0 (default: off), -6 or -8: lower loud files to that peak\n"
           "  -r, --recursive      include the files of subfolders\n"
           "  -j, --jobs N         with --out, export N files at once (default: the "
        << usableCores()
        << " cores this\n"
           "                       process may use)\n"
           "  -h, --help           show this text\n"
           "\n"
           "One JSON line per file, in input order: file, status (\"exported\" or \"error\"),\n"
           "message, name (the WAV or archive entry name, made unique as in the archive), bpm,\n"
           "key and start. A file whose analysis gives no tempo or key is an error line: give\n"
           "--bpm or --key. Ctrl-C starts no further file and finishes those in flight.\n"
           "\n"
           "Exit status: 0 when every file was exported, 1 when any was not (or a folder could\n"
           "not be read), 2 on a usage error, 130 when interrupted.\n";
}

}  // namespace korvani::cli
