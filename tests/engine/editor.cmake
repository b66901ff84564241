# The editor windows: their rules alone, the PDF edition's lookup, and the windows on
# the stand-in's pages.
find_package(Qt6 6.4 REQUIRED COMPONENTS Pdf Quick WebEngineQuick)
lumaro_add_test(editorpolicytest SOURCES editorpolicytest.cpp LIBS lumaro_editor)
lumaro_add_test(editorcompaniontest SOURCES editorcompaniontest.cpp LIBS lumaro_editor)
lumaro_add_test(editorwindowstest SOURCES editorwindowstest.cpp
  LIBS lumaro_editor lumaro_servicefixture lumaro_translations Qt6::Pdf)
