// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The waveform drawn into an image at densities 1 and 2, its pixels where they matter: the
// Sample 0 flag and shade, the grid, the loop band, the columns at full gain, the play head.
// Then the view and its section as widgets: drawing only on change, the wheel, the sliders
// with their read-outs and resets, the legends. The widget tests run once more with
// QT_SCALE_FACTOR=2, where the backing store must follow the density.

#include "session/track.h"
#include "ui/fonts/fonts.h"
#include "ui/model/waveform.h"
#include "ui/theme/theme.h"
#include "ui/controls/slider.h"
#include "ui/window/waveform_view.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace korvani {

namespace {

using namespace theme;

constexpr int kRate = 44100;
constexpr int kWidth = 1000;
constexpr int kHeight = 180;

// A track over the given channels (the first is the one drawn).
std::unique_ptr<Track> makeTrack(std::vector<std::vector<float>> channels) {
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = kRate;
    audio->channels = std::move(channels);
    auto track = std::make_unique<Track>();
    track->buffer = std::move(audio);
    track->status = TrackStatus::Ready;
    return track;
}

std::unique_ptr<Track> silentTrack(std::int64_t frames) {
    return makeTrack({std::vector<float>(static_cast<std::size_t>(frames), 0.0f)});
}

// The scene drawn into an image of the view's size at `ratio`.
QImage render(const WaveformScene& scene, qreal ratio, int width = kWidth, int height = kHeight) {
    QImage image(QSize(width, height) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    std::vector<waveform::Column> columns;
    paintWaveform(image, scene, columns);
    return image;
}

// The pixel under the layout position (x, y).
QColor at(const QImage& image, double x, double y) {
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(std::floor(x * ratio)), static_cast<int>(std::floor(y * ratio)));
}

bool opaque(const QColor& colour, QRgb expected) {
    return colour.alpha() == 255 && colour.rgb() == (expected | 0xff000000u);
}

// How far a pixel is from the flag's accent: the text is the only dark ink on it.
bool textInk(const QColor& colour) { return colour.alpha() == 255 && colour.green() < 160; }

}  // namespace

class WaveformViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fonts::loadFonts(); }

    void flagIsPinnedInsideTheEdges_data();
    void flagIsPinnedInsideTheEdges();
    void shadeCoversWhatLiesBeforeSampleZero_data();
    void shadeCoversWhatLiesBeforeSampleZero();
    void gridHasBarLinesOnBeatsMinusFourAndZero_data();
    void gridHasBarLinesOnBeatsMinusFourAndZero();
    void gridOnlyWithLoopOrMetronomeAndValidTempo_data();
    void gridOnlyWithLoopOrMetronomeAndValidTempo();
    void gainMagnifiesAndClipsAt43Percent_data();
    void gainMagnifiesAndClipsAt43Percent();
    void onlyTheFirstChannelIsDrawn();
    void loopBandAndPlayHead();

    void viewDrawsOnlyWhenSomethingChanged();
    void backingStoreFollowsTheDensity();
    void wheelZoomsSwallowsOrScrolls();
    void viewTakesNoClicks();
    void sectionZoomAndGainWithResets();
    void sectionLegendsAndLayout();
};

void WaveformViewTest::flagIsPinnedInsideTheEdges_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<double>("flagLeft");
    QTest::addColumn<double>("lineX");
    for (qreal ratio : {1.0, 2.0}) {
        const QByteArray density = ratio == 1 ? "@1" : "@2";
        // 10 s at zoom 100 (882 frames): Sample 0 ten frames before the end, the range meets the
        // end and the flag ends at the right edge (left edge w − 66).
        QTest::newRow("last frames" + density) << ratio << qint64(441000 - 10) << 934.0 << 1000.0 * 872 / 882;
        QTest::newRow("middle" + density) << ratio << qint64(200000) << 350.0 << 350.0;  // 35 %
        QTest::newRow("first frame" + density) << ratio << qint64(0) << 0.0 << 0.0;
    }
}

