// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "media/ffmpeg_library.h"

#include <dlfcn.h>

#include <array>
#include <cstddef>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace korvani {

namespace {

enum Library : std::size_t { avutil, swresample, avcodec, avformat, kLibraryCount };

// dlerror is per thread and cleared by reading it, so it is read right after the failing call.
QString loaderError() {
    const char* text = dlerror();
    return text != nullptr ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

}  // namespace

Result<FfmpegLibrary> openFfmpeg(const FfmpegSonames& sonames) {
#if defined(__SANITIZE_ADDRESS__)
    // Constructors of the codec libraries' dependencies keep state for the loading thread
    // (libsrt's error slot), which a worker thread may take to its end before the leak check.
    // What loading allocates is meant to live as long as the process.
    __lsan::ScopedDisabler loading;
#endif
    const std::array<const char*, kLibraryCount> files{sonames.avutil, sonames.swresample, sonames.avcodec,
                                                       sonames.avformat};
    // Never closed, not even after a failure: codec libraries are not made to be unloaded.
    std::array<void*, kLibraryCount> handles{};
    for (std::size_t i = 0; i < kLibraryCount; ++i) {
        // Local: our own lookups go through the handles, and nothing else should bind to them.
        handles[i] = dlopen(files[i], RTLD_NOW | RTLD_LOCAL);
        if (handles[i] == nullptr) return Error{loaderError()};
    }

    FfmpegLibrary library;
#define KORVANI_FFMPEG_RESOLVE(from, name)                                             \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handles[from], #name)); \
    if (library.name == nullptr) return Error{loaderError()};
    KORVANI_FFMPEG_FUNCTIONS(KORVANI_FFMPEG_RESOLVE)
#undef KORVANI_FFMPEG_RESOLVE
    return library;
}

Result<const FfmpegLibrary*> loadFfmpeg() {
    static std::once_flag once;
    // Never destroyed: a worker thread may still be decoding while the program exits.
    static const Result<FfmpegLibrary>* loaded = nullptr;
    std::call_once(once, [] { loaded = new Result<FfmpegLibrary>(openFfmpeg(kFfmpegSonames)); });
    if (!*loaded) return loaded->error();
    return &loaded->value();
}

}  // namespace korvani
