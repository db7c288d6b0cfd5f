# The hidapi source tree whose backend the build compiles, as ORVANTA_HIDAPI_TREE:
# ORVANTA_HIDAPI_SOURCE_DIR when given, else Debian's source package, which
# scripts/fetch-hidapi-source fetches once into ORVANTA_HIDAPI_FETCH_DIR for every build
# folder of the clone. It must be hidapi ORVANTA_HIDAPI_VERSION: the patches of cmake/hidapi/
# are made for that one.
set(ORVANTA_HIDAPI_VERSION 0.13.1)
set(ORVANTA_HIDAPI_SOURCE_DIR "" CACHE PATH
    "A hidapi ${ORVANTA_HIDAPI_VERSION} source tree whose backend to build")
set(ORVANTA_HIDAPI_FETCH_DIR "${PROJECT_SOURCE_DIR}/build/_hidapi" CACHE PATH
    "Where hidapi's source package is fetched, once for all build folders")

if(ORVANTA_HIDAPI_SOURCE_DIR)
  set(ORVANTA_HIDAPI_TREE ${ORVANTA_HIDAPI_SOURCE_DIR})
else()
  execute_process(
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/fetch-hidapi-source ${ORVANTA_HIDAPI_FETCH_DIR}
    OUTPUT_VARIABLE ORVANTA_HIDAPI_TREE OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE fetch_status)
  if(NOT fetch_status EQUAL 0)
    message(FATAL_ERROR "scripts/fetch-hidapi-source could not fetch hidapi's source into "
                        "${ORVANTA_HIDAPI_FETCH_DIR}")
  endif()
endif()

if(NOT EXISTS ${ORVANTA_HIDAPI_TREE}/VERSION)
  message(FATAL_ERROR "${ORVANTA_HIDAPI_TREE} is no hidapi source tree: it holds no VERSION")
endif()
file(READ ${ORVANTA_HIDAPI_TREE}/VERSION hidapi_version)
string(STRIP "${hidapi_version}" hidapi_version)
if(NOT hidapi_version STREQUAL ORVANTA_HIDAPI_VERSION)
  message(FATAL_ERROR "${ORVANTA_HIDAPI_TREE} holds hidapi ${hidapi_version}; the build takes "
                      "hidapi ${ORVANTA_HIDAPI_VERSION} (cmake/HidapiSource.cmake)")
endif()
