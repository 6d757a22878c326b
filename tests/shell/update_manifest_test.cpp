// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/update_manifest.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace korvani {
namespace {

// Feeds literal JSON to parseUpdateManifest and checks the fields it gives and what
// findUpdateEntry then picks for a target. Tests that need a manifest go through parsed(), which
// records a failure and hands back an empty manifest, so callers run on and assert before they
// dereference platforms. Refused shapes call the parser directly, since parsed() would count the
// refusal as a failure. The two stages refuse different things: a wrongly typed field fails the
// parse, while a platform entry short of its url or signature parses and fails only the lookup.
UpdateManifest parsed(const char* json) {
    auto manifest = parseUpdateManifest(QByteArray(json));
    EXPECT_TRUE(manifest.ok()) << json << ": " << (manifest ? "" : manifest.message().toStdString());
    return manifest ? *manifest : UpdateManifest{};
}

TEST(UpdateManifest, ReadsThePlatformFormInDocumentOrder) {
    // Key order is not alphabetical, a value holds braces and quotes, a key is escaped, and
    // unknown fields appear at both levels.
    const UpdateManifest manifest = parsed(R"({
        "version": "1.2.0", "notes": "Faster export", "pub_date": "2026-03-01T10:00:00Z",
        "channel": {"nested": [1, {"x": "}"}]},
        "platforms": {
            "zeta-arm": {"url": "https://example.org/z}{\".tar.gz", "signature": "c2ln", "size": 12},
            "linux-x86_\u0036\u0034": {"url": "https://example.org/k.tar.gz", "signature": "c2lnMg=="},
            "alpha": {}
        }
    })");
    EXPECT_EQ(manifest.version, QStringLiteral("1.2.0"));
    EXPECT_EQ(manifest.notes, QStringLiteral("Faster export"));
    EXPECT_EQ(manifest.pubDate, QStringLiteral("2026-03-01T10:00:00Z"));
    ASSERT_TRUE(manifest.platforms.has_value());
    QStringList names;
    for (const auto& [name, entry] : *manifest.platforms)
        names.append(name);
    EXPECT_EQ(names, (QStringList{"zeta-arm", "linux-x86_64", "alpha"}));
    // The braces and the escaped quote belong to the string; counting braces without regard to
    // strings would end the object too early.
    EXPECT_EQ(manifest.platforms->at(0).second.url, QStringLiteral("https://example.org/z}{\".tar.gz"));
    // An empty platform object is still listed, with its url unset.
    EXPECT_FALSE(manifest.platforms->at(2).second.url.has_value());

    const auto entry = findUpdateEntry(manifest, QStringLiteral("linux-x86_64"));
    ASSERT_TRUE(entry.ok()) << entry.message().toStdString();
    EXPECT_EQ(entry->url, QUrl(QStringLiteral("https://example.org/k.tar.gz")));
    EXPECT_EQ(entry->signature, QStringLiteral("c2lnMg=="));
}

