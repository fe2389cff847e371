# The release for the game's players: dist/Pitchcraft-<version>-windows-x86.zip with the DLL,
# pitchcraft-sim.exe, the record's layout and a short README.txt, in one folder of that name.
set(PITCHCRAFT_RELEASE_NAME Pitchcraft-${PROJECT_VERSION}-windows-x86)
set(PITCHCRAFT_RELEASE_ZIP ${PROJECT_SOURCE_DIR}/dist/${PITCHCRAFT_RELEASE_NAME}.zip)
set(stage ${CMAKE_BINARY_DIR}/release)
file(MAKE_DIRECTORY ${stage})
configure_file(${PROJECT_SOURCE_DIR}/cmake/release-README.txt.in ${CMAKE_BINARY_DIR}/release-README.txt @ONLY
  NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT ${PITCHCRAFT_RELEASE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}/${PITCHCRAFT_RELEASE_NAME}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/${PITCHCRAFT_RELEASE_NAME}/docs ${PROJECT_SOURCE_DIR}/dist
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:pitchcraft> $<TARGET_FILE:pitchcraft-sim>
          ${stage}/${PITCHCRAFT_RELEASE_NAME}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/release-README.txt ${stage}/${PITCHCRAFT_RELEASE_NAME}/README.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/record.md ${stage}/${PITCHCRAFT_RELEASE_NAME}/docs
  COMMAND ${CMAKE_COMMAND} -E rm -f ${PITCHCRAFT_RELEASE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${PITCHCRAFT_RELEASE_ZIP} --format=zip ${PITCHCRAFT_RELEASE_NAME}
  WORKING_DIRECTORY ${stage}
  DEPENDS pitchcraft pitchcraft-sim ${CMAKE_BINARY_DIR}/release-README.txt ${PROJECT_SOURCE_DIR}/docs/record.md
  COMMENT "Packing ${PITCHCRAFT_RELEASE_ZIP}"
  VERBATIM)
add_custom_target(release_zip DEPENDS ${PITCHCRAFT_RELEASE_ZIP})
