# Shared helpers for the project's own targets.

# Our code builds warning-free; third-party headers come in as SYSTEM and do not count.
function(engine_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# engine_test(NAME name LABEL unit|window|e2e [TIMEOUT seconds] SOURCES ... [LIBS ...])
# One GoogleTest executable; every test case runs in its own process, so window tests each
# get a fresh window and death tests a fresh runtime.
function(engine_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  engine_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
endfunction()
