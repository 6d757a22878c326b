// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// Every colour, size and font of the window. Widgets take their look from here and nowhere
// else, so the dark theme with the lime accent stays one decision.
namespace korvani::theme {

// Colours, as 0xRRGGBB.
namespace colour {
inline constexpr QRgb windowBackground = 0x101112;
inline constexpr QRgb headerAndSidebar = 0x141615;
inline constexpr QRgb mainArea = 0x171918;
inline constexpr QRgb editor = 0x191b1a;
inline constexpr QRgb statusBar = 0x121413;

inline constexpr QRgb dividerHeader = 0x2b2e2c;
inline constexpr QRgb dividerSidebar = 0x2d302e;
inline constexpr QRgb dividerSidebarHead = 0x292d29;
inline constexpr QRgb dividerStatusBar = 0x2b2f2c;

inline constexpr QRgb card = 0x171918;
inline constexpr QRgb cardBorder = 0x282d29;
inline constexpr QRgb waveBox = 0x111412;
inline constexpr QRgb waveBoxBorder = 0x272c28;

inline constexpr QRgb text = 0xf0f1ed;
inline constexpr QRgb muted = 0x929696;
inline constexpr QRgb caption = 0x747b74;
inline constexpr QRgb secondary = 0x8e968d;
inline constexpr QRgb accent = 0xc5f467;
inline constexpr QRgb onAccent = 0x182010;

inline constexpr QRgb controlSurface = 0x1c1f1d;
inline constexpr QRgb controlSurfaceHover = 0x222622;
inline constexpr QRgb controlBorder = 0x353b36;
inline constexpr QRgb controlBorderHover = 0x444b45;
inline constexpr QRgb controlText = 0xb7beb5;
inline constexpr QRgb controlTextHover = 0xd4dad1;

inline constexpr QRgb pressedBackground = 0x20251f;
inline constexpr QRgb pressedText = 0xaac77d;
inline constexpr QRgb pressedBorder = 0x4c5a41;
inline constexpr QRgb pressedRing = 0x3d4937;

inline constexpr QRgb fieldBackground = 0x1b1e1c;
inline constexpr QRgb fieldText = 0xd0d5ce;
inline constexpr QRgb fieldBackgroundHover = 0x202320;
inline constexpr QRgb fieldFocusBorder = 0x6e825a;

inline constexpr QRgb scrollThumb = 0x4d574f;
inline constexpr QRgb scrollThumbHover = 0x69766b;
inline constexpr QRgb scrollTrack = 0x121512;
inline constexpr QRgb selectionText = 0xf5f7f1;

inline constexpr QRgb noticeBackground = 0xe4eddb;
inline constexpr QRgb noticeText = 0x1b2216;

inline constexpr QRgb meterTrack = 0x2a302a;
inline constexpr QRgb meterMid = 0xd9c46a;
inline constexpr QRgb meterLow = 0xe0865f;
inline constexpr QRgb toggleText = 0x959d94;
inline constexpr QRgb sliderTrack = 0x394137;
inline constexpr QRgb sliderValue = 0x9aae80;

// The export split buttons and their profile menus.
inline constexpr QRgb splitDividerPrimary = 0x182010;
inline constexpr QRgb splitDividerSecondary = 0x383d37;
inline constexpr QRgb menuBorder = 0x343a35;
inline constexpr QRgb menuBackground = 0x171a18;
inline constexpr QRgb menuItemText = 0xd6dbd2;
inline constexpr QRgb menuItemDescription = 0x7f887b;
inline constexpr QRgb menuItemHover = 0x222721;

// The round transport buttons.
inline constexpr QRgb playSurface = 0x1b1f1c;
inline constexpr QRgb playBorder = 0x414a40;
inline constexpr QRgb playIcon = 0xb3d37c;
inline constexpr QRgb metronomeSurface = 0x1b1f1c;
inline constexpr QRgb metronomeBorder = 0x343b33;
inline constexpr QRgb metronomeIcon = 0x9aa596;
inline constexpr QRgb metronomeOnSurface = 0x2b3524;
inline constexpr QRgb metronomeOnBorder = 0x78934f;

inline constexpr QRgb dropBorderSidebar = 0x60744f;
inline constexpr QRgb dropBackgroundSidebar = 0x1c211b;
inline constexpr QRgb dropBorderEditor = 0x76934e;
inline constexpr QRgb dropBackgroundEditor = 0x1d2419;

inline constexpr QRgb statusBarText = 0x697068;
inline constexpr QRgb statusBarLocal = 0x87917f;
inline constexpr QRgb statusBarVersion = 0x565d55;

inline constexpr QRgb albumIcon = 0x8ba76b;
inline constexpr QRgb rowSelected = 0x1f241e;
inline constexpr QRgb rowHover = 0x1a1d1b;
inline constexpr QRgb error = 0xe0865f;

// The drop-downs the window draws itself: the trigger's chevron, the open list and its items.
inline constexpr QRgb selectChevron = 0x87957f;
inline constexpr QRgb selectListBorder = 0x46533f;
inline constexpr QRgb selectListBackground = 0x151815;
inline constexpr QRgb selectShadow = 0x000000;
inline constexpr QRgb selectScrollThumb = 0x718f4b;
inline constexpr QRgb selectScrollThumbHover = 0x9ac65e;
inline constexpr QRgb selectItemText = 0xdfe3dc;
inline constexpr QRgb selectItemHover = 0x232a20;
inline constexpr QRgb selectItemHoverText = 0xf3f6ef;
inline constexpr QRgb selectItemSelected = 0x20251f;
inline constexpr QRgb selectItemSelectedText = 0xb2cb8c;
inline constexpr QRgb selectCheck = 0xa8c57b;

// The waveform. Its translucent layers are the accent at an alpha, as 0xAARRGGBB (theme::rgba).
inline constexpr QRgb waveCentreLine = 0x293127;
inline constexpr QRgb waveBarLine = 0x35c5f467;
inline constexpr QRgb waveBeatLine = 0x16c5f467;
inline constexpr QRgb waveShade = 0x0bc5f467;  // before Sample 0
inline constexpr QRgb waveLoopBand = 0x16c5f467;
inline constexpr QRgb waveLoopEdge = accent;
inline constexpr QRgb waveColumn = 0xb9dd88;
inline constexpr QRgb waveColumnBeforeStart = 0x56634b;
inline constexpr QRgb waveStartLine = 0xd6ff9c;
inline constexpr QRgb waveFlag = accent;
inline constexpr QRgb waveFlagText = 0x15210b;
inline constexpr QRgb wavePlayHead = 0xffffff;
inline constexpr QRgb waveLegend = caption;
}  // namespace colour

inline QColor rgb(QRgb value) { return QColor::fromRgb(value); }
// A colour given with its alpha, 0xAARRGGBB.
inline QColor rgba(QRgb value) { return QColor::fromRgba(value); }
// The colour at a given opacity (0 to 1), for disabled states, glows and the selection.
QColor withAlpha(QRgb value, double opacity);

// Sizes in logical pixels.
namespace size {
inline constexpr int windowWidth = 1440;
inline constexpr int windowHeight = 840;
inline constexpr int headerBar = 58;
inline constexpr int statusBar = 26;
inline constexpr int sidebar = 272;
inline constexpr int headerGap = 18;
inline constexpr int headerPadding = 18;
inline constexpr int headerLeftMin = 180;
inline constexpr int headerRightMin = 320;
inline constexpr int productIcon = 34;
inline constexpr int aboutButton = 31;
inline constexpr int iconButton = 31;
inline constexpr int cardRadius = 8;
inline constexpr int buttonRadius = 7;
inline constexpr int iconButtonRadius = 6;
inline constexpr int waveHeight = 180;
inline constexpr int noticeBottom = 42;
inline constexpr int noticeRadius = 8;
inline constexpr int noticeSlide = 20;
inline constexpr int focusRingWidth = 2;
inline constexpr int focusRingOffset = 4;
inline constexpr int scrollBar = 10;
inline constexpr int statusDot = 6;
inline constexpr double disabledButtonOpacity = 0.35;
inline constexpr double disabledFieldOpacity = 0.48;

// Drop-downs: the field form everywhere but the key card, and the card form (no frame, the
// key in large type). The list opens below the trigger and scrolls beyond its height.
inline constexpr int selectTriggerHeight = 36;
inline constexpr int selectTriggerRadius = 6;
inline constexpr int selectTriggerText = 13;
inline constexpr int selectTriggerPadding = 12;
inline constexpr int selectChevron = 18;
inline constexpr int selectChevronGap = 6;
inline constexpr int selectCardTriggerHeight = 48;
inline constexpr int selectCardText = 33;
inline constexpr int selectCardLetterSpacing = -1;
inline constexpr int selectCardChevron = 24;
inline constexpr int selectListGap = 6;
inline constexpr int selectCardListGap = 7;
inline constexpr int selectCardListOverhang = 8;
inline constexpr int selectListMaxHeight = 260;
inline constexpr int selectCardListMaxHeight = 310;
inline constexpr int selectListRadius = 7;
inline constexpr int selectListPadding = 4;
inline constexpr int selectShadowDrop = 16;
inline constexpr int selectShadowBlur = 38;
inline constexpr double selectShadowOpacity = 0.67;
inline constexpr int selectScrollBar = 7;
inline constexpr int selectItemHeight = 34;
inline constexpr int selectCardItemHeight = 36;
inline constexpr int selectItemText = 12;
inline constexpr int selectCardItemText = 14;
inline constexpr int selectItemRadius = 4;
inline constexpr int selectItemPadding = 10;
inline constexpr int selectCheck = 16;

// Split buttons: the arrow part 38 px wide with a 20 px icon; the profile label at 9.5 px.
inline constexpr int splitArrow = 38;
inline constexpr int splitArrowIcon = 20;
inline constexpr double splitLabelText = 9.5;
inline constexpr double splitLabelOpacity = 0.7;
inline constexpr int splitHeight = 42;
inline constexpr int menuPadding = 5;
inline constexpr int menuRadius = 8;
inline constexpr int menuMinWidth = 280;
inline constexpr int menuGap = 6;
inline constexpr int menuItemPaddingX = 10;
inline constexpr int menuItemPaddingY = 7;
inline constexpr int menuItemRadius = 5;
inline constexpr int menuShadowDrop = 14;
inline constexpr int menuShadowBlur = 40;
inline constexpr double menuShadowOpacity = 0.6;

// The transport row: round 34 px buttons, the mixer's 96 px sliders.
inline constexpr int transportButton = 34;
inline constexpr int transportIcon = 20;
inline constexpr int mixerSlider = 96;

// The key details popover (the drop-down list's frame and shadow) with its chips, and the
// info button just after the key name.
inline constexpr int keyInfoButton = 31;
inline constexpr int keyInfoIcon = 18;
inline constexpr int keyInfoGap = 10;
inline constexpr int keyDetailsPadding = 14;
inline constexpr int keyDetailsWidth = 300;
inline constexpr int keyDetailsGroupGap = 12;
inline constexpr int keyChipText = 12;
inline constexpr int keyChipRadius = 5;
inline constexpr int keyChipPaddingX = 9;
inline constexpr int keyChipPaddingY = 4;
inline constexpr int keyChipGap = 6;

// The waveform and its two sliders.
inline constexpr int waveGainColumn = 18;
inline constexpr double waveLine = 1;  // centre line, loop edges, Sample 0 line, play head
inline constexpr double waveBarLine = 1.2;
inline constexpr double waveBeatLine = 0.7;
inline constexpr int waveFlagText = 10;
inline constexpr int waveLegendText = 10;
// Sliders: a 4 px rounded track, a 14 px thumb with a 4 px ring at 15 % on hover and focus.
inline constexpr int sliderTrack = 4;
inline constexpr int sliderThumb = 14;
inline constexpr int sliderRing = 4;
inline constexpr double sliderRingOpacity = 0.15;
inline constexpr int sliderValueText = 9;
}  // namespace size

// Fonts: Inter, else Arial, Helvetica or any sans-serif; captions are 9 px bold capitals
// with wide spacing; numbers that change use equal-width figures.
enum class Weight { Regular = 400, Medium = 500, SemiBold = 600, Bold = 700 };
QFont textFont(int pixelSize, Weight weight = Weight::Regular);
QFont numberFont(int pixelSize, Weight weight = Weight::Regular);
// 9 px bold capitals; `spacingEm` between 0.08 and 0.2.
QFont captionFont(double spacingEm = 0.14);
// Field labels: 12 px with 1 px letter spacing.
QFont fieldLabelFont();
enum class IconStyle { Outlined, Filled, Light };
QFont iconFont(int pixelSize, IconStyle style = IconStyle::Outlined);

// The style sheet of the window's scroll areas (their bars), set on each area rather than the
// window: a sheet on the window would restyle every widget in it and slow its start.
QString scrollAreaStyleSheet();

}  // namespace korvani::theme
