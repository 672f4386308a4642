# mvl_tests(LIBS ...): one GoogleTest program per *_test.cpp in the calling folder,
# named <folder-prefix>_<file>, linked with the given libraries. When
# MVL_TEST_SCOPE (a regular expression over prefixes) is set, programs of other
# folders are not built by default and not run.
function(mvl_tests)
  cmake_parse_arguments(T "" "PREFIX" "LIBS" ${ARGN})
  set(in_scope TRUE)
  if(MVL_TEST_SCOPE AND NOT T_PREFIX MATCHES "${MVL_TEST_SCOPE}")
    set(in_scope FALSE)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(base ${src} NAME_WE)
    set(exe ${T_PREFIX}_${base})
    if(in_scope)
      add_executable(${exe} ${src})
    else()
      add_executable(${exe} EXCLUDE_FROM_ALL ${src})
    endif()
    target_link_libraries(${exe} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    if(in_scope)
      gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "MVL_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
    endif()
  endforeach()
endfunction()
