# The About box and kestro's --help and --version.
target_sources(kestro_ui PRIVATE AboutBox.h AboutBox.cpp InfoOptions.h InfoOptions.cpp)
target_link_libraries(kestro_ui PUBLIC kestro_version)
