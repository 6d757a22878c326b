// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/fonts/fonts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace korvani::fonts {
namespace {

// The font database needs a QGuiApplication, and it must go before exit: destroyed among the
// statics, it outlives the font cache it cleans up and crashes.
class GuiApplication : public ::testing::Environment {
public:
    // GoogleTest runs this once, before the first suite's SetUpTestSuite, so loadFonts() already
    // finds an application when the Fonts fixture calls it.
    void SetUp() override {
        // Qt picks its platform plugin while the application is constructed, so the variable has
        // to be set before the next line. The offscreen plugin needs no display; a platform the
        // caller has already chosen is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    // QGuiApplication takes argc by reference and keeps using argv, so both must live as long as
    // it does. They stand before app_ because members are destroyed in reverse order.
    int argc_ = 1;
    // Ten characters and the terminating zero. The array is writable because argv is made of
    // char*, which a string literal cannot be bound to.
    char name_[11] = "fonts_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};
// Nothing reads this pointer: its initialiser registers the environment before main runs.
// GoogleTest takes ownership of the object and deletes it, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const guiApplication =
    ::testing::AddGlobalTestEnvironment(new GuiApplication);

class Fonts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadFonts()); }
};

// Reads one icon name per line. A list that cannot be opened gives an empty result, which the test
// using it turns into a failure through its minimum count.
QStringList iconNames() {
    QFile file(QStringLiteral(KORVANI_ICON_LIST));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QStringList names;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Keeps what stands before the first '#', so "album  # cover" gives "album". A blank line
        // or one that is all remark comes out empty and is skipped.
        const QString name = raw.section(QLatin1Char('#'), 0, 0).trimmed();
        if (!name.isEmpty()) names << name;
    }
    return names;
}

// The size is in pixels, not points, so the widths measured in the tests do not depend on the
// screen's resolution. The weight is on the numeric scale where 400 is normal and 700 bold.
QFont pixelFont(const QString& family, int pixels, int weight = QFont::Normal) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The glyphs Qt shapes the text into, with the fonts they come from, as QLabel and QPainter do.
QList<QGlyphRun> shape(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // A run holds glyphs of a single font, so text that needs a fallback for some letters comes
    // back as several runs.
    return layout.glyphRuns();
}

QImage drawText(const QString& text, const QFont& font, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The point is the left end of the baseline, not the top corner: in an image 40 high the text
    // stands on y = 32, which leaves 8 pixels for descenders.
    painter.drawText(QPointF(4, size.height() * 0.8), text);
    return image;
}

// Fills the glyph's outline directly instead of drawing text, so that two images differ only where
// the outlines do.
QImage drawGlyph(const QRawFont& raw, quint32 glyph) {
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Outline coordinates start at the baseline and go negative above it. Without this shift most
    // of the glyph would lie above the image.
    painter.translate(0, raw.ascent());
    painter.fillPath(raw.pathForGlyph(glyph), Qt::black);
    return image;
}

// Black on white with a limit of 128 counts an edge pixel only when about half of it or more is
// covered.
int darkPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return count;
}

