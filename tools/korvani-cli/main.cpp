#include "analyze_command.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

void printUsage(QTextStream& out) {
    out << "Usage: korvani-cli <command> [options] FILE...\n"
           "\n"
           "Commands:\n"
           "  analyze [--threshold DB] FILE...   decode each file and find Sample 0, one JSON object per line\n"
           "  export  [options] FILE...          analyse and write 24-bit WAV files or a session ZIP\n"
           "  --help                             show this text\n"
           "\n"
           "analyze runs the import of the application on each file on its own: the same checks,\n"
           "decoder and Sample 0 detection (DB: -72, -60 or -48; default -60). Each line has\n"
           "file, status, message, format, sampleRate, channels, frames, start and silent.\n"
           "status is \"error\" (message holds the reason) or \"decoded\": the file was\n"
           "decoded and handed on; tempo and key analysis is not part of this tool yet.\n"
           "Exit status: 0 when every file was processed, 2 on a usage error.\n";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvani-cli"));
    const QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printUsage(out);
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == QLatin1String("analyze")) return korvani::cli::runAnalyze(args.mid(1), out, err);
    err << "korvani-cli: unknown command " << args.first() << "\n";
    printUsage(err);
    return 2;
}
