// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Reads texts the window shows, one per line, and prints those in the other language: for
// "en" a text the translation still changes (it knows it as German), for "de" a text with a
// word that only the English forms of the translation table use. The end-to-end tests feed
// it every name, description and text of the window's accessibility tree.

#include "ui/i18n/language.h"
#include "ui/i18n/translate.h"
#include "ui/i18n/translation_table.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QTextStream>

#include <cstdio>

namespace {

QSet<QString> wordsOf(const QString& text) {
    static const QRegularExpression nonLetters(QStringLiteral("[^\\p{L}]+"));
    QSet<QString> words;
    for (const QString& word : text.split(nonLetters, Qt::SkipEmptyParts))
        if (word.size() >= 3) words.insert(word.toLower());
    return words;
}

// Words of the English forms that no German text of the table has ("add", "track" stays
// out: the German uses it too).
QSet<QString> englishOnlyWords() {
    QSet<QString> english;
    QSet<QString> german;
    for (const korvani::TranslationEntry& entry : korvani::translationTable()) {
        english.unite(wordsOf(entry.english));
        german.unite(wordsOf(entry.german));
    }
    english.subtract(german);
    // German words the table happens to spell only in English texts ("ZIP-Archive").
    english.remove(QStringLiteral("archive"));
    return english;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || (qstrcmp(argv[1], "de") != 0 && qstrcmp(argv[1], "en") != 0)) {
        std::fprintf(stderr, "usage: text_leaks de|en < texts\n");
        return 2;
    }
    const bool german = qstrcmp(argv[1], "de") == 0;
    const QSet<QString> englishWords = german ? englishOnlyWords() : QSet<QString>();
    QTextStream in(stdin);
    QTextStream out(stdout);
    in.setEncoding(QStringConverter::Utf8);
    out.setEncoding(QStringConverter::Utf8);
    QString line;
    while (in.readLineInto(&line)) {
        // The text may carry line breaks; the feeding side writes them as "\n".
        const QString text = QString(line).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        const bool leak = german ? wordsOf(text).intersects(englishWords)
                                 : korvani::translateText(text, QString(korvani::kEnglish)) != text;
        if (leak) out << line << '\n';
    }
    return 0;
}
