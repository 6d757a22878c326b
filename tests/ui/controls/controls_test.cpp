// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// What assistive technology reads from our painted controls, and the popup manager's rules
// for plain (non-modal) popups.

#include "ui/controls/accessibility.h"
#include "ui/controls/button.h"
#include "ui/controls/meter.h"
#include "ui/controls/popup_manager.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QTest>

namespace korvani {

// Drives real widgets in a shown window and checks them from outside: through Qt's accessibility
// interfaces, through focus and visibility, and through the pixels of a grabbed image. Qt Test
// runs initTestCase once before the other slots, which puts the accessibility support in place
// before an interface is asked for. Each slot builds its own widgets, so no state passes from one
// to the next.
class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { accessibility::install(); }

    void buttonRoleStatesAndPress() {
        QWidget window;
        auto* button = new Button(Button::Kind::Secondary, QStringLiteral("refresh"), QStringLiteral("Erneut analysieren"), &window);
        // This button has an icon and no text, so the name read out has to be set by hand.
        auto* icon = new Button(Button::Kind::Icon, QStringLiteral("close"), QString(), &window);
        icon->setAccessibleName(QStringLiteral("Track entfernen"));
        window.show();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        QVERIFY(face != nullptr);
        QCOMPARE(face->role(), QAccessible::Button);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Erneut analysieren"));  // never the ligature
        QCOMPARE(QAccessible::queryAccessibleInterface(icon)->text(QAccessible::Name), QStringLiteral("Track entfernen"));
        auto* link = new Button(Button::Kind::Link, QString(), QStringLiteral("Essentia-Lizenz"), &window);
        QCOMPARE(QAccessible::queryAccessibleInterface(link)->role(), QAccessible::Link);
        // A plain button must not claim to be expandable, or it would be announced as collapsed
        // although it opens nothing.
        QVERIFY(!face->state().busy && !face->state().pressed && !face->state().expandable);

        accessibility::setState(button, accessibility::State::Busy, true);
        accessibility::setState(button, accessibility::State::Pressed, true);
        accessibility::setState(button, accessibility::State::HasPopup, true);
        // Setting Expanded to false is not the same as never setting it: the button becomes
        // expandable and reports collapsed. From here on exactly one of expanded and collapsed
        // holds.
        accessibility::setState(button, accessibility::State::Expanded, false);
        QVERIFY(face->state().busy);
        QVERIFY(face->state().pressed);
        QVERIFY(face->state().hasPopup);
        QVERIFY(face->state().expandable && face->state().collapsed && !face->state().expanded);
        accessibility::setState(button, accessibility::State::Expanded, true);
        // The interface fetched at the start is used throughout, so the states must be read live
        // from the button and not copied when the interface is created.
        QVERIFY(face->state().expanded && !face->state().collapsed);
        accessibility::setState(button, accessibility::State::Busy, false);
        QVERIFY(!face->state().busy);

        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QAccessibleActionInterface* actions = face->actionInterface();
        QVERIFY(actions != nullptr);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // The press has to arrive as the ordinary clicked signal, so that code connected to the
        // button needs no separate path for assistive technology.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.count(), 1);
        button->setEnabled(false);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.count(), 1);  // a disabled button does not press
    }

    void plainPopupClosesOnEscapeOutsidePressAndTheNextOpen() {
        QWidget window;
        window.resize(600, 400);
        auto* opener = new Button(Button::Kind::Secondary, QString(), QStringLiteral("Menü"), &window);
        auto* elsewhere = new Button(Button::Kind::Secondary, QString(), QStringLiteral("Anderes"), &window);
        elsewhere->move(300, 0);
        auto* first = new QWidget(&window);
        auto* item = new Button(Button::Kind::Secondary, QString(), QStringLiteral("Eintrag"), first);
        first->setGeometry(0, 100, 200, 100);
        auto* second = new QWidget(&window);
        second->setGeometry(300, 100, 200, 100);
        // Showing a window also shows its children unless they were hidden explicitly, so both
        // popups are hidden before window.show().
        first->hide();
        second->hide();
        PopupManager popups(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // QApplication::focusWidget() reports a widget only in the active window, and the focus
        // checks below depend on it.
        window.activateWindow();

        // With initialFocus the focus moves into the popup, so the Escape sent to item comes from
        // within it.
        popups.open(first, opener, {.initialFocus = item});
        QVERIFY(first->isVisible());
        QCOMPARE(QApplication::focusWidget(), item);
        QTest::keyClick(item, Qt::Key_Escape);
        QVERIFY(!first->isVisible());
        QCOMPARE(QApplication::focusWidget(), opener);  // back to the control that opened it

        // One at a time.
        popups.open(first, opener);
        // The first popup is still open here. Opening the second closes it without any call to
        // close, even though both share one opener.
        popups.open(second, opener);
        QVERIFY(!first->isVisible());
        QVERIFY(second->isVisible());

        // A press outside closes it and still reaches what it was aimed at.
        QSignalSpy clicked(elsewhere, &QAbstractButton::clicked);
        QTest::mouseClick(elsewhere, Qt::LeftButton);
        QVERIFY(!second->isVisible());
        QCOMPARE(clicked.count(), 1);
        // A press inside (on a child that ignores it) keeps it open.
        popups.open(first, opener);
        // The point is in the popup's own coordinates and lies inside its 200 by 100 pixels.
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(150, 80));
        QVERIFY(first->isVisible());
        // Escape with nothing open is left to the window.
        popups.closeAll();
        QVERIFY(popups.top() == nullptr);
    }

    // The fill's colour says the tempo level; the key's evidence bar stays in the accent.
    void meterColoursByLevel() {
        // The key's evidence bar shares its colour with "high"; the other two levels have their
        // own.
        const struct {
            const char* level;
            QRgb fill;
        } kCases[] = {{"high", 0xc5f467}, {"mid", 0xd9c46a}, {"low", 0xe0865f}, {"evidence", 0xc5f467}};
        for (const auto& c : kCases) {
            Meter meter;
            // At 100 pixels wide, a value of 40 fills the bar up to about x = 40. Pixel 20
            // therefore lies in the fill and pixel 80 in the empty track, both at y = 2, halfway
            // down the height of 4.
            meter.resize(100, 4);
            meter.setValue(40);
            meter.setLevel(QString::fromLatin1(c.level));
            const QImage image = meter.grab().toImage();
            // The mask drops the alpha byte, since the expected colours are written as plain RGB.
            QCOMPARE(image.pixel(20, 2) & 0xffffff, c.fill);
            QCOMPARE(image.pixel(80, 2) & 0xffffff, QRgb(0x2a302a));  // the empty track
        }
    }
};

}  // namespace korvani

// Supplies main() with the application object that widgets need. The class is declared in this
// .cpp, so the moc output for its Q_OBJECT is included right after.
QTEST_MAIN(korvani::ControlsTest)
#include "controls_test.moc"
