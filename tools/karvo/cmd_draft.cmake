# `karvo draft` uses the draft database and its sample builder.
target_link_libraries(karvo PRIVATE draftdb)
