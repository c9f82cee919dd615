# Exchanges with the unit: the lock that holds the window still during one,
# and the port list that shows the system's serial ports.
target_sources(kestro_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ExchangeLock.h ${CMAKE_CURRENT_LIST_DIR}/ExchangeLock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PortListFiller.h ${CMAKE_CURRENT_LIST_DIR}/PortListFiller.cpp
)
