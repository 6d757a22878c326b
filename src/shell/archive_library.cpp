// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/archive_library.h"

#include <dlfcn.h>

#include <mutex>

namespace korvani {

namespace {

QString loaderError() {
    const char* text = dlerror();
    return text != nullptr ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

Result<ArchiveLibrary> openArchiveLibrary() {
    // Never closed: it stays loaded for the rest of the process.
    void* handle = dlopen(kArchiveSoname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return Error{loaderError()};
    ArchiveLibrary library;
#define KORVANI_ARCHIVE_RESOLVE(name)                                                \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name)); \
    if (library.name == nullptr) return Error{loaderError()};
    KORVANI_ARCHIVE_FUNCTIONS(KORVANI_ARCHIVE_RESOLVE)
#undef KORVANI_ARCHIVE_RESOLVE
    return library;
}

}  // namespace

Result<const ArchiveLibrary*> loadArchiveLibrary() {
    static std::once_flag once;
    // Never destroyed: an install may still run on a job thread while the program exits.
    static const Result<ArchiveLibrary>* loaded = nullptr;
    std::call_once(once, [] { loaded = new Result<ArchiveLibrary>(openArchiveLibrary()); });
    if (!*loaded) return loaded->error();
    return &loaded->value();
}

}  // namespace korvani
