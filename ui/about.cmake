# The About box in the window; kestro's --help and --version, which name the
# git revision and so belong to the program alone.
target_sources(kestro_ui PRIVATE AboutBox.h AboutBox.cpp)
target_link_libraries(kestro_ui PUBLIC kestro_version)
target_sources(kestro PRIVATE InfoOptions.h InfoOptions.cpp)
target_link_libraries(kestro PRIVATE kestro_revision)
