# `karvo ptattr` and `karvo ptattr2` run the coordinate-annotation plug-ins,
# loaded by name, on a sample drawing with the host's drawing objects, cursor
# and scripted dialogs.
target_link_libraries(karvo PRIVATE karvo_drawing cmdcursor karvo_gdi karvo_owl)
foreach(m PtAttr PtAttr2)
  if(TARGET ${m})
    add_dependencies(karvo ${m})
  endif()
endforeach()
