# Builds targets of another preset (cmake/OtherPresets.cmake): configures it when it has no
# build folder yet (cmake --build reconfigures a configured one when its lists change).
# Usage: cmake -DPRESET=name -DSOURCE_DIR=dir -DTARGETS=a,b -P BuildPreset.cmake
# PITCHCRAFT_JOBS in the environment bounds the jobs, as in the project's scripts.
string(REPLACE "," ";" targets "${TARGETS}")
if(NOT EXISTS "${SOURCE_DIR}/build/${PRESET}/CMakeCache.txt")
  execute_process(COMMAND ${CMAKE_COMMAND} --preset ${PRESET} WORKING_DIRECTORY "${SOURCE_DIR}"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
set(jobs)
if(DEFINED ENV{PITCHCRAFT_JOBS})
  set(jobs --parallel $ENV{PITCHCRAFT_JOBS})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build --preset ${PRESET} --target ${targets} ${jobs}
                WORKING_DIRECTORY "${SOURCE_DIR}" COMMAND_ERROR_IS_FATAL ANY)
