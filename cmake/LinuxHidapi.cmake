# hidapi on Linux: its hidraw backend compiled here from the pinned source tree
# (cmake/HidapiSource.cmake) with the patches of cmake/hidapi/, since hidapi 0.13.1 as Debian 12
# ships it crashes when a device goes away while it is enumerated. ORVANTA_SYSTEM_HIDAPI links
# the system's libhidapi-hidraw instead, unpatched. Defines orvanta_hidapi.
option(ORVANTA_SYSTEM_HIDAPI "Link the system's hidapi-hidraw instead of the patched one" OFF)

find_package(PkgConfig REQUIRED)
add_library(orvanta_hidapi INTERFACE)
if(ORVANTA_SYSTEM_HIDAPI)
  pkg_check_modules(HIDAPI REQUIRED IMPORTED_TARGET hidapi-hidraw)
  target_link_libraries(orvanta_hidapi INTERFACE PkgConfig::HIDAPI)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/HidapiSource.cmake)
pkg_check_modules(LIBUDEV REQUIRED IMPORTED_TARGET libudev)
find_program(ORVANTA_PATCH_PROGRAM patch REQUIRED)

# Each configure patches a fresh copy, so the patches apply once whatever ran before; the
# copy in use is replaced only when the result differs, so nothing rebuilds for nothing.
set(hidapi_patches ${CMAKE_CURRENT_LIST_DIR}/hidapi/hidraw-vanishing-devices.patch)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${hidapi_patches}
                                                               ${ORVANTA_HIDAPI_TREE}/linux/hid.c)
set(hidapi_patched ${PROJECT_BINARY_DIR}/_hidapi-hidraw)
set(hidapi_scratch ${hidapi_patched}.new)
file(REMOVE_RECURSE ${hidapi_scratch})
file(MAKE_DIRECTORY ${hidapi_scratch}/linux ${hidapi_patched}/linux)
file(COPY_FILE ${ORVANTA_HIDAPI_TREE}/linux/hid.c ${hidapi_scratch}/linux/hid.c)
foreach(patch_file IN LISTS hidapi_patches)
  execute_process(
    COMMAND ${ORVANTA_PATCH_PROGRAM} -p1 --batch --forward --no-backup-if-mismatch
            -d ${hidapi_scratch} -i ${patch_file}
    RESULT_VARIABLE patch_status OUTPUT_VARIABLE patch_output ERROR_VARIABLE patch_output)
  if(NOT patch_status EQUAL 0)
    message(FATAL_ERROR "${patch_file} does not apply to ${ORVANTA_HIDAPI_TREE}/linux/hid.c:\n"
                        "${patch_output}")
  endif()
endforeach()
file(COPY_FILE ${hidapi_scratch}/linux/hid.c ${hidapi_patched}/linux/hid.c ONLY_IF_DIFFERENT)
file(REMOVE_RECURSE ${hidapi_scratch})

# A third party's source: its warnings are shown, never errors.
enable_language(C)
add_library(orvanta_hidapi_hidraw STATIC ${hidapi_patched}/linux/hid.c)
target_compile_options(orvanta_hidapi_hidraw PRIVATE -Wno-error)
target_include_directories(orvanta_hidapi_hidraw SYSTEM PUBLIC ${ORVANTA_HIDAPI_TREE}/hidapi)
target_link_libraries(orvanta_hidapi_hidraw PRIVATE PkgConfig::LIBUDEV)
target_link_libraries(orvanta_hidapi INTERFACE orvanta_hidapi_hidraw)
