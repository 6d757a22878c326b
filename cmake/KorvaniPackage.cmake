# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

# The Debian package. scripts/package stages `cmake --install` into KORVANI_PACKAGE_ROOT and
# cuts both the package and the update archive from that one tree, so what apt installs and
# what the updater unpacks are the same files. CPack therefore packages the staged folder
# (CPACK_INSTALLED_DIRECTORIES) instead of running the install rules a second time.
find_program(KORVANI_DPKG_QUERY dpkg-query)
if(NOT KORVANI_DPKG_QUERY)
  return()
endif()

set(KORVANI_PACKAGE_ROOT "${PROJECT_BINARY_DIR}/package/root" CACHE PATH
    "Where scripts/package stages the install tree (prefix /usr) that the package is made from")

# dpkg-shlibdeps sees only what the program links. FFmpeg and libarchive are opened with
# dlopen (src/media/ffmpeg_library.h, src/shell/archive_library.h), so their packages are
# named here, found from the libraries this build was made against.
string(REGEX MATCH "^[0-9]+" _korvani_avutil "${FFMPEG_libavutil_VERSION}")
string(REGEX MATCH "^[0-9]+" _korvani_swresample "${FFMPEG_libswresample_VERSION}")
string(REGEX MATCH "^[0-9]+" _korvani_avcodec "${FFMPEG_libavcodec_VERSION}")
string(REGEX MATCH "^[0-9]+" _korvani_avformat "${FFMPEG_libavformat_VERSION}")
set(_korvani_opened
  libavutil.so.${_korvani_avutil} libswresample.so.${_korvani_swresample}
  libavcodec.so.${_korvani_avcodec} libavformat.so.${_korvani_avformat} libarchive.so.13)
set(_korvani_opened_packages)
foreach(soname IN LISTS _korvani_opened)
  string(MAKE_C_IDENTIFIER "${soname}" _korvani_var)
  find_library(KORVANI_OPENED_${_korvani_var} NAMES ${soname} NO_CACHE)
  if(NOT KORVANI_OPENED_${_korvani_var})
    message(FATAL_ERROR "${soname}, which the program opens at run time, was not found")
  endif()
  execute_process(COMMAND ${KORVANI_DPKG_QUERY} -S ${KORVANI_OPENED_${_korvani_var}}
                  OUTPUT_VARIABLE _korvani_owner RESULT_VARIABLE _korvani_status ERROR_QUIET)
  # "libavformat59:amd64: /usr/lib/x86_64-linux-gnu/libavformat.so.59"
  if(NOT _korvani_status EQUAL 0 OR NOT _korvani_owner MATCHES "^([a-z0-9.+-]+)(:[a-z0-9]+)?: ")
    message(FATAL_ERROR "no Debian package owns ${KORVANI_OPENED_${_korvani_var}}")
  endif()
  list(APPEND _korvani_opened_packages ${CMAKE_MATCH_1})
endforeach()
list(REMOVE_DUPLICATES _korvani_opened_packages)
list(JOIN _korvani_opened_packages ", " _korvani_opened_packages)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvani)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Korvani developers")
set(CPACK_PACKAGE_CONTACT "The Korvani developers <developers@korvani.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prepares audio tracks for a DAW: Sample 0, tempo, key, 24-bit WAV")
set(CPACK_PACKAGE_DESCRIPTION
"Korvani takes up to twelve audio files, finds Sample 0 (the first frame of
sustained sound), estimates tempo, key and tuning with a confidence rating, lets
you check and correct them by ear, and exports 24-bit WAV files that start at
Sample 0 and carry tempo and key metadata for a chosen DAW, one by one or as a
ZIP. All work is local.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://korvani.org")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_korvani_opened_packages}")
# Qt's own dialogs (file chooser, save dialog, message boxes) speak German only with Qt's
# catalogue (src/shell/qt_translations.h); without it they fall back to English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "")
# The staged root as it is (it holds usr/): the packaging prefix is not added to installed directories.
set(CPACK_INSTALLED_DIRECTORIES "${KORVANI_PACKAGE_ROOT};.")
set(CPACK_OUTPUT_FILE_PREFIX "${PROJECT_BINARY_DIR}/package")
set(CPACK_PACKAGE_CHECKSUM SHA256)
include(CPack)
