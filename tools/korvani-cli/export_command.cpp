// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "export_command.h"

#include "core/analysis/musical_key.h"
#include "core/audio/export_name.h"
#include "core/audio/export_profiles.h"
#include "session/session.h"
#include "session/track_analysis_stage.h"
#include "jobs/export/entry_names.h"
#include "jobs/export/export_job.h"
#include "shell/file_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace korvani::cli {
namespace {

struct Options {
    QString profile = kDefaultExportProfile;
    double headroom = 0;
    std::optional<double> bpm;
    QString key;
    QString outDir;
    QString zipFile;
    QStringList files;
};

// Parses the arguments; a usage error comes back as its text.
Result<Options> parse(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool takesValue = argument == QLatin1String("--profile") || argument == QLatin1String("--headroom") ||
                                argument == QLatin1String("--bpm") || argument == QLatin1String("--key") ||
                                argument == QLatin1String("--out") || argument == QLatin1String("--zip");
        if (takesValue && i + 1 >= arguments.size()) return Error{argument + QStringLiteral(" needs a value")};
        const QString value = takesValue ? arguments[++i] : QString();
        bool ok = true;
        if (argument == QLatin1String("--profile")) {
            if (!isExportProfile(value)) return Error{QStringLiteral("unknown profile ") + value};
            options.profile = value;
        } else if (argument == QLatin1String("--headroom")) {
            options.headroom = value.toDouble(&ok);
            if (!ok || headroomSetting(options.headroom) != options.headroom)
                return Error{QStringLiteral("--headroom takes 0, -6 or -8")};
        } else if (argument == QLatin1String("--bpm")) {
            options.bpm = value.toDouble(&ok);
            if (!ok || !tempoValid(*options.bpm)) return Error{QStringLiteral("--bpm takes a tempo from 20 to 400")};
        } else if (argument == QLatin1String("--key")) {
            // Any notation the window shows is accepted; the export keeps the sharp name.
            const auto key = parseKey(value, kAllKeyNotations);
            if (!key)
                return Error{QStringLiteral("--key takes a key such as \"A Minor\", \"Bb Major\", \"8A\" or \"1m\"")};
            options.key = keyName(*key);
        } else if (argument == QLatin1String("--out")) {
            options.outDir = value;
        } else if (argument == QLatin1String("--zip")) {
            options.zipFile = value;
        } else if (argument.startsWith(QLatin1String("--"))) {
            return Error{QStringLiteral("unknown option ") + argument};
        } else {
            options.files << argument;
        }
    }
    if (options.outDir.isEmpty() == options.zipFile.isEmpty()) return Error{QStringLiteral("give either --out DIR or --zip FILE")};
    if (options.files.isEmpty()) return Error{QStringLiteral("no files given")};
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

struct FileLine {
    QString file;
    QString trackId;  // empty when the file was refused
    QJsonObject json;
};

// Runs the queue until every track is ready or failed.
void waitForQueue(Session& session) {
    const auto settled = [&] {
        for (const Track& track : session.tracks())
            if (isBusy(track)) return false;
        return true;
    };
    QEventLoop loop;
    QObject::connect(&session, &Session::trackChanged, &loop, [&] { if (settled()) loop.quit(); }, Qt::QueuedConnection);
    QObject::connect(&session, &Session::queueIdle, &loop, [&] { if (settled()) loop.quit(); }, Qt::QueuedConnection);
    if (!settled()) loop.exec();
}

ExportReply exportThroughJob(ExportRequest request) {
    std::optional<ExportReply> reply;
    QEventLoop loop;
    ExportJob job([&](ExportReply r) {
        reply = std::move(r);
        loop.quit();
    });
    job.start(std::move(request));
    if (!reply) loop.exec();
    return std::move(*reply);
}

void fail(QJsonObject& json, const QString& message) {
    json.insert(QStringLiteral("status"), QStringLiteral("error"));
    json.insert(QStringLiteral("message"), message);
}

}  // namespace

