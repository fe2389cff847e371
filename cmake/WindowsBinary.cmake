# What every shipped Windows file gets: a version resource with the project's version, name,
# description and licence, which the file's properties show; for a program its application
# manifest (sim/pitchcraft-sim.manifest.in); the lowest Windows version it runs on
# (PITCHCRAFT_WINDOWS_MIN) in its PE header, which older systems refuse; no symbols and no link
# time in it, so that two builds of one commit give the same bytes; and a link map beside the
# build (link-maps/FILE.map), from which the tests learn what was linked into it.
# FILETYPE is VFT_DLL or VFT_APP.
#   pitchcraft_windows_binary(TARGET FILE_NAME FILETYPE DESCRIPTION)
set(PITCHCRAFT_WINDOWS_MIN 6.1)  # Windows 7; README.md and the release's README.txt say so

function(pitchcraft_windows_binary target file_name filetype description)
  set(PITCHCRAFT_RC_NAME ${target})
  set(PITCHCRAFT_RC_FILE ${file_name})
  set(PITCHCRAFT_RC_FILETYPE ${filetype})
  set(PITCHCRAFT_RC_DESCRIPTION "${description}")
  set(PITCHCRAFT_VERSION_MINOR 0)
  set(PITCHCRAFT_VERSION_PATCH 0)
  if(PROJECT_VERSION_MINOR)
    set(PITCHCRAFT_VERSION_MINOR ${PROJECT_VERSION_MINOR})
  endif()
  if(PROJECT_VERSION_PATCH)
    set(PITCHCRAFT_VERSION_PATCH ${PROJECT_VERSION_PATCH})
  endif()
  set(PITCHCRAFT_RC_MANIFEST "")
  if(filetype STREQUAL "VFT_APP")
    # Resource 1 of type 24 (RT_MANIFEST): the manifest the loader reads for a program.
    set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${file_name}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/sim/pitchcraft-sim.manifest.in ${manifest} @ONLY)
    set(PITCHCRAFT_RC_MANIFEST "1 24 \"${manifest}\"")
    set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc APPEND PROPERTY OBJECT_DEPENDS ${manifest})
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)

  string(REPLACE "." ";" min "${PITCHCRAFT_WINDOWS_MIN}")
  list(GET min 0 major)
  list(GET min 1 minor)
  target_link_options(${target} PRIVATE -s -Wl,--no-insert-timestamp
    -Wl,--major-os-version,${major},--minor-os-version,${minor}
    -Wl,--major-subsystem-version,${major},--minor-subsystem-version,${minor}
    -Wl,-Map=${PROJECT_BINARY_DIR}/link-maps/${file_name}.map)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/link-maps)
endfunction()
