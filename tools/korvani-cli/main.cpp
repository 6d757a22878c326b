#include "analyze_command.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

void printUsage(QTextStream& out) {
    out << "Usage: korvani-cli <command> [options] FILE...\n"
           "\n"
           "Commands:\n"
           "  analyze [--threshold DB] [--timing] FILE...\n"
           "                                     decode and analyse each file, one JSON object per line\n"
           "  export  [options] FILE...          analyse and write 24-bit WAV files or a session ZIP\n"
           "  --help                             show this text\n"
           "\n"
           "analyze runs the import and analysis of the application on each file on its own: the\n"
           "same checks, decoder, Sample 0 detection (DB: -72, -60 or -48; default -60), tempo,\n"
           "key and tuning analysis and key cross-check. Each line has file, status (\"ready\" or\n"
           "\"error\"), message, and once decoded format, sampleRate, channels, frames, start,\n"
           "silent, bpm, key and the analysis result. --timing adds wall times per stage.\n"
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
