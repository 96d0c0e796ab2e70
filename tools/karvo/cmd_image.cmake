# `karvo image` loads ImgInfo by name (with the imaging kit beside it) and
# carries the bundled scan inside the program.
foreach(module ImgInfo IK6COM IK6FILE)
  if(TARGET ${module})
    add_dependencies(karvo ${module})
  endif()
endforeach()
set(KARVO_IMAGE_SAMPLE ${CMAKE_SOURCE_DIR}/imginfo/samples/scan.tif)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KARVO_IMAGE_SAMPLE})
file(READ ${KARVO_IMAGE_SAMPLE} KARVO_IMAGE_SAMPLE_HEX HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," KARVO_IMAGE_SAMPLE_BYTES "${KARVO_IMAGE_SAMPLE_HEX}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/image_sample.cpp
  "// Generated from imginfo/samples/scan.tif by cmd_image.cmake.\n#include <cstddef>\n"
  "extern const unsigned char kImageSample[] = {${KARVO_IMAGE_SAMPLE_BYTES}};\n"
  "extern const size_t kImageSampleSize = sizeof kImageSample;\n")
target_sources(karvo PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/image_sample.cpp)

# Its tests use the imaging kit's image fixtures; the test target is made after
# this file is read, so the link is added at the end of the folder.
function(karvo_image_link_tests)
  if(TARGET karvo_tests)
    target_link_libraries(karvo_tests PRIVATE imagekit_fixtures)
  endif()
endfunction()
cmake_language(DEFER CALL karvo_image_link_tests)