int runExport(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const Result<Options> parsed = parse(arguments);
    if (!parsed) {
        err << "korvani-cli export: " << parsed.message() << "\n";
        return 2;
    }
    const Options& options = *parsed;

    std::unique_ptr<AnalysisStage> stage;
    if (options.bpm && !options.key.isEmpty()) stage = std::make_unique<GivenValuesStage>(*options.bpm, options.key);
    else stage = std::make_unique<TrackAnalysisStage>();
    // One session for all files: its track and memory limits hold for the export as a whole.
    Session session(std::move(stage));
    QString refusal;
    QObject::connect(&session, &Session::notice, [&](const QString& text) { refusal = text; });

    std::vector<FileLine> lines;
    for (const QString& file : options.files) {
        FileLine line{file, {}, QJsonObject{{QStringLiteral("file"), file}}};
        const std::size_t before = session.tracks().size();
        refusal.clear();
        session.addFiles({SourceFile::fromPath(file)});
        if (session.tracks().size() > before) line.trackId = session.tracks().back().id;
        else fail(line.json, refusal);
        lines.push_back(std::move(line));
    }
    waitForQueue(session);

    // The given tempo or key replaces the analysis' own, as the user's entry would.
    for (const FileLine& line : lines) {
        const Track* track = session.track(line.trackId);
        if (track == nullptr || !track->hasAudio()) continue;
        session.select(track->id);
        if (options.bpm) session.enterBpm(*options.bpm);
        if (!options.key.isEmpty()) session.chooseKey(options.key);
    }

    ExportRequest request;
    request.zip = !options.zipFile.isEmpty();
    request.profile = options.profile;
    request.headroomDb = options.headroom;
    std::vector<FileLine*> exported;
    for (FileLine& line : lines) {
        const Track* track = session.track(line.trackId);
        if (track == nullptr) continue;
        line.json.insert(QStringLiteral("bpm"), track->bpm);
        line.json.insert(QStringLiteral("key"), track->key);
        line.json.insert(QStringLiteral("start"), static_cast<qint64>(track->start));
        if (!canExport(*track)) {
            // A failed import or analysis says why; otherwise the analysis left a value out.
            QString reason = track->message;
            if (track->status != TrackStatus::Error) {
                reason = !tempoValid(track->bpm) ? QStringLiteral("no tempo from 20 to 400 BPM: give --bpm")
                                                 : QStringLiteral("no key: give --key");
            }
            fail(line.json, reason);
            continue;
        }
        request.items.push_back(ExportItem{exportName(track->file.name, track->key, track->bpm), track->file.name,
                                           track->bpm, track->key, track->buffer->sampleRate, track->start,
                                           track->buffer});
        exported.push_back(&line);
    }

    QStringList names;
    for (const ExportItem& item : request.items) names << item.name;
    names = uniqueEntryNames(names);

    const auto done = [&](FileLine& line, const QString& name, const Status& status) {
        line.json.insert(QStringLiteral("name"), name);
        if (status) {
            line.json.insert(QStringLiteral("status"), QStringLiteral("exported"));
            line.json.insert(QStringLiteral("message"), QJsonValue::Null);
        } else {
            fail(line.json, status.message());
        }
    };
    if (request.zip && !request.items.empty()) {
        const ExportReply archive = exportThroughJob(request);
        const Status written = archive ? writeWholeFile(options.zipFile, *archive) : Status(archive.error());
        for (std::size_t i = 0; i < exported.size(); ++i) done(*exported[i], names[static_cast<qsizetype>(i)], written);
    } else if (!request.zip) {
        QDir().mkpath(options.outDir);
        for (std::size_t i = 0; i < exported.size(); ++i) {
            ExportRequest single = request;
            single.items = {request.items[i]};
            const QString name = names[static_cast<qsizetype>(i)];
            const ExportReply wav = exportThroughJob(std::move(single));
            done(*exported[i], name, wav ? writeWholeFile(QDir(options.outDir).filePath(name), *wav) : Status(wav.error()));
        }
    }

    bool allExported = true;
    for (const FileLine& line : lines) {
        allExported = allExported && line.json.value(QStringLiteral("status")) == QStringLiteral("exported");
        out << QJsonDocument(line.json).toJson(QJsonDocument::Compact) << "\n";
    }
    out.flush();
    return allExported ? 0 : 1;
}

}  // namespace korvani::cli
