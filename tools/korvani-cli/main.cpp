#include <QCoreApplication>
#include <QTextStream>

namespace {

void printUsage(QTextStream& out) {
    out << "Usage: korvani-cli <command> [options] FILE...\n"
           "\n"
           "Commands:\n"
           "  analyze [--threshold DB] FILE...   decode and analyse each file, one JSON object per line\n"
           "  export  [options] FILE...          analyse and write 24-bit WAV files or a session ZIP\n"
           "  --help                             show this text\n";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvani-cli"));
    const QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printUsage(out);
        return args.isEmpty() ? 2 : 0;
    }
    QTextStream err(stderr);
    err << "korvani-cli: unknown command " << args.first() << "\n";
    printUsage(err);
    return 2;
}
