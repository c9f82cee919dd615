# Field rules: key filters, and the Default button's steps.
target_sources(kestro_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/KeyFilters.h ${CMAKE_CURRENT_LIST_DIR}/KeyFilters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FactoryDefaultSteps.h ${CMAKE_CURRENT_LIST_DIR}/FactoryDefaultSteps.cpp
)
