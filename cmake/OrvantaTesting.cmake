# orvanta_add_test(NAME SOURCES a.cpp b.cpp [LIBS lib...] [LABELS label...] [TIMEOUT seconds])
# One GoogleTest executable, registered test by test with CTest. LIBS names the lowest layer
# the test needs (orvanta_test_support: the whole tool with a recording window).
include(GoogleTest)
# Every test's bound, unless it gives its own: a hang fails in minutes instead of holding CI
# for its whole limit.
set(ORVANTA_TEST_TIMEOUT 120)
function(orvanta_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${ORVANTA_TEST_TIMEOUT})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE orvanta_test_folders GTest::gtest_main GTest::gmock
                        ${ARG_LIBS} orvanta_warnings)
  set(properties TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
