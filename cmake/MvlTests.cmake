# mvl_tests(LIBS ...): one GoogleTest program per *_test.cpp in the calling folder,
# named <folder-prefix>_<file>, linked with the given libraries.
function(mvl_tests)
  cmake_parse_arguments(T "" "PREFIX" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(base ${src} NAME_WE)
    set(exe ${T_PREFIX}_${base})
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "MVL_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
  endforeach()
endfunction()
