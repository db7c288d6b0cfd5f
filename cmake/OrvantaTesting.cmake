# orvanta_add_test(NAME SOURCES a.cpp b.cpp [LIBS lib...] [LABELS label...])
# One GoogleTest executable, registered test by test with CTest. LIBS names the lowest layer
# the test needs (orvanta_test_support: the whole tool with a recording window).
include(GoogleTest)
function(orvanta_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE orvanta_test_folders GTest::gtest_main GTest::gmock
                        ${ARG_LIBS} orvanta_warnings)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()
