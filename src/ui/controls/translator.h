// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QWidget;

namespace korvani {

// Shows a window's German texts in the interface's language. Once before the window is first
// shown it walks the whole window; after that it catches every element that is added or
// shown and every text, tooltip, accessible name and placeholder that is set, before it is
// painted, so the code that sets texts never thinks about the language. In German it does
// nothing at all.
class Translator : public QObject {
    Q_OBJECT

public:
    Translator(QWidget* window, const QString& language);

    const QString& language() const { return language_; }
    // The text in the interface's language (translateText, remembered).
    QString translated(const QString& text);
    // The widget and all its descendants.
    void applyTranslations(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void translateWidget(QWidget* widget);

    QWidget* window_;
    QString language_;
    QHash<QString, QString> cache_;
};

}  // namespace korvani
