// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <archive.h>
#include <archive_entry.h>

// libarchive is opened with dlopen when an update is unpacked, not linked: it brings its
// compression and XML libraries along, which every start would otherwise load for an
// update that comes a few times a year.

// Every libarchive function the updater calls.
#define KORVANI_ARCHIVE_FUNCTIONS(X)     \
    X(archive_read_new)                  \
    X(archive_read_free)                 \
    X(archive_error_string)              \
    X(archive_read_support_filter_gzip)  \
    X(archive_read_support_format_tar)   \
    X(archive_read_open_memory)          \
    X(archive_read_next_header)          \
    X(archive_read_data)                 \
    X(archive_filter_code)               \
    X(archive_entry_pathname)            \
    X(archive_entry_hardlink)            \
    X(archive_entry_filetype)            \
    X(archive_entry_perm)                \
    X(archive_entry_size)                \
    X(archive_entry_symlink)

namespace korvani {

// The functions, each typed by its declaration in the headers we compile against.
struct ArchiveLibrary {
#define KORVANI_ARCHIVE_MEMBER(name) decltype(&::name) name = nullptr;
    KORVANI_ARCHIVE_FUNCTIONS(KORVANI_ARCHIVE_MEMBER)
#undef KORVANI_ARCHIVE_MEMBER
};

// libarchive's file name: its ABI has kept the major version 13 since libarchive 3.0.
inline constexpr const char* kArchiveSoname = "libarchive.so.13";

// The library, opened on the first call from whichever thread comes first; every later call
// returns that same answer. A failure is the dynamic loader's text.
Result<const ArchiveLibrary*> loadArchiveLibrary();

}  // namespace korvani
