# Settings every target of the project shares. They are applied per target, never globally,
# so third-party code built in the same tree (GoogleTest) keeps its own flags.

set(PITCHCRAFT_SANITIZE "" CACHE STRING
    "Sanitizers for the project's targets, as for -fsanitize= (address,undefined or thread); empty for none")

function(pitchcraft_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra
    # No fused multiply-add: Linux, Windows and WebAssembly builds must compute the same floats.
    -ffp-contract=off)
  if(PITCHCRAFT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
    # SSE arithmetic instead of the x87 unit, whose 80-bit registers round differently.
    target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
  endif()
  if(PITCHCRAFT_WASM)
    # WebAssembly's 128-bit vectors, which current browsers and node run: the placement
    # searches' lanes use them (12 % faster steps); their float operations round as scalar ones.
    target_compile_options(${target} PRIVATE -msimd128)
  endif()
  if(PITCHCRAFT_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=${PITCHCRAFT_SANITIZE}
      -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=${PITCHCRAFT_SANITIZE})
  endif()
endfunction()
