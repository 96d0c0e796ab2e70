# `karvo emf` reads metafiles with the GDI layer, makes drawings with the host
# drawing objects and loads EmfConv by name.
target_link_libraries(karvo PRIVATE karvo_gdi karvo_drawing)
if(TARGET EmfConv)
  add_dependencies(karvo EmfConv)
endif()
