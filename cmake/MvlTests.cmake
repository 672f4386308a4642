# mvl_tests(PREFIX p LIBS ... [TIMEOUT s] [ENVIRONMENT var=value...] [SEPARATE file...]
#           [UNSANITIZED file...] [PROGRAMS var]):
# the *_test.cpp of the calling folder as GoogleTest programs linked with the
# given libraries. The files share one program, <prefix>_tests, compiled in unity
# batches; a file that registers a global test environment (itself or through a
# header of the folder) gets a program of its own, <prefix>_<file>, because an
# environment runs for every test of its program; so does a file named in
# SEPARATE (without .cpp). A file named in UNSANITIZED has tests that only run
# without the sanitizers: it gets a program of its own labelled "unsanitized",
# and a build with MVL_ONLY_UNSANITIZED builds and runs only such programs.
# PROGRAMS names a variable that receives the folder's programs. When
# MVL_TEST_SCOPE (a regular expression over prefixes) is set, programs of other
# folders are not built by default and not run.

# Test files compiled as one translation unit: most of a test file's time goes
# to instantiating and generating GoogleTest and std code that such a batch
# shares. mvl_unity_groups.py keeps files that declare a name in common apart.
set(MVL_TEST_UNITY_BATCH 8 CACHE STRING "Test files per unity batch (0: no unity batches)")
find_program(MVL_PYTHON3 python3 HINTS /usr/bin)

# Test programs compile without optimisation: their time goes into the firmware they
# call, which keeps the build's level, while optimising the instrumented test bodies
# (Google Test's assertions) took three times as long to compile under the sanitizers.
set(MVL_TEST_OPTIMIZE -O0 CACHE STRING "Optimisation option of the test programs' own files")

