# Header-only libraries from Debian's /usr/include (nlohmann-json, ...) for the tools. A native
# build finds them with their own CMake package. A cross build must not put /usr/include on its
# include path, whose glibc headers would shadow mingw's: it gets a folder of its own holding
# only a link to the library's header folder.
#   pitchcraft_header_only(PACKAGE TARGET HEADER_FOLDER DEBIAN_PACKAGE)
function(pitchcraft_header_only package target folder debian_package)
  if(TARGET ${target})
    return()
  endif()
  if(NOT CMAKE_CROSSCOMPILING)
    find_package(${package} REQUIRED)
    return()
  endif()
  if(NOT IS_DIRECTORY /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: install the Debian package ${debian_package}")
  endif()
  set(dir ${CMAKE_BINARY_DIR}/header-only/${folder})
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK /usr/include/${folder} ${dir}/${folder} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${dir})
endfunction()
