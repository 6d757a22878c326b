// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace korvani {

// Connected toggles in one frame (headroom, threshold, ½ ×2, ♯ ♭): a 32 to 34 px frame with
// 3 px padding; each button at least `minWidth` wide, 10 px bold text by default, the pressed
// one in the pressed-toggle colours and marked pressed for assistive technology. The group
// carries an accessible name of its own; its buttons report clicks by index.
class Segmented : public QWidget {
    Q_OBJECT

public:
    Segmented(const QStringList& labels, int minWidth, int textPixelSize = 10, QWidget* parent = nullptr);

    QAbstractButton* button(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }
    int count() const { return static_cast<int>(buttons_.size()); }
    // The pressed button, or -1 for none (action pairs like ½ ×2 press nothing).
    void setPressed(int index);
    int pressed() const { return pressed_; }

signals:
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::vector<QAbstractButton*> buttons_;
    int pressed_ = -1;
};

}  // namespace korvani