void WaveformViewTest::flagIsPinnedInsideTheEdges() {
    QFETCH(qreal, ratio);
    QFETCH(qint64, start);
    QFETCH(double, flagLeft);
    QFETCH(double, lineX);
    auto track = silentTrack(441000);
    track->waveZoom = 100;
    track->start = start;
    const QImage image = render({track.get(), 1, false, {}}, ratio);
    // The flag box: 66 × 17 in the accent from its left edge; nothing of it left of that.
    QVERIFY(opaque(at(image, flagLeft + 0.5, 1), colour::waveFlag));
    QVERIFY(opaque(at(image, flagLeft + 65.5, 16.5), colour::waveFlag) || textInk(at(image, flagLeft + 65.5, 16.5)));
    if (flagLeft >= 1) QVERIFY(!opaque(at(image, flagLeft - 0.5, 1), colour::waveFlag));
    QVERIFY(!opaque(at(image, flagLeft + 30, 17.5), colour::waveFlag));
    // The text starts 4 px into the box (at w − 62 when pinned right) and stays inside it.
    double firstInk = -1;
    for (double x = flagLeft; x < flagLeft + 66 && firstInk < 0; x += 1 / ratio)
        for (double y = 0; y < 17; y += 1 / ratio)
            if (textInk(at(image, x, y))) {
                firstInk = x;
                break;
            }
    QVERIFY2(firstInk >= flagLeft + 4 && firstInk <= flagLeft + 7, qPrintable(QString::number(firstInk)));
    // The Sample 0 line under the flag, full height.
    QVERIFY(opaque(at(image, lineX, kHeight - 1), colour::waveStartLine));
    QVERIFY(opaque(at(image, lineX, 60), colour::waveStartLine));
}

void WaveformViewTest::shadeCoversWhatLiesBeforeSampleZero_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<double>("shadeEnd");  // layout x where the shade stops; -1: none
    for (qreal ratio : {1.0, 2.0}) {
        const QByteArray density = ratio == 1 ? "@1" : "@2";
        QTest::newRow("in view" + density) << ratio << qint64(200000) << false << 350.0;
        // The loop start at 10000 is the focus: Sample 0 lies right of the view.
        QTest::newRow("right of the view" + density) << ratio << qint64(300000) << true << double(kWidth);
        QTest::newRow("left of the view" + density) << ratio << qint64(1000) << true << -1.0;
    }
}

void WaveformViewTest::shadeCoversWhatLiesBeforeSampleZero() {
    QFETCH(qreal, ratio);
    QFETCH(qint64, start);
    QFETCH(bool, loop);
    QFETCH(double, shadeEnd);
    auto track = silentTrack(441000);
    track->waveZoom = 100;
    track->start = start;
    track->loopEnabled = loop;
    track->loopStart = 10000;
    track->loopEnd = 10000 + 4410;  // longer than the view: its band covers it from 35 % on
    track->bpm = 0;
    const QImage image = render({track.get(), 1, false, {}}, ratio);
    const int band = loop ? 0x16 : 0;
    const double y = 40;  // below the flag, away from the centre line
    if (shadeEnd < 0) {
        QVERIFY(!opaque(at(image, 0.5, 5), colour::waveFlag));  // no flag either
        QCOMPARE(at(image, 100, y).alpha(), 0);
        return;
    }
    QVERIFY(at(image, 2, y).alpha() > 0);
    QVERIFY(at(image, shadeEnd - 2, y).alpha() > 0);
    if (!loop) {
        QCOMPARE(at(image, 2, y).alpha(), 0x0b);
        QCOMPARE(at(image, shadeEnd - 2, y).alpha(), 0x0b);
        QCOMPARE(at(image, shadeEnd + 2, y).alpha(), 0);
    } else {
        // Shade over the loop band: more than the band alone, and no flag.
        QVERIFY(at(image, 500, y).alpha() > band);
        QVERIFY(at(image, kWidth - 0.5, y).alpha() > band);
        QVERIFY(!opaque(at(image, kWidth - 10, 5), colour::waveFlag));
    }
}

