# How every target of the project is built and every test labelled.
#
#   add_library(name ...) / add_executable(name ...)
#   join_target(name)                       # the project's warnings
#   join_gtest(name LABEL [PROPERTY value ...])  # a GoogleTest executable's cases
#
# The labels are unit, program, screen, fuzz and package: `ctest -L unit`
# runs the rule and reader tables alone, `ctest -LE screen` everything but
# the terminal tests. join_check_targets() at the end of the top-level list
# stops the configure step when a target was left without join_target().

option(JOIN_ASSERTIONS "Check the standard library's preconditions (bounds, non-empty) at run time" OFF)
option(JOIN_WERROR "Treat compiler warnings as errors (the dev, sanitize and fuzz presets turn it on)" OFF)

add_library(join_warnings INTERFACE)
target_compile_options(join_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wold-style-cast -Wcast-qual -Wformat=2 -Wimplicit-fallthrough -Wnull-dereference)
if(JOIN_WERROR)
  target_compile_options(join_warnings INTERFACE -Werror)
endif()
if(JOIN_ASSERTIONS)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 at -O3 reports std::string appends as overlapping copies (a known false positive).
  target_compile_options(join_warnings INTERFACE -Wno-restrict)
endif()

function(join_target name)
  get_target_property(type ${name} TYPE)
  # A header-only (INTERFACE) library compiles nothing of its own: its
  # headers take the warnings in the targets that include them.
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} PRIVATE join_warnings)
  endif()
  set_property(GLOBAL APPEND PROPERTY JOIN_TARGETS ${name})
endfunction()

function(join_gtest name label)
  gtest_discover_tests(${name} PROPERTIES LABELS ${label} ${ARGN})
endfunction()

function(_join_collect_targets dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _join_collect_targets(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(join_check_targets)
  _join_collect_targets(${PROJECT_SOURCE_DIR} all)
  get_property(joined GLOBAL PROPERTY JOIN_TARGETS)
  foreach(target IN LISTS all)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY)$"
       AND NOT target IN_LIST joined)
      message(FATAL_ERROR "target ${target} is built without the project's warnings: "
                          "add join_target(${target}) after it")
    endif()
  endforeach()
endfunction()

# join_headers(target folder)
#
# One include root for the whole tree: every include names its folder
# ("rules/length_rule.hpp"). A library makes its own folder visible, and only
# to what links it: its root is a directory of the build holding one link,
# FOLDER -> the source folder, so a target sees the headers of the libraries
# it links and no others.
function(join_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  elseif(type STREQUAL "EXECUTABLE" OR type STREQUAL "MODULE_LIBRARY")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
