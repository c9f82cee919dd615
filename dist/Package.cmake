# Install rules and the Debian package (cpack, run by scripts/package): the
# three programs, the desktop entry, the icon, the AppStream metainfo and the
# manual pages made from the programs' --help. On Windows: the programs' own
# resources, what they load and the installer (dist/windows/).
include(${CMAKE_CURRENT_LIST_DIR}/Identity.cmake)
include(GNUInstallDirs)

set(dist_source ${CMAKE_CURRENT_LIST_DIR})
set(dist_build ${CMAKE_BINARY_DIR}/dist)
if(WIN32)
  include(${dist_source}/windows/WindowsPackage.cmake)
  return()
endif()
set(kestro_programs kestro kestro-cli kestro-sim)

# cpack installs what kestro-dist has built; it does not build every test first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
foreach(program ${kestro_programs})
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

if(NOT UNIX OR APPLE)
  return()
endif()

# Desktop entry, metainfo and the package's documents.
configure_file(${dist_source}/kestro.desktop.in ${dist_build}/${KESTRO_APP_ID}.desktop @ONLY)
configure_file(${dist_source}/kestro.metainfo.xml.in ${dist_build}/${KESTRO_APP_ID}.metainfo.xml @ONLY)
configure_file(${dist_source}/copyright.in ${dist_build}/copyright @ONLY)
execute_process(COMMAND date -u -R -d ${KESTRO_RELEASE_DATE}
  OUTPUT_VARIABLE KESTRO_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${dist_source}/changelog.in ${dist_build}/changelog @ONLY)
install(FILES ${dist_build}/${KESTRO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dist_build}/${KESTRO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${dist_build}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestro)
install(FILES ${dist_source}/kestro.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${KESTRO_APP_ID}.svg)

# Made at build time: the icon's PNG sizes, the manual pages, the compressed changelog.
set(made_files)
add_custom_command(OUTPUT ${dist_build}/changelog.gz
  COMMAND gzip -9nkf ${dist_build}/changelog
  DEPENDS ${dist_build}/changelog)
list(APPEND made_files ${dist_build}/changelog.gz)
install(FILES ${dist_build}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestro)

find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  foreach(size 16 24 32 48 64 128 256)
    set(png ${dist_build}/icons/${size}/${KESTRO_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_build}/icons/${size}
      COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${dist_source}/kestro.svg
      DEPENDS ${dist_source}/kestro.svg
      VERBATIM)
    list(APPEND made_files ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(WARNING "rsvg-convert not found: the package gets the SVG icon only (scripts/deps installs it)")
endif()

find_program(HELP2MAN help2man)
set(man_names
  "kestro=configure a cellular serial data unit (DTU) in a window"
  "kestro-cli=configure a cellular serial data unit (DTU) from the command line"
  "kestro-sim=a simulated cellular serial data unit on a pseudo-terminal")
if(HELP2MAN)
  foreach(entry ${man_names})
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 program)
    list(GET entry 1 name)
    # SEE ALSO names the other two programs, not the page's own.
    set(others kestro kestro-cli kestro-sim)
    list(REMOVE_ITEM others ${program})
    list(TRANSFORM others PREPEND ".BR ")
    list(TRANSFORM others APPEND " (1)")
    list(JOIN others ",\n" see_also)
    file(WRITE ${dist_build}/man/${program}-see-also.h2m "[SEE ALSO]\n${see_also}\n")
    set(sections ${dist_build}/man/${program}-see-also.h2m)
    if(EXISTS ${dist_source}/man/${program}.h2m)
      list(APPEND sections ${dist_source}/man/${program}.h2m)
    endif()
    list(TRANSFORM sections PREPEND --include= OUTPUT_VARIABLE includes)
    set(page ${dist_build}/man/${program}.1)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_build}/man
      COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1 --manual=Kestro
        --version-string=${PROJECT_VERSION} --name=${name} ${includes} --output=${page} $<TARGET_FILE:${program}>
      COMMAND gzip -9nf ${page}
      DEPENDS ${program} ${sections}
      VERBATIM)
    list(APPEND made_files ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
else()
  message(WARNING "help2man not found: the package gets no manual pages (scripts/deps installs it)")
endif()
add_custom_target(kestro-dist ALL DEPENDS ${made_files})
add_dependencies(kestro-dist ${kestro_programs})

# The Debian package: build/kestro_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestro)
set(CPACK_PACKAGE_VENDOR ${KESTRO_VENDOR})
set(CPACK_PACKAGE_CONTACT ${KESTRO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool for cellular serial data units")
set(CPACK_PACKAGE_DESCRIPTION [[
Kestro reads, edits and writes the parameters of a cellular serial data
unit (DTU) connected to a serial port: its packet-radio link, centers,
work mode, heartbeat and serial settings, on seven pages with field
checks. Parameter sets are kept in files.

The package holds the window (kestro), the same from the command line
(kestro-cli), and a simulated unit on a pseudo-terminal for training and
testing (kestro-sim).]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window in Simplified Chinese needs a font with the characters; Qt's own
# catalogue translates its standard buttons and the file dialog.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
# The inventory is an SQLite file by default: Qt loads the driver as a plugin,
# which no linked library names. A shared inventory in PostgreSQL needs the
# other driver.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql")
include(CPack)
