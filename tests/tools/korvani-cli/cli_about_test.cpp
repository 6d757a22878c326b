// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/about.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace korvani {
namespace {

// Starts the command-line program with a single option and compares what it prints about itself
// with the component list the test is linked against. The process's exit code comes back through
// exitCode, and its standard output as text decoded from UTF-8. The second test starts no process:
// it walks the same component list and looks for the matching files in the source tree.
QString cliOutput(const QString& option, int* exitCode) {
    QProcess process;
    process.start(QStringLiteral(KORVANI_CLI), {option});
    process.waitForFinished(60000);
    *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(CliAbout, VersionAndLicencesArePrinted) {
    int exitCode = -1;
    const QString version = cliOutput(QStringLiteral("--version"), &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(version.startsWith(QStringLiteral("Korvani 1.1.0\n"))) << qPrintable(version);
    EXPECT_TRUE(version.contains(QStringLiteral("AGPL-3.0-or-later")));

    const QString licences = cliOutput(QStringLiteral("--licenses"), &exitCode);
    EXPECT_EQ(exitCode, 0);
    for (const ShippedComponent& component : shippedComponents()) {
        EXPECT_TRUE(licences.contains(QString::fromUtf8(component.name))) << component.name;
        EXPECT_TRUE(licences.contains(QString::fromUtf8(component.licence))) << component.name;
    }
}

// What the program says it ships must be in the tree: every notice file, and the text of
// every licence its expressions name.
TEST(CliAbout, EveryNamedNoticeAndLicenceTextExists) {
    const QString root = QStringLiteral(KORVANI_SOURCE_DIR);
    const QRegularExpression operators(QStringLiteral("\\s+(?:AND|OR)\\s+"));
    for (const ShippedComponent& component : shippedComponents()) {
        // An empty notice means the component names no notice file to look for; its licence texts
        // are still checked below.
        if (*component.notice != '\0') {
            EXPECT_TRUE(QFile::exists(root + QStringLiteral("/assets/vendor/") + QString::fromUtf8(component.notice)))
                << component.notice;
        }
        // An expression such as "MIT AND Zlib" splits into MIT and Zlib, so LICENSES/MIT.txt and
        // LICENSES/Zlib.txt must both exist. OR is treated alike: either choice needs its text.
        for (const QString& id : QString::fromUtf8(component.licence).split(operators))
            EXPECT_TRUE(QFile::exists(root + QStringLiteral("/LICENSES/") + id + QStringLiteral(".txt"))) << qPrintable(id);
    }
}

}  // namespace
}  // namespace korvani
