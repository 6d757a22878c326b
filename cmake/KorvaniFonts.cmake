# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

# The fonts and the product icon compiled into the program, prepared at build time into one Qt
# resource:
#   :/fonts/KorvaniSymbols.ttf, :/fonts/KorvaniSymbolsFilled.ttf, :/fonts/KorvaniSymbolsLight.ttf
#   :/fonts/Inter-<Style>.otf, :/fonts/InterTabular-<Style>.otf  (Regular, Medium, SemiBold, Bold)
#   :/brand/org.korvani.kvn.svg, :/brand/org.korvani.kvn-<32|128|256>.png
#
# korvani_embed_fonts(<target>) adds that resource (fonts and product icon) to an executable.
# Call it on every executable that calls korvani::fonts::loadFonts() or shows the icon.
#
# Included from the top-level CMakeLists.txt before src/, so the function works in any folder.

# Debian's interpreter: it has fontTools and brotli; a python3 earlier on PATH may not.
set(KORVANI_PYTHON /usr/bin/python3 CACHE FILEPATH "Python with fontTools, for preparing the fonts")

set(_korvani_assets_out ${PROJECT_BINARY_DIR}/assets)
set(_korvani_fonts_script ${PROJECT_SOURCE_DIR}/tools/fonts/prepare_fonts.py)

# Icon font: the npm package from assets/material-symbols/package-lock.json.
set(_korvani_symbols_woff2
    ${PROJECT_SOURCE_DIR}/assets/material-symbols/node_modules/material-symbols/material-symbols-rounded.woff2)
set(_korvani_icons ${PROJECT_SOURCE_DIR}/assets/material-symbols/icons.txt)
if(NOT EXISTS ${_korvani_symbols_woff2})
  message(FATAL_ERROR "The icon font is missing: run scripts/setup (npm ci in assets/material-symbols).")
endif()
# Reconfigure when the pinned version changes, so a stale node_modules is noticed.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/assets/material-symbols/package-lock.json)
file(READ ${PROJECT_SOURCE_DIR}/assets/material-symbols/package-lock.json _korvani_lock)
file(READ ${PROJECT_SOURCE_DIR}/assets/material-symbols/node_modules/material-symbols/package.json _korvani_installed)
string(JSON _korvani_locked GET "${_korvani_lock}" packages node_modules/material-symbols version)
string(JSON _korvani_present GET "${_korvani_installed}" version)
if(NOT _korvani_locked STREQUAL _korvani_present)
  message(FATAL_ERROR "material-symbols ${_korvani_present} is installed but ${_korvani_locked} is pinned: "
                      "run npm ci in assets/material-symbols.")
endif()

# Inter from Debian's fonts-inter: static faces, or a variable font the script instances.
find_path(KORVANI_INTER_DIR
  NAMES Inter-Regular.otf Inter-Regular.ttf InterVariable.ttf "Inter[opsz,wght].ttf"
  PATHS /usr/share /usr/local/share
  PATH_SUFFIXES fonts/opentype/inter fonts/truetype/inter
  NO_DEFAULT_PATH
  DOC "Folder with the Inter font files (Debian package fonts-inter)")
if(NOT KORVANI_INTER_DIR)
  message(FATAL_ERROR "Inter is missing: run scripts/setup (Debian package fonts-inter).")
endif()
file(GLOB _korvani_inter_sources ${KORVANI_INTER_DIR}/Inter-*.otf ${KORVANI_INTER_DIR}/Inter*.ttf)
# The script keeps the source's outline format: CFF stays .otf, TrueType becomes .ttf.
if(EXISTS ${KORVANI_INTER_DIR}/Inter-Regular.otf)
  set(_korvani_inter_ext otf)
else()
  set(_korvani_inter_ext ttf)
endif()

set(_korvani_symbol_fonts KorvaniSymbols.ttf KorvaniSymbolsFilled.ttf KorvaniSymbolsLight.ttf)
set(_korvani_inter_fonts)
foreach(style Regular Medium SemiBold Bold)
  list(APPEND _korvani_inter_fonts Inter-${style}.${_korvani_inter_ext} InterTabular-${style}.${_korvani_inter_ext})
