# The Windows programs and tests built on Linux run under Wine: ctest starts
# them through wine-run, which keeps a Wine prefix of their own in the build
# folder and finds Qt's and the compiler's DLLs where they were built.
find_program(KESTRO_WINE wine REQUIRED)

set(_wine_path "${KESTRO_QT_BIN_DIR}")
foreach(dll ${KESTRO_RUNTIME_DLLS})
  get_filename_component(_dir "${dll}" DIRECTORY)
  list(APPEND _wine_path "${_dir}")
endforeach()
list(REMOVE_DUPLICATES _wine_path)
# Wine sees the Linux file system as drive Z:.
list(TRANSFORM _wine_path PREPEND "Z:")
string(REPLACE "/" "\\\\" KESTRO_WINE_PATH "${_wine_path}")
set(KESTRO_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine")

configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
