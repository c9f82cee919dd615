# The window's catalogues, one for each language of the window's language
# table (ui/look/WindowLanguages.def) that has one: KESTRO_TS_FILES, the
# translations/kestro_NAME.ts files.
set(_kestro_languages ${PROJECT_SOURCE_DIR}/ui/look/WindowLanguages.def)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_kestro_languages})
file(STRINGS ${_kestro_languages} _kestro_rows ENCODING UTF-8 REGEX "^KESTRO_LANGUAGE\\(.*, *true\\)")
set(KESTRO_TS_FILES)
foreach(_row IN LISTS _kestro_rows)
  string(REGEX REPLACE "^KESTRO_LANGUAGE\\([^,]*, *\"([^\"]*)\".*" "\\1" _name "${_row}")
  list(APPEND KESTRO_TS_FILES ${PROJECT_SOURCE_DIR}/translations/kestro_${_name}.ts)
endforeach()
if(NOT KESTRO_TS_FILES)
  message(FATAL_ERROR "${_kestro_languages} names no language with a catalogue")
endif()
