// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The drawn drop-down over the key list: keys on the trigger and in the open list, clicks,
// what closes it, one list open at a time, mirroring the source without raising its change,
// where the list opens and how it scrolls, assistive technology, and the English texts.

#include "ui/controls/accessibility.h"
#include "ui/controls/button.h"
#include "ui/controls/popup_manager.h"
#include "ui/controls/select.h"
#include "ui/controls/select_source.h"
#include "ui/i18n/language.h"
#include "ui/i18n/shown_text.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace korvani {

namespace {

// Puts a Select in a real window, drives it with key and mouse events, and compares what it shows
// with the SelectSource behind it. Stage builds the window, the source, the popup manager and two
// neighbouring buttons, and names the focus as text so that table rows can state it. Keys go to
// whatever widget has the focus, so a test shows the stage and sets the focus before pressing
// anything. A spy on the source's change signal tells a user's pick, which raises it, from a value
// set by the program, which does not.
const QString kChoose = QStringLiteral("Bitte wählen");

// "Bitte wählen" with the empty value, then C Major, C Minor, C# Major … B Major, B Minor.
QList<SelectOption> keyOptions() {
    // Made as the window makes them: the placeholder in the interface's language.
    QList<SelectOption> options{{QString(), shown(kChoose)}};
    // Twelve notes in two modes plus the placeholder make 25 rows, major before minor for each
    // note. The expected neighbours in the tables rest on this order: A Minor is followed by A#
    // Major, and B Minor is the last row.
    for (const char* note : {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}) {
        for (const char* mode : {" Major", " Minor"}) {
            const QString key = QString::fromLatin1(note) + QLatin1String(mode);
            // Value and text start out equal. The spelling test later changes the text alone, so
            // rows are looked up by value.
            options.append({key, key});
        }
    }
    return options;
}

// Gives the row of the first option with this value, or -1 if there is none. The empty value finds
// the placeholder in row 0. Callers use the result as an index without checking it, so they must
// ask for a value that exists.
qsizetype indexOf(const SelectSource& source, const QString& value) {
    for (qsizetype i = 0; i < source.options().size(); ++i)
        if (source.options()[i].value == value) return i;
    return -1;
}

// A window with a button before the select and one after it, in that focus order.
struct Stage {
    // Children of a window enter the tab order as they are created, so the order before, select,
    // after is what the Tab and Shift+Tab rows rely on. The widgets belong to the window, which
    // deletes them.
    explicit Stage(Select::Style style = Select::Style::Field) {
        window.resize(640, 520);
        popups = new PopupManager(&window);
        source.setOptions(keyOptions());
        before = new Button(Button::Kind::Secondary, QString(), QStringLiteral("Vorher"), &window);
        before->setGeometry(20, 20, 120, 34);
        select = new Select(&source, popups, style, &window);
        select->setGeometry(20, 70, 220, select->sizeHint().height());
        after = new Button(Button::Kind::Secondary, QString(), QStringLiteral("Nachher"), &window);
        after->setGeometry(300, 70, 120, 34);
    }

    // Waits until the window is exposed and then active, since without an active window no widget
    // gets the keyboard focus. Gives false on a timeout, which the caller's QVERIFY turns into a
    // failure.
    bool show() {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) return false;
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // Finds the row of the open list by its value, or gives nullptr. Call it afresh after the
    // options change, because the rows are then rebuilt and an earlier pointer may be gone.
    SelectItem* item(const QString& value) const {
        for (SelectItem* item : select->items())
            if (item->value() == value) return item;
        return nullptr;
    }

    // Needs a list that has been opened once: before that list() may be null.
    QScrollArea* scroll() const { return select->list()->findChild<QScrollArea*>(); }

    // Where the keyboard focus is: "trigger", "before", "after", or "item:<value>".
    QString focus() const {
        // This may be null when nothing has the focus. The comparisons and the cast all fail on
        // null, so the answer is then "elsewhere". The placeholder has an empty value and reads as
        // "item:".
        QWidget* focused = QApplication::focusWidget();
        if (focused == select) return QStringLiteral("trigger");
        if (focused == before) return QStringLiteral("before");
        if (focused == after) return QStringLiteral("after");
        if (auto* item = qobject_cast<SelectItem*>(focused)) return QStringLiteral("item:") + item->value();
        return QStringLiteral("elsewhere");
    }

    // Declared before the window so that it is destroyed after it: the select, a child of the
    // window, holds a pointer to this source.
    SelectSource source;
    QWidget window;
    PopupManager* popups;
    Button* before;
    Select* select;
    Button* after;
};

// Sends the key to the focused widget, as a keyboard would, so the same call reaches the trigger
// or a row depending on the focus. A failed QVERIFY2 returns from this helper alone; the test that
// called it runs on, though marked as failed.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    QVERIFY2(focused != nullptr, "nothing has the keyboard focus");
    QTest::keyClick(focused, static_cast<Qt::Key>(key), modifiers);
}

