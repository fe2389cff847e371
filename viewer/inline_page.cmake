# Writes OUTPUT, the page INPUT made self-contained: every <script src="FILE"></script> (FILE
# relative to INPUT's folder) becomes a script element holding FILE's text, so one drawing
# module serves both pages and each page stays one file that opens from disk. MODULE, when
# given, names a file whose text replaces the marker @@PITCHCRAFT_MODULE@@.
file(READ "${INPUT}" page)
get_filename_component(base "${INPUT}" DIRECTORY)
string(REGEX MATCHALL "<script src=\"[^\"]+\"></script>" tags "${page}")
foreach(tag IN LISTS tags)
  string(REGEX REPLACE "<script src=\"([^\"]+)\"></script>" "\\1" name "${tag}")
  file(READ "${base}/${name}" script)
  if(script MATCHES "</script")
    message(FATAL_ERROR "${name} contains </script, which would end its element early")
  endif()
  string(REPLACE "${tag}" "<script>\n// ${name}\n${script}</script>" page "${page}")
endforeach()
if(MODULE)
  file(READ "${MODULE}" module)
  string(STRIP "${module}" module)
  string(REPLACE "@@PITCHCRAFT_MODULE@@" "${module}" page "${page}")
endif()
file(WRITE "${OUTPUT}.tmp" "${page}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
