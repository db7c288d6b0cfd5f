# GoogleTest compiled with the project, for cross builds where no GoogleTest for the target is
# installed: Debian's googletest package (a dependency of libgtest-dev) brings its source tree.
set(ORVANTA_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's source tree")
if(NOT EXISTS ${ORVANTA_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest installed and no source tree in ${ORVANTA_GTEST_SOURCE_DIR}")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# It names its targets GTest::gtest, GTest::gtest_main, GTest::gmock as the installed one does.
add_subdirectory(${ORVANTA_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)
