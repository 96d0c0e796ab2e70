# `karvo clip` runs the clipboard plug-in ClipCmd, loaded by name, on a sample
# drawing with the host's drawing objects, cursor and scripted answers.
target_link_libraries(karvo PRIVATE karvo_drawing cmdcursor karvo_gdi karvo_owl hostenv)
if(TARGET ClipCmd)
  add_dependencies(karvo ClipCmd)
endif()
