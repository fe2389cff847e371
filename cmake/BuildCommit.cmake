# The commit a build is made from, for pitchcraft-sim --version and the release's file dates:
# PITCHCRAFT_COMMIT from the environment when set (a tree without git, or a copy of one), else
# git's HEAD with "-modified" when tracked files differ from it, else "unknown"; and its time,
# SOURCE_DATE_EPOCH from the environment or the commit's. Written only when they change, so
# that nothing is rebuilt for an unchanged commit.
#   cmake -DSOURCE_DIR=... -DVERSION=... [-DHEADER=file.h] [-DINFO=file.txt] -P BuildCommit.cmake
if(DEFINED ENV{PITCHCRAFT_COMMIT})
  set(commit "$ENV{PITCHCRAFT_COMMIT}")
else()
  execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
    OUTPUT_VARIABLE commit RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(failed)
    set(commit unknown)
  else()
    execute_process(COMMAND git -C "${SOURCE_DIR}" diff --quiet HEAD -- RESULT_VARIABLE modified ERROR_QUIET)
    if(modified)
      string(APPEND commit "-modified")
    endif()
  endif()
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(failed OR NOT epoch)
    set(epoch 315532800)  # 1980-01-01, the earliest time a zip entry holds
  endif()
endif()

function(write_if_changed file text)
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${text}")
endfunction()

if(HEADER)
  write_if_changed("${HEADER}" "// Written by cmake/BuildCommit.cmake.\n#pragma once\n#define PITCHCRAFT_BUILD_VERSION \"${VERSION}\"\n#define PITCHCRAFT_BUILD_COMMIT \"${commit}\"\n")
endif()
if(INFO)
  write_if_changed("${INFO}" "${commit}\n${epoch}\n")
endif()
