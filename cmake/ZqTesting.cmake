# zq_add_test(NAME name SOURCES ... LIBS ... [LIBREOFFICE])
# One GoogleTest executable per unit; every test runs in a machine of its own (see
# platform/machine), so tests may run in parallel. LIBREOFFICE marks tests that start
# LibreOffice: each counts as two of `ctest -j`'s slots, as LibreOffice keeps more than one
# core busy while it starts, and a machine given more starts at once than it has cores
# takes minutes for each.
function(zq_add_test)
  cmake_parse_arguments(T "LIBREOFFICE" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  set(processors 1)
  if(T_LIBREOFFICE)
    set(processors 2)
    list(APPEND T_LABELS libreoffice)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} zq_testsupport GTest::gtest GTest::gtest_main GTest::gmock)
  if(NOT T_TIMEOUT)
    # Only a net for a test that hangs: a busy machine makes the real road slow.
    set(T_TIMEOUT 600)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}" PROCESSORS ${processors})
endfunction()
