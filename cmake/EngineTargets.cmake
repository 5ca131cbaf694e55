# Shared helpers for the project's own targets.

# Our code builds warning-free; third-party headers come in as SYSTEM and do not count.
# Warnings are errors only where ENGINE_WARNINGS_AS_ERRORS is on (top-level builds and CI).
function(engine_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ENGINE_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# engine_add_driver(NAME name SOURCES ... [PRIVATE_LIBS ...] [DEPENDENCY package])
# engine_<name>, alias engine::<name>: one static library with the engine core, the runtime,
# the text layer, the window front end and this driver, so that a game links one target and
# link order cannot matter. A program that links two drivers is refused: at generate time
# (ENGINE_DRIVER_LINK_EXACTLY_ONE must agree across a target's dependencies) and at link
# time (each driver's object defines one shared name, and its link option forces that
# object in).
function(engine_add_driver)
  cmake_parse_arguments(D "" "NAME;DEPENDENCY" "SOURCES;PRIVATE_LIBS" ${ARGN})
  set(target engine_${D_NAME})
  add_library(${target} STATIC ${D_SOURCES}
    $<TARGET_OBJECTS:engine_core> $<TARGET_OBJECTS:engine_runtime>
    $<TARGET_OBJECTS:engine_text> $<TARGET_OBJECTS:engine_window>)
  add_library(engine::${D_NAME} ALIAS ${target})
  target_link_libraries(${target} PUBLIC engine_api Threads::Threads
    PRIVATE engine_window engine_text engine_runtime ${D_PRIVATE_LIBS})
  target_link_options(${target} INTERFACE "LINKER:--undefined=engine_driver_${D_NAME}_linked")
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${D_NAME}
    INTERFACE_ENGINE_DRIVER_LINK_EXACTLY_ONE ${D_NAME}
    COMPATIBLE_INTERFACE_STRING ENGINE_DRIVER_LINK_EXACTLY_ONE)
  set_property(TARGET ${target} APPEND PROPERTY EXPORT_PROPERTIES ENGINE_DRIVER_LINK_EXACTLY_ONE)
  engine_warnings(${target})
endfunction()

# engine_test(NAME name LABEL unit|window|e2e|... [TIMEOUT seconds] [ONE_PROCESS]
#             SOURCES ... [LIBS ...])
# One GoogleTest executable; every test case runs in its own process, so window tests each
# get a fresh window and death tests a fresh runtime. ONE_PROCESS makes the whole binary one
# CTest test instead, run as it is: for game tests, whose cases share one process.
function(engine_test)
  cmake_parse_arguments(T "ONE_PROCESS" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  engine_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} engine_internal_headers
    GTest::gtest GTest::gtest_main Threads::Threads)
  if(T_ONE_PROCESS)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
  else()
    gtest_discover_tests(${T_NAME}
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()
