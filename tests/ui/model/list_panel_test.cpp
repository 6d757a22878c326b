// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/list_panel.h"
#include "ui/model/sample_zero_texts.h"

#include <gtest/gtest.h>

namespace korvani {
namespace {

// Checks the texts and flags the interface shows for the track list, for the heading of one track
// and for the sample-zero controls. The two helpers build the input: one makes silent audio of a
// given rate, channel count and length, the other a track in a given status, optionally with one
// second of that audio. Tests then set message, progress, tempo or key by hand, so no decoding or
// analysis runs. Expected texts are compared literally, including the German wording and the
// separators.
SharedAudio audioOf(int rate, int channels, std::int64_t frames) {
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = rate;
    audio->channels.assign(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(frames)));
    return audio;
}

Track trackIn(TrackStatus status, const QString& name, bool withAudio) {
    Track track = newTrack(SourceFile{name, "/x/" + name, 1});
    track.status = status;
    if (withAudio) track.buffer = audioOf(8000, 1, 8000);
    return track;
}

TEST(ListPanel, EmptySession) {
    // The empty second argument means no track is selected; the third says whether an export is
    // running.
    const ListPanel panel = listPanel(std::vector<Track>{}, {}, false);
    EXPECT_EQ(panel.kicker, "TRACKS");
    EXPECT_EQ(panel.title, "Session 00");
    EXPECT_EQ(panel.readyCount, "0 bereit");
    EXPECT_EQ(panel.emptyTitle, "Noch keine Tracks.");
    EXPECT_EQ(panel.emptyHint, QString::fromUtf8("MP3, WAV, FLAC, OGG/OPUS, M4A oder AAC hinzufügen."));
    EXPECT_FALSE(panel.exportEnabled);
    EXPECT_TRUE(panel.rows.empty());
}

TEST(ListPanel, RowsFollowStatusAudioAndSelection) {
    std::vector<Track> tracks;
    // The order of these tracks matters: the expected rows and the indexes 2 and 5 below refer to
    // it.
    tracks.push_back(trackIn(TrackStatus::Queued, "a.wav", false));
    tracks.push_back(trackIn(TrackStatus::Decoding, "b.wav", false));
    tracks.back().message = "Audio wird eingelesen";
    tracks.back().progress = 3;
    // Failed without audio, which makes it the one removable row; d.wav failed too but has audio
    // and stays.
    tracks.push_back(trackIn(TrackStatus::Error, "c.wav", false));
    tracks.back().message = "Maximal 20 Minuten pro Track.";
    tracks.push_back(trackIn(TrackStatus::Error, "d.wav", true));  // analysis failed, user set values
    tracks.back().message = "Analyse fehlgeschlagen.";
    tracks.back().bpm = 90;
    tracks.back().key = "C# Minor";
    tracks.push_back(trackIn(TrackStatus::Ready, "e.wav", true));  // nothing detected
    tracks.push_back(trackIn(TrackStatus::Ready, "f.wav", true));
    tracks.back().bpm = 128.25;
    tracks.back().key = "C# Minor";
    tracks.push_back(trackIn(TrackStatus::Analyzing, "g.wav", true));
    tracks.back().progress = 40;
    tracks.back().message = "Tempo";

    // QString::replace changes its object in place, so the lambda works on a copy of the const
    // key.
    const KeySpeller flats = [](const QString& key) { return QString(key).replace("C#", "Db"); };
    const ListPanel panel = listPanel(tracks, tracks[5].id, false, flats);
    // The number is the track count padded to two digits, 7 giving 07.
    EXPECT_EQ(panel.title, "Session 07");
    // The count goes by tempo and key rather than by status: e.wav is Ready but has neither, so it
    // is not counted.
    EXPECT_EQ(panel.readyCount, "2 bereit");  // d (failed, values set) and f
    EXPECT_TRUE(panel.emptyTitle.isEmpty());
    EXPECT_TRUE(panel.exportEnabled);
    EXPECT_FALSE(listPanel(tracks, {}, true).exportEnabled);  // an export is running

    // One entry per track, in the order they were pushed. Progress is expected just for the tracks
    // being decoded or analysed; the other rows must carry no value at all, which differs from 0.
    const struct {
        const char* icon;
        const char* meta;
        std::optional<int> progress;
        bool removable;
    } kRows[] = {
        {"upload_file", "Wartet auf Analyse", std::nullopt, false},
        {"upload_file", "Audio wird eingelesen", 3, false},
        {"error", "Maximal 20 Minuten pro Track.", std::nullopt, true},
        {"error", "Analyse fehlgeschlagen.", std::nullopt, false},
        {"graphic_eq", "BPM prüfen · Tonart prüfen", std::nullopt, false},
        {"graphic_eq", "128.25 BPM · Db Minor", std::nullopt, false},
        {"graphic_eq", "Tempo", 40, false},
    };
    // Has to stop the test on a mismatch, because the loop indexes panel.rows by the length of
    // kRows.
    ASSERT_EQ(panel.rows.size(), std::size(kRows));
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const ListRow& row = panel.rows[i];
        EXPECT_EQ(row.icon, kRows[i].icon) << i;
        EXPECT_EQ(row.meta, QString::fromUtf8(kRows[i].meta)) << i;
        EXPECT_EQ(row.progress, kRows[i].progress) << i;
        EXPECT_EQ(row.removable, kRows[i].removable) << i;
        EXPECT_EQ(row.selected, i == 5) << i;
    }
    EXPECT_EQ(panel.rows[2].removeLabel, "c.wav entfernen");
}

