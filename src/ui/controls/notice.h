// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>

namespace korvani {

// The notice ("toast"): one line centred at the bottom of the window, 42 px above its lower
// edge and at most 90 % of its width. It slides up 20 px and fades in over 0.2 s, stays
// 5.5 s after it was last set, and fades out; a new notice replaces the text at once and
// starts the stay again. It takes no clicks and is announced to assistive technology.
class Notice : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)

public:
    static constexpr std::chrono::milliseconds kStay{5500};
    static constexpr std::chrono::milliseconds kFade{200};

    explicit Notice(QWidget* window, std::chrono::milliseconds stay = kStay);

    // `text` is already in the interface's language.
    void showNotice(const QString& text);
    const QString& text() const { return text_; }
    // Shown or fading in; false once it has begun to fade out.
    bool isShowing() const { return showing_; }
    // Time left before the fade-out begins, or -1 when nothing is shown.
    int remainingMs() const { return showing_ ? stayTimer_.remainingTime() : -1; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void fadeOut();

    QString text_;
    QTimer stayTimer_;
    QVariantAnimation fade_;
    double shown_ = 0.0;  // 0 hidden … 1 fully in
    bool showing_ = false;
};

}  // namespace korvani
