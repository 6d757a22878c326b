// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/i18n/shown_text.h"

#include "ui/i18n/language.h"
#include "ui/i18n/translate.h"

#include <QHash>

#include <atomic>
#include <mutex>

namespace korvani {
namespace {

std::atomic<bool> english{false};
std::atomic<std::uint64_t> made{0};

// The same texts are made again at every refresh (a row's status, the editor's captions);
// the English of each is looked up once. Progress texts vary, so the memory is bounded.
class Remembered {
public:
    QString english(const QString& german) {
        {
            const std::lock_guard lock(mutex_);
            const auto found = known_.constFind(german);
            if (found != known_.constEnd()) return *found;
        }
        QString text = translateText(german, QString(kEnglish));
        const std::lock_guard lock(mutex_);
        if (known_.size() >= kMost) known_.clear();
        known_.insert(german, text);
        return text;
    }

private:
    static constexpr qsizetype kMost = 4096;
    std::mutex mutex_;
    QHash<QString, QString> known_;
};

Remembered& remembered() {
    static Remembered memory;
    return memory;
}

QString inInterfaceLanguage(const QString& german) {
    made.fetch_add(1, std::memory_order_relaxed);
    if (!english.load(std::memory_order_relaxed) || german.isEmpty()) return german;
    return remembered().english(german);
}

}  // namespace

void setInterfaceLanguage(const QString& language) { english.store(language == kEnglish); }

QString interfaceLanguage() { return english.load() ? QString(kEnglish) : QString(kGerman); }

ShownText shown(const QString& german) { return ShownText(inInterfaceLanguage(german)); }

ShownText userData(const QString& data) { return ShownText(data); }

QString partMarker(int index) {
    // A private-use character: no rule matches it as a word, a number or a sentence end, and
    // it never occurs in a German text of ours.
    return QString(QChar(char16_t(0xE000 + index)));
}

ShownText shownWithParts(const QString& german, std::initializer_list<ShownText> parts) {
    const QString translated = inInterfaceLanguage(german);
    QString text;
    text.reserve(translated.size());
    for (const QChar c : translated) {
        const int index = c.unicode() - 0xE000;
        if (index >= 0 && index < static_cast<int>(parts.size())) text += (parts.begin() + index)->text();
        else text += c;
    }
    return ShownText(text);
}

ShownText shownFailure(const Error& error) {
    return error.kind == FailureKind::Own ? shown(error.message) : userData(error.message);
}

std::uint64_t shownTextsMade() { return made.load(); }

}  // namespace korvani
