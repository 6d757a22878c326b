// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct OggVorbis_File;

namespace korvani {

// Whether a file begins as Ogg Vorbis does: a first page whose first packet is a Vorbis
// identification header.
bool looksLikeOggVorbis(std::span<const std::uint8_t> bytes);

// libvorbisfile on a whole Ogg Vorbis file held in memory. libavformat and libavcodec check
// some Vorbis header fields more strictly than libvorbis does, and files that every
// libvorbis-based player plays are found in the wild with such headers; this is the second
// opinion on them.
class VorbisFile {
public:
    static Result<std::unique_ptr<VorbisFile>> open(std::span<const std::uint8_t> bytes);
    ~VorbisFile();
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;

    // Of the first logical stream. The rate is 0 when it does not fit an int.
    int sampleRate() const;
    int channels() const;
    // The length the last page's granule position gives; none when unknown.
    std::optional<std::int64_t> totalFrames() const;

    // The next block of decoded audio: one plane per channel, in libavcodec's channel order,
    // valid until the next call. Frames in the block, 0 at the end of the file; `rate` and
    // `planes.size()` are those of the logical stream the block comes from.
    Result<int> read(std::vector<const float*>& planes, int& rate);

private:
    explicit VorbisFile(std::span<const std::uint8_t> bytes);

    static std::size_t readBytes(void* buffer, std::size_t size, std::size_t count, void* source);
    static int seek(void* source, std::int64_t offset, int whence);
    static long tell(void* source);

    std::span<const std::uint8_t> bytes_;
    std::int64_t position_ = 0;
    std::unique_ptr<OggVorbis_File> file_;
    bool opened_ = false;
};

}  // namespace korvani