TEST(TrackHeading, NameAndMetaLine) {
    // The first case is one frame short of 188 s and must still read 3:07, so seconds are cut off,
    // not rounded. Rates are rounded to one decimal: 22050 Hz gives 22.1 and 11025 Hz gives 11.0.
    // Only the last suffix leaves the name, so loop.final.wav keeps its inner full stop.
    const struct {
        const char* file;
        const char* format;
        int rate;
        int channels;
        std::int64_t frames;
        const char* name;
        const char* meta;
    } kCases[] = {
        {"Song.Mp3", "MP3", 44100, 2, 187 * 44100 + 44099, "Song", "3:07 · 44.1 kHz · Stereo · MP3"},
        {"loop.final.wav", "WAV", 22050, 1, 22050 * 59, "loop.final", "0:59 · 22.1 kHz · Mono · WAV"},
        {"long.flac", "FLAC", 8000, 2, 8000 * 1200, "long", "20:00 · 8.0 kHz · Stereo · FLAC"},
        {"x.opus", "OPUS", 48000, 1, 10, "x", "0:00 · 48.0 kHz · Mono · OPUS"},
        {"y.wav", "WAV", 11025, 1, 11025, "y", "0:01 · 11.0 kHz · Mono · WAV"},
    };
    for (const auto& c : kCases) {
        Track track = trackIn(TrackStatus::Ready, c.file, false);
        track.buffer = audioOf(c.rate, c.channels, c.frames);
        track.format = c.format;
        const TrackHeading heading = trackHeading(track);
        EXPECT_EQ(heading.kicker, "TRACK VORBEREITEN");
        EXPECT_EQ(heading.name, c.name);
        EXPECT_EQ(heading.meta, QString::fromUtf8(c.meta));
    }
}

TEST(TrackHeading, ReanalyzeLabelAndBusyByStatus) {
    const struct {
        TrackStatus status;
        const char* label;
        bool busy;
    } kCases[] = {
        {TrackStatus::Queued, "Analyse vorgemerkt", true},
        {TrackStatus::Decoding, "Analyse läuft …", true},
        {TrackStatus::Analyzing, "Analyse läuft …", true},
        {TrackStatus::Ready, "Erneut analysieren", false},
        {TrackStatus::Error, "Erneut analysieren", false},
    };
    for (const auto& c : kCases) {
        Track track = trackIn(c.status, "a.wav", false);
        // Each case gets the same audio, so label and busy can differ by status alone.
        track.buffer = audioOf(44100, 2, 44100);
        const TrackHeading heading = trackHeading(track);
        EXPECT_EQ(heading.reanalyzeLabel, QString::fromUtf8(c.label)) << statusName(c.status).toStdString();
        EXPECT_EQ(heading.busy, c.busy) << statusName(c.status).toStdString();
    }
}

TEST(SampleZeroTexts, ThresholdsAndDistanceLine) {
    const auto& choices = thresholdChoices();
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].db, -72);
    // The sign is U+2212, the true minus; a plain hyphen would not match.
    EXPECT_EQ(choices[0].label, QString::fromUtf8("\u221272 dB · empfindlich"));
    EXPECT_EQ(choices[0].buttonText, QString::fromUtf8("\u221272 dB"));
    EXPECT_EQ(choices[1].label, QString::fromUtf8("\u221260 dB · normal"));
    EXPECT_EQ(choices[2].buttonText, QString::fromUtf8("\u221248 dB"));

    Track track = trackIn(TrackStatus::Ready, "a.wav", false);
    // Long enough for the start set below to lie inside the audio.
    track.buffer = audioOf(44100, 1, 100000);
    track.start = 544;  // 12.3356… ms
    // 544 / 44100 s is 12.3356 ms, shown with two decimals as 12.34.
    EXPECT_EQ(sampleZeroLine(track), QString::fromUtf8("Sample 0 automatisch · 12.34 ms entfernt"));
    track.start = 0;
    EXPECT_EQ(sampleZeroLine(track), QString::fromUtf8("Sample 0 automatisch · 0.00 ms entfernt"));
}

}  // namespace
}  // namespace korvani
