# `karvo sheet` shows the note framework's sheet sources, deletion, printing
# and attribute pane in a plain framework note; `karvo init` writes the
# default form-template lists.
target_link_libraries(karvo PRIVATE notefw binder hostenv karvo_owl formtemplates programrun)