void WaveformViewTest::gridHasBarLinesOnBeatsMinusFourAndZero_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("@1") << qreal(1);
    QTest::newRow("@2") << qreal(2);
}

void WaveformViewTest::gridHasBarLinesOnBeatsMinusFourAndZero() {
    QFETCH(qreal, ratio);
    // 10 s at zoom 0 over 1000 px: 120 BPM is a beat every 50 px; Sample 0 at 2.5 s (250 px),
    // so beat −4 falls at 50 px, before Sample 0.
    auto track = silentTrack(441000);
    track->start = 110250;
    track->bpm = 120;
    const QImage image = render({track.get(), 1, true, {}}, ratio);
    const double y = 40;
    const int shade = at(image, 25, y).alpha();
    QCOMPARE(shade, 0x0b);
    const int barBeforeStart = at(image, 50, y).alpha();
    const int beatBeforeStart = at(image, 100, y).alpha();
    QVERIFY2(barBeforeStart > beatBeforeStart && beatBeforeStart > shade,
             qPrintable(QStringLiteral("%1 %2 %3").arg(barBeforeStart).arg(beatBeforeStart).arg(shade)));
    for (double x : {150.0, 200.0}) QCOMPARE(at(image, x, y).alpha(), beatBeforeStart);
    // After Sample 0, without the shade: exactly the bar and beat colours.
    QCOMPARE(at(image, 450, y).alpha(), 0x35);
    for (double x : {300.0, 350.0, 400.0, 500.0}) QCOMPARE(at(image, x, y).alpha(), 0x16);
    QCOMPARE(at(image, 425, y).alpha(), 0);
    // Beat 0 carries the Sample 0 line over its bar line.
    QVERIFY(opaque(at(image, 250, y), colour::waveStartLine));
}

void WaveformViewTest::gridOnlyWithLoopOrMetronomeAndValidTempo_data() {
    QTest::addColumn<bool>("metronome");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<double>("bpm");
    QTest::addColumn<bool>("grid");
    QTest::newRow("neither, valid tempo") << false << false << 120.0 << false;
    QTest::newRow("metronome") << true << false << 120.0 << true;
    QTest::newRow("loop") << false << true << 120.0 << true;
    QTest::newRow("metronome, no tempo") << true << false << 0.0 << false;
    QTest::newRow("metronome, tempo above 400") << true << false << 480.0 << false;
    QTest::newRow("loop, tempo below 20") << false << true << 19.0 << false;
}

void WaveformViewTest::gridOnlyWithLoopOrMetronomeAndValidTempo() {
    QFETCH(bool, metronome);
    QFETCH(bool, loop);
    QFETCH(double, bpm);
    QFETCH(bool, grid);
    auto track = silentTrack(441000);
    track->bpm = bpm;
    track->loopEnabled = loop;
    track->loopStart = 400000;  // a loop band far right, out of the way
    track->loopEnd = 420000;
    const QImage image = render({track.get(), 1, metronome, {}}, 1);
    // 120 BPM: beat 2 at 50 px, beat 4 (a bar) at 100 px. 480 and 19 BPM have no line there
    // either way, and the grid must not show for them.
    QCOMPARE(at(image, 100, 40).alpha() > 0, grid);
    QCOMPARE(at(image, 75, 40).alpha(), 0);
}

void WaveformViewTest::gainMagnifiesAndClipsAt43Percent_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("@1") << qreal(1);
    QTest::newRow("@2") << qreal(2);
}