// Measures from the first dark column to the last, gaps included: ink in columns 6 to 25 gives 20.
// The starting values make right smaller than left on a blank image, which gives 0.
int inkWidth(const QImage& image) {
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

QByteArray resource(const QString& name) {
    QFile file(QStringLiteral(":/fonts/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The hyphen belongs to the pattern: "Inter" finds files named "Inter-…" but none named
// "InterTabular-…", so the two sets can be counted apart.
QStringList resourceFiles(const QString& prefix) {
    return QDir(QStringLiteral(":/fonts")).entryList({prefix + QStringLiteral("-*")}, QDir::Files, QDir::Name);
}

// The order is relied on: the test that compares instances reads its images by index, 0 for
// outlined, 1 for filled and 2 for light.
const QStringList& symbolFamilies() {
    static const QStringList families{symbols(), symbolsFilled(), symbolsLight()};
    return families;
}

TEST_F(Fonts, EveryFamilyIsRegisteredAndASecondLoadAddsNothing) {
    const QStringList families = QFontDatabase::families();
    for (const QString& family : {text(), tabular(), symbols(), symbolsFilled(), symbolsLight()})
        EXPECT_TRUE(families.contains(family)) << family.toStdString();

    // The fixture has loaded the fonts once already, so the call below is the second. The styles
    // are noted first to show that it leaves them as they were.
    const QStringList tabularStyles = QFontDatabase::styles(tabular());
    EXPECT_TRUE(loadFonts());
    EXPECT_EQ(QFontDatabase::styles(tabular()), tabularStyles);
    EXPECT_EQ(resourceFiles(QStringLiteral("Inter")).size(), 4);
    EXPECT_EQ(resourceFiles(QStringLiteral("InterTabular")).size(), 4);
}

TEST_F(Fonts, EachWeightResolvesToItsOwnFace) {
    // A missing weight would be synthesised or fall back to a neighbour.
    for (const QString& family : {text(), tabular()}) {
        for (const int weight : {400, 500, 600, 700}) {
            // A QFont only repeats what was asked for. The raw font is the face Qt really picked,
            // so its family and weight give a substitute away.
            const QRawFont raw = QRawFont::fromFont(pixelFont(family, 16, weight));
            EXPECT_EQ(raw.familyName(), family) << weight;
            EXPECT_EQ(int(raw.weight()), weight) << family.toStdString();
        }
    }
}

TEST_F(Fonts, EveryListedIconShapesToOneGlyphOfItsOwnFont) {
    const QStringList names = iconNames();
    // An empty or unreadable list would let the loops below pass without checking a single icon.
    ASSERT_GE(names.size(), 20);
    for (const QString& family : symbolFamilies()) {
        for (const QString& name : names) {
            const QList<QGlyphRun> runs = shape(name, pixelFont(family, 24));
            ASSERT_EQ(runs.size(), 1) << family.toStdString() << " " << name.toStdString();
            const QGlyphRun& run = runs.first();
            EXPECT_EQ(run.rawFont().familyName(), family) << name.toStdString() << ": drawn by a fallback font";
            // The name has many letters, so a single glyph index means that the ligature has
            // replaced them all.
            ASSERT_EQ(run.glyphIndexes().size(), 1) << family.toStdString() << " " << name.toStdString();
            const quint32 glyph = run.glyphIndexes().first();
            // Index 0 is the font's "missing glyph". The next check also rules out a glyph that
            // exists but has no outline.
            EXPECT_NE(glyph, 0u) << name.toStdString();
            EXPECT_FALSE(run.rawFont().pathForGlyph(glyph).isEmpty()) << name.toStdString();
        }
    }
}

TEST_F(Fonts, PainterDrawsALigatureAsOneIconWide) {
    // Spelled out letter by letter, "keyboard_arrow_down" would be several icons wide.
    for (const QString& family : symbolFamilies()) {
        for (const QString& name : {QStringLiteral("play_arrow"), QStringLiteral("keyboard_arrow_down")}) {
            const int width = inkWidth(drawText(name, pixelFont(family, 24), QSize(400, 40)));
            // More than 6 pixels rules out a blank or nearly blank drawing; at most 24 is the
            // width of one icon at this font size.
            EXPECT_GT(width, 6) << family.toStdString() << " " << name.toStdString();
            EXPECT_LE(width, 24) << family.toStdString() << " " << name.toStdString();
        }
    }
}

TEST_F(Fonts, FilledAndOutlinedInstancesDrawDifferentGlyphs) {
    // Icons whose outlined form is hollow (music_note, add and close look the same either way).
    for (const QString& name : {QStringLiteral("info"), QStringLiteral("play_arrow"), QStringLiteral("check_circle"),
                                QStringLiteral("album"), QStringLiteral("warning")}) {
        std::vector<QImage> images;
        for (const QString& family : symbolFamilies()) {
            // value(0) gives an empty run when nothing was shaped, so the assertion below fails
            // cleanly where first() would read past the list.
            const QGlyphRun run = shape(name, pixelFont(family, 64)).value(0);
            ASSERT_EQ(run.glyphIndexes().size(), 1) << name.toStdString();
            // Images are added in the order of symbolFamilies(). With 400 dark pixels in the
            // outlined one, the filled one needs more than 500.
            images.push_back(drawGlyph(run.rawFont(), run.glyphIndexes().first()));
        }
        // Filling covers the inside the outline leaves open.
        EXPECT_GT(darkPixels(images[1]), darkPixels(images[0]) * 5 / 4) << name.toStdString();
        // The light instance is a different weight and optical size, not a copy of the filled one.
        EXPECT_NE(images[2], images[1]) << name.toStdString();
    }
}

TEST_F(Fonts, TabularDigitsHaveOneAdvanceAndInterKeepsProportionalOnes) {
    for (const int weight : {400, 500, 600, 700}) {
        const QFontMetricsF tab(pixelFont(tabular(), 40, weight));
        const qreal zero = tab.horizontalAdvance(QLatin1Char('0'));
        for (char digit = '1'; digit <= '9'; ++digit)
            EXPECT_DOUBLE_EQ(tab.horizontalAdvance(QLatin1Char(digit)), zero) << weight << " " << digit;
        // Shaped with kerning, as a label draws a changing time.
        EXPECT_DOUBLE_EQ(tab.horizontalAdvance(QStringLiteral("11:11")), tab.horizontalAdvance(QStringLiteral("08:48")))
            << weight;

        const QFontMetricsF inter(pixelFont(text(), 40, weight));
        // At 40 pixels the "1" has to be more than 2 pixels narrower than the "0", so that a
        // rounding difference does not pass for proportional digits.
        EXPECT_LT(inter.horizontalAdvance(QLatin1Char('1')), inter.horizontalAdvance(QLatin1Char('0')) - 2) << weight;
    }
}

TEST_F(Fonts, InterFilesCoverGermanAndTheSignsWeShow) {
    const QString needed = QStringLiteral("ÄÖÜäöüßéñçø0123456789%€–—…·−✓½×←→↑↓‘’“”‚„«»");
    const QStringList files = resourceFiles(QStringLiteral("Inter")) + resourceFiles(QStringLiteral("InterTabular"));
    ASSERT_EQ(files.size(), 8);
    for (const QString& file : files) {
        // Loads the file's bytes without the font database, so no other font can stand in for a
        // missing character and each weight is checked by itself.
        const QRawFont raw(resource(file), 16);
        ASSERT_TRUE(raw.isValid()) << file.toStdString();
        for (const QChar c : needed)
            EXPECT_TRUE(raw.supportsCharacter(c)) << file.toStdString() << " lacks U+" << std::hex << int(c.unicode());
    }
    // The same question put to the family as the database resolves it, for the umlauts and ß.
    const QFontMetricsF metrics(pixelFont(text(), 16));
    for (const QChar c : QStringLiteral("ÄÖÜäöüß")) EXPECT_TRUE(metrics.inFont(c)) << std::hex << int(c.unicode());
}

TEST_F(Fonts, EmbeddedFontsStayCutDown) {
    // The whole icon font is several MB; every byte here is read at start-up.
    for (const QString& file : QDir(QStringLiteral(":/fonts")).entryList(QDir::Files)) {
        const qint64 limit = file.startsWith(QStringLiteral("KorvaniSymbols")) ? 64 * 1024 : 160 * 1024;
        EXPECT_LT(resource(file).size(), limit) << file.toStdString();
    }
}

TEST(ProductIcon, PngsAreSquareDarkPlatesWithALimeMark) {
    for (const int size : {32, 128, 256}) {
        const QImage image(QStringLiteral(":/brand/org.korvani.kvn-%1.png").arg(size));
        // An image that fails to load has size 0 × 0, so this stops the test before any pixel is
        // read.
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size << ": corners outside the rounded plate stay clear";
        // A point low on the middle axis, under the mark: (16, 28) in the 32 pixel icon, (128,
        // 230) in the 256 pixel one.
        const QColor plate = image.pixelColor(size / 2, size * 9 / 10);
        EXPECT_EQ(plate.alpha(), 255) << size;
        EXPECT_LT(plate.lightness(), 40) << size;
        // The centre lies on the mark. Each channel may be off by up to 6, so red may run from 191
        // to 203.
        const QColor bar = image.pixelColor(size / 2, size / 2);
        EXPECT_NEAR(bar.red(), 0xc5, 6) << size;
        EXPECT_NEAR(bar.green(), 0xf4, 6) << size;
        EXPECT_NEAR(bar.blue(), 0x67, 6) << size;
    }
    QFile svg(QStringLiteral(":/brand/org.korvani.kvn.svg"));
    EXPECT_TRUE(svg.exists());
}

}  // namespace
}  // namespace korvani::fonts