// Scrolls the row into view first, since most of the 25 rows lie outside the visible part of the
// list and a click should land on a row the user could see.
void clickItem(Stage& stage, const QString& value) {
    SelectItem* item = stage.item(value);
    QVERIFY(item != nullptr);
    stage.scroll()->ensureWidgetVisible(item, 0, 0);
    QTest::mouseClick(item, Qt::LeftButton);
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot with a partner ending in _data once per row
// of that table. Each run builds its own Stage, so no value, focus or open list carries over from
// one row to the next.
class SelectTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, so the interfaces they query later are the ones installed here.
    void initTestCase() { accessibility::install(); }

    // Each row gives the selected value, whether the list is already open, the key pressed on the
    // trigger, and the expected state and focus afterwards.
    void keysOnTheTrigger_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("startOpen");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("focus");

        QTest::newRow("down after A Minor") << "A Minor" << false << int(Qt::Key_Down) << true << "item:A# Major";
        QTest::newRow("up before A Minor") << "A Minor" << false << int(Qt::Key_Up) << true << "item:A Major";
        // B Minor is the last row, so the step lands on the placeholder in row 0, whose empty
        // value makes the focus read "item:".
        QTest::newRow("down from the last wraps") << "B Minor" << false << int(Qt::Key_Down) << true << "item:";
        QTest::newRow("up from the first wraps") << "" << false << int(Qt::Key_Up) << true << "item:B Minor";
        // H Minor is not among the options, so nothing is selected. The step then counts from row
        // 0 and lands on C Major in row 1.
        QTest::newRow("down, nothing selected: from the first")
            << "H Minor" << false << int(Qt::Key_Down) << true << "item:C Major";
        // Opening by code leaves the focus on the trigger, so Down still steps from the selected
        // row, just as it does with the list closed.
        QTest::newRow("down while open") << "A Minor" << true << int(Qt::Key_Down) << true << "item:A# Major";
        QTest::newRow("enter opens") << "A Minor" << false << int(Qt::Key_Return) << true << "trigger";
        QTest::newRow("space opens") << "A Minor" << false << int(Qt::Key_Space) << true << "trigger";
        QTest::newRow("enter closes") << "A Minor" << true << int(Qt::Key_Return) << false << "trigger";
        QTest::newRow("space closes") << "A Minor" << true << int(Qt::Key_Space) << false << "trigger";
        QTest::newRow("escape closes") << "A Minor" << true << int(Qt::Key_Escape) << false << "trigger";
        QTest::newRow("escape while closed") << "A Minor" << false << int(Qt::Key_Escape) << false << "trigger";
    }

    void keysOnTheTrigger() {
        QFETCH(QString, selected);
        QFETCH(bool, startOpen);
        QFETCH(int, key);
        QFETCH(bool, open);
        QFETCH(QString, focus);
        Stage stage;
        stage.source.setValue(selected);
        QVERIFY(stage.show());
        stage.select->setFocus(Qt::TabFocusReason);
        if (startOpen) stage.select->open();
        // Makes sure the row begins in the state it names; otherwise a "closes" row could pass
        // with a list that had never opened.
        QCOMPARE(stage.select->isOpen(), startOpen);
        QSignalSpy changed(&stage.source, &SelectSource::changed);

        press(key);
        QCOMPARE(stage.select->isOpen(), open);
        // The list is built on opening, so in the rows that never open it the pointer may be null
        // and has to be checked first.
        QCOMPARE(stage.select->list() != nullptr && stage.select->list()->isVisible(), open);
        QCOMPARE(stage.focus(), focus);
        // Keys on the trigger never pick.
        QCOMPARE(stage.source.value(), selected);
        QCOMPARE(changed.count(), 0);
    }

    void keysInTheOpenList_data() {
        QTest::addColumn<QString>("selected");  // Down from the trigger focuses the item after it
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("value");

        const int none = Qt::NoModifier;
        // Two steps from the selected row: the opening Down puts the focus on A# Major, and the
        // key under test moves it to A# Minor. The value stays A Minor, as moving the focus does
        // not pick.
        QTest::newRow("down") << "A Minor" << int(Qt::Key_Down) << none << true << "item:A# Minor" << "A Minor";
        QTest::newRow("up") << "A Minor" << int(Qt::Key_Up) << none << true << "item:A Minor" << "A Minor";
        // From B Minor the opening Down already wraps to the placeholder, so Up then wraps the
        // other way, back to B Minor.
        QTest::newRow("up on the first wraps to the last")
            << "B Minor" << int(Qt::Key_Up) << none << true << "item:B Minor" << "B Minor";
        QTest::newRow("down on the last wraps to the first")
            << "B Major" << int(Qt::Key_Down) << none << true << "item:" << "B Major";
        QTest::newRow("enter picks") << "A Minor" << int(Qt::Key_Return) << none << false << "trigger" << "A# Major";
        QTest::newRow("space picks") << "A Minor" << int(Qt::Key_Space) << none << false << "trigger" << "A# Major";
        QTest::newRow("enter picks the empty entry") << "B Minor" << int(Qt::Key_Return) << none << false << "trigger"
                                                     << "";
        QTest::newRow("escape closes") << "A Minor" << int(Qt::Key_Escape) << none << false << "trigger" << "A Minor";
        // Tab goes on from the trigger's place in the focus order, not from the row's, so it ends
        // on the button after the select.
        QTest::newRow("tab closes and moves on") << "A Minor" << int(Qt::Key_Tab) << none << false << "after"
                                                 << "A Minor";
        QTest::newRow("shift+tab closes and moves back")
            << "A Minor" << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << false << "before" << "A Minor";
    }

    void keysInTheOpenList() {
        QFETCH(QString, selected);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, open);
        QFETCH(QString, focus);
        QFETCH(QString, value);
        Stage stage;
        stage.source.setValue(selected);
        QVERIFY(stage.show());
        stage.select->setFocus(Qt::TabFocusReason);
        // Opens the list and moves the focus into it in one key. The check that follows matters
        // because press() would otherwise send the tested key to the trigger.
        press(Qt::Key_Down);
        QVERIFY(qobject_cast<SelectItem*>(QApplication::focusWidget()) != nullptr);
        QSignalSpy changed(&stage.source, &SelectSource::changed);

        press(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(stage.select->isOpen(), open);
        QCOMPARE(stage.focus(), focus);
        QCOMPARE(stage.source.value(), value);
        // Enter and Space close the list and return the focus to the trigger, and so does Escape,
        // which must not count as a pick. The Tab rows end on a neighbouring button and drop out
        // by their focus.
        const bool picked = !open && focus == QStringLiteral("trigger") && key != Qt::Key_Escape;
        QCOMPARE(changed.count(), picked ? 1 : 0);
        if (picked) {
            QCOMPARE(changed.first().first().toString(), value);
            QCOMPARE(stage.select->text(), stage.source.options()[indexOf(stage.source, value)].text);
        }
    }

    void disabledItemsAreSkipped_data() {
        QTest::addColumn<QStringList>("disabled");  // "*": all of them
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focus");

        const QStringList sharpA{QStringLiteral("A# Major"), QStringLiteral("A# Minor")};
        // From A Minor, Down passes A# Major and A# Minor and stops at B Major, so a run of
        // disabled rows is crossed in one key press.
        QTest::newRow("down over two") << sharpA << "A Minor" << int(Qt::Key_Down) << "item:B Major";
        QTest::newRow("up over two") << sharpA << "B Major" << int(Qt::Key_Up) << "item:A Minor";
        // The disabled row is the placeholder, named by its empty value. Up from C Major finds it
        // closed to the focus and goes on round the end to B Minor.
        QTest::newRow("up over the disabled first wraps")
            << QStringList{QString()} << "C Major" << int(Qt::Key_Up) << "item:B Minor";
        QTest::newRow("a disabled selected item is still the start")
            << QStringList{QStringLiteral("A Minor")} << "A Minor" << int(Qt::Key_Down) << "item:A# Major";
        // With no row to land on, the search has to end after one round. The list still opens, and
        // the focus remains on the trigger.
        QTest::newRow("none enabled: the focus stays") << QStringList{QStringLiteral("*")} << "A Minor"
                                                       << int(Qt::Key_Down) << "trigger";
    }

    void disabledItemsAreSkipped() {
        QFETCH(QStringList, disabled);
        QFETCH(QString, selected);
        QFETCH(int, key);
        QFETCH(QString, focus);
        Stage stage;
        // Options are disabled before the value is set, which shows that the program can select a
        // disabled one: the step still starts from that row.
        for (qsizetype i = 0; i < stage.source.options().size(); ++i)
            if (disabled.contains(QStringLiteral("*")) || disabled.contains(stage.source.options()[i].value))
                stage.source.setOptionDisabled(i, true);
        stage.source.setValue(selected);
        QVERIFY(stage.show());
        stage.select->setFocus(Qt::TabFocusReason);
        press(key);
        QVERIFY(stage.select->isOpen());
        QCOMPARE(stage.focus(), focus);
    }

    void clicks() {
        Stage stage;
        stage.source.setValue(QStringLiteral("A Minor"));
        // Disabled before the list is first opened, so the row is built in that state.
        stage.source.setOptionDisabled(indexOf(stage.source, QStringLiteral("D Major")), true);
        QVERIFY(stage.show());
        QSignalSpy changed(&stage.source, &SelectSource::changed);

        // The trigger opens and closes.
        QTest::mouseClick(stage.select, Qt::LeftButton);
        QVERIFY(stage.select->isOpen());
        QTest::mouseClick(stage.select, Qt::LeftButton);
        QVERIFY(!stage.select->isOpen());
        // Closing hides the list but keeps it, so list() still points to it here.
        QVERIFY(!stage.select->list()->isVisible());

        // A disabled item does nothing and leaves the list open.
        QTest::mouseClick(stage.select, Qt::LeftButton);
        clickItem(stage, QStringLiteral("D Major"));
        QVERIFY(stage.select->isOpen());
        QCOMPARE(stage.source.value(), QStringLiteral("A Minor"));

        // An enabled item is picked: value, one notification, closed, focus on the trigger.
        clickItem(stage, QStringLiteral("C Minor"));
        QVERIFY(!stage.select->isOpen());
        QCOMPARE(stage.source.value(), QStringLiteral("C Minor"));
        QCOMPARE(stage.select->text(), QStringLiteral("C Minor"));
        QCOMPARE(stage.focus(), QStringLiteral("trigger"));
        // One signal in total, although the trigger was clicked several times and a disabled row
        // once: none of those raised it.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("C Minor"));

        // Picking the selected one again still counts as a choice.
        QTest::mouseClick(stage.select, Qt::LeftButton);
        clickItem(stage, QStringLiteral("C Minor"));
        QCOMPARE(changed.count(), 2);
    }

    // Four ways for the list to close without the user choosing from it. Each must leave the value
    // alone and raise no change.
    void closes_data() {
        QTest::addColumn<QString>("how");
        for (const char* how : {"outside press", "window resized", "trigger hidden", "source disabled"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }

    void closes() {
        QFETCH(QString, how);
        Stage stage;
        stage.source.setValue(QStringLiteral("A Minor"));
        QVERIFY(stage.show());
        QSignalSpy changed(&stage.source, &SelectSource::changed);
        QTest::mouseClick(stage.select, Qt::LeftButton);
        QVERIFY(stage.select->isOpen());
        // Fetched while the list is open and read after it has closed, so it has to report the
        // present state, not the one it was made in.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(stage.select);

        // The point (600, 500) is in the lower right of the 640 by 520 window, clear of the list,
        // which is as wide as the trigger and ends at x = 240.
        if (how == QStringLiteral("outside press")) QTest::mouseClick(&stage.window, Qt::LeftButton, {}, {600, 500});
        else if (how == QStringLiteral("window resized")) stage.window.resize(700, 560);
        else if (how == QStringLiteral("trigger hidden")) stage.select->hide();
        else stage.source.setEnabled(false);

        QVERIFY(!stage.select->isOpen());
        QVERIFY(!stage.select->list()->isVisible());
        // Both flags are checked because assistive technology reads them separately; a list shown
        // as both collapsed and expanded would contradict itself.
        QVERIFY(face->state().collapsed && !face->state().expanded);
        QCOMPARE(stage.source.value(), QStringLiteral("A Minor"));
        QCOMPARE(changed.count(), 0);
    }

    void disabledSourceIgnoresClicksAndKeys() {
        Stage stage;
        stage.source.setValue(QStringLiteral("A Minor"));
        QVERIFY(stage.show());
        stage.select->setFocus(Qt::TabFocusReason);
        stage.source.setEnabled(false);
        // The source was disabled, not the widget: the select has to take over that state by
        // itself.
        QVERIFY(!stage.select->isEnabled());

        QTest::mouseClick(stage.select, Qt::LeftButton);
        // Sent to the select directly, not through press(), because Qt takes the focus away from a
        // widget when it is disabled and the keys would go elsewhere.
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return, Qt::Key_Space})
            QTest::keyClick(stage.select, key);
        stage.select->open();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(stage.select);
        QVERIFY(!face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QVERIFY(!stage.select->isOpen());
        // Either answer is right: the list may not have been built at all, since nothing has
        // managed to open it.
        QVERIFY(stage.select->list() == nullptr || !stage.select->list()->isVisible());
        QCOMPARE(stage.source.value(), QStringLiteral("A Minor"));

        // The first click after enabling opens the list, so the ignored clicks and keys left
        // nothing behind that would turn it into a closing one.
        stage.source.setEnabled(true);
        QTest::mouseClick(stage.select, Qt::LeftButton);
        QVERIFY(stage.select->isOpen());
    }

    void oneListOpenAtATime() {
        Stage stage;
        SelectSource otherSource;
        otherSource.setOptions(keyOptions());
        // Both selects are given the same popup manager, which is their common link: opening one
        // has to close the other.
        auto* other = new Select(&otherSource, stage.popups, Select::Style::Field, &stage.window);
        other->setGeometry(20, 130, 220, other->sizeHint().height());
        QVERIFY(stage.show());

        QTest::mouseClick(stage.select, Qt::LeftButton);
        QVERIFY(stage.select->isOpen());
        QTest::mouseClick(other, Qt::LeftButton);
        QVERIFY(other->isOpen());
        QVERIFY(!stage.select->isOpen());
        QVERIFY(!stage.select->list()->isVisible());

        // From the keyboard: the one opened keeps the focus, though the other's list closing
        // hands the focus back to its own trigger.
        stage.select->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QVERIFY(stage.select->isOpen());
        QVERIFY(!other->isOpen());
        QCOMPARE(QApplication::focusWidget(), stage.select);
        other->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QVERIFY(other->isOpen());
        QVERIFY(!stage.select->isOpen());
        QCOMPARE(QApplication::focusWidget(), other);
    }

    // Follows one source through values set by the program, a change of spelling with the list
    // open, and refused picks. The spy is set before all of it, so the zero at the end covers
    // every step.
    void mirrorsTheSourceWithoutItsChange() {
        Stage stage;
        QVERIFY(stage.show());
        QSignalSpy changed(&stage.source, &SelectSource::changed);
        QCOMPARE(stage.select->text(), kChoose);

        // The program sets the key (another track selected): shown, not announced.
        stage.source.setValue(QStringLiteral("F# Minor"));
        QCOMPARE(stage.select->text(), QStringLiteral("F# Minor"));
        stage.source.setValue(QStringLiteral("Gb Minor"));  // not an option: nothing selected
        QCOMPARE(stage.select->text(), kChoose);
        stage.source.setValue(QStringLiteral("F# Minor"));
        stage.select->setFocus(Qt::TabFocusReason);
        // Opens the list with the focus on G Major, the row after F# Minor. Focus and selection
        // now differ, so the checks below can tell which of them moved.
        press(Qt::Key_Down);
        const auto selectedValues = [&] {
            QStringList values;
            for (const SelectItem* item : stage.select->items())
                if (item->isSelected()) values.append(item->value());
            return values;
        };
        QCOMPARE(selectedValues(), QStringList{QStringLiteral("F# Minor")});
        stage.source.setValue(QStringLiteral("C Major"));
        // With the list open a new value moves the selection mark at once, while the focus stays
        // where the user left it.
        QCOMPARE(selectedValues(), QStringList{QStringLiteral("C Major")});
        QCOMPARE(stage.focus(), QStringLiteral("item:G Major"));

        // The spelling switch renames the options while the list is open: rebuilt, the focus
        // stays on the same row, the trigger shows the new spelling.
        stage.source.setValue(QStringLiteral("F# Minor"));
        // The two lists are paired by position: sharps[n] is replaced by flats[n].
        const QStringList sharps{QStringLiteral("C#"), QStringLiteral("D#"), QStringLiteral("F#"), QStringLiteral("G#"),
                                 QStringLiteral("A#")};
        const QStringList flats{QStringLiteral("Db"), QStringLiteral("Eb"), QStringLiteral("Gb"), QStringLiteral("Ab"),
                                QStringLiteral("Bb")};
        for (qsizetype i = 0; i < stage.source.options().size(); ++i) {
            QString text = stage.source.options()[i].text;
            // The space after the note makes this match a whole name such as "F# " at the start,
            // and the two characters of the sharp are swapped for the two of the flat. Natural
            // notes match nothing and keep their text.
            for (qsizetype n = 0; n < sharps.size(); ++n)
                if (text.startsWith(sharps[n] + QLatin1Char(' '))) text.replace(0, 2, flats[n]);
            stage.source.setOptionText(i, text);
        }
        // Only the text changed. The value is still F# Minor, so the selection survives and the
        // rows are still found under their sharp names.
        QCOMPARE(stage.select->text(), QStringLiteral("Gb Minor"));
        QCOMPARE(stage.item(QStringLiteral("F# Minor"))->text(), QStringLiteral("Gb Minor"));
        QCOMPARE(stage.item(QStringLiteral("C# Major"))->text(), QStringLiteral("Db Major"));
        QCOMPARE(selectedValues(), QStringList{QStringLiteral("F# Minor")});
        // Every option had its text set in turn with the list open, so rebuilding must not leave
        // old rows beside the new ones.
        QCOMPARE(stage.select->items().size(), stage.source.options().size());
        QCOMPARE(stage.focus(), QStringLiteral("item:G Major"));
        QVERIFY(stage.select->isOpen());

        // Refused picks raise nothing; neither did any of the above.
        stage.source.setOptionDisabled(indexOf(stage.source, QStringLiteral("E Major")), true);
        // pick() answers false both for an option that is disabled and for a value that is not in
        // the list, and the value stays as it was.
        QVERIFY(!stage.source.pick(QStringLiteral("E Major")));
        QVERIFY(!stage.source.pick(QStringLiteral("H Major")));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(stage.source.value(), QStringLiteral("F# Minor"));
    }

    // gap is the space below the trigger, overhang how far the list reaches past its anchor on
    // each side, and the last two are heights, all in pixels.
    void listPlacementAndScrolling_data() {
        QTest::addColumn<bool>("card");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("overhang");
        QTest::addColumn<int>("maxHeight");
        QTest::addColumn<int>("itemHeight");
        QTest::newRow("field") << false << 6 << 0 << 260 << 34;
        QTest::newRow("key card") << true << 7 << 8 << 310 << 36;
    }

    void listPlacementAndScrolling() {
        QFETCH(bool, card);
        QFETCH(int, gap);
        QFETCH(int, overhang);
        QFETCH(int, maxHeight);
        QFETCH(int, itemHeight);
        Stage stage(card ? Select::Style::Card : Select::Style::Field);
        // In the card the list spans the card, not the trigger.
        auto* keyCard = new QWidget(&stage.window);
        // In the field case this widget is left unused. In the card case the trigger moves into it
        // and the list takes its width from it.
        keyCard->setGeometry(300, 100, 300, 120);
        if (card) {
            // Done before the window is shown, because Qt hides a widget when it gets a new
            // parent.
            stage.select->setParent(keyCard);
            stage.select->setGeometry(16, 20, 200, stage.select->sizeHint().height());
            stage.select->setListAnchor(keyCard);
            QVERIFY(stage.select->height() >= 48);
        }
        stage.source.setValue(QStringLiteral("F Major"));
        QVERIFY(stage.show());
        stage.select->setFocus(Qt::TabFocusReason);  // the arrows below start from the trigger
        QTest::mouseClick(stage.select, Qt::LeftButton);
        QVERIFY(stage.select->isOpen());

        // The trigger and the anchor are mapped to window coordinates so that they can be compared
        // with the list's geometry, also when the trigger sits inside the card.
        const QRect trigger(stage.select->mapTo(&stage.window, QPoint(0, 0)), stage.select->size());
        const QWidget* across = card ? keyCard : static_cast<QWidget*>(stage.select);
        const QRect span(across->mapTo(&stage.window, QPoint(0, 0)), across->size());
        const QRect list = stage.select->list()->geometry();
        // QRect::bottom() is the last row of pixels inside the rectangle, so the first row below
        // it is one further; the gap starts there.
        QCOMPARE(list.top(), trigger.bottom() + 1 + gap);
        QCOMPARE(list.left(), span.left() - overhang);
        // For the card, which is 300 wide at x = 300, the overhang of 8 gives a list from x = 292
        // that is 316 wide.
        QCOMPARE(list.width(), span.width() + 2 * overhang);
        // 25 rows of 34 need 850 pixels against 260, and 25 of 36 need 900 against 310, so both
        // styles reach their limit.
        QCOMPARE(list.height(), maxHeight);  // 25 items do not fit: it scrolls
        QCOMPARE(stage.select->items().first()->height(), itemHeight);

        // The selected item is in view with the least scrolling: at the lower edge.
        const QWidget* viewport = stage.scroll()->viewport();
        // Gives the row's upper edge within the visible part of the list: 0 means flush with the
        // top, and adding the row height gives its lower edge.
        const auto top = [&](const QString& value) { return stage.item(value)->mapTo(viewport, QPoint(0, 0)).y(); };
        QCOMPARE(top(QStringLiteral("F Major")) + itemHeight, viewport->height());
        // Moving the focus scrolls just as little, over the ends too.
        press(Qt::Key_Down);  // from the trigger: F Minor, one row further
        QCOMPARE(top(QStringLiteral("F Minor")) + itemHeight, viewport->height());
        // Jumps straight to the last row, so that the next Down has to wrap and scroll the whole
        // way up.
        stage.item(QStringLiteral("B Minor"))->setFocus();
        press(Qt::Key_Down);
        QCOMPARE(stage.focus(), QStringLiteral("item:"));
        QCOMPARE(top(QString()), 0);
        // The bar is checked as well as the row, so no strip of content may remain hidden above
        // the first row or, further down, below the last.
        QCOMPARE(stage.scroll()->verticalScrollBar()->value(), 0);
        press(Qt::Key_Up);
        QCOMPARE(top(QStringLiteral("B Minor")) + itemHeight, viewport->height());
        QCOMPARE(stage.scroll()->verticalScrollBar()->value(), stage.scroll()->verticalScrollBar()->maximum());

        // The list lies above the content created after it was first opened.
        press(Qt::Key_Escape);
        auto* later = new QWidget(&stage.window);
        // Covers exactly the list's place. A child created later is stacked above its older
        // siblings, so the list has to be raised each time it opens.
        later->setGeometry(list);
        later->show();
        QTest::mouseClick(stage.select, Qt::LeftButton);
        // childAt() gives the topmost child at that point, often one nested inside the list, which
        // is why a descendant counts too.
        QWidget* hit = stage.window.childAt(list.center());
        QVERIFY(hit == stage.select->list() || stage.select->list()->isAncestorOf(hit));
    }

    // The open list's pixels: the body and unselected rows in the list colour with the item
    // text in its light grey, the focused (hover) and selected rows in theirs. The content
    // under the rows once filled with the platform's window grey.
    void listPixels_data() {
        QTest::addColumn<bool>("card");
        QTest::newRow("field") << false;
        QTest::newRow("key card") << true;
    }

    void listPixels() {
        QFETCH(bool, card);
        Stage stage(card ? Select::Style::Card : Select::Style::Field);
        // A window background far from every colour checked.
        QPalette palette = stage.window.palette();
        // If the list left a part unpainted, this light grey would show through and differ clearly
        // from the dark colours expected.
        palette.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
        stage.window.setPalette(palette);
        stage.window.setAutoFillBackground(true);
        stage.source.setValue(QStringLiteral("C Minor"));
        QVERIFY(stage.show());
        stage.select->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Down);  // opens with the focus on C# Major, the row after the selected one
        QVERIFY(stage.select->isOpen());
        QCOMPARE(stage.focus(), QStringLiteral("item:C# Major"));
        // Lets pending layout and paint events run, so the picture shows the list in its final
        // state.
        QCoreApplication::processEvents();
        const QImage image = stage.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Reads the picture at a point given in the widget's own coordinates. The mask drops the
        // alpha byte, so the result compares with plain six-digit colours.
        const auto colourAt = [&](const QWidget* widget, QPoint at) {
            return QColor(image.pixel(widget->mapTo(&stage.window, at))).rgb() & 0xffffff;
        };
        // Right of the text, left of the check: nothing but the row's background.
        const auto background = [&](const QString& value) {
            const SelectItem* item = stage.item(value);
            return colourAt(item, QPoint(item->width() - 40, item->height() / 2));
        };
        // The brightest pixel of the row's text.
        const auto ink = [&](const QString& value) {
            const SelectItem* item = stage.item(value);
            // Smoothed letter edges blend the text colour with the background. As the text is
            // lighter than its row, the brightest pixel comes closest to the true colour.
            QRgb brightest = 0;
            for (int y = 4; y < item->height() - 4; ++y)
                for (int x = 10; x < item->width() / 2; ++x) {
                    const QRgb pixel = colourAt(item, QPoint(x, y));
                    if (qGray(pixel) > qGray(brightest)) brightest = pixel;
                }
            return brightest;
        };
        // Thin strokes may not reach the full text colour, so each channel may be off by 6: for
        // 0xdfe3dc, red may lie between 217 and 229. Backgrounds are flat and are compared
        // exactly.
        const auto near = [](QRgb actual, QRgb expected) {
            return std::abs(qRed(actual) - qRed(expected)) <= 6 && std::abs(qGreen(actual) - qGreen(expected)) <= 6 &&
                   std::abs(qBlue(actual) - qBlue(expected)) <= 6;
        };
        const QWidget* list = stage.select->list();
        // Three pixels from the left edge lies beside the rows, so this reads the list's own body.
        QCOMPARE(colourAt(list, QPoint(3, list->height() / 2)), QRgb(0x151815));  // the padding
        QCOMPARE(background(QStringLiteral("D Minor")), QRgb(0x151815));
        QCOMPARE(background(QStringLiteral("C# Major")), QRgb(0x232a20));  // focused, as hovered
        QCOMPARE(background(QStringLiteral("C Minor")), QRgb(0x20251f));  // selected
        QVERIFY2(near(ink(QStringLiteral("D Minor")), 0xdfe3dc), qPrintable(QColor(ink(QStringLiteral("D Minor"))).name()));
        QVERIFY(near(ink(QStringLiteral("C# Major")), 0xf3f6ef));
        QVERIFY(near(ink(QStringLiteral("C Minor")), 0xb2cb8c));
        // The pointer over a row lights it as the focus does.
        QTest::mouseMove(stage.item(QStringLiteral("D Major")), QPoint(20, 10));
        // The pointer event may arrive late, so this waits for it. The window then has to be
        // grabbed again, as the first picture was taken before the hover.
        QTRY_VERIFY(stage.item(QStringLiteral("D Major"))->underMouse());
        const QImage hovered = stage.window.grab().toImage();
        const SelectItem* item = stage.item(QStringLiteral("D Major"));
        QCOMPARE(QColor(hovered.pixel(item->mapTo(&stage.window, QPoint(item->width() - 40, item->height() / 2)))).rgb() &
                     0xffffff,
                 QRgb(0x232a20));
    }

    void accessibility() {
        Stage stage;
        stage.source.setValue(QStringLiteral("A Minor"));
        QVERIFY(stage.show());
        QAccessibleInterface* trigger = QAccessible::queryAccessibleInterface(stage.select);
        QCOMPARE(trigger->role(), QAccessible::ComboBox);
        QVERIFY(trigger->state().hasPopup);
        QVERIFY(trigger->state().expandable && trigger->state().collapsed && !trigger->state().expanded);
        // Without a name of its own the trigger is read out as its shown text. A name set on the
        // widget takes precedence.
        QCOMPARE(trigger->text(QAccessible::Name), QStringLiteral("A Minor"));
        stage.select->setAccessibleName(QStringLiteral("Tonart"));
        QCOMPARE(trigger->text(QAccessible::Name), QStringLiteral("Tonart"));

        // Pressed through assistive technology, it opens like a click.
        trigger->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(stage.select->isOpen());
        QVERIFY(trigger->state().expanded && !trigger->state().collapsed);
        QCOMPARE(QAccessible::queryAccessibleInterface(stage.select->list())->role(), QAccessible::List);
        for (SelectItem* item : stage.select->items()) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
            QCOMPARE(face->role(), QAccessible::ListItem);
            // Asked of every row, so this proves both that A Minor is marked as selected and that
            // no other row is.
            QCOMPARE(face->state().selected, item->value() == QStringLiteral("A Minor"));
            QCOMPARE(face->state().disabled, false);
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(stage.item(QString()))->text(QAccessible::Name), kChoose);

        // The list is still open, and its rows have to report the new selection and the disabled
        // option without being reopened.
        stage.source.setValue(QStringLiteral("B Major"));
        QVERIFY(QAccessible::queryAccessibleInterface(stage.item(QStringLiteral("B Major")))->state().selected);
        QVERIFY(!QAccessible::queryAccessibleInterface(stage.item(QStringLiteral("A Minor")))->state().selected);
        stage.source.setOptionDisabled(indexOf(stage.source, QStringLiteral("C Major")), true);
        QVERIFY(QAccessible::queryAccessibleInterface(stage.item(QStringLiteral("C Major")))->state().disabled);

        // Closed by code this time, not by a key or a click, and the trigger has to report it just
        // the same.
        stage.select->close();
        QVERIFY(trigger->state().collapsed && !trigger->state().expanded);
    }

    void englishTexts() {
        // Has to exist before the Stage, whose options take their placeholder text in the language
        // set at that moment.
        const InterfaceLanguageScope english(kEnglish);
        Stage stage;
        QVERIFY(stage.show());
        QCOMPARE(stage.select->text(), QStringLiteral("Choose"));

        stage.select->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QVERIFY(stage.select->isOpen());
        // This local list hides the function of the same name that translates the placeholder, so
        // that function cannot be called from here to the end of the test.
        QStringList shown;
        for (const SelectItem* item : stage.select->items()) shown.append(item->text());
        QCOMPARE(shown.first(), QStringLiteral("Choose"));
        QVERIFY(!shown.contains(kChoose));
        // Rows are in the order of the source, so an index from one fits the other. Key names read
        // the same in both languages.
        QCOMPARE(shown.at(indexOf(stage.source, QStringLiteral("C# Minor"))), QStringLiteral("C# Minor"));

        // Back to no key after another: English at once, before anything is painted.
        press(Qt::Key_Escape);
        // The placeholder has to come back from a key in English too, both on the trigger and in
        // the name given to assistive technology.
        stage.source.setValue(QStringLiteral("C Major"));
        QCOMPARE(stage.select->text(), QStringLiteral("C Major"));
        stage.source.setValue(QString());
        QCOMPARE(stage.select->text(), QStringLiteral("Choose"));
        QCOMPARE(QAccessible::queryAccessibleInterface(stage.select)->text(QAccessible::Name),
                 QStringLiteral("Choose"));
    }
};

}  // namespace korvani

// Supplies main() with an application object and runs the slots. The include after it brings in
// the generated meta-object code, needed here because the Q_OBJECT class is declared in a source
// file and not in a header.
QTEST_MAIN(korvani::SelectTest)
#include "select_test.moc"
