# Writes the uninstaller's list of what the installer puts into its folder: a Delete line for
# every file of STAGE and an RMDir line for every folder, deepest first, into OUTPUT. So the
# uninstaller removes exactly what was installed, and the folder only once it is empty.
# cmake -DSTAGE=<folder> -DOUTPUT=<file.nsh> -P ListInstalled.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${STAGE} ${STAGE}/*)
file(GLOB_RECURSE folders LIST_DIRECTORIES true RELATIVE ${STAGE} ${STAGE}/*)
list(REMOVE_ITEM folders ${files})
list(SORT files)
list(SORT folders ORDER DESCENDING)
set(lines "; Made by ListInstalled.cmake at build time.\n")
foreach(file IN LISTS files)
  string(REPLACE "/" "\\" file "${file}")
  string(APPEND lines "Delete \"$INSTDIR\\${file}\"\n")
endforeach()
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" folder "${folder}")
  string(APPEND lines "RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
file(WRITE ${OUTPUT} "${lines}")
