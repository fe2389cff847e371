# Writes OUTPUT, a C++ source that holds the viewer page INPUT as kViewerTemplate.
file(READ "${INPUT}" page)
string(FIND "${page}" ")PCVIEWER\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw string's end marker")
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated from viewer/replay.html (its scripts inlined) by host/embed_viewer.cmake.\n#include \"host/replay_page.h\"\n\nnamespace pitchhost {\nconst char* const kViewerTemplate = R\"PCVIEWER(${page})PCVIEWER\";\n}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
