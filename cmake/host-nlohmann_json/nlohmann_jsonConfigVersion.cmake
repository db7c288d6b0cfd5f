# The version of the build machine's headers (abi_macros.hpp states it), for find_package's check.
file(STRINGS /usr/include/nlohmann/detail/abi_macros.hpp version_lines
     REGEX "#define NLOHMANN_JSON_VERSION_(MAJOR|MINOR|PATCH) [0-9]+")
set(PACKAGE_VERSION "")
foreach(part MAJOR MINOR PATCH)
  string(REGEX MATCH "VERSION_${part} ([0-9]+)" found "${version_lines}")
  list(APPEND PACKAGE_VERSION ${CMAKE_MATCH_1})
endforeach()
list(JOIN PACKAGE_VERSION "." PACKAGE_VERSION)
if(PACKAGE_VERSION VERSION_LESS PACKAGE_FIND_VERSION OR
   NOT PACKAGE_VERSION MATCHES "^${PACKAGE_FIND_VERSION_MAJOR}\\.")
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
