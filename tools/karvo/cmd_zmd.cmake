# `karvo zmd` and its demo step write through the registration CSV writer and
# read ZMD files with the cipher stand-in's container reader.
target_link_libraries(karvo PRIVATE RegCsv sealer)