void WaveformViewTest::gainMagnifiesAndClipsAt43Percent() {
    QFETCH(qreal, ratio);
    // Three parts of a square wave: 1/32 of full scale, ±0.5 (louder), 1/64. Sample 0 at the
    // start of the second part, so the first is drawn dimmed.
    const std::size_t third = 30000;
    std::vector<float> samples(3 * third);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float level = i < third ? 1.0f / 32 : i < 2 * third ? 0.5f : 1.0f / 64;
        samples[i] = (i % 2 == 0) ? level : -level;
    }
    auto track = makeTrack({samples});
    track->start = third;
    const QImage image = render({track.get(), 32, false, {}}, ratio);
    // 43 % of 180 above and below the centre: from 12.6 to 167.4.
    struct Probe {
        double x;
        QRgb colour;
        int behind;  // the shade before Sample 0
    };
    for (const Probe& p : {Probe{100, colour::waveColumnBeforeStart, 0x0b}, Probe{500, colour::waveColumn, 0}}) {
        QVERIFY(opaque(at(image, p.x, 13.5), p.colour));
        QVERIFY(opaque(at(image, p.x, 166.5), p.colour));
        QVERIFY(opaque(at(image, p.x, 60), p.colour));
        QCOMPARE(at(image, p.x, 11.5).alpha(), p.behind);
        QCOMPARE(at(image, p.x, 168.5).alpha(), p.behind);
    }
    // Half as loud reaches half as far: 90 ∓ 38.7.
    QVERIFY(opaque(at(image, 900, 52.5), colour::waveColumn));
    QCOMPARE(at(image, 900, 49.5).alpha(), 0);
    QVERIFY(opaque(at(image, 900, 127.5), colour::waveColumn));
    QCOMPARE(at(image, 900, 130.5).alpha(), 0);
    // At gain 1 the loud part reaches 90 ∓ 38.7 as well.
    const QImage plain = render({track.get(), 1, false, {}}, ratio);
    QVERIFY(opaque(at(plain, 500, 52.5), colour::waveColumn));
    QCOMPARE(at(plain, 500, 49.5).alpha(), 0);
}

void WaveformViewTest::onlyTheFirstChannelIsDrawn() {
    std::vector<float> loud(44100);
    for (std::size_t i = 0; i < loud.size(); ++i) loud[i] = (i % 2 == 0) ? 0.9f : -0.9f;
    auto track = makeTrack({std::vector<float>(44100, 0.0f), loud});
    const QImage image = render({track.get(), 1, false, {}}, 1);
    for (double x : {100.0, 500.0, 900.0}) {
        QCOMPARE(at(image, x, 40).alpha(), 0);
        QCOMPARE(at(image, x, 140).alpha(), 0);
    }
}

void WaveformViewTest::loopBandAndPlayHead() {
    // 10 s over 1000 px: the loop from 2 s to 3 s spans 200 … 300 px, the play head at 6 s.
    auto track = silentTrack(441000);
    track->loopEnabled = true;
    track->loopStart = 88200;
    track->loopEnd = 132300;
    track->bpm = 0;
    const QImage image = render({track.get(), 1, false, std::int64_t{264600}}, 1);
    QCOMPARE(at(image, 250, 40).alpha(), 0x16);
    QCOMPARE(at(image, 310, 40).alpha(), 0);
    QVERIFY(opaque(at(image, 200, 40), colour::waveLoopEdge));
    QVERIFY(opaque(at(image, 300, 40), colour::waveLoopEdge));
    QVERIFY(opaque(at(image, 600, 40), colour::wavePlayHead));
    QVERIFY(opaque(at(image, 600, kHeight - 1), colour::wavePlayHead));
    // The centre line runs the whole width.
    QVERIFY(opaque(at(image, 700, kHeight / 2), colour::waveCentreLine));
    QVERIFY(opaque(at(image, 5, kHeight / 2), colour::waveCentreLine));
}

