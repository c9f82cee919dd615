# Writes Revision.cpp with the checkout's current git revision. Run at every
# build; the file is rewritten only when its text changes, so an unchanged
# revision recompiles and relinks nothing.
# In: SOURCE_DIR, TEMPLATE, OUTPUT.
set(KESTRO_REVISION "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" describe --always --dirty --abbrev=10 --exclude=*
    OUTPUT_VARIABLE KESTRO_REVISION OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
