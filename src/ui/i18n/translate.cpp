// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/i18n/translate.h"

#include "ui/i18n/language.h"
#include "ui/i18n/translation_table.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace korvani {
namespace {

// A text with variable parts and its English form. `translated` names the placeholders
// whose text is translated in turn; the others are copied (file names, numbers).
struct PatternRow {
    const char16_t* german;
    const char16_t* english;
    QStringList translated = {};
};

struct Pattern {
    QRegularExpression german;
    // The literal text before the first placeholder and after the last: a text that does not
    // start and end with them cannot match, which saves running (and first compiling) the
    // expression for nearly every text the window shows.
    QString prefix;
    QString suffix;
    QStringList placeholders;  // in the order of the capture groups
    QString english;
    QStringList translated;
};

const QRegularExpression& placeholderToken() {
    static const QRegularExpression token(QStringLiteral("<(\\w+)>"));
    return token;
}

QString placeholderExpression(const QString& name) {
    const QString oneLine = QStringLiteral("[^\\r\\n\\x{2028}\\x{2029}]");
    if (name == u"n" || name == u"i") return QStringLiteral("([0-9]+)");
    if (name == u"a" || name == u"b" || name == u"c") return QStringLiteral("([0-9.,]+)");
    if (name == u"label") return QStringLiteral("((?:(?! für )%1)+)").arg(oneLine);
    if (name == u"name") return QStringLiteral("((?:(?! · )%1)+)").arg(oneLine);
    return QStringLiteral("(%1+)").arg(oneLine);
}

Pattern compile(const PatternRow& row) {
    const QString german = QString::fromUtf16(row.german);
    Pattern pattern;
    QString expression = QStringLiteral("\\A");
    qsizetype at = 0;
    for (auto tokens = placeholderToken().globalMatch(german); tokens.hasNext();) {
        const QRegularExpressionMatch token = tokens.next();
        expression += QRegularExpression::escape(german.mid(at, token.capturedStart() - at));
        expression += placeholderExpression(token.captured(1));
        if (pattern.placeholders.isEmpty()) pattern.prefix = german.left(token.capturedStart());
        pattern.placeholders << token.captured(1);
        at = token.capturedEnd();
    }
    expression += QRegularExpression::escape(german.mid(at)) + QStringLiteral("\\z");
    if (pattern.placeholders.isEmpty()) pattern.prefix = german;
    else pattern.suffix = german.mid(at);
    pattern.german.setPattern(expression);
    pattern.english = QString::fromUtf16(row.english);
    pattern.translated = row.translated;
    return pattern;
}

// The patterns, tried in this order; the first that matches the whole text and gives
// something else wins. Placeholders: <n> and <i> are digits; <a>, <b> and <c> digits, dots
// and commas; <label> runs to the first " für ", <name> to the first " · " after it; any other
// is any text of one character or more on one line.
const std::vector<Pattern>& patterns() {
    static const std::vector<Pattern> compiled = [] {
        const PatternRow rows[] = {
            {u"<n> bereit", u"<n> ready"},
            {u"<x> entfernen", u"Remove <x>"},
            {u"Sicherheit <n> %", u"Confidence <n>%"},
            {u"Zweites Verfahren: <x> BPM", u"Second method: <x> BPM"},
            {u"Feinmessung: <x> BPM", u"Fine measurement: <x> BPM"},
            {u"Sample 0 automatisch · <x> ms entfernt", u"Sample 0 automatic · <x> ms removed"},
            {u"<x> ms entfernt", u"<x> ms removed"},
            {u"Abschnitt <i>/<n> analysieren", u"Analyzing section <i>/<n>"},
            {u"<n> Tracks als ZIP exportiert.", u"<n> tracks exported as ZIP."},
            {u"Wiedergabe nicht möglich: <x>", u"Playback failed: <x>", {QStringLiteral("x")}},
            {u"Export fehlgeschlagen: <x>", u"Export failed: <x>", {QStringLiteral("x")}},
            {u"WAV exportiert: <x>", u"WAV exported: <x>"},
            {u"Nicht gefunden: <x>", u"Not found: <x>"},
            {u"Ordner nicht lesbar: <x>", u"Cannot read the folder: <x>"},
            {u"<x>: maximal 250 MB pro Track.", u"<x>: maximum 250 MB per track."},
            {u"<n>-Takt-Loop passt ab Sample 0 bei diesem BPM-Wert nicht in den Track.",
             u"<n>-bar loop does not fit in the track from Sample 0 at this BPM."},
            {u"<a> Bars · <b> Beats · <c> ms zu kurz für <n> Bars", u"<a> bars · <b> beats · <c> ms too short for <n> bars"},
            {u"<a> Bars · <b> Beats · <c> ms zu lang für <n> Bars", u"<a> bars · <b> beats · <c> ms too long for <n> bars"},
            {u"<a> Bars · <b> Beats", u"<a> bars · <b> beats"},
            // The export buttons' tooltips; profile descriptions may contain " für " and " · " too.
            {u"<label> für <name> · <description>", u"<label> for <name> · <description>",
             {QStringLiteral("label"), QStringLiteral("description")}},
        };
        std::vector<Pattern> list;
        for (const PatternRow& row : rows) list.push_back(compile(row));
        return list;
    }();
    return compiled;
}

// The most words a table text has: a phrase (see phrases()) is never longer, which keeps
// that rule linear in the length of long texts.
qsizetype longestTableTextInWords() {
    static const qsizetype words = [] {
        qsizetype most = 1;
        for (const TranslationEntry& entry : translationTable())
            most = std::max(most, entry.german.split(u' ', Qt::SkipEmptyParts).size());
        return most;
    }();
    return words;
}

QStringList wordsOf(const QString& text) {
    // Unicode white space, as where a text is trimmed.
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return text.split(space, Qt::SkipEmptyParts);
}

QString toEnglish(const QString& text);

// A whole text the table or a pattern knows.
std::optional<QString> wholeText(const QString& text) {
    if (auto english = tableTranslation(text)) return english;
    for (const Pattern& pattern : patterns()) {
        if (!text.startsWith(pattern.prefix) || !text.endsWith(pattern.suffix)) continue;
        const QRegularExpressionMatch match = pattern.german.match(text);
        if (!match.hasMatch()) continue;
        QString english;
        qsizetype at = 0;
        for (auto tokens = placeholderToken().globalMatch(pattern.english); tokens.hasNext();) {
            const QRegularExpressionMatch token = tokens.next();
            const QString name = token.captured(1);
            const QString value = match.captured(static_cast<int>(pattern.placeholders.indexOf(name)) + 1);
            english += pattern.english.mid(at, token.capturedStart() - at);
            english += pattern.translated.contains(name) ? toEnglish(value) : value;
            at = token.capturedEnd();
        }
        english += pattern.english.mid(at);
        if (english != text) return english;
    }
    return std::nullopt;
}

// Known texts of two words or more joined by blanks, as the analysis note joins its warnings
// ("Tonart nicht eindeutig BPM prüfen"): none of the other rules splits them, and they would
// stay German. Every word must belong to such a phrase; single words are left alone, since a
// file name may well be one.
std::optional<QString> phrases(const QString& text) {
    const QStringList words = wordsOf(text);
    if (words.size() < 4) return std::nullopt;
    QStringList english;
    for (qsizetype i = 0; i < words.size();) {
        qsizetype taken = 0;
        for (qsizetype length = std::min(words.size() - i, longestTableTextInWords()); length >= 2 && taken == 0;
             --length) {
            if (const auto known = wholeText(words.mid(i, length).join(u' '))) {
                english << *known;
                taken = length;
            }
        }
        if (taken == 0) return std::nullopt;
        i += taken;
    }
    const QString joined = english.join(u' ');
    if (joined == words.join(u' ')) return std::nullopt;
    return joined;
}

// "Audio wird eingelesen …": the text before the suffix, and the suffix again.
std::optional<QString> progressSuffix(const QString& text) {
    const QString suffix = QStringLiteral(" …");
    if (!text.endsWith(suffix)) return std::nullopt;
    const QString before = text.chopped(suffix.size());
    const QString english = toEnglish(before);
    if (english == before) return std::nullopt;
    return english + suffix;
}

// "BPM bestätigt · Tonart nicht eindeutig": every part on its own.
std::optional<QString> parts(const QString& text) {
    const QString separator = QStringLiteral(" · ");
    if (!text.contains(separator)) return std::nullopt;
    QStringList english = text.split(separator);
    bool changed = false;
    for (QString& part : english) {
        const QString translated = toEnglish(part);
        changed = changed || translated != part;
        part = translated;
    }
    if (!changed) return std::nullopt;
    return english.join(separator);
}

// Sentences end at ".", "!" or "?" before white space; from each one on, the longest run of
// sentences that is a whole known text. A sentence that starts no such run is left as it is,
// unless it is made of known phrases.
std::optional<QString> sentenceRuns(const QString& text) {
    QStringList sentences;
    qsizetype start = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const QChar c = text[i];
        if ((c != u'.' && c != u'!' && c != u'?') || !text[i + 1].isSpace()) continue;
        sentences << text.sliced(start, i + 1 - start);
        start = i + 1;
        while (start < text.size() && text[start].isSpace()) ++start;
        i = start - 1;
    }
    sentences << text.sliced(start);
    if (sentences.size() < 2) return std::nullopt;

