# `karvo pdf` loads PdfOut by name and prints through the stand-in distiller.
target_link_libraries(karvo PRIVATE hostenv karvo_owl karvo_gdi)
if(TARGET PdfOut)
  add_dependencies(karvo PdfOut)
endif()
if(TARGET karvo-distiller)
  add_dependencies(karvo karvo-distiller)
endif()
