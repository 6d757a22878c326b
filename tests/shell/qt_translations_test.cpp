// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Qt's own dialogs in the window's language: the buttons and labels of its open and save
// dialogs (the window saves through Qt's; it chooses files with its own where the platform
// has no chooser), and the question Qt asks before a save replaces a file.

#include "shell/qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

namespace korvani {
namespace {

QStringList buttonTexts(const QWidget* dialog) {
    QStringList texts;
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->isVisible()) texts.append(button->text().remove(u'&'));
    texts.sort();
    return texts;
}

QStringList labelTexts(const QWidget* dialog) {
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty()) texts.append(label->text().remove(u'&'));
    return texts;
}

void makeApplication() {
    static int argc = 1;
    static char name[] = "qt_translations_test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
}

void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(QtTranslations, QtsDialogsSpeakTheWindowsLanguage) {
    makeApplication();

    const QString dir = QStringLiteral(KORVANI_TEST_TMP) + "/shell/qt-translations";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    touch(dir + "/KVN-Session.zip");

    const struct {
        const char* language;
        QStringList openButtons;
        const char* lookIn;
        const char* fileName;
        QStringList saveButtons;
        const char* replaceQuestion;
        QStringList questionButtons;
    } cases[] = {
        {"de", {"Abbrechen", "Öffnen"}, "Suchen in:", "Dateiname:", {"Abbrechen", "Speichern"}, "existiert bereits",
         {"Ja", "Nein"}},
        {"en", {"Cancel", "Open"}, "Look in:", "File name:", {"Cancel", "Save"}, "already exists", {"No", "Yes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const std::unique_ptr<QTranslator> translations = installQtTranslations(QString::fromLatin1(c.language));
        EXPECT_EQ(translations != nullptr, std::string_view(c.language) == "de");

        QFileDialog open;
        open.setOption(QFileDialog::DontUseNativeDialog);  // the offscreen platform has none anyway
        open.setFileMode(QFileDialog::ExistingFiles);
        open.setDirectory(dir);
        open.show();
        EXPECT_EQ(buttonTexts(&open), c.openButtons);
        EXPECT_TRUE(labelTexts(&open).contains(QString::fromUtf8(c.lookIn))) << labelTexts(&open).join(" | ").toStdString();
        EXPECT_TRUE(labelTexts(&open).contains(QString::fromUtf8(c.fileName)));
        open.close();

        QFileDialog save;
        save.setOption(QFileDialog::DontUseNativeDialog);
        save.setAcceptMode(QFileDialog::AcceptSave);
        save.setDirectory(dir);
        save.selectFile(dir + "/KVN-Session.zip");
        save.show();
        EXPECT_EQ(buttonTexts(&save), c.saveButtons);
        // Qt asks from inside accept(), in a loop of its own: read and answer the question from
        // a timer that runs in that loop.
        QString questionText;
        QStringList questionButtons;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                if (box == nullptr || !box->isVisible()) continue;
                questionText = box->text();
                questionButtons = buttonTexts(box);
                box->reject();
            }
        });
        poll.start(20);
        QMetaObject::invokeMethod(&save, "accept", Qt::QueuedConnection);
        QElapsedTimer timer;
        timer.start();
        while (questionText.isEmpty() && timer.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 10);
        poll.stop();
        EXPECT_TRUE(questionText.contains(QString::fromUtf8(c.replaceQuestion))) << questionText.toStdString();
        EXPECT_EQ(questionButtons, c.questionButtons);
        save.close();
        QApplication::processEvents();
    }
}

}  // namespace
}  // namespace korvani
