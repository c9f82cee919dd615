# Runs lupdate on a copy of each catalogue and fails when a text of the code
# has no finished translation (type="unfinished") or a translation has lost
# its text in the code (type="vanished" or "obsolete").
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(ts_file IN LISTS TS_FILES)
  get_filename_component(name ${ts_file} NAME)
  set(copy ${WORK}/${name})
  file(COPY_FILE ${ts_file} ${copy})
  execute_process(COMMAND ${LUPDATE} ${OPTIONS} ${SOURCES} -ts ${copy} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${status}):\n${out}")
  endif()
  file(READ ${copy} catalogue)
  string(REGEX MATCHALL "<source>[^<]*</source>[^<]*<translation type=\"(unfinished|vanished|obsolete)\"" bad "${catalogue}")
  if(bad)
    list(LENGTH bad count)
    string(REPLACE ";" "\n" bad "${bad}")
    message(FATAL_ERROR "${count} texts of ${name} are unfinished or no longer in the code; "
                        "run: cmake --build build --target update_translations, then translate them:\n${bad}")
  endif()
  message(STATUS "${name}: every text translated")
endforeach()