# One precompiled header for every test program: GoogleTest, GoogleMock and the
# std headers most test files use. Its host is an executable so that it is
# compiled with the test programs' flags (-fPIE), which GCC requires of a PCH.
function(mvl_test_pch_host)
  if(TARGET mvl_test_pch)
    return()
  endif()
  # Test headers that register an environment, for the files that include them.
  file(GLOB_RECURSE headers ${PROJECT_SOURCE_DIR}/firmware/*.h ${PROJECT_SOURCE_DIR}/shim/*.h
       ${PROJECT_SOURCE_DIR}/tools/*.h)
  list(FILTER headers INCLUDE REGEX "/tests/")
  set(env_headers "")
  foreach(h ${headers})
    file(READ ${h} text)
    if(text MATCHES "AddGlobalTestEnvironment")
      get_filename_component(name ${h} NAME)
      list(APPEND env_headers ${name})
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY MVL_TEST_ENV_HEADERS ${env_headers})
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/mvl_test_pch.cpp CONTENT "// Host of the test programs' precompiled header.\n")
  add_executable(mvl_test_pch EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/mvl_test_pch.cpp)
  target_link_libraries(mvl_test_pch PRIVATE GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_options(mvl_test_pch PRIVATE -Winvalid-pch ${MVL_TEST_OPTIMIZE})
  target_precompile_headers(mvl_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
    <filesystem> <fstream> <functional> <map> <memory> <mutex> <set> <sstream> <string>
    <thread> <vector>)
endfunction()

function(mvl_tests)
  cmake_parse_arguments(T "" "PREFIX;TIMEOUT;PROGRAMS" "LIBS;ENVIRONMENT;SEPARATE;UNSANITIZED" ${ARGN})
  mvl_test_pch_host()
  set(folder_in_scope TRUE)
  if(MVL_TEST_SCOPE AND NOT T_PREFIX MATCHES "${MVL_TEST_SCOPE}")
    set(folder_in_scope FALSE)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  get_property(env_headers GLOBAL PROPERTY MVL_TEST_ENV_HEADERS)
  set(shared "")
  set(programs "")
  foreach(src ${tests})
    file(READ ${src} text)
    get_filename_component(base ${src} NAME_WE)
    set(own FALSE)
    if(base IN_LIST T_SEPARATE OR base IN_LIST T_UNSANITIZED)
      set(own TRUE)
    endif()
    if(text MATCHES "AddGlobalTestEnvironment")
      set(own TRUE)
    endif()
    # So does a file whose namespace-scope initialisers act when the program starts
    # (an initialiser lambda wiring signal routes to a fake, a process type or an
    # instance set of its own): in a shared program they would act on every test.
    if(text MATCHES "\n(static )?(const )?(bool|int|auto) [A-Za-z_]+ = \\[[&=]?\\] *(\\(\\))? *{"
       OR text MATCHES "\n(const )?xInstanceSet " OR text MATCHES "\nxProcessType ")
      set(own TRUE)
    endif()
    foreach(h ${env_headers})
      string(REPLACE "." "\\." h "${h}")
      if(text MATCHES "#include \"([^\"]*/)?${h}\"")
        set(own TRUE)
      endif()
    endforeach()
    if(own)
      list(APPEND programs ${T_PREFIX}_${base})
      set(sources_${T_PREFIX}_${base} ${src})
    else()
      list(APPEND shared ${src})
    endif()
  endforeach()
  if(shared)
    list(APPEND programs ${T_PREFIX}_tests)
    set(sources_${T_PREFIX}_tests ${shared})
  endif()

  set(env "MVL_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp" ${T_ENVIRONMENT})
  set(timeout "")
  if(T_TIMEOUT)
    set(timeout TIMEOUT ${T_TIMEOUT})
  endif()
  set(unsanitized "")
  foreach(base ${T_UNSANITIZED})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${base}.cpp)
      message(FATAL_ERROR "mvl_tests: UNSANITIZED names ${base}, which is no test file here")
    endif()
    list(APPEND unsanitized ${T_PREFIX}_${base})
  endforeach()
  foreach(exe ${programs})
    set(labels "")
    if(exe IN_LIST unsanitized)
      set(labels LABELS unsanitized)
    endif()
    set(in_scope ${folder_in_scope})
    if(MVL_ONLY_UNSANITIZED)
      set(in_scope FALSE)
      if(exe IN_LIST unsanitized)
        set(in_scope TRUE)
      endif()
    endif()
    if(in_scope)
      add_executable(${exe} ${sources_${exe}})
    else()
      add_executable(${exe} EXCLUDE_FROM_ALL ${sources_${exe}})
    endif()
    target_link_libraries(${exe} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    # A unity batch includes the test files, so GCC takes their fixtures in the
    # anonymous namespace for types of a header.
    target_compile_options(${exe} PRIVATE -Winvalid-pch -Wno-subobject-linkage ${MVL_TEST_OPTIMIZE})
    target_precompile_headers(${exe} REUSE_FROM mvl_test_pch)
    list(LENGTH sources_${exe} n)
    if(n GREATER 1 AND MVL_TEST_UNITY_BATCH GREATER 0 AND MVL_PYTHON3)
      execute_process(COMMAND ${MVL_PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/mvl_unity_groups.py
                        ${MVL_TEST_UNITY_BATCH} ${sources_${exe}}
                      OUTPUT_VARIABLE groups OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      foreach(src group IN ZIP_LISTS sources_${exe} groups)
        set_source_files_properties(${src} PROPERTIES MVL_UNITY_GROUP ${group})
      endforeach()
      mvl_unity_groups(${exe})
    endif()
    if(in_scope)
      # A parameterised test is named by its suite's name generator alone: the
      # printed parameter does not go into the name.
      gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES ${timeout} ${labels})
      # Checked in the plain build, where a program starts in a fraction of the time.
      if(MVL_PYTHON3 AND NOT MVL_SANITIZE)
        add_custom_command(TARGET ${exe} POST_BUILD
                           COMMAND ${MVL_PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/mvl_check_test_names.py
                                   $<TARGET_FILE:${exe}>
                           VERBATIM)
      endif()
      # The discovery passes its properties on element by element, so a list
      # value (more than one variable) would fall apart into stray properties:
      # the environment is set on the discovered tests by a script run after it.
      set(env_script ${CMAKE_CURRENT_BINARY_DIR}/${exe}_environment.cmake)
      set(env_text "if(${exe}_TESTS)\n  set_tests_properties(\${${exe}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\nendif()\n")
      set(env_old "")
      if(EXISTS ${env_script})
        file(READ ${env_script} env_old)
      endif()
      if(NOT env_old STREQUAL env_text)
        file(WRITE ${env_script} "${env_text}")
      endif()
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_script})
    endif()
  endforeach()
  if(T_PROGRAMS)
    set(${T_PROGRAMS} ${programs} PARENT_SCOPE)
  endif()
endfunction()