endforeach()
list(TRANSFORM _korvani_symbol_fonts PREPEND ${_korvani_assets_out}/fonts/ OUTPUT_VARIABLE _korvani_symbol_paths)
list(TRANSFORM _korvani_inter_fonts PREPEND ${_korvani_assets_out}/fonts/ OUTPUT_VARIABLE _korvani_inter_paths)

# Two steps, so adding an icon name does not redo Inter.
add_custom_command(
  OUTPUT ${_korvani_symbol_paths}
  COMMAND ${KORVANI_PYTHON} ${_korvani_fonts_script} symbols
          --woff2 ${_korvani_symbols_woff2} --icons ${_korvani_icons} --out-dir ${_korvani_assets_out}/fonts
  DEPENDS ${_korvani_fonts_script} ${_korvani_symbols_woff2} ${_korvani_icons}
  COMMENT "Preparing the icon fonts"
  VERBATIM)
add_custom_command(
  OUTPUT ${_korvani_inter_paths}
  COMMAND ${KORVANI_PYTHON} ${_korvani_fonts_script} inter
          --source-dir ${KORVANI_INTER_DIR} --out-dir ${_korvani_assets_out}/fonts
  DEPENDS ${_korvani_fonts_script} ${_korvani_inter_sources}
  COMMENT "Preparing Inter and Inter Tabular"
  VERBATIM)

# Product icon: PNGs rendered from our SVG by a small Qt Svg tool.
add_executable(korvani_svg_to_png ${PROJECT_SOURCE_DIR}/tools/brand/svg_to_png.cpp)
target_link_libraries(korvani_svg_to_png PRIVATE Qt6::Gui Qt6::Svg)
set(KORVANI_BRAND_SVG ${PROJECT_SOURCE_DIR}/assets/brand/org.korvani.kvn.svg)
# Every size of the freedesktop icon theme's fixed-size folders (hicolor); 256 is the 128
# image at double resolution.
set(KORVANI_BRAND_SIZES 16 22 24 32 48 64 128 256 512)
set(_korvani_brand_args)
set(KORVANI_BRAND_PNGS)
foreach(size IN LISTS KORVANI_BRAND_SIZES)
  list(APPEND _korvani_brand_args ${size} ${_korvani_assets_out}/brand/org.korvani.kvn-${size}.png)
  list(APPEND KORVANI_BRAND_PNGS ${_korvani_assets_out}/brand/org.korvani.kvn-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${KORVANI_BRAND_PNGS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_korvani_assets_out}/brand
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:korvani_svg_to_png> ${KORVANI_BRAND_SVG} ${_korvani_brand_args}
  DEPENDS korvani_svg_to_png ${KORVANI_BRAND_SVG}
  COMMENT "Rendering the product icon"
  VERBATIM)

# One resource for all of it. Written at configure time because rcc's dependency scan reads it
# then; rewritten only when its text changes.
set(_korvani_qrc_entries)
foreach(path IN LISTS _korvani_symbol_paths _korvani_inter_paths)
  get_filename_component(name ${path} NAME)
  string(APPEND _korvani_qrc_entries "    <file alias=\"fonts/${name}\">${path}</file>\n")
endforeach()
foreach(path IN LISTS KORVANI_BRAND_PNGS KORVANI_BRAND_SVG)
  get_filename_component(name ${path} NAME)
  string(APPEND _korvani_qrc_entries "    <file alias=\"brand/${name}\">${path}</file>\n")
endforeach()
file(CONFIGURE OUTPUT ${_korvani_assets_out}/korvani_assets.qrc
  CONTENT "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/\">\n${_korvani_qrc_entries}  </qresource>\n</RCC>\n"
  @ONLY)

# Stored uncompressed: unpacking at every start would cost more than the bytes it saves.
qt_add_big_resources(KORVANI_ASSETS_OBJECT ${_korvani_assets_out}/korvani_assets.qrc OPTIONS --no-compress)
# Owns the rules that make the resource object; targets in other folders link that object.
add_custom_target(korvani_assets ALL DEPENDS ${KORVANI_ASSETS_OBJECT} ${KORVANI_BRAND_PNGS})

# The object goes into the executable itself: through a static or OBJECT library the linker
# drops it, as nothing references its registration.
function(korvani_embed_fonts target)
  target_sources(${target} PRIVATE ${KORVANI_ASSETS_OBJECT})
  add_dependencies(${target} korvani_assets)
endfunction()
