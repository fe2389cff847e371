# Presets that use another preset's build folder (PITCHCRAFT_NATIVE_TESTS, PITCHCRAFT_SHIPPED_DLL and
# PITCHCRAFT_WASM_BUILD name one) build what they need of it themselves, so that every preset of
# CMakePresets.json builds alone on a fresh clone. A script that built the other preset first
# finds it up to date: ninja does nothing there, and nothing is built twice.
option(PITCHCRAFT_BUILD_OTHER_PRESETS "Build what this preset uses of the other presets' build folders" ON)

# pitchcraft_other_preset(FOLDER [ALL] TARGETS target... [BYPRODUCTS file...]): FOLDER's preset
# builds TARGETS, for every build of this tree (ALL) or for the rules that need its BYPRODUCTS.
# A folder outside build/ is one a user configured themselves, and theirs to build.
function(pitchcraft_other_preset folder)
  cmake_parse_arguments(arg "ALL" "" "TARGETS;BYPRODUCTS" ${ARGN})
  if(NOT PITCHCRAFT_BUILD_OTHER_PRESETS OR NOT folder)
    return()
  endif()
  get_filename_component(parent ${folder} DIRECTORY)
  get_filename_component(preset ${folder} NAME)
  if(NOT parent STREQUAL "${PROJECT_SOURCE_DIR}/build")
    return()
  endif()
  set(target pitchcraft_preset_${preset})
  set(all)
  if(arg_ALL)
    set(all ALL)
  endif()
  list(JOIN arg_TARGETS "," targets)
  add_custom_target(${target} ${all}
    COMMAND ${CMAKE_COMMAND} -DPRESET=${preset} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DTARGETS=${targets}
            -P ${PROJECT_SOURCE_DIR}/cmake/BuildPreset.cmake
    BYPRODUCTS ${arg_BYPRODUCTS}
    USES_TERMINAL
    COMMENT "Building ${targets} of the ${preset} preset"
    VERBATIM)
  # One other build at a time, in the order they were named: two ninjas in one folder would
  # spoil each other's work, and a preset named later may build one named before (the wasm
  # preset builds linux-debug).
  get_property(last GLOBAL PROPERTY pitchcraft_last_other_preset)
  if(last)
    add_dependencies(${target} ${last})
  endif()
  set_property(GLOBAL PROPERTY pitchcraft_last_other_preset ${target})
endfunction()
