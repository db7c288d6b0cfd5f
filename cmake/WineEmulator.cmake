# Cross builds whose programs run through an emulator (Wine): the build itself runs some of
# them (the sample files, the test lists), so the emulator's prefix is made once here, before
# parallel build steps would each try to make it.
if(NOT CMAKE_CROSSCOMPILING OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()
execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} cmd /c exit 0
                RESULT_VARIABLE emulator_status OUTPUT_QUIET ERROR_QUIET)
if(NOT emulator_status EQUAL 0)
  message(FATAL_ERROR "The emulator (${CMAKE_CROSSCOMPILING_EMULATOR}) does not run programs")
endif()

# How the programs see the build machine's files: Wine shows its root as drive Z:, so a path
# that a test gets from the build (the program to run, the samples) is prefixed with it.
set(ORVANTA_HOST_ROOT_ON_TARGET "Z:")
