# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

# Every external library is found here once, so the layer targets only link names.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Svg Test)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswresample libavutil)
# FFmpeg's headers without its libraries: the media layer opens those at run time, on the
# first file, so that their hundred-odd codec dependencies do not load with the window.
add_library(korvani_ffmpeg_headers INTERFACE)
target_include_directories(korvani_ffmpeg_headers SYSTEM INTERFACE ${FFMPEG_INCLUDE_DIRS})
target_compile_options(korvani_ffmpeg_headers INTERFACE ${FFMPEG_CFLAGS_OTHER})
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
# Second decoder for Ogg Vorbis files whose headers libavformat rejects.
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
pkg_check_modules(RTAUDIO REQUIRED IMPORTED_TARGET rtaudio)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
# Unpacks update archives.
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
find_package(ZLIB REQUIRED)

# minizip's pkg-config cflags add its own include folder, which shadows zlib's headers;
# we include <minizip/zip.h> and link the library by name instead.
find_library(MINIZIP_LIBRARY NAMES minizip REQUIRED)
add_library(korvani_minizip INTERFACE)
target_link_libraries(korvani_minizip INTERFACE ${MINIZIP_LIBRARY} ZLIB::ZLIB)
