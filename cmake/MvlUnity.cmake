# Unity (jumbo) builds of the firmware modules, the shim libraries and the tools'
# libraries: each batch of sources is one compilation, so the shared headers are
# parsed once per batch instead of once per file. Test programs are not affected.
# Off with -DMVL_UNITY_BUILD=OFF or -DCMAKE_UNITY_BUILD=OFF (finer incremental rebuilds).
if(DEFINED CMAKE_UNITY_BUILD AND NOT CMAKE_UNITY_BUILD)
  set(mvl_unity_default OFF)
else()
  set(mvl_unity_default ON)
endif()
option(MVL_UNITY_BUILD "Compile the non-test libraries in unity batches" ${mvl_unity_default})
set(MVL_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch of the non-test libraries")

# mvl_unity(TARGET...): builds each TARGET in batches when unity builds are on.
function(mvl_unity)
  if(NOT MVL_UNITY_BUILD)
    return()
  endif()
  foreach(t ${ARGN})
    set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MVL_UNITY_BATCH_SIZE})
  endforeach()
endfunction()

# mvl_unity_libraries(DIR): mvl_unity for every library of DIR and its subfolders
# but the tests/ folders (the test build is set up in MvlTests.cmake).
function(mvl_unity_libraries dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC|SHARED|OBJECT)_LIBRARY$")
      mvl_unity(${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${subdirs})
    if(NOT d MATCHES "/tests$")
      mvl_unity_libraries(${d})
    endif()
  endforeach()
endfunction()

# mvl_unity_apart(FILE...): FILEs (relative to the calling folder) are compiled on
# their own: their file-local names (static or anonymous-namespace helpers and
# constants, macros) meet those of other files of their library, or they include
# headers that cannot share a compilation with the others'.
function(mvl_unity_apart)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
