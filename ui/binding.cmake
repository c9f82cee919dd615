# The window-record binding and the parameter file commands.
target_sources(kestro_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ParamBinding.h
  ${CMAKE_CURRENT_LIST_DIR}/ParamBinding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParamFileBuffer.h
)
