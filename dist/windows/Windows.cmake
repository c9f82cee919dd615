# What the Windows build knows of itself, for the tests under Wine and the
# installer (dist/windows/WindowsPackage.cmake): the DLLs the programs load
# besides the system's (Qt's, beside Qt6Core.dll, and the mingw-w64
# compiler's C++ runtime, where the compiler finds it), and the installer.
set(KESTRO_INSTALLER ${CMAKE_BINARY_DIR}/kestro-${PROJECT_VERSION}-setup.exe)
# Qt SQL with the SQLite driver goes into the installer (scripts/windows-qt
# builds the driver).
find_package(Qt6 REQUIRED COMPONENTS Sql)
# The driver is built after Qt SQL, which then did not list it among its plugins.
find_package(Qt6QSQLiteDriverPlugin REQUIRED CONFIG PATHS ${Qt6Sql_DIR} NO_DEFAULT_PATH)
get_target_property(_qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(KESTRO_QT_BIN_DIR "${_qt_core_dll}" DIRECTORY)

set(KESTRO_RUNTIME_DLLS)
if(MINGW)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
      OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${_path}" OR NOT EXISTS "${_path}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    list(APPEND KESTRO_RUNTIME_DLLS "${_path}")
  endforeach()
endif()
