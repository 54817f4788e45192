# freight_add_test(NAME name SOURCES ... LIBS ... [POSTGRES])
# A GoogleTest executable run by ctest, offscreen for Qt. POSTGRES: needs the throwaway
# PostgreSQL cluster that the `pg` fixture starts (FREIGHT_TEST_PG_FILE names the file holding its conninfo;
# tests/pg/PgTestDb.h makes a fresh database on it).
# A program that skipped cases and failed none exits 77 (tests/TestRun.h) and ctest shows it as
# skipped; so every program ends through freight_test::runAllTests() or links freight_test_main.
add_library(freight_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp)
target_link_libraries(freight_test_main PUBLIC GTest::gtest)
target_include_directories(freight_test_main PRIVATE ${CMAKE_CURRENT_LIST_DIR})

function(freight_add_test)
  cmake_parse_arguments(T "POSTGRES" "NAME" "SOURCES;LIBS" ${ARGN})
  if("GTest::gtest_main" IN_LIST T_LIBS)
    message(FATAL_ERROR "${T_NAME}: link freight_test_main, not GTest::gtest_main, so skipped cases show as skipped")
  endif()
  foreach(src ${T_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE)
    set(bare "")
    if(EXISTS ${abs})
      file(STRINGS ${abs} bare REGEX "return RUN_ALL_TESTS\\(|= RUN_ALL_TESTS\\(")
    endif()
    if(bare)
      message(FATAL_ERROR "${src}: end with freight_test::runAllTests() (tests/TestRun.h), not RUN_ALL_TESTS(), so skipped cases show as skipped")
    endif()
  endforeach()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Qt6::Core)
  # Shared test helpers such as "pg/PgTestDb.h" (header-only, libpq).
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(T_POSTGRES)
    target_link_libraries(${T_NAME} PRIVATE PkgConfig::LIBPQ)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE FREIGHT_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             FREIGHT_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env "QT_QPA_PLATFORM=offscreen")
  if(T_POSTGRES)
    list(APPEND env "FREIGHT_TEST_PG_FILE=${CMAKE_BINARY_DIR}/pg-test-cluster/conninfo")
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED pg RESOURCE_LOCK pgcluster)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600 SKIP_RETURN_CODE 77)
endfunction()
