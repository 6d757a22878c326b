# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

# A build with another C++ standard library than the system's cannot link Debian's prebuilt
# GoogleTest: it builds GoogleTest from its source (libgtest-dev ships it) with the project's
# compiler and flags.
set(KORVANI_GTEST_SOURCE_DIR "" CACHE PATH "Build GoogleTest from this source tree instead of using the installed one")
if(KORVANI_GTEST_SOURCE_DIR)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KORVANI_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(_korvani_gtest gtest gtest_main gmock)
    if(NOT TARGET GTest::${_korvani_gtest})
      add_library(GTest::${_korvani_gtest} ALIAS ${_korvani_gtest})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# korvani_add_gtest(<name> SOURCES <files...> LIBS <targets...> [CLI])
# One executable per tested unit; every TEST() becomes its own ctest entry. Each links the
# shared test support (tests/support); CLI tests get the path of korvani-cli as KORVANI_CLI.
function(korvani_add_gtest name)
  cmake_parse_arguments(ARG "CLI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} korvani_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  if(ARG_CLI)
    target_compile_definitions(${name} PRIVATE KORVANI_CLI="$<TARGET_FILE:korvani-cli>")
    add_dependencies(${name} korvani-cli)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300)
endfunction()

# korvani_add_qtest(<name> SOURCES <files...> LIBS <targets...>): a Qt Test executable,
# run under the offscreen platform.
function(korvani_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
