# `karvo zmd` and its demo step write through the registration CSV writer.
target_link_libraries(karvo PRIVATE RegCsv)
