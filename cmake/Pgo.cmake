# Profile-guided optimisation. A release build with g++ first builds an instrumented copy
# of the filter in pgo/build, runs it over a long generated document of the kind word
# processors save, the fixtures and the sample (pgo/data then holds the counts of every
# branch and call), and compiles the libraries and programs with those counts: hot paths
# laid out straight and inlined, cold ones moved aside. The output is the same bytes; the
# conversion takes fewer instructions. Code the training never ran is optimised as usual
# (-fprofile-partial-training). Any change to the sources trains again, and then every
# object is compiled again: for quick edit-and-build turns, configure with
# -DRTF2HTML_PGO=OFF.
#
# The training build shares this build's include roots, so that a header's path is the
# same in both and the counts recorded for its inline functions match; object files are
# named relative to each build's own tree (-fprofile-prefix-path) for the same reason.

set(RTF2HTML_PGO_GENERATE "" CACHE PATH
    "Internal: the directory an instrumented (profile-training) build records its counts in")
mark_as_advanced(RTF2HTML_PGO_GENERATE)

# Neither a sanitizer build nor the training build itself is optimised with a profile.
set(pgo_excluded OFF)
if(RTF2HTML_SANITIZED OR RTF2HTML_PGO_GENERATE)
  set(pgo_excluded ON)
endif()
set(pgo_default OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE STREQUAL "Release" AND
   NOT pgo_excluded)
  set(pgo_default ON)
endif()
option(RTF2HTML_PGO "Optimise with the profile of a training run (g++ release builds)"
       ${pgo_default})
if(RTF2HTML_PGO)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "RTF2HTML_PGO needs g++ (configure with -DRTF2HTML_PGO=OFF)")
  endif()
  if(pgo_excluded)
    message(FATAL_ERROR "RTF2HTML_PGO is for optimised builds without sanitizers")
  endif()
endif()

if(RTF2HTML_PGO_GENERATE)
  # The instrumented build: every object counts, and the generator of the training
  # document is built beside the programs.
  add_compile_options(-fprofile-generate=${RTF2HTML_PGO_GENERATE} -fprofile-update=prefer-atomic
                      -fprofile-prefix-path=${CMAKE_BINARY_DIR})
  add_link_options(-fprofile-generate=${RTF2HTML_PGO_GENERATE})
endif()

set(RTF2HTML_PGO_DIR ${CMAKE_BINARY_DIR}/pgo)
set(RTF2HTML_PGO_STAMP ${RTF2HTML_PGO_DIR}/profile.stamp)

if(RTF2HTML_PGO)
  include(ExternalProject)
  # Under make, the training build shares the outer build's job slots.
  set(pgo_targets rtf2html rtf2html-pack rtf2html-training-document)
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(pgo_build_command $(MAKE) ${pgo_targets})
  else()
    cmake_host_system_information(RESULT pgo_jobs QUERY NUMBER_OF_LOGICAL_CORES)
    set(pgo_build_command ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel ${pgo_jobs}
                          --target ${pgo_targets})
  endif()
  set(pgo_build ${RTF2HTML_PGO_DIR}/build)
  set(pgo_programs ${pgo_build}/rtf2html ${pgo_build}/rtf2html-pack
                   ${pgo_build}/rtf2html-training-document)
  ExternalProject_Add(rtf2html_pgo_build
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${pgo_build}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
               -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
               -DRTF2HTML_PGO=OFF
               -DRTF2HTML_PGO_GENERATE=${RTF2HTML_PGO_DIR}/data
               -DRTF2HTML_INCLUDE_ROOT=${RTF2HTML_INCLUDE_ROOT}
               -DRTF2HTML_ALLOCATOR=${RTF2HTML_ALLOCATOR}
               -DRTF2HTML_STATIC_DEPS=${RTF2HTML_STATIC_DEPS}
               -DRTF2HTML_BENCH=OFF
    BUILD_COMMAND ${pgo_build_command}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${pgo_programs})
  add_custom_command(
    OUTPUT ${RTF2HTML_PGO_STAMP}
    COMMAND ${CMAKE_COMMAND} -DDATA=${RTF2HTML_PGO_DIR}/data -DRUN=${RTF2HTML_PGO_DIR}/run
            -DBUILD=${pgo_build} -DSOURCE=${CMAKE_SOURCE_DIR} -DSTAMP=${RTF2HTML_PGO_STAMP}
            -P ${CMAKE_SOURCE_DIR}/cmake/PgoTrain.cmake
    DEPENDS rtf2html_pgo_build ${pgo_programs} ${CMAKE_SOURCE_DIR}/cmake/PgoTrain.cmake
    COMMENT "Training run of the instrumented filter (profile-guided build)"
    VERBATIM)
  add_custom_target(rtf2html_pgo_profile DEPENDS ${RTF2HTML_PGO_STAMP})
endif()

# Compiles target (and the sources listed) with the training's counts, after the training.
function(rtf2html_profile_use target)
  if(NOT RTF2HTML_PGO)
    return()
  endif()
  # A source of the libraries that the filter does not link leaves no counts.
  target_compile_options(${target} PRIVATE -fprofile-use=${RTF2HTML_PGO_DIR}/data
                         -fprofile-partial-training -fprofile-prefix-path=${CMAKE_BINARY_DIR}
                         -Wno-missing-profile)
  add_dependencies(${target} rtf2html_pgo_profile)
  if(ARGN)
    set_source_files_properties(${ARGN} PROPERTIES OBJECT_DEPENDS ${RTF2HTML_PGO_STAMP})
  endif()
endfunction()
