# Packs the installed folder STAGE into the installer OUTPUT with makensis:
# lists its files for the install and the uninstall (the uninstaller removes
# exactly what was installed), then runs SCRIPT.
# In: MAKENSIS, SCRIPT, STAGE, WORK, OUTPUT, VERSION, VERSION4 ("3,1,0,0"), VENDOR, ICON.
cmake_minimum_required(VERSION 3.21)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${STAGE} ${STAGE}/*)
list(SORT files)
set(install_lines "")
set(uninstall_lines "")
set(folders "")
set(current_folder "-")
set(size 0)
foreach(file ${files})
  get_filename_component(folder "${file}" DIRECTORY)
  if(NOT folder STREQUAL current_folder)
    set(current_folder "${folder}")
    string(REPLACE "/" "\\" windows_folder "\\${folder}")
    if(NOT folder)
      set(windows_folder "")
    endif()
    string(APPEND install_lines "SetOutPath \"$INSTDIR${windows_folder}\"\n")
  endif()
  string(APPEND install_lines "File \"${STAGE}/${file}\"\n")
  string(REPLACE "/" "\\" windows_file "${file}")
  string(APPEND uninstall_lines "Delete \"$INSTDIR\\${windows_file}\"\n")
  # Every folder on the way, to remove when empty.
  while(folder)
    list(APPEND folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
  file(SIZE ${STAGE}/${file} bytes)
  math(EXPR size "${size} + ${bytes}")
endforeach()
# The deepest folders first, each removed only when empty.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder ${folders})
  string(REPLACE "/" "\\" windows_folder "${folder}")
  string(APPEND uninstall_lines "RMDir \"$INSTDIR\\${windows_folder}\"\n")
endforeach()
file(WRITE ${WORK}/install-files.nsh "${install_lines}")
file(WRITE ${WORK}/uninstall-files.nsh "${uninstall_lines}")
math(EXPR size_kb "${size} / 1024")
string(REPLACE "," "." version4 "${VERSION4}")

execute_process(
  COMMAND ${MAKENSIS} -V2 -NOCD
    -DVERSION=${VERSION} -DVERSION4=${version4} -DVENDOR=${VENDOR} -DOUTPUT=${OUTPUT} -DICON=${ICON}
    -DSIZE_KB=${size_kb} -DINSTALL_FILES=${WORK}/install-files.nsh -DUNINSTALL_FILES=${WORK}/uninstall-files.nsh
    ${SCRIPT}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "makensis failed (${status})")
endif()
