# Every header compiles on its own: for each .hpp of the tree one generated
# .cpp includes that header and nothing else (twice, for the include guard),
# and the object library `header_check` compiles them all in the normal build.
# A header that leans on what its includer brought in first fails the build.
# New headers are found by themselves; the build directories are skipped.

function(join_header_check)
  file(GLOB top RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/*)
  set(headers "")
  foreach(entry IN LISTS top)
    set(path ${PROJECT_SOURCE_DIR}/${entry})
    if(NOT IS_DIRECTORY ${path} OR entry MATCHES "^(\\.|build)" OR path STREQUAL CMAKE_BINARY_DIR)
      continue()
    endif()
    file(GLOB_RECURSE found RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${path}/*.hpp)
    list(APPEND headers ${found})
  endforeach()

  set(sources "")
  foreach(header IN LISTS headers)
    set(source ${CMAKE_BINARY_DIR}/header_check/${header}.cpp)
    file(CONFIGURE OUTPUT ${source}
         CONTENT "#include \"${PROJECT_SOURCE_DIR}/${header}\"\n#include \"${PROJECT_SOURCE_DIR}/${header}\"\n")
    list(APPEND sources ${source})
  endforeach()

  # The headers see every library's include directories, as their includers do.
  get_property(targets GLOBAL PROPERTY JOIN_TARGETS)
  set(libraries "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "(STATIC|SHARED|OBJECT|INTERFACE)_LIBRARY$")
      list(APPEND libraries ${target})
    endif()
  endforeach()
  add_library(header_check OBJECT ${sources})
  target_link_libraries(header_check PRIVATE ${libraries} ${ARGN})
  join_target(header_check)
endfunction()
