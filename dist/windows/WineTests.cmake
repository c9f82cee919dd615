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

# The offscreen platform on Windows reads its fonts from one folder
# (QT_QPA_FONTDIR), not from the system: the tests' window gets the fonts the
# Linux tests get from fontconfig, linked into build-windows/fonts. Liberation
# Sans stands in for Arial, as on Linux.
find_program(KESTRO_FC_MATCH fc-match REQUIRED)
set(KESTRO_WINE_FONTS "${CMAKE_BINARY_DIR}/fonts")
file(MAKE_DIRECTORY "${KESTRO_WINE_FONTS}")
foreach(font "Liberation Sans:style=Regular" "Liberation Sans:style=Bold" "DejaVu Sans:style=Book"
             "DejaVu Sans:style=Bold" "DejaVu Sans Mono:style=Book" "Noto Sans CJK SC:style=Regular"
             "Noto Sans CJK SC:style=Bold")
  execute_process(COMMAND ${KESTRO_FC_MATCH} -f "%{family}|%{file}" "${font}"
    OUTPUT_VARIABLE _match OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE ":.*" "" _family "${font}")
  string(REPLACE "|" ";" _match "${_match}")
  list(GET _match 0 _found)
  list(GET _match -1 _file)
  if(NOT _found MATCHES "${_family}")
    message(FATAL_ERROR "The font ${_family} is missing for the window's tests under Wine (scripts/deps installs it)")
  endif()
  get_filename_component(_name "${_file}" NAME)
  file(CREATE_LINK "${_file}" "${KESTRO_WINE_FONTS}/${_name}" SYMBOLIC)
endforeach()
string(REPLACE "/" "\\" KESTRO_WINE_FONTS_WINDOWS "Z:${KESTRO_WINE_FONTS}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
