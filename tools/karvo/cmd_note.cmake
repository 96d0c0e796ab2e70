# `karvo note` opens a note module's window on a binder as the host does.
target_link_libraries(karvo PRIVATE notefw binder hostenv karvo_owl siblings)
