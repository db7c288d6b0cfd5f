# What every Windows program of the project carries: a manifest (common controls version 6,
# long paths, the Windows versions it was made for), version information and the program icon
# as resources, and an empty export table (hidapi marks its functions for a DLL's exports,
# which a static program would otherwise list). WINDOW adds the kinds' pictures of the window.
enable_language(RC)

function(orvanta_windows_program target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "WINDOW" "" "")
  set(resources ${PROJECT_SOURCE_DIR}/resources/windows)
  set(ORVANTA_PROGRAM_NAME ${target})
  set(ORVANTA_PROGRAM_DESCRIPTION "${description}")
  set(ORVANTA_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  set(ORVANTA_ICON ${resources}/orvanta-tool.ico)
  set(ORVANTA_WINDOW_PICTURES "")
  if(arg_WINDOW)
    foreach(id IN LISTS ORVANTA_PICTURE_IDS)
      string(APPEND ORVANTA_WINDOW_PICTURES "${id} BITMAP \"${resources}/pictures/${id}.bmp\"\n")
    endforeach()
  endif()
  configure_file(${resources}/program.manifest.in ${ORVANTA_MANIFEST} @ONLY)
  configure_file(${resources}/Program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  target_sources(${target} PRIVATE ${rc})
  file(GLOB pictures ${resources}/pictures/*.bmp)
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES
    OBJECT_DEPENDS "${ORVANTA_MANIFEST};${ORVANTA_ICON};${pictures}")
  target_link_options(${target} PRIVATE -Wl,--exclude-all-symbols)
endfunction()

if(TARGET orvanta-cli)
  orvanta_windows_program(orvanta-cli "Orvanta Tool command line")
endif()

# hidapi marks its functions dllexport, and the linker lists explicitly exported functions in
# any program's export table whatever it is told: the compiled library loses its export
# directives (the only content of that section) instead.
if(TARGET orvanta_hidapi_winapi)
  add_custom_command(TARGET orvanta_hidapi_winapi POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.drectve $<TARGET_FILE:orvanta_hidapi_winapi>
    VERBATIM)
endif()
