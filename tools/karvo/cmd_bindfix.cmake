# `karvo bindfix` uses the repair tool's model and the binder system stand-ins;
# its demo step runs the program `bindfix`.
target_link_libraries(karvo PRIVATE bindfix_model bindervault)
add_dependencies(karvo bindfix)
# Its tests build management data trees with the binder system's own classes;
# the test target is made after this file is read.
function(karvo_bindfix_link_tests)
  if(TARGET karvo_tests)
    target_link_libraries(karvo_tests PRIVATE bindervault)
  endif()
endfunction()
cmake_language(DEFER CALL karvo_bindfix_link_tests)
