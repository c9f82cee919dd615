# The Windows programs as Windows programs (the icon, a version resource, the
# window without a console), what the installed programs load, and the
# installer (KESTRO_INSTALLER: kestro-<version>-setup.exe, NSIS), made by the
# target `installer` from an install into the folder dist/windows/setup/.
set(win_source ${CMAKE_CURRENT_LIST_DIR})
set(win_build ${CMAKE_BINARY_DIR}/dist/windows)

# The icon, in the sizes Explorer and the title bar use, from the one drawing.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(KESTRO_MAGICK convert REQUIRED)
set(KESTRO_ICO ${win_build}/kestro.ico)
set(icon_pngs)
foreach(size 16 24 32 48 64 256)
  set(png ${win_build}/icon-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${dist_source}/kestro.svg
    DEPENDS ${dist_source}/kestro.svg
    VERBATIM)
  list(APPEND icon_pngs ${png})
endforeach()
add_custom_command(OUTPUT ${KESTRO_ICO}
  COMMAND ${KESTRO_MAGICK} ${icon_pngs} ${KESTRO_ICO}
  DEPENDS ${icon_pngs}
  VERBATIM)
# A target of its own: the programs' resources wait for it, and it waits for
# nothing of theirs.
add_custom_target(kestro_icon DEPENDS ${KESTRO_ICO})

# Each program's resource: the icon and the version Explorer shows.
set(KESTRO_RC_VERSION "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
if(PROJECT_VERSION_PATCH)
  set(KESTRO_RC_VERSION "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
endif()
foreach(entry "kestro=Kestro, the DTU configuration window" "kestro-cli=Kestro's command line")
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 KESTRO_RC_PROGRAM)
  list(GET entry 1 KESTRO_RC_DESCRIPTION)
  set(rc ${win_build}/${KESTRO_RC_PROGRAM}.rc)
  configure_file(${win_source}/Program.rc.in ${rc} @ONLY)
  target_sources(${KESTRO_RC_PROGRAM} PRIVATE ${rc})
  set_source_files_properties(${rc} TARGET_DIRECTORY ${KESTRO_RC_PROGRAM} PROPERTIES OBJECT_DEPENDS ${KESTRO_ICO})
  add_dependencies(${KESTRO_RC_PROGRAM} kestro_icon)
endforeach()
# The window opens no console; kestro-cli is a console program.
set_target_properties(kestro PROPERTIES WIN32_EXECUTABLE ON)

# Installed: the programs with the DLLs and plugins they load in one folder;
# qt.conf tells Qt where the plugins and its translations are.
install(TARGETS kestro kestro-cli RUNTIME DESTINATION .)
install(FILES
  $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> $<TARGET_FILE:Qt6::Network>
  $<TARGET_FILE:Qt6::Sql>
  ${KESTRO_RUNTIME_DLLS}
  ${win_source}/qt.conf
  DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin>
  DESTINATION plugins/platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION plugins/styles)
# Qt SQL's SQLite driver for the inventory (SQLite is built into the driver).
install(FILES $<TARGET_FILE:Qt6::QSQLiteDriverPlugin> DESTINATION plugins/sqldrivers)
# Qt's own texts in Chinese (standard buttons, the file dialog), from the
# Linux Qt's translations: the same version.
find_file(KESTRO_QTBASE_ZH_CN qtbase_zh_CN.qm PATHS /usr/share/qt6/translations NO_CMAKE_FIND_ROOT_PATH)
if(KESTRO_QTBASE_ZH_CN)
  install(FILES ${KESTRO_QTBASE_ZH_CN} DESTINATION translations)
else()
  message(WARNING "qtbase_zh_CN.qm not found: the installer leaves Qt's own texts English (scripts/deps installs qt6-translations-l10n)")
endif()

find_program(KESTRO_MAKENSIS makensis REQUIRED)
add_custom_target(installer
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${win_build}/setup
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${win_build}/setup --strip
  COMMAND ${CMAKE_COMMAND}
    -DMAKENSIS=${KESTRO_MAKENSIS} -DSCRIPT=${win_source}/kestro.nsi -DSTAGE=${win_build}/setup
    -DWORK=${win_build} -DOUTPUT=${KESTRO_INSTALLER} -DVERSION=${PROJECT_VERSION} -DVERSION4=${KESTRO_RC_VERSION}
    -DVENDOR=${KESTRO_VENDOR}
    -DICON=${KESTRO_ICO}
    -P ${win_source}/MakeInstaller.cmake
  DEPENDS kestro kestro-cli ${KESTRO_ICO}
  COMMENT "Packing ${KESTRO_INSTALLER}"
  VERBATIM)
