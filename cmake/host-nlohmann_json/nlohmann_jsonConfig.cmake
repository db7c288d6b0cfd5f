# nlohmann-json for cross builds: header-only, so the build machine's headers (Debian's
# nlohmann-json3-dev) serve any target, through a folder that holds nlohmann/ only (as for
# CLI11, the package's own would put the build machine's /usr/include on the include path).
set(NLOHMANN_JSON_HOST_HEADERS /usr/include/nlohmann CACHE PATH
    "The build machine's nlohmann-json headers")
if(NOT EXISTS ${NLOHMANN_JSON_HOST_HEADERS}/json.hpp)
  set(nlohmann_json_FOUND FALSE)
  return()
endif()
set(nlohmann_include ${CMAKE_BINARY_DIR}/_deps/nlohmann-json-include)
file(MAKE_DIRECTORY ${nlohmann_include})
file(CREATE_LINK ${NLOHMANN_JSON_HOST_HEADERS} ${nlohmann_include}/nlohmann SYMBOLIC)
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                        INTERFACE_INCLUDE_DIRECTORIES ${nlohmann_include})
endif()
