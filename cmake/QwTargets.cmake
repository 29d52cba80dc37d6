# Shared helpers for the project's libraries and test executables.
#
# A library folder holds its sources flat; every *.cpp in it belongs to the
# library.  Units named *_CStr.cpp work on the class library's string and go
# into a companion library <Name>CStr that links Framework, so that callers
# that do not use the framework (Scan) link the library without it.

# The images that resource scripts take in: a script is compiled again when
# one of them changes (the resource compiler's own dependencies are not
# known to the build).
file(GLOB_RECURSE QW_RESOURCE_IMAGES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/Editor/res/*.bmp ${CMAKE_SOURCE_DIR}/Editor/res/*.ico
  ${CMAKE_SOURCE_DIR}/tests/*.bmp ${CMAKE_SOURCE_DIR}/tests/*.ico)

function(qw_resources_depend_on_images)
  set_property(SOURCE ${ARGN} APPEND PROPERTY OBJECT_DEPENDS ${QW_RESOURCE_IMAGES})
endfunction()

# The programs that ship (the editor and its scanner library) are loaded
# without their debug information: it moves into <file>.debug beside them,
# which debuggers and addr2line find through the image's debug link.  Left
# in, it is part of the image that the loader maps (over 20 MB for the
# editor), and Wine reads the whole image into memory of the process at
# every start.  Sections aligned to pages in the file as well let Wine map
# them from the file instead of reading them.
function(qw_ship_image target)
  target_link_options(${target} PRIVATE -Wl,--file-alignment,4096)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
            $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# With RECURSE the units in the library folder's sub-folders belong to it too
# (a library laid out in rooms, one sub-folder per concern).
function(qw_add_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "LINKS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  file(GLOB cstr_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_CStr.cpp)
  set(sources ${all_sources})
  if(cstr_sources)
    list(REMOVE_ITEM sources ${cstr_sources})
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC qw_options ${ARG_LINKS})
  else()
    # A library whose first unit has not been written yet still takes part in
    # linking, so the layer rules hold from the start.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE qw_options ${ARG_LINKS})
  endif()
  if(cstr_sources)
    add_library(${name}CStr STATIC ${cstr_sources})
    target_link_libraries(${name}CStr PUBLIC ${name} Framework)
  endif()
endfunction()

# The command that runs a test program under Wine on a desktop of its own
# (scripts/own-desktop.sh: its own display, prefix copy and wineserver), so
# that CTest runs the test programs side by side.
function(qw_test_command out exe)
  set(${out} bash ${CMAKE_SOURCE_DIR}/scripts/own-desktop.sh ${QW_WINE} $<TARGET_FILE:${exe}> PARENT_SCOPE)
endfunction()

# One GoogleTest executable per tests/<Folder>, registered with CTest as one
# entry that runs the whole executable under Wine, or as SHARDS entries that
# run a share of its tests each (GoogleTest's sharding), so that a long one
# spreads over the cores.  With RECURSE the tests in the folder's
# sub-folders belong to it too (the editor's tests mirror its concern
# folders); otherwise sub-folders hold helper programs of their own.
function(qw_add_test_exe name folder)
  cmake_parse_arguments(ARG "RECURSE" "SHARDS" "LINKS;RESOURCES;PROPERTIES" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${ARG_RESOURCES})
  if(ARG_RESOURCES)
    qw_resources_depend_on_images(${ARG_RESOURCES})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} TestSupport)
  qw_test_command(command ${name})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  foreach(index RANGE 1 ${ARG_SHARDS})
    if(ARG_SHARDS EQUAL 1)
      set(test ${name})
      set(cost 0)
    else()
      set(test ${name}_${index}of${ARG_SHARDS})
      # The shares of a long program start first, so that no long entry
      # starts last on a fresh checkout (CTest knows no times of it yet).
      set(cost 100)
    endif()
    add_test(NAME ${test} COMMAND ${command} --gtest_color=no)
    math(EXPR shard "${index} - 1")
    # Under Wine a test program that crashes can end with exit code 0: a run
    # passes only when GoogleTest itself reports it passed and nothing failed.
    set_tests_properties(${test} PROPERTIES TIMEOUT 900 COST ${cost}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}"
      PASS_REGULAR_EXPRESSION "\\[  PASSED  \\]"
      FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]"
      ${ARG_PROPERTIES})
  endforeach()
endfunction()
