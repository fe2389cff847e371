# The release for the game's players: PITCHCRAFT_RELEASE_ZIP (dist/Pitchcraft-<version>-
# windows-x86.zip) with the DLL, pitchcraft-sim.exe, the record's layout and a short
# README.txt, in one folder of the zip's name.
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
# For scripts/package.sh, which prints the zip's path.
file(WRITE ${CMAKE_BINARY_DIR}/release-zip.txt "PITCHCRAFT_RELEASE_ZIP=${PITCHCRAFT_RELEASE_ZIP}\n")
