// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The window's own file chooser, as the offscreen platform (which has no chooser of its own)
// shows it: what a folder lists, a name that is not UTF-8 chosen with the pointer and with
// the keyboard, typed paths and folders, and its words in both languages.

#include "session/source_file.h"
#include "ui/i18n/shown_text.h"
#include "ui/window/audio_file_dialog.h"
#include "ui/window/file_chooser.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QToolButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvani {
namespace {

// "b\xE9te.wav": Latin-1, not UTF-8.
const QByteArray kOddName("b\xE9te.wav");

void makeFile(const QString& folder, const QByteArray& name) {
    const QByteArray path = nativePath(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    QCOMPARE(::write(fd, "RIFF", 4), ssize_t(4));
    ::close(fd);
}

// A folder of everything a chooser meets. Qt's removal cannot see the name that is not UTF-8,
// so it goes first.
struct Folder {
    QTemporaryDir dir;
    ~Folder() { ::unlink((nativePath(dir.path()) + '/' + kOddName).constData()); }
};

QString makeFolder(const Folder& made) {
    const QString folder = made.dir.path();
    for (const char* name : {"LOUD.MP3", "quiet.wav", "Mixed.Flac", "notes.txt", "cover.jpg", ".hidden.wav", "track 10.ogg",
                             "track 9.ogg"})
        makeFile(folder, name);
    makeFile(folder, kOddName);
    ::mkdir(nativePath(folder + "/sub").constData(), 0755);
    ::mkdir(nativePath(folder + "/x.wav").constData(), 0755);
    makeFile(folder + "/sub", "inner.wav");
    ::mkfifo(nativePath(folder + "/pipe.wav").constData(), 0644);
    return folder;
}

// The dialog DialogFileChooser opens, and what it answered.
struct Opened {
    QWidget window;
    DialogFileChooser chooser;
    QList<QStringList> answers;
    AudioFileDialog* dialog = nullptr;

    explicit Opened(const QString& folder) {
        window.resize(400, 300);
        window.show();
        // Start where the test's files are: the chooser shows the folder it showed last.
        QVERIFY(QDir::setCurrent(folder));
        chooser.chooseAudioFiles(&window, [this](const QStringList& paths) { answers << paths; });
        dialog = window.findChild<AudioFileDialog*>(QStringLiteral("file-chooser"));
        QVERIFY(dialog != nullptr);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
    }
};

int rowOf(const AudioFileDialog* dialog, const QString& shownName) { return int(dialog->shownNames().indexOf(shownName)); }

void clickRow(AudioFileDialog* dialog, int row, Qt::KeyboardModifiers modifiers = {}) {
    QTreeView* list = dialog->list();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

void typeAndReturn(AudioFileDialog* dialog, const QString& text) {
    QLineEdit* field = dialog->fileNameField();
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    field->insert(text);  // QTest types ASCII only; the name read with U+FFFD is typed too
    QTest::keyClick(field, Qt::Key_Return);
}

}  // namespace

class FileChooserTest : public QObject {
    Q_OBJECT

private slots:
    void init() { setInterfaceLanguage(QStringLiteral("de")); }

    // Folders first, then the audio files in any letter case and the order a person sorts
    // them; a name that is not UTF-8 reads with U+FFFD; no hidden names, nothing else.
    void listsTheFoldersAndAudioFiles() {
        Folder dir;
        Opened opened(makeFolder(dir));
        const QString odd = QStringLiteral("b\uFFFDte.wav");
        QCOMPARE(opened.dialog->shownNames(), QStringList({"sub", "x.wav", odd, "LOUD.MP3", "Mixed.Flac", "pipe.wav",
                                                           "quiet.wav", "track 9.ogg", "track 10.ogg"}));
        QCOMPARE(opened.dialog->folder(), dir.dir.path());
        QVERIFY(opened.dialog->fileNameField()->hasFocus());  // typing goes to the field at once
        QVERIFY(!opened.dialog->openButton()->isEnabled());
        // Ctrl+H shows the hidden names, and again hides them.
        QTest::keyClick(opened.dialog, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(opened.dialog->shownNames().contains(".hidden.wav"));
        QTest::keyClick(opened.dialog, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(!opened.dialog->shownNames().contains(".hidden.wav"));
        // A file that arrives or goes while the chooser shows the folder comes and goes in the list.
        makeFile(dir.dir.path(), "new.WAVE");
        QTRY_VERIFY(opened.dialog->shownNames().contains("new.WAVE"));
        QVERIFY(QFile::remove(dir.dir.path() + "/quiet.wav"));
        QTRY_VERIFY(!opened.dialog->shownNames().contains("quiet.wav"));
    }

    // The name that is not UTF-8, clicked and opened, comes back with its bytes, as does a
    // second one picked with the keyboard alone.
    void choosesANameThatIsNotUtf8() {
        Folder dir;
        const QString folder = makeFolder(dir);
        {
            Opened opened(folder);
            clickRow(opened.dialog, rowOf(opened.dialog, QStringLiteral("b\uFFFDte.wav")));
            QCOMPARE(opened.dialog->fileNameField()->text(), QStringLiteral("b\uFFFDte.wav"));
            QTest::mouseClick(opened.dialog->openButton(), Qt::LeftButton);
            QCOMPARE(opened.answers.size(), 1);
            QCOMPARE(opened.answers[0].size(), 1);
            QCOMPARE(nativePath(opened.answers[0][0]), nativePath(folder) + '/' + kOddName);
            QVERIFY(!opened.dialog->isVisible());
        }
        {
            // Tab from the field into the list, down to the odd name, Ctrl+Space adds LOUD.MP3,
            // Return opens both, in the list's order.
            Opened opened(folder);
            QTest::keyClick(opened.dialog->fileNameField(), Qt::Key_Tab);
            QVERIFY(opened.dialog->list()->hasFocus());
            QTest::keyClick(opened.dialog->list(), Qt::Key_Down);
            QTest::keyClick(opened.dialog->list(), Qt::Key_Down);
            QTest::keyClick(opened.dialog->list(), Qt::Key_Space);
            QTest::keyClick(opened.dialog->list(), Qt::Key_Down, Qt::ControlModifier);
            QTest::keyClick(opened.dialog->list(), Qt::Key_Space, Qt::ControlModifier);
            QCOMPARE(opened.dialog->fileNameField()->text(), QStringLiteral("\"b\uFFFDte.wav\" \"LOUD.MP3\""));
            QTest::keyClick(opened.dialog->list(), Qt::Key_Return);
            QCOMPARE(opened.answers, QList<QStringList>({{pathFromNative(nativePath(folder) + '/' + kOddName),
                                                          folder + "/LOUD.MP3"}}));
        }
    }

    // What the file-name field takes: a folder's path shows it, names in quotes are added in
    // the order typed, the name as the list shows it stands for its file, a missing name is
    // said in the dialog, which stays open; Escape ends it without an answer.
    void typedNamesAndFolders() {
        Folder dir;
        const QString folder = makeFolder(dir);
        Opened opened(folder);
        AudioFileDialog* dialog = opened.dialog;

        typeAndReturn(dialog, folder + "/sub");
        QCOMPARE(dialog->folder(), folder + "/sub");
        QCOMPARE(dialog->shownNames(), QStringList({"inner.wav"}));
        QVERIFY(dialog->fileNameField()->text().isEmpty());
        // Backspace in the list and Alt+Up go to the folder above; a folder named like an
        // audio file is a folder to enter, as in every chooser.
        dialog->list()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dialog->list(), Qt::Key_Backspace);
        QCOMPARE(dialog->folder(), folder);
        typeAndReturn(dialog, "x.wav");
        QCOMPARE(dialog->folder(), folder + "/x.wav");
        QTest::keyClick(dialog, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(dialog->folder(), folder);
        // The folder above from the "Suchen in:" list and the button, and back into a folder
        // with a double-click.
        typeAndReturn(dialog, "sub");
        auto* lookIn = dialog->findChild<QComboBox*>(QStringLiteral("lookIn"));
        QVERIFY(lookIn != nullptr);
        QCOMPARE(lookIn->itemText(0), folder + "/sub");
        clickRow(dialog, rowOf(dialog, "inner.wav"));
        QCOMPARE(dialog->fileNameField()->text(), QStringLiteral("inner.wav"));
        lookIn->setFocus(Qt::TabFocusReason);
        QTest::keyClick(lookIn, Qt::Key_Down);
        QCOMPARE(dialog->folder(), folder);
        QVERIFY(dialog->fileNameField()->text().isEmpty());  // the name the list wrote went with its folder
        QTreeView* list = dialog->list();
        const QRect sub = list->visualRect(list->model()->index(rowOf(dialog, "sub"), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, sub.center());  // a double-click's first half
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, sub.center());
        QCOMPARE(dialog->folder(), folder + "/sub");
        QToolButton* up = nullptr;
        for (QToolButton* button : dialog->findChildren<QToolButton*>())
            if (button->accessibleName().startsWith(QStringLiteral("Übergeordneter Ordner"))) up = button;
        QVERIFY(up != nullptr);
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(dialog->folder(), folder);

        typeAndReturn(dialog, "missing.wav");
        QCOMPARE(dialog->message(), QStringLiteral("Nicht gefunden: missing.wav"));
        QVERIFY(dialog->isVisible());
        QVERIFY(opened.answers.isEmpty());

        typeAndReturn(dialog, "\"quiet.wav\" \"b\uFFFDte.wav\" \"" + folder + "/sub/inner.wav\" \"pipe.wav\"");
        QCOMPARE(opened.answers, QList<QStringList>({{folder + "/quiet.wav", pathFromNative(nativePath(folder) + '/' + kOddName),
                                                      folder + "/sub/inner.wav", folder + "/pipe.wav"}}));
        QVERIFY(!dialog->isVisible());

        // The same chooser opens the folder it showed last, not the working folder.
        QVERIFY(QDir::setCurrent(folder + "/sub"));
        opened.chooser.chooseAudioFiles(&opened.window, [&](const QStringList& paths) { opened.answers << paths; });
        AudioFileDialog* again = nullptr;
        for (AudioFileDialog* found : opened.window.findChildren<AudioFileDialog*>())
            if (found != dialog && found->isVisible()) again = found;
        QVERIFY(again != nullptr);
        QCOMPARE(again->folder(), folder);
        QVERIFY(QTest::qWaitForWindowActive(again));
        QTest::keyClick(again->fileNameField(), Qt::Key_Escape);
        QVERIFY(!again->isVisible());
        QCOMPARE(opened.answers.size(), 1);
    }

    // Where the platform has a chooser of its own (ctest runs this case again under Xvfb with
    // the GTK platform theme), that one is shown, with the filter written for it, and ours is
    // not made.
    void theDesktopsChooserWhereThereIsOne() {
        if (QFileDialog probe; probe.layout() != nullptr) QSKIP("this platform has no chooser of its own");
        QWidget window;
        window.show();
        DialogFileChooser chooser;
        chooser.chooseAudioFiles(&window, [](const QStringList&) {});
        QVERIFY(window.findChild<AudioFileDialog*>() == nullptr);
        auto* dialog = window.findChild<QFileDialog*>(QStringLiteral("file-chooser"));
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->testAttribute(Qt::WA_DontShowOnScreen));  // Qt's own widget stays off the screen
        QCOMPARE(dialog->nameFilters(), QStringList{audioNameFilter(ChooserKind::Desktop)});
        dialog->reject();
    }

    // Its words in the window's language.
    void speaksTheWindowsLanguage() {
        Folder dir;
        const QString folder = makeFolder(dir);
        const struct {
            const char* language;
            QStringList words;
        } kCases[] = {
            {"de", {"Audiodateien hinzufügen", "Suchen in:", "Dateiname:", "Dateityp:", "Öffnen", "Abbrechen", "Größe"}},
            {"en", {"Add audio files", "Look in:", "File name:", "Files of type:", "Open", "Cancel", "Size"}},
        };
        for (const auto& c : kCases) {
            setInterfaceLanguage(QString::fromLatin1(c.language));
            Opened opened(folder);
            QStringList words{opened.dialog->windowTitle()};
            for (const QLabel* label : opened.dialog->findChildren<QLabel*>()) words << label->text();
            for (const QPushButton* button : opened.dialog->findChildren<QPushButton*>()) words << button->text();
            const QAbstractItemModel* model = opened.dialog->list()->model();
            for (int column = 0; column < model->columnCount(); ++column) words << model->headerData(column, Qt::Horizontal).toString();
            for (const QString& word : c.words) QVERIFY2(words.contains(word), qPrintable(c.language + (": " + word)));
            typeAndReturn(opened.dialog, "missing.wav");
            QCOMPARE(opened.dialog->message(),
                     QString::fromLatin1(c.language) == "de" ? "Nicht gefunden: missing.wav" : "Not found: missing.wav");
            opened.dialog->reject();
        }
    }
};

}  // namespace korvani

QTEST_MAIN(korvani::FileChooserTest)
#include "file_chooser_test.moc"
