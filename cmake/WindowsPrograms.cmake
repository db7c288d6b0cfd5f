# What every Windows program of the project carries: a manifest (common controls version 6,
# long paths, the Windows versions it was made for), version information and the program icon
# as resources, and an empty export table (hidapi marks its functions for a DLL's exports,
# which a static program would otherwise list). WINDOW adds the kinds' pictures of the window
# and per-monitor DPI awareness.
enable_language(RC)

function(orvanta_windows_program target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "WINDOW" "" "")
  set(resources ${PROJECT_SOURCE_DIR}/resources/windows)
  set(ORVANTA_PROGRAM_NAME ${target})
  set(ORVANTA_PROGRAM_DESCRIPTION "${description}")
  set(ORVANTA_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  set(ORVANTA_ICON ${resources}/orvanta-tool.ico)
  set(ORVANTA_WINDOW_PICTURES "")
  set(ORVANTA_DPI_AWARENESS "")
  if(arg_WINDOW)
    # A window drawn at its screen's DPI (per monitor, version 2 from Windows 10 1703; before
    # that, version 1 and, on 8, the DPI of the system), never stretched by Windows.
    set(ORVANTA_DPI_AWARENESS
        "      <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>\n      <dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2, PerMonitor</dpiAwareness>\n")
    # Drawn at 1, 2 and 3 times the pixels; at a scale above 1 the bitmap's number is the
    # picture's plus 1000 for each step (app/win32/PictureResources.h).
    foreach(id IN LISTS ORVANTA_PICTURE_IDS)
      string(APPEND ORVANTA_WINDOW_PICTURES "${id} BITMAP \"${resources}/pictures/${id}.bmp\"\n")
      foreach(scale 2 3)
        math(EXPR scaled_id "${id} + 1000 * (${scale} - 1)")
        string(APPEND ORVANTA_WINDOW_PICTURES
               "${scaled_id} BITMAP \"${resources}/pictures/${id}@${scale}x.bmp\"\n")
      endforeach()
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
