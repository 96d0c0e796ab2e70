# `karvo vxr` uses the host drawing objects and the read conditions, loads
# Vxr102 by name, and carries the sample VXR inside the program.
target_link_libraries(karvo PRIVATE karvo_xchgopts karvo_drawing hostenv)
if(TARGET Vxr102)
  add_dependencies(karvo Vxr102)
endif()
set(KARVO_VXR_SAMPLE ${CMAKE_SOURCE_DIR}/vxr/samples/sample.vxr)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KARVO_VXR_SAMPLE})
file(READ ${KARVO_VXR_SAMPLE} KARVO_VXR_SAMPLE_HEX HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," KARVO_VXR_SAMPLE_BYTES "${KARVO_VXR_SAMPLE_HEX}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/vxr_sample.cpp
  "// Generated from vxr/samples/sample.vxr by cmd_vxr.cmake.\n#include <cstddef>\n"
  "extern const unsigned char kVxrSample[] = {${KARVO_VXR_SAMPLE_BYTES}};\n"
  "extern const size_t kVxrSampleSize = sizeof kVxrSample;\n")
target_sources(karvo PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/vxr_sample.cpp)
