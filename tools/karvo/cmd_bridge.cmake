# `karvo bridge` calls the notes' add-on bridge and sibling-program launchers
# on the sample binder, with the stand-in add-ons and sibling programs.
target_link_libraries(karvo PRIVATE notefw binder hostenv siblings karvo_owl)
if(KARVO_ADDON_TARGETS)
  add_dependencies(karvo ${KARVO_ADDON_TARGETS})
endif()
