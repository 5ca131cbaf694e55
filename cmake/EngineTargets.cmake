# Shared helpers for the project's own targets.

# Our code builds warning-free; third-party headers come in as SYSTEM and do not count.
# Warnings are errors only where ENGINE_WARNINGS_AS_ERRORS is on (top-level builds and CI).
function(engine_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ENGINE_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# engine_add_driver(NAME name SOURCES ... [PRIVATE_LIBS ...] [DEPENDENCY package...]
#                   [PKG_CONFIG_REQUIRES module...] [PKG_CONFIG_LIBS "flags"])
# engine_<name>: one static library with the engine core, the runtime, the text layer, the
# window and sound front ends and this driver. engine::<name>, what games link, brings that
# archive in whole, so a game links one target and link order cannot matter: a game library
# listed after the driver still finds every engine call. A program that links two drivers is
# refused: at generate time (ENGINE_DRIVER_LINK_EXACTLY_ONE must agree across a target's
# dependencies) and at link time (each driver's object defines one shared name, and its link
# option forces that object in). DEPENDENCY lists the packages that an installed driver's
# users find again (find_dependency), PKG_CONFIG_REQUIRES their pkg-config modules, and
# PKG_CONFIG_LIBS the driver's own link flags for its pkg-config module.
function(engine_add_driver)
  cmake_parse_arguments(D "" "NAME;PKG_CONFIG_LIBS"
    "SOURCES;PRIVATE_LIBS;DEPENDENCY;PKG_CONFIG_REQUIRES" ${ARGN})
  set(target engine_${D_NAME})
  add_library(${target} STATIC ${D_SOURCES}
    $<TARGET_OBJECTS:engine_core> $<TARGET_OBJECTS:engine_runtime>
    $<TARGET_OBJECTS:engine_text> $<TARGET_OBJECTS:engine_draw>
    $<TARGET_OBJECTS:engine_files> $<TARGET_OBJECTS:engine_window>
    $<TARGET_OBJECTS:engine_audio>)
  # The object libraries are inside the archive; only the build tree knows them.
  target_link_libraries(${target} PUBLIC engine_api Threads::Threads
    PRIVATE $<BUILD_INTERFACE:engine_window> $<BUILD_INTERFACE:engine_text>
      $<BUILD_INTERFACE:engine_draw> $<BUILD_INTERFACE:engine_files>
      $<BUILD_INTERFACE:engine_runtime> $<BUILD_INTERFACE:engine_audio> ${D_PRIVATE_LIBS})
  if(WIN32)
    # The runtime's and the files' system libraries on Windows (platform/runtime/ and
    # platform/files/CMakeLists.txt), named here so that an installed archive's users link
    # them too.
    target_link_libraries(${target} PRIVATE winmm synchronization shell32 ole32)
  endif()
  target_link_options(${target} INTERFACE "LINKER:--undefined=engine_driver_${D_NAME}_linked")
  engine_warnings(${target})

  add_library(${target}_whole INTERFACE)
  add_library(engine::${D_NAME} ALIAS ${target}_whole)
  # An export does not rename targets inside LINK_LIBRARY, so the installed name is spelled
  # out. CMake knows no whole-archive link for emscripten, and a feature defined here would
  # hold only in this directory, not where a game links: the archive goes in whole through
  # link options, which em++ passes to wasm-ld; linked as usual too, for the dependency.
  if(EMSCRIPTEN)
    target_link_libraries(${target}_whole INTERFACE ${target})
    target_link_options(${target}_whole INTERFACE
      "SHELL:-Wl,--whole-archive $<BUILD_INTERFACE:$<TARGET_FILE:${target}>>$<INSTALL_INTERFACE:$<INSTALL_PREFIX>/${CMAKE_INSTALL_LIBDIR}/${CMAKE_STATIC_LIBRARY_PREFIX}${target}${CMAKE_STATIC_LIBRARY_SUFFIX}> -Wl,--no-whole-archive")
  elseif(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED)
    target_link_libraries(${target}_whole INTERFACE
      $<BUILD_INTERFACE:$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>>
      $<INSTALL_INTERFACE:$<LINK_LIBRARY:WHOLE_ARCHIVE,engine::${D_NAME}_archive>>)
  else()
    target_link_libraries(${target}_whole INTERFACE ${target})
  endif()
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${D_NAME}_archive)
  set_target_properties(${target}_whole PROPERTIES EXPORT_NAME ${D_NAME})
  foreach(each ${target} ${target}_whole)
    set_target_properties(${each} PROPERTIES
      INTERFACE_ENGINE_DRIVER_LINK_EXACTLY_ONE ${D_NAME}
      COMPATIBLE_INTERFACE_STRING ENGINE_DRIVER_LINK_EXACTLY_ONE)
    set_property(TARGET ${each} APPEND PROPERTY EXPORT_PROPERTIES ENGINE_DRIVER_LINK_EXACTLY_ONE)
  endforeach()
  engine_install_driver(NAME ${D_NAME} DEPENDENCY "${D_DEPENDENCY}"
    PKG_CONFIG_REQUIRES "${D_PKG_CONFIG_REQUIRES}" PKG_CONFIG_LIBS "${D_PKG_CONFIG_LIBS}")
