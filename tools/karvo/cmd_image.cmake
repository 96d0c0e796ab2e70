# `karvo image` loads ImgInfo by name (with the imaging kit beside it) and
# carries the bundled scan inside the program.
foreach(module ImgInfo IK6COM IK6FILE)
  if(TARGET ${module})
    add_dependencies(karvo ${module})
  endif()
endforeach()
karvo_embed_file(karvo ${CMAKE_SOURCE_DIR}/imginfo/samples/scan.tif kImageSample)

# Its tests use the imaging kit's image fixtures; the test target is made after
# this file is read, so the link is added at the end of the folder.
function(karvo_image_link_tests)
  if(TARGET karvo_tests)
    target_link_libraries(karvo_tests PRIVATE imagekit_fixtures)
  endif()
endfunction()
cmake_language(DEFER CALL karvo_image_link_tests)