TEST(UpdateManifest, ReadsTheTopLevelForm) {
    const UpdateManifest manifest =
        parsed(R"({"version": "1.2.0", "url": "https://example.org/k.tar.gz", "signature": "c2ln"})");
    // Without the key, platforms is unset rather than empty; an empty one parses too, but then
    // finds nothing.
    EXPECT_FALSE(manifest.platforms.has_value());
    EXPECT_FALSE(manifest.notes.has_value());
    EXPECT_FALSE(manifest.pubDate.has_value());
    // The top-level pair answers for a target that the JSON never names.
    const auto entry = findUpdateEntry(manifest, QStringLiteral("linux-x86_64"));
    ASSERT_TRUE(entry.ok()) << entry.message().toStdString();
    EXPECT_EQ(entry->url, QUrl(QStringLiteral("https://example.org/k.tar.gz")));
    EXPECT_EQ(entry->signature, QStringLiteral("c2ln"));
}

TEST(UpdateManifest, RefusesWrongShapes) {
    // Each case must already fail in the parser. The relative url "u" is not the cause, as a
    // relative url parses and fails only in the lookup. One bad field refuses the whole manifest,
    // even in a platform nobody asked for.
    for (const char* json : {
             "", "not json", "[]", R"("1.2.0")", "{}",
             R"({"version": 1, "url": "u", "signature": "s"})",
             R"({"version": null, "url": "u", "signature": "s"})",
             R"({"version": "1.2.0", "notes": 3, "url": "u", "signature": "s"})",
             R"({"version": "1.2.0", "pub_date": [], "url": "u", "signature": "s"})",
             R"({"version": "1.2.0", "url": 5, "signature": "s"})",
             R"({"version": "1.2.0", "url": "u", "signature": true})",
             R"({"version": "1.2.0", "url": "u"})",
             R"({"version": "1.2.0", "signature": "s"})",
             R"({"version": "1.2.0", "platforms": []})",
             R"({"version": "1.2.0", "platforms": "linux-x86_64"})",
             R"({"version": "1.2.0", "platforms": {"linux-x86_64": "https://example.org/k"}})",
             R"({"version": "1.2.0", "platforms": {"linux-x86_64": {"url": 5, "signature": "s"}}})",
             R"({"version": "1.2.0", "platforms": {"other": {"url": "u", "signature": null}}})",
             R"({"version": "1.2.0", "url": 1, "platforms": {}})",
         }) {
        EXPECT_FALSE(parseUpdateManifest(QByteArray(json)).ok()) << json;
    }
}

TEST(UpdateManifest, FindsOnlyATargetWithUrlAndSignature) {
    const QString target = QStringLiteral("linux-x86_64");
    const QString notFound = QStringLiteral("platform linux-x86_64 was not found in platforms");
    for (const char* json : {
             // A top-level pair does not stand in for a missing platform.
             R"({"version": "1.2.0", "url": "https://example.org/a", "signature": "s",
                 "platforms": {"darwin-aarch64": {"url": "https://example.org/b", "signature": "s"}}})",
             R"({"version": "1.2.0", "platforms": {"linux-x86_64": {"url": "https://example.org/b"}}})",
             R"({"version": "1.2.0", "platforms": {"linux-x86_64": {"signature": "s"}}})",
             R"({"version": "1.2.0", "platforms": {}})",
         }) {
        const auto entry = findUpdateEntry(parsed(json), target);
        // Stops here on success, so the message is read only from a failed result.
        ASSERT_FALSE(entry.ok()) << json;
        EXPECT_EQ(entry.message(), notFound);
    }
    // A URL that is not absolute cannot be downloaded.
    EXPECT_FALSE(findUpdateEntry(parsed(R"({"version": "1", "url": "k.tar.gz", "signature": "s"})"), target).ok());
}

// Many keys, some repeated: each stands where it last occurs, as in Qt's own object.
TEST(UpdateManifest, ManyAndRepeatedPlatformKeysKeepTheirLastPlace) {
    QByteArray json = R"({"version": "1.2.0", "platforms": {)";
    QStringList expected;
    // Indexes 15000 to 19999 wrap round to p0 to p4999, so these names occur twice and p5000 to
    // p14999 once.
    for (int i = 0; i < 20000; ++i) {
        json += "\"p" + QByteArray::number(i % 15000) + "\":{\"url\":\"https://example.org/" + QByteArray::number(i) +
                "\",\"signature\":\"c2ln\"},";
    }
    // Names seen once come first; the repeated ones follow, because their second place counts.
    for (int i = 5000; i < 15000; ++i) expected << "p" + QString::number(i);
    for (int i = 0; i < 5000; ++i) expected << "p" + QString::number(i);
    // Gives p7 a third place at the very end, then closes the entry, platforms and the document.
    // The loop's trailing comma makes this last entry necessary.
    json += R"("p7": {"url": "https://example.org/last", "signature": "c2ln"}}})";
    expected.removeOne("p7");
    expected << "p7";
    QElapsedTimer clock;
    clock.start();
    const UpdateManifest manifest = parsed(json.constData());
    // The time is only recorded, so a slow machine does not fail the test.
    RecordProperty("parse_ms", static_cast<int>(clock.elapsed()));
    ASSERT_TRUE(manifest.platforms.has_value());
    QStringList names;
    for (const auto& [name, entry] : *manifest.platforms) names.append(name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(manifest.platforms->back().second.url, QStringLiteral("https://example.org/last"));
    EXPECT_EQ(manifest.platforms->front().second.url, QStringLiteral("https://example.org/5000"));
    // Places 0 to 9999 hold p5000 to p14999, so place 10000 is p0, whose last url was written at
    // index 15000.
    EXPECT_EQ(manifest.platforms->at(10000).second.url, QStringLiteral("https://example.org/15000"));
}

TEST(UpdateManifest, NamesThisBuildsTarget) {
#if defined(__linux__) && defined(__x86_64__)
    EXPECT_EQ(updateTarget(), QStringLiteral("linux-x86_64"));
#else
    // On other platforms only the dash between the parts of the name is checked.
    EXPECT_TRUE(updateTarget().contains(u'-'));
#endif
}

}  // namespace
}  // namespace korvani
