#include "analyze_command.h"

#include "core/session/session.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvani::cli {

namespace {

// Analysis is not part of this tool yet: the stage only notes that decoding and Sample 0
// are done and never answers. The tool reports the track as it stands at that point.
class HandOffStage : public AnalysisStage {
public:
    void start(const AnalysisRequest&, Callbacks) override { reached = true; }
    bool reached = false;
};

QJsonObject analyzeFile(const QString& path, double threshold) {
    auto stage = std::make_unique<HandOffStage>();
    HandOffStage& handOff = *stage;
    // A session per file, so the session's track and memory limits apply to each file alone.
    Session session(std::move(stage));
    QString refusal;
    QObject::connect(&session, &Session::notice, [&](const QString& text) { refusal = text; });

    QJsonObject line{{QStringLiteral("file"), path}};
    session.addFiles({SourceFile::fromPath(path)});
    if (session.tracks().empty()) {
        line.insert(QStringLiteral("status"), QStringLiteral("error"));
        line.insert(QStringLiteral("message"), refusal);
        return line;
    }
    // The file is done at the hand-off to analysis or in error. The track announces the
    // hand-off just before the stage is started, so the check runs queued, after it.
    const auto settled = [&] {
        return handOff.reached || session.tracks().front().status == TrackStatus::Error;
    };
    QEventLoop loop;
    QObject::connect(&session, &Session::trackChanged, &loop, [&] {
        if (settled()) loop.quit();
    }, Qt::QueuedConnection);
    QObject::connect(&session, &Session::queueIdle, &loop, &QEventLoop::quit);
    if (!settled()) loop.exec();

    if (threshold != -60.0 && handOff.reached) session.applyThreshold(threshold);
    const Track& track = session.tracks().front();
    if (!handOff.reached) {
        line.insert(QStringLiteral("status"), statusName(track.status));
        line.insert(QStringLiteral("message"), track.message);
        return line;
    }
    line.insert(QStringLiteral("status"), QStringLiteral("decoded"));
    line.insert(QStringLiteral("message"), QJsonValue::Null);
    line.insert(QStringLiteral("format"), track.format);
    line.insert(QStringLiteral("sampleRate"), track.buffer->sampleRate);
    line.insert(QStringLiteral("channels"), track.buffer->channelCount());
    line.insert(QStringLiteral("frames"), static_cast<qint64>(track.buffer->frames()));
    line.insert(QStringLiteral("start"), static_cast<qint64>(track.start));
    line.insert(QStringLiteral("silent"), track.silent);
    return line;
}

}  // namespace

int runAnalyze(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    double threshold = -60.0;
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--threshold")) {
            bool ok = false;
            threshold = i + 1 < arguments.size() ? arguments[++i].toDouble(&ok) : 0.0;
            if (!ok || (threshold != -72.0 && threshold != -60.0 && threshold != -48.0)) {
                err << "korvani-cli analyze: --threshold takes -72, -60 or -48\n";
                return 2;
            }
        } else if (argument.startsWith(QLatin1String("--"))) {
            err << "korvani-cli analyze: unknown option " << argument << "\n";
            return 2;
        } else {
            files << argument;
        }
    }
    if (files.isEmpty()) {
        err << "korvani-cli analyze: no files given\n";
        return 2;
    }
    for (const QString& file : files) {
        out << QJsonDocument(analyzeFile(file, threshold)).toJson(QJsonDocument::Compact) << "\n";
        out.flush();
    }
    return 0;
}

}  // namespace korvani::cli
