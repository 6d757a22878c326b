// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <tuple>
#include <utility>

namespace korvani {

// The interface's language for this run, "de" or "en" (language.h). Decided once at start,
// before the first text is made; German until then.
void setInterfaceLanguage(const QString& language);
QString interfaceLanguage();

// A text as the user sees it, decided where it is made: either one of the program's own
// German texts in the interface's language (shown, shownWith), or data that is shown as it
// is and never translated (userData): file names and their bases, paths, the words of the
// operating system or a library. A plain QString does not become one by itself, so every
// text a model hands to the widgets says which of the two it is; widgets only draw it.
class ShownText {
public:
    ShownText() = default;

    const QString& text() const { return text_; }
    operator const QString&() const { return text_; }  // NOLINT: widgets hand it to Qt as it is
    bool isEmpty() const { return text_.isEmpty(); }

    friend bool operator==(const ShownText&, const ShownText&) = default;
    friend bool operator==(const ShownText& shown, const QString& text) { return shown.text_ == text; }

private:
    explicit ShownText(QString text) : text_(std::move(text)) {}

    friend ShownText shown(const QString& german);
    friend ShownText userData(const QString& data);
    friend ShownText shownWithParts(const QString& german, std::initializer_list<ShownText> parts);

    QString text_;
};

// One of the program's German texts (a texts header's), in the interface's language.
ShownText shown(const QString& german);
// A text already decided is never translated again: data would be rewritten.
ShownText shown(const ShownText&) = delete;

// Data from the user or the file system, shown exactly as it is.
ShownText userData(const QString& data);

// A German text with already decided parts in it (a file name, a failure's words): `german`
// holds partMarker(0), partMarker(1) … where the parts go. The German is translated with
// the parts out of reach of every rule, then the parts are put in.
ShownText shownWithParts(const QString& german, std::initializer_list<ShownText> parts);
QString partMarker(int index);

// shownWith(texts::removeFile, userData(name)): a texts header's function with data in
// its arguments, made as shownWithParts does.
template <typename Make, typename... Parts>
ShownText shownWith(Make make, const Parts&... parts) {
    int index = 0;
    const std::array<QString, sizeof...(Parts)> markers{((void)parts, partMarker(index++))...};
    return std::apply([&](const auto&... marker) { return shownWithParts(make(marker...), {parts...}); }, markers);
}

// A failure's words: the program's own through the translation, any other as they are. The
// kinds a caller names in its own words (the native saving failures) are its to map first.
ShownText shownFailure(const Error& error);

// Every text made with shown or shownWith so far, counted: a test reads it around a paint
// to see that painting makes no text.
std::uint64_t shownTextsMade();

// Sets the interface's language for the life of a test and puts the previous one back.
class InterfaceLanguageScope {
public:
    explicit InterfaceLanguageScope(const QString& language) : previous_(interfaceLanguage()) {
        setInterfaceLanguage(language);
    }
    ~InterfaceLanguageScope() { setInterfaceLanguage(previous_); }
    InterfaceLanguageScope(const InterfaceLanguageScope&) = delete;
    InterfaceLanguageScope& operator=(const InterfaceLanguageScope&) = delete;

private:
    QString previous_;
};

}  // namespace korvani