    QStringList english;
    bool changed = false;
    for (qsizetype i = 0; i < sentences.size();) {
        qsizetype taken = 0;
        for (qsizetype length = sentences.size() - i; length >= 1 && taken == 0; --length) {
            const QString run = sentences.mid(i, length).join(u' ');
            if (const auto known = wholeText(run)) {
                english << *known;
                changed = changed || *known != run;
                taken = length;
            }
        }
        if (taken == 0) {
            const auto phrased = phrases(sentences[i]);
            english << phrased.value_or(sentences[i]);
            changed = changed || phrased.has_value();
            taken = 1;
        }
        i += taken;
    }
    if (!changed) return std::nullopt;
    return english.join(u' ');
}

// "<file name>: <message>": the message translated, the prefix as it is.
std::optional<QString> prefixAndMessage(const QString& text) {
    const qsizetype colon = text.indexOf(QStringLiteral(": "));
    if (colon < 1) return std::nullopt;
    const QString rest = text.sliced(colon + 2);
    const QString english = toEnglish(rest);
    if (english == rest) return std::nullopt;
    return text.first(colon + 2) + english;
}

// The composite rules in their order; the first that changes the text gives the result.
std::optional<QString> composite(const QString& text) {
    if (auto english = progressSuffix(text)) return english;
    if (auto english = parts(text)) return english;
    if (auto english = sentenceRuns(text)) return english;
    if (auto english = prefixAndMessage(text)) return english;
    return phrases(text);
}

// White space around the text is split off and put back around its translation.
QString toEnglish(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].isSpace()) ++begin;
    while (end > begin && text[end - 1].isSpace()) --end;
    if (begin == end) return text;
    const QString core = text.sliced(begin, end - begin);
    QString english = core;
    if (auto known = wholeText(core)) english = *known;
    else if (auto composed = composite(core)) english = *composed;
    return text.first(begin) + english + text.sliced(end);
}

}  // namespace

QString translateText(const QString& text, const QString& language) {
    if (language != kEnglish || text.isEmpty()) return text;
    return toEnglish(text);
}

}  // namespace korvani
