// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The file chooser's rules that no folder shows: how the file-name field's text splits into
// names and becomes paths, the folders above a folder, and the sizes the list shows.

#include "ui/model/chooser_rules.h"

#include <QDir>

#include <gtest/gtest.h>

namespace korvani {
namespace {

TEST(ChooserRules, TypedTextBecomesNamesAndPaths) {
    const struct {
        const char* text;
        QStringList names;
    } kNames[] = {
        {"", {}},
        {"   ", {}},
        {" Take 2.wav ", {"Take 2.wav"}},                        // blanks inside one name stay
        {"\"a.wav\" \"b c.wav\"", {"a.wav", "b c.wav"}},
        {"\"a.wav\"\"b.wav\"", {"a.wav", "b.wav"}},
        {"\"a.wav\" \"unfinished", {"a.wav", "unfinished"}},
        {"\"\" \"a.wav\"", {"a.wav"}},
        {"it's \"quoted\".wav", {"it's \"quoted\".wav"}},         // quotes inside a single name
    };
    for (const auto& c : kNames) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(typedNames(QString::fromUtf8(c.text)), c.names);
        if (!c.names.isEmpty()) {
            EXPECT_EQ(typedNames(fieldText(c.names)), c.names);
        }
    }

    EXPECT_EQ(typedPath("/music", "a.wav"), "/music/a.wav");
    EXPECT_EQ(typedPath("/", "a.wav"), "/a.wav");
    EXPECT_EQ(typedPath("/music/", "../b/./c.wav"), "/b/c.wav");
    EXPECT_EQ(typedPath("/music", "/elsewhere/x.wav"), "/elsewhere/x.wav");
    EXPECT_EQ(typedPath("/music", "~/x.wav"), QDir::homePath() + "/x.wav");
    EXPECT_EQ(typedPath("/music", "~"), QDir::homePath());
    EXPECT_EQ(typedPath("/music", "~x.wav"), "/music/~x.wav");
}

TEST(ChooserRules, FoldersAboveAndSizes) {
    EXPECT_EQ(folderChain("/home/user/music"), QStringList({"/home/user/music", "/home/user", "/home", "/"}));
    EXPECT_EQ(folderChain("/"), QStringList({"/"}));
    EXPECT_EQ(parentFolder("/home"), "/");
    EXPECT_EQ(parentFolder("/"), "/");

    const struct {
        qint64 bytes;
        const char* text;
    } kSizes[] = {{0, "0 B"},          {999, "999 B"},        {1000, "1.0 KB"},          {180736, "180.7 KB"},
                  {999949, "999.9 KB"}, {999950, "1.0 MB"},   {262144000, "262.1 MB"},   {5'000'000'000, "5.0 GB"}};
    for (const auto& c : kSizes) EXPECT_EQ(sizeText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

}  // namespace
}  // namespace korvani
