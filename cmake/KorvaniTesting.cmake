# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

find_package(GTest REQUIRED)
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