void WaveformViewTest::viewDrawsOnlyWhenSomethingChanged() {
    auto track = silentTrack(441000);
    QWidget window;  // a child may shrink to no width, a window may not
    window.resize(kWidth, kHeight);
    WaveformView view(&window);
    view.resize(kWidth, kHeight);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    view.setTrack(track.get());
    QCOMPARE(view.drawCount(), 1);
    view.draw();
    view.setGain(1);
    view.setLoopOrMetronome(false);
    view.grab();
    QCOMPARE(view.drawCount(), 1);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"gain", [&] { view.setGain(8); }},
        {"metronome", [&] { view.setLoopOrMetronome(true); }},
        {"play head", [&] { view.setPlayHead(1000); }},
        {"Sample 0", [&] { track->start = 5000; view.draw(); }},
        {"zoom", [&] { track->waveZoom = 40; view.draw(); }},
        {"tempo", [&] { track->bpm = 128; view.draw(); }},
        {"loop", [&] { track->loopEnabled = true; track->loopEnd = 9000; view.draw(); }},
        {"size", [&] { view.resize(kWidth - 100, kHeight); }},
    };
    int expected = 1;
    for (const Step& step : steps) {
        step.change();
        QVERIFY2(view.drawCount() == ++expected, step.what);
        view.draw();
        QVERIFY2(view.drawCount() == expected, step.what);
    }
    // Nothing to draw: no audio, or no width.
    view.setTrack(nullptr);
    view.draw();
    QCOMPARE(view.drawCount(), expected);
    Track empty;
    view.setTrack(&empty);
    QCOMPARE(view.drawCount(), expected);
    view.setTrack(track.get());
    view.resize(0, kHeight);
    QCOMPARE(view.drawCount(), expected + 1);  // the track, shown again at its old size
    view.draw();
    QCOMPARE(view.drawCount(), expected + 1);
}

void WaveformViewTest::backingStoreFollowsTheDensity() {
    auto track = silentTrack(441000);
    track->start = 441000 - 10;
    track->waveZoom = 100;
    WaveformView view;
    view.resize(kWidth, kHeight);
    view.setTrack(track.get());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const qreal ratio = view.devicePixelRatioF();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    const QImage shown = view.grab().toImage();
    QCOMPARE(shown.size(), QSize(kWidth, kHeight) * ratio);
    QCOMPARE(shown.devicePixelRatio(), ratio);
    // The pinned flag, drawn at the display's density: its left edge on whole device pixels.
    QVERIFY(opaque(at(shown, 934 + 0.5 / ratio, 8), colour::waveFlag));
    QVERIFY(!opaque(at(shown, 934 - 0.5 / ratio, 8), colour::waveFlag));
    QCOMPARE(view.drawnRange(), (waveform::Range{441000 - 882, 441000}));
}

