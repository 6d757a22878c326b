// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/translator.h"

#include "ui/i18n/element_texts.h"
#include "ui/i18n/language.h"
#include "ui/i18n/translate.h"

#include <QApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace korvani {

// Swaps the texts of one window's widgets for their translations, in place and as they come into
// use. An application-wide event filter watches for the moments when a text may be new or about to
// be drawn and passes the widget to translateWidget, which looks its texts up through a cache. For
// German no filter is installed.
Translator::Translator(QWidget* window, const QString& language) : QObject(window), window_(window), language_(language) {
    if (language_ != kGerman) qApp->installEventFilter(this);
}

QString Translator::translated(const QString& text) {
    if (language_ == kGerman || text.isEmpty()) return text;
    auto found = cache_.constFind(text);
    if (found != cache_.constEnd()) return *found;
    QString english = translateText(text, language_);
    // The language is fixed at construction, so entries do not go stale; the cache grows with each
    // distinct text.
    cache_.insert(text, english);
    return english;
}

void Translator::applyTranslations(QWidget* root) {
    if (language_ == kGerman) return;
    translateWidget(root);
    for (QWidget* child : root->findChildren<QWidget*>()) translateWidget(child);
}

void Translator::translateWidget(QWidget* widget) {
    // Reads the element's texts through its properties, so our painted controls take part
    // like Qt's own; writes back only what changed, which keeps the next round a no-op.
    const QVariant text = widget->property("text");
    const QVariant placeholder = widget->property("placeholderText");
    ElementTexts now{text.toString(), widget->toolTip(), widget->accessibleName(), placeholder.toString()};
    ElementTexts shown{translated(now.text), translated(now.toolTip), translated(now.accessibleName),
                       translated(now.placeholderText)};
    // Setting a text causes another paint and so another pass, which looks up the translated text
    // in turn. This settles only if translateText returns its own output unchanged.
    if (shown == now) return;
    if (shown.text != now.text && text.isValid()) widget->setProperty("text", shown.text);
    // Sends ToolTipChange, which re-enters this method through eventFilter before the call
    // returns.
    if (shown.toolTip != now.toolTip) widget->setToolTip(shown.toolTip);
    if (shown.accessibleName != now.accessibleName) widget->setAccessibleName(shown.accessibleName);
    if (shown.placeholderText != now.placeholderText && placeholder.isValid())
        widget->setProperty("placeholderText", shown.placeholderText);
}

bool Translator::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::Show:
    case QEvent::Paint:
    case QEvent::ToolTipChange:
    case QEvent::ToolTip: {
        auto* widget = static_cast<QWidget*>(watched);
        // The filter sees the events of the whole application; widgets of other windows are left
        // alone.
        if (widget->window() == window_) translateWidget(widget);
        break;
    }
    default: break;
    }
    return false;
}

}  // namespace korvani
