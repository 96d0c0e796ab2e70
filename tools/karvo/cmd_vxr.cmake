# `karvo vxr` uses the host drawing objects and the read conditions, loads
# Vxr102 by name, and carries the sample VXR inside the program.
target_link_libraries(karvo PRIVATE karvo_xchgopts karvo_drawing hostenv)
foreach(lib Vxr102 VxrFile vxrlib)
  if(TARGET ${lib})
    add_dependencies(karvo ${lib})
  endif()
endforeach()
karvo_embed_file(karvo ${CMAKE_SOURCE_DIR}/vxr/samples/sample.vxr kVxrSample)
karvo_embed_file(karvo ${CMAKE_SOURCE_DIR}/vxr/samples/sample103.vxr kVxrSample103)
karvo_embed_file(karvo ${CMAKE_SOURCE_DIR}/vxr/samples/sample103.bmp kVxrSample103Image)
