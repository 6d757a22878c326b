// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Audio files for the tests, made at run time with the ffmpeg, sox and opusenc command-line
// tools into the build's scratch folder. A file that already exists is reused, so the
// slower encodes happen once per build tree.
namespace korvani::fixtures {

QString scratchDir();

// The path of `name` in the scratch folder, made by `make(path)` if it is not there yet.
// The file is written under a temporary name and renamed, so parallel test processes
// never see half a file.
QString cached(const QString& name, const std::function<bool(const QString& path)>& make);

// Runs a tool; false (with its output on stderr) when it fails.
bool run(const QString& program, const QStringList& arguments);

// A 440 Hz sine of `seconds` at `rate` with `channels`, encoded by ffmpeg with `codecArgs`
// into `name` (the extension picks the container).
QString tone(const QString& name, double seconds, int rate, int channels, const QStringList& codecArgs = {});

std::vector<std::uint8_t> readBytes(const QString& path);
bool writeBytes(const QString& path, std::span<const std::uint8_t> bytes);

// A WAV of IEEE float samples, 32 or 64 bits, from interleaved frames of `channels`, each
// sample written exactly as given (NaN and infinities too): what recorders write.
std::vector<std::uint8_t> floatWav(std::span<const double> interleaved, int channels, int rate, int bits = 32);

// Ogg page checksum (CRC-32, polynomial 0x04c11db7, no reflection, zero start), for
// patching headers of generated Ogg files.
std::uint32_t oggCrc(std::span<const std::uint8_t> page);

// Lets `edit` change the first packet of an Ogg file (the body of its first page, which
// holds only that packet) in place and fixes the page CRC. False when the file does not
// begin with a whole page or `edit` refuses.
bool patchFirstOggPacket(std::vector<std::uint8_t>& file, const std::function<bool(std::span<std::uint8_t>)>& edit);

// Rewrites the input sample rate of the OpusHead in an Ogg Opus file and fixes its page CRC.
bool patchOpusInputRate(std::vector<std::uint8_t>& file, std::uint32_t rate);

// A copy of the Ogg Vorbis file at `original` whose identification header ends in the
// byte 0x03 instead of 0x01. libvorbis reads only the lowest bit of that byte (the framing
// flag) and plays the file; libavformat wants the whole byte to be 1 and refuses it
// ("Header processing failed"), as it refuses such files found in the wild.
QString framingPatchedVorbis(const QString& original);

// Whether the ffmpeg tool decodes the whole file without an error.
bool ffmpegDecodes(const QString& path);

}  // namespace korvani::fixtures
