# The release for the game's players and script writers: PITCHCRAFT_RELEASE_ZIP (dist/Pitchcraft-
# <version>-windows-x86.zip), one folder of the zip's name with the DLL, pitchcraft-sim.exe,
# play.html of the WebAssembly build (PITCHCRAFT_WASM_BUILD), a sample replay.html that the
# program plays under wine, the guide, the example host, the licence, the notices, the changelog
# and README.txt. cmake/pack_release.sh packs it the same way every time.
set(PITCHCRAFT_WASM_BUILD "" CACHE PATH "The build tree of the wasm preset, whose play.html goes into the release")
if(NOT PITCHCRAFT_WASM_BUILD)
  message(FATAL_ERROR "PITCHCRAFT_WASM_BUILD must name the wasm preset's build tree (the windows preset sets it)")
endif()
find_program(PITCHCRAFT_WINE wine REQUIRED)
find_program(PITCHCRAFT_ZIP zip REQUIRED)

# The commit's time dates every file of the zip; looked up at every build, as the commit may move.
set(info ${CMAKE_BINARY_DIR}/release-commit.txt)
add_custom_target(pitchcraft_release_commit
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION} -DINFO=${info}
          -P ${PROJECT_SOURCE_DIR}/cmake/BuildCommit.cmake
  BYPRODUCTS ${info}
  VERBATIM)

# A seeded match played by the program being shipped, in a wine prefix of this build tree.
set(sample ${CMAKE_BINARY_DIR}/release-sample)
add_custom_command(OUTPUT ${sample}/replay.html
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${sample}
  COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
          WINEDLLOVERRIDES=mscoree,mshtml= ${PITCHCRAFT_WINE} $<TARGET_FILE:pitchcraft-sim> play --seed 7 --end-mode 2
          --quiet --out ${sample}
  DEPENDS pitchcraft pitchcraft-sim
  COMMENT "Playing the release's sample match under wine"
  VERBATIM)

configure_file(${PROJECT_SOURCE_DIR}/cmake/release-README.txt.in ${CMAKE_BINARY_DIR}/release-README.txt @ONLY)
set(files
  Pitchcraft.dll=$<TARGET_FILE:pitchcraft>
  pitchcraft-sim.exe=$<TARGET_FILE:pitchcraft-sim>
  play.html=${PITCHCRAFT_WASM_BUILD}/play.html
  replay.html=${sample}/replay.html
  README.txt=${CMAKE_BINARY_DIR}/release-README.txt
  LICENSE.txt=${PROJECT_SOURCE_DIR}/LICENSE
  THIRD-PARTY-NOTICES.txt=${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt
  CHANGELOG.md=${PROJECT_SOURCE_DIR}/CHANGELOG.md
  docs/host.md=${PROJECT_SOURCE_DIR}/docs/host.md
  docs/record.md=${PROJECT_SOURCE_DIR}/docs/record.md
  docs/recording.md=${PROJECT_SOURCE_DIR}/docs/recording.md
  examples/host.c=${PROJECT_SOURCE_DIR}/examples/host.c)
set(inputs ${files})
list(TRANSFORM inputs REPLACE "^[^=]*=" "")
list(FILTER inputs EXCLUDE REGEX "TARGET_FILE")
add_custom_command(OUTPUT ${PITCHCRAFT_RELEASE_ZIP}
  COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/pack_release.sh ${PITCHCRAFT_RELEASE_ZIP} ${PITCHCRAFT_RELEASE_NAME} ${info}
          ${CMAKE_BINARY_DIR}/release ${files}
  DEPENDS pitchcraft pitchcraft-sim ${inputs} ${info} ${PROJECT_SOURCE_DIR}/cmake/pack_release.sh
  COMMENT "Packing ${PITCHCRAFT_RELEASE_ZIP}"
  VERBATIM)
add_custom_target(release_zip DEPENDS ${PITCHCRAFT_RELEASE_ZIP})
add_dependencies(release_zip pitchcraft_release_commit)
# For scripts/package.sh, which prints the zip's path.
file(WRITE ${CMAKE_BINARY_DIR}/release-zip.txt "PITCHCRAFT_RELEASE_ZIP=${PITCHCRAFT_RELEASE_ZIP}\n")