endfunction()

# engine_add_window(): engine::window, the platform's window driver: engine::win32 on
# Windows, engine::web under emscripten, engine::sdl elsewhere. A game that links it builds on
# every platform without naming the driver. It is that driver's target and nothing more, so
# the one-driver rule sees through it: engine::window and engine::sdl together are one
# driver, engine::window and engine::scripted two. Installed as the package's component
# window, with engine-window.pc, wherever that driver is built; a build without the driver
# has no engine::window, and configuring says so. Call it once, after every driver was added.
function(engine_add_window)
  if(WIN32)
    set(driver win32)
  elseif(EMSCRIPTEN)
    set(driver web)
  else()
    set(driver sdl)
  endif()
  if(NOT TARGET engine_${driver})
    message(STATUS "engine: no engine::window in this build: its driver, engine::${driver}, is "
      "not built (ENGINE_DRIVER_SDL is OFF); a game links engine::scripted instead")
    return()
  endif()
  add_library(engine_platform_window INTERFACE)
  add_library(engine::window ALIAS engine_platform_window)
  target_link_libraries(engine_platform_window INTERFACE engine_${driver}_whole)
  set_target_properties(engine_platform_window PROPERTIES EXPORT_NAME window)
  engine_install_window(DRIVER ${driver})
endfunction()

# engine_test(NAME name LABEL unit|window|e2e|... [TIMEOUT seconds] [ONE_PROCESS] [SERIAL]
#             SOURCES ... [LIBS ...] [SPLIT_LABEL label SPLIT_CASES gtest-filter]
#             [CASE_PREFIX prefix])
# One GoogleTest executable; every test case runs in its own process, so window tests each
# get a fresh window and death tests a fresh runtime. ONE_PROCESS makes the whole binary one
# CTest test instead, run as it is: for game tests, whose cases share one process. The cases
# matching SPLIT_CASES carry SPLIT_LABEL instead of LABEL (a unit's tests that need more
# around them, such as a window manager). A parameterised case is named by its parameter's
# name alone (NO_PRETTY_VALUES: no dump of the value's bytes), so the names stay short.
# CASE_PREFIX goes before each case's CTest name, for a second binary built from the same
# cases.
function(engine_test)
  cmake_parse_arguments(T "ONE_PROCESS;SERIAL" "NAME;LABEL;TIMEOUT;SPLIT_LABEL;SPLIT_CASES;CASE_PREFIX"
    "SOURCES;LIBS" ${ARGN})
  # SERIAL: the cases run alone, for those that free an X display number while a program of
  # theirs may still connect to it (another test's server would take the number over).
  set(T_SERIAL_PROPERTY)
  if(T_SERIAL)
    set(T_SERIAL_PROPERTY RUN_SERIAL TRUE)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  engine_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} engine_internal_headers
    GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  if(T_ONE_PROCESS)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ${T_SERIAL_PROPERTY})
  elseif(T_SPLIT_CASES)
    gtest_discover_tests(${T_NAME}
      DISCOVERY_TIMEOUT 60
      NO_PRETTY_VALUES
      TEST_PREFIX "${T_CASE_PREFIX}"
      TEST_FILTER "-${T_SPLIT_CASES}"
      PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ${T_SERIAL_PROPERTY})
    gtest_discover_tests(${T_NAME}
      DISCOVERY_TIMEOUT 60
      NO_PRETTY_VALUES
      TEST_PREFIX "${T_CASE_PREFIX}"
      TEST_FILTER "${T_SPLIT_CASES}"
      PROPERTIES LABELS ${T_SPLIT_LABEL} TIMEOUT ${T_TIMEOUT} ${T_SERIAL_PROPERTY})
  else()
    gtest_discover_tests(${T_NAME}
      DISCOVERY_TIMEOUT 60
      NO_PRETTY_VALUES
      PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ${T_SERIAL_PROPERTY})
  endif()
endfunction()
