# `karvo bindfix` uses the repair tool's model and the binder system stand-ins;
# its demo step runs the program `bindfix`.
target_link_libraries(karvo PRIVATE bindfix_model bindervault)
add_dependencies(karvo bindfix)
