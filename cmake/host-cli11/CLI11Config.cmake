# CLI11 for cross builds: it is header-only, so the build machine's headers (Debian's
# libcli11-dev) serve any target. CLI11's own package would put all of /usr/include, the build
# machine's C library included, on the include path; this one gives a folder with CLI/ only.
set(CLI11_HOST_HEADERS /usr/include/CLI CACHE PATH "The build machine's CLI11 headers")
if(NOT EXISTS ${CLI11_HOST_HEADERS}/CLI.hpp)
  set(CLI11_FOUND FALSE)
  return()
endif()
set(cli11_include ${CMAKE_BINARY_DIR}/_deps/cli11-include)
file(MAKE_DIRECTORY ${cli11_include})
file(CREATE_LINK ${CLI11_HOST_HEADERS} ${cli11_include}/CLI SYMBOLIC)
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${cli11_include})
endif()
