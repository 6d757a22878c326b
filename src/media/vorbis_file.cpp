// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "media/vorbis_file.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace korvani {

namespace {

// The coded channel that libavcodec's Vorbis decoder hands out as each plane (Vorbis
// orders 5.1 as L C R Ls Rs LFE, libavcodec as L R C LFE Ls Rs), so both decoders give the
// same planes. Streams of more than eight channels have no defined order and stay as coded.
constexpr std::uint8_t kChannelOrder[8][8] = {
    {0},
    {0, 1},
    {0, 2, 1},
    {0, 1, 2, 3},
    {0, 2, 1, 3, 4},
    {0, 2, 1, 5, 3, 4},
    {0, 2, 1, 6, 5, 3, 4},
    {0, 2, 1, 7, 5, 6, 3, 4},
};

// Takes a long because ov_read_float reports its errors as one. Codes without a case, such as
// OV_EINVAL, keep their number in the text.
QString vorbisError(long code) {
    switch (code) {
    case OV_EREAD: return QStringLiteral("read error");
    case OV_ENOTVORBIS: return QStringLiteral("not Vorbis data");
    case OV_EVERSION: return QStringLiteral("Vorbis version mismatch");
    case OV_EBADHEADER: return QStringLiteral("invalid Vorbis header");
    case OV_EFAULT: return QStringLiteral("internal libvorbis fault");
    case OV_EBADLINK: return QStringLiteral("invalid stream section");
    default: return QStringLiteral("libvorbis error %1").arg(code);
    }
}

}  // namespace

bool looksLikeOggVorbis(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 27 || std::memcmp(bytes.data(), "OggS", 4) != 0) return false;
    // An Ogg page header has 27 fixed bytes, the last of which counts the entries of the segment
    // table that follows. With one segment the first packet starts at byte 28, so at least 35
    // bytes are needed to compare the seven-byte Vorbis signature.
    const std::size_t packet = 27 + std::size_t{bytes[26]};
    return bytes.size() >= packet + 7 && std::memcmp(bytes.data() + packet, "\x01vorbis", 7) == 0;
}

VorbisFile::VorbisFile(std::span<const std::uint8_t> bytes)
    : bytes_(bytes), file_(std::make_unique<OggVorbis_File>()) {}

VorbisFile::~VorbisFile() {
    // ov_clear runs only for a struct that was opened successfully; after a failed open there is
    // nothing left to clear.
    if (opened_) ov_clear(file_.get());
}

Result<std::unique_ptr<VorbisFile>> VorbisFile::open(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return Error{QStringLiteral("empty input")};
    std::unique_ptr<VorbisFile> file(new VorbisFile(bytes));
    // The close callback is null because the bytes are borrowed. Supplying seek and tell makes the
    // stream seekable, which the total length depends on.
    const ov_callbacks callbacks{&VorbisFile::readBytes, &VorbisFile::seek, nullptr, &VorbisFile::tell};
    // On failure libvorbisfile clears the struct itself.
    const int rc = ov_open_callbacks(file.get(), file->file_.get(), nullptr, 0, callbacks);
    if (rc < 0) return Error{QStringLiteral("libvorbisfile cannot open the stream: %1").arg(vorbisError(rc))};
    // Set before the next check, so that returning an error there still clears the opened struct.
    file->opened_ = true;
    if (ov_info(file->file_.get(), 0) == nullptr) return Error{QStringLiteral("libvorbisfile: no stream")};
    return file;
}

// Describes the first link only; a chained stream may change rate later, which `read` reports with
// each block. A rate that is not positive or does not fit an int becomes 0.
int VorbisFile::sampleRate() const {
    const long rate = ov_info(file_.get(), 0)->rate;
    return rate > 0 && rate <= INT_MAX ? static_cast<int>(rate) : 0;
}

int VorbisFile::channels() const { return ov_info(file_.get(), 0)->channels; }

std::optional<std::int64_t> VorbisFile::totalFrames() const {
    // Link -1 asks for the sum over all links. Errors are negative, so they end up as an absent
    // length, just like a total of zero.
    const ogg_int64_t total = ov_pcm_total(file_.get(), -1);
    if (total <= 0) return std::nullopt;
    return total;
}

// Returns the number of frames in the next block, or 0 at the end of the stream. The plane
// pointers lead into libvorbisfile's own buffers and hold only until the next call on the file, so
// the caller must use or copy the samples first.
Result<int> VorbisFile::read(std::vector<const float*>& planes, int& rate) {
    constexpr int kBlock = 4096;
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        const long frames = ov_read_float(file_.get(), &pcm, kBlock, &link);
        // A gap in the page sequence: skip it and go on, as players do.
        if (frames == OV_HOLE) continue;
        if (frames < 0) return Error{QStringLiteral("libvorbisfile: %1").arg(vorbisError(frames))};
        if (frames == 0) return 0;
        // The format comes from the link this block belongs to, since channel count and rate can
        // both change between links.
        const vorbis_info* info = ov_info(file_.get(), link);
        if (info == nullptr || info->channels <= 0 || info->rate <= 0 || info->rate > INT_MAX) {
            return Error{QStringLiteral("libvorbisfile: block without format")};
        }
        const int channels = info->channels;
        planes.assign(static_cast<std::size_t>(channels), nullptr);
        for (int c = 0; c < channels; ++c) {
            // For six channels, plane 3 takes coded channel 5, the LFE. The check above keeps
            // channels at 1 or more, so the row index cannot be negative.
            planes[static_cast<std::size_t>(c)] = pcm[channels <= 8 ? kChannelOrder[channels - 1][c] : c];
        }
        rate = static_cast<int>(info->rate);
        return static_cast<int>(frames);
    }
}

std::size_t VorbisFile::readBytes(void* buffer, std::size_t size, std::size_t count, void* source) {
    auto* self = static_cast<VorbisFile*>(source);
    const auto total = static_cast<std::int64_t>(self->bytes_.size());
    if (size == 0 || self->position_ >= total) return 0;
    // Counts whole items as fread does: with 18 bytes left and a size of 4, at most 4 items or 16
    // bytes are copied, and the cursor stops before the remaining 2.
    const std::size_t items = std::min(count, static_cast<std::size_t>(total - self->position_) / size);
    std::memcpy(buffer, self->bytes_.data() + self->position_, items * size);
    self->position_ += static_cast<std::int64_t>(items * size);
    return items;
}

// Follows fseek: 0 on success, -1 on failure with the cursor unmoved. A target past the end is
// accepted, and readBytes then returns 0.
int VorbisFile::seek(void* source, std::int64_t offset, int whence) {
    auto* self = static_cast<VorbisFile*>(source);
    std::int64_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = self->position_; break;
    case SEEK_END: base = static_cast<std::int64_t>(self->bytes_.size()); break;
    default: return -1;
    }
    std::int64_t target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
    self->position_ = target;
    return 0;
}

long VorbisFile::tell(void* source) { return static_cast<long>(static_cast<VorbisFile*>(source)->position_); }

}  // namespace korvani
