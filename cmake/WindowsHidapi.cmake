# hidapi on Windows: an installed hidapi (MSYS2 or vcpkg, through its CMake package), else its
# Windows backend compiled from a hidapi source tree: ORVANTA_HIDAPI_SOURCE_DIR, or with
# ORVANTA_FETCH_HIDAPI the Debian source package that scripts/fetch-hidapi-source fetches
# once into the build folder. Defines orvanta_hidapi.
option(ORVANTA_FETCH_HIDAPI "Fetch hidapi's source package when no hidapi is installed" OFF)
set(ORVANTA_HIDAPI_SOURCE_DIR "" CACHE PATH "A hidapi source tree whose windows/hid.c to build")

add_library(orvanta_hidapi INTERFACE)
if(NOT ORVANTA_HIDAPI_SOURCE_DIR AND NOT ORVANTA_FETCH_HIDAPI)
  find_package(hidapi CONFIG REQUIRED)
  if(TARGET hidapi::winapi)
    target_link_libraries(orvanta_hidapi INTERFACE hidapi::winapi)
  else()
    target_link_libraries(orvanta_hidapi INTERFACE hidapi::hidapi)
  endif()
  return()
endif()

if(NOT ORVANTA_HIDAPI_SOURCE_DIR)
  execute_process(
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/fetch-hidapi-source ${PROJECT_BINARY_DIR}/_deps
    OUTPUT_VARIABLE fetched OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE fetch_status)
  if(NOT fetch_status EQUAL 0)
    message(FATAL_ERROR "scripts/fetch-hidapi-source could not fetch hidapi's source")
  endif()
  set(ORVANTA_HIDAPI_SOURCE_DIR ${fetched} CACHE PATH
      "A hidapi source tree whose windows/hid.c to build" FORCE)
endif()
if(NOT EXISTS ${ORVANTA_HIDAPI_SOURCE_DIR}/windows/hid.c)
  message(FATAL_ERROR "${ORVANTA_HIDAPI_SOURCE_DIR} holds no windows/hid.c")
endif()

# hid.c finds hid.dll and cfgmgr32.dll at run time itself; nothing else to link. It is
# compiled inside devices/HidapiPendingWriteWindows.c, which settles the writes it leaves
# pending (devices/CMakeLists.txt then leaves out the stand-in for other backends).
enable_language(C)
set(ORVANTA_HIDAPI_SETTLES_WRITES ON)
add_library(orvanta_hidapi_winapi STATIC
            ${PROJECT_SOURCE_DIR}/devices/HidapiPendingWriteWindows.c)
target_include_directories(orvanta_hidapi_winapi SYSTEM PUBLIC
                           ${ORVANTA_HIDAPI_SOURCE_DIR}/hidapi ${ORVANTA_HIDAPI_SOURCE_DIR}/windows)
target_link_libraries(orvanta_hidapi INTERFACE orvanta_hidapi_winapi)