void WaveformViewTest::wheelZoomsSwallowsOrScrolls() {
    auto track = silentTrack(441000);
    track->waveZoom = 50;
    QScrollArea area;
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    auto* view = new WaveformView;
    view->setFixedSize(kWidth, kHeight);
    layout->addWidget(view);
    layout->addSpacing(2000);
    area.setWidget(body);
    area.resize(kWidth + 40, 400);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    view->setTrack(track.get());
    QSignalSpy zoom(view, &WaveformView::zoomRequested);
    QScrollBar* bar = area.verticalScrollBar();

    // Qt's delta: positive for a turn up (away from the user), which zooms in.
    const auto turn = [&](int dy, Qt::KeyboardModifiers modifiers) {
        bar->setValue(500);
        const QPointF pos(100, 100);
        QWheelEvent event(pos, view->mapToGlobal(pos), QPoint(), QPoint(0, dy), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        // As the platform delivers it (sendEvent would mark it synthetic): only such wheel
        // events travel on to the parents.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(view, &event);
        return bar->value() != 500;
    };
    QVERIFY(!turn(120, Qt::ControlModifier));
    QCOMPARE(zoom.count(), 1);
    QCOMPARE(zoom.takeFirst().at(0).toInt(), 57);
    QVERIFY(!turn(-120, Qt::ControlModifier));
    QCOMPARE(zoom.takeFirst().at(0).toInt(), 43);
    QVERIFY(!turn(120, Qt::ShiftModifier));
    QVERIFY(turn(120, Qt::NoModifier));
    QCOMPARE(zoom.count(), 0);
    track->waveZoom = 100;
    QVERIFY(!turn(120, Qt::ControlModifier));  // already fully in: swallowed, nothing changes
    QCOMPARE(zoom.count(), 0);
}

void WaveformViewTest::viewTakesNoClicks() {
    WaveformView view;
    QCOMPARE(view.objectName(), QStringLiteral("wave"));
    QCOMPARE(view.accessibleName(), QStringLiteral("Wellenform mit automatisch erkannten Loop-Bereichen. Einen markierten "
                                                   "Bereich anklicken, um ihn geloopt vorzuhören."));
    QCOMPARE(view.focusPolicy(), Qt::NoFocus);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QVERIFY(!press.isAccepted());
}

void WaveformViewTest::sectionZoomAndGainWithResets() {
    auto track = silentTrack(7938000);  // 3 minutes
    track->start = 3000000;
    WaveformSection section;
    section.resize(1200, 260);
    section.show();
    QVERIFY(QTest::qWaitForWindowExposed(&section));
    // The window stores the zoom; here the test does.
    QObject::connect(&section, &WaveformSection::zoomChanged, [&](double zoom) { track->waveZoom = zoom; });
    auto* zoom = section.findChild<Slider*>(QStringLiteral("wave-zoom"));
    auto* zoomValue = section.findChild<QLabel*>(QStringLiteral("wave-zoom-value"));
    auto* gain = section.findChild<Slider*>(QStringLiteral("wave-gain"));
    auto* gainValue = section.findChild<QLabel*>(QStringLiteral("wave-gain-value"));
    QVERIFY(zoom && zoomValue && gain && gainValue);
    QCOMPARE(zoomValue->text(), QStringLiteral("1×"));
    QCOMPARE(gainValue->text(), QStringLiteral("1×"));

    // Without a track the reset only puts the slider back.
    zoom->setValue(30);
    QCOMPARE(track->waveZoom, 0.0);
    QTest::mouseDClick(zoom, Qt::LeftButton);
    QCOMPARE(zoom->value(), 0);
    QCOMPARE(zoomValue->text(), QStringLiteral("1×"));

    // Each refresh takes the slider from the track.
    track->waveZoom = 100;
    section.showTrack(track.get());
    QCOMPARE(zoom->value(), 100);
    QCOMPARE(zoomValue->text(), QStringLiteral("9000×"));
    QCOMPARE(section.visibleRange().span(), 882);
    QCOMPARE(section.view()->drawnRange(), section.visibleRange());

    // Moving it stores the zoom and redraws.
    zoom->setValue(50);
    QCOMPARE(track->waveZoom, 50.0);
    QCOMPARE(zoomValue->text(), QStringLiteral("95×"));
    QCOMPARE(section.view()->drawnRange().span(), 83674);

    // The wheel moves the slider as the user would.
    const QPointF pos(50, 50);
    QWheelEvent wheel(pos, section.view()->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(section.view(), &wheel);
    QCOMPARE(zoom->value(), 57);
    QCOMPARE(track->waveZoom, 57.0);

    // A double-click on the slider or on its read-out resets to 1×.
    QTest::mouseDClick(zoom, Qt::LeftButton, Qt::NoModifier, QPoint(zoom->width() - 3, zoom->height() / 2));
    QCOMPARE(zoom->value(), 0);
    QCOMPARE(track->waveZoom, 0.0);
    QCOMPARE(zoomValue->text(), QStringLiteral("1×"));
    QCOMPARE(section.view()->drawnRange().span(), 7938000);
    zoom->setValue(20);
    QTest::mouseDClick(zoom->parentWidget(), Qt::LeftButton, Qt::NoModifier, zoomValue->geometry().center());
    QCOMPARE(track->waveZoom, 0.0);

    // Gain: the read-out, the view, and the reset from the slider or the column.
    const int draws = section.view()->drawCount();
    gain->setValue(32);
    QCOMPARE(gainValue->text(), QStringLiteral("32×"));
    QCOMPARE(section.gain(), 32);
    QCOMPARE(section.view()->scene().gain, 32);
    QCOMPARE(section.view()->drawCount(), draws + 1);
    QTest::mouseDClick(gain, Qt::LeftButton, Qt::NoModifier, QPoint(gain->width() / 2, 3));
    QCOMPARE(gain->value(), 1);
    QCOMPARE(gainValue->text(), QStringLiteral("1×"));
    QCOMPARE(section.view()->scene().gain, 1);
    gain->setValue(12);
    QTest::mouseDClick(gain->parentWidget(), Qt::LeftButton, Qt::NoModifier, gainValue->geometry().center());
    QCOMPARE(gain->value(), 1);
    // A drag on the gain slider: the top is the largest value.
    QTest::mousePress(gain, Qt::LeftButton, Qt::NoModifier, QPoint(gain->width() / 2, 0));
    QTest::mouseRelease(gain, Qt::LeftButton, Qt::NoModifier, QPoint(gain->width() / 2, 0));
    QCOMPARE(gain->value(), 32);
}

void WaveformViewTest::sectionLegendsAndLayout() {
    WaveformSection section;
    section.resize(1200, 260);
    auto* start = section.findChild<QLabel*>(QStringLiteral("wave-start"));
    auto* end = section.findChild<QLabel*>(QStringLiteral("wave-end"));
    QVERIFY(start && end);
    QCOMPARE(start->text(), QStringLiteral("0:00"));
    QCOMPARE(end->text(), QStringLiteral("0:00"));
    section.show();
    QVERIFY(QTest::qWaitForWindowExposed(&section));

    auto track = silentTrack(8266810);  // 187.456 s
    section.showTrack(track.get());
    QCOMPARE(start->text(), QStringLiteral("0.000 s"));
    QCOMPARE(end->text(), QStringLiteral("187.456 s"));
    track->waveZoom = 100;
    track->start = 4410000;
    section.showTrack(track.get());
    const waveform::Range r = section.visibleRange();
    QCOMPARE(start->text(), waveform::legendText(r.a, kRate));
    QCOMPARE(end->text(), QStringLiteral("100.013 s"));  // 4410000 − 309 + 882 frames

    // Names and texts the window and assistive technology find the controls by.
    auto* group = section.findChild<QWidget*>(QStringLiteral("wave-zoom-group"));
    auto* zoom = section.findChild<Slider*>(QStringLiteral("wave-zoom"));
    auto* gain = section.findChild<Slider*>(QStringLiteral("wave-gain"));
    QVERIFY(group && zoom && gain);
    QCOMPARE(group->accessibleName(), QStringLiteral("Horizontaler Wellenform-Zoom"));
    QCOMPARE(zoom->toolTip(), QStringLiteral("Horizontaler Zoom · Doppelklick setzt auf 1×"));
    QCOMPARE(zoom->accessibleName(), QStringLiteral("Horizontal in die Wellenform hineinzoomen; Doppelklick setzt auf 1×"));
    QCOMPARE(gain->toolTip(), QStringLiteral("Wellenformhöhe · Doppelklick setzt auf 1×"));
    QCOMPARE(gain->accessibleName(), QStringLiteral("Wellenform vertikal vergrößern; Doppelklick setzt auf 1×"));
    QCOMPARE(zoom->orientation(), Qt::Horizontal);
    QCOMPARE(gain->orientation(), Qt::Vertical);
    QCOMPARE(std::make_pair(zoom->minimum(), zoom->maximum()), std::make_pair(0, 100));
    QCOMPARE(std::make_pair(gain->minimum(), gain->maximum()), std::make_pair(1, 32));

    // The gain column is 18 px wide and exactly as tall as the box; the zoom slider is as long
    // as the gain slider.
    auto* box = section.findChild<QWidget*>(QStringLiteral("wave-box"));
    auto* column = gain->parentWidget();
    QCOMPARE(box->height(), size::waveHeight);
    QCOMPARE(column->width(), size::waveGainColumn);
    QCOMPARE(column->height(), box->height());
    QCOMPARE(column->mapTo(&section, QPoint()).y(), box->mapTo(&section, QPoint()).y());
    QCOMPARE(zoom->width(), gain->height());
    // The legends sit under the box, the view fills it inside its border.
    QVERIFY(start->mapTo(&section, QPoint()).y() >= box->mapTo(&section, QPoint()).y() + box->height());
    QCOMPARE(section.view()->geometry(), box->rect().adjusted(1, 1, -1, -1));
}

}  // namespace korvani

QTEST_MAIN(korvani::WaveformViewTest)
#include "waveform_view_test.moc"
