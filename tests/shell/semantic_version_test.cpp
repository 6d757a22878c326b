// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/semantic_version.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

// A text that does not parse records a failure and yields a default version, so the test carries
// on without reading an empty optional.
SemanticVersion parsed(const char* text) {
    const auto version = parseSemanticVersion(QString::fromUtf8(text));
    EXPECT_TRUE(version.has_value()) << text;
    return version.value_or(SemanticVersion{});
}

// Only the first hyphen starts the pre-release, so "x-y" stays one identifier. The pre-release is
// split at its dots, while the build text stays whole and may have leading zeros.
TEST(SemanticVersion, ReadsEveryPart) {
    const SemanticVersion version = parsed("1.22.333-rc.1.x-y+build.007");
    EXPECT_EQ(version.major, 1u);
    EXPECT_EQ(version.minor, 22u);
    EXPECT_EQ(version.patch, 333u);
    EXPECT_EQ(version.preRelease, (QStringList{"rc", "1", "x-y"}));
    EXPECT_EQ(version.build, QStringLiteral("build.007"));
    // This is the largest 64-bit value; one more is refused in the next test instead of wrapping
    // to zero.
    EXPECT_EQ(parsed("18446744073709551615.0.0").major, 18446744073709551615ull);
}

TEST(SemanticVersion, RefusesMalformedTexts) {
    for (const char* text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03", "1.2.3-", "1.2.3-01",
                             "1.2.3-rc..1", "1.2.3-rc.", "1.2.3+", "1.2.3+a..b", "1.2.3-rc+", "v1.2.3", " 1.2.3",
                             "1.2.3 ", "1.2.3-a_b", "-1.2.3", "1.-2.3", "+1.2.3", "1.2.3-\xc3\xa9", "1.2.x",
                             "18446744073709551616.0.0", "1..3", "１.2.3"}) {
        EXPECT_FALSE(parseSemanticVersion(QString::fromUtf8(text)).has_value()) << '"' << text << '"';
    }
}

// Each entry ranks strictly above the ones before it.
TEST(SemanticVersion, OrdersByPrecedence) {
    // Numeric identifiers compare by value, so 2 comes before 10, even with 23 digits, which
    // exceed 64 bits. They rank below identifiers with letters, "A" ranks below "alpha" by
    // character code, and a pre-release ranks below its release.
    const char* ascending[] = {
        "0.9.9", "1.0.0-0", "1.0.0-2", "1.0.0-10", "1.0.0-99999999999999999999999", "1.0.0-A", "1.0.0-alpha",
        "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
        "1.0.0", "1.0.1", "1.1.0-rc.1", "1.1.0", "1.2.0-beta.1", "1.2.0", "1.9.0", "1.10.0", "2.0.0", "10.0.0",
    };
    const int count = int(std::size(ascending));
    // Every pair is compared in both directions and with itself, so the result must be exactly -1,
    // 0 or 1 and change sign when the sides are swapped.
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            const int expected = i < j ? -1 : (i > j ? 1 : 0);
            EXPECT_EQ(compareVersions(parsed(ascending[i]), parsed(ascending[j])), expected)
                << ascending[i] << " vs " << ascending[j];
        }
    }
}

// Versions that differ only after the plus sign are equal, also when just one of them has a build
// part.
TEST(SemanticVersion, IgnoresBuildMetadata) {
    EXPECT_EQ(compareVersions(parsed("1.2.0+a"), parsed("1.2.0+b.2")), 0);
    EXPECT_EQ(compareVersions(parsed("1.2.0-rc.1+z"), parsed("1.2.0-rc.1")), 0);
}

}  // namespace
}  // namespace korvani
