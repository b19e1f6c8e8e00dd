# zq_add_test(NAME name SOURCES ... LIBS ...)
# One GoogleTest executable per unit; every test runs in a machine of its own (see
# platform/machine), so tests may run in parallel.
function(zq_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} zq_testsupport GTest::gtest GTest::gtest_main GTest::gmock)
  if(NOT T_TIMEOUT)
    # Only a net for a test that hangs: a busy machine makes the real road slow.
    set(T_TIMEOUT 600)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
endfunction()
