# hidapi on Windows: an installed hidapi (MSYS2 or vcpkg, through its CMake package), else its
# Windows backend compiled from the pinned hidapi source tree (cmake/HidapiSource.cmake):
# ORVANTA_HIDAPI_SOURCE_DIR, or with ORVANTA_FETCH_HIDAPI Debian's source package, fetched once
# for every build folder as the Linux build fetches it. Defines orvanta_hidapi.
option(ORVANTA_FETCH_HIDAPI "Fetch hidapi's source package when no hidapi is installed" OFF)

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

include(${CMAKE_CURRENT_LIST_DIR}/HidapiSource.cmake)
if(NOT EXISTS ${ORVANTA_HIDAPI_TREE}/windows/hid.c)
  message(FATAL_ERROR "${ORVANTA_HIDAPI_TREE} holds no windows/hid.c")
endif()

# hid.c finds hid.dll and cfgmgr32.dll at run time itself; nothing else to link. It is
# compiled inside devices/HidapiPendingWriteWindows.c, which settles the writes it leaves
# pending (devices/CMakeLists.txt then leaves out the stand-in for other backends).
enable_language(C)
set(ORVANTA_HIDAPI_SETTLES_WRITES ON)
add_library(orvanta_hidapi_winapi STATIC
            ${PROJECT_SOURCE_DIR}/devices/HidapiPendingWriteWindows.c)
target_include_directories(orvanta_hidapi_winapi SYSTEM PUBLIC
                           ${ORVANTA_HIDAPI_TREE}/hidapi ${ORVANTA_HIDAPI_TREE}/windows)
# The project's own declarations of what it adds (devices/HidapiPendingWrite.h).
target_include_directories(orvanta_hidapi_winapi PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(orvanta_hidapi INTERFACE orvanta_hidapi_winapi)
