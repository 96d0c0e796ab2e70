# `karvo convert` loads DraftXchg by name; its demo step makes a sample draft.
target_link_libraries(karvo PRIVATE draftdb drfcnv_seat)
if(TARGET DraftXchg)
  add_dependencies(karvo DraftXchg)
endif()
