# `karvo draft breakdown` loads PrimSplit by name and opens drafts itself.
target_link_libraries(karvo PRIVATE draftdb)
if(TARGET PrimSplit)
  add_dependencies(karvo PrimSplit)
endif()
