# The engine as an installed package: the public headers, one static library per driver, a
# CMake package (find_package(engine CONFIG), one component per driver and the component
# window, with its version file) and a pkg-config module per driver (engine-<driver>.pc)
# and for the platform's window driver (engine-window.pc). A driver that this build does
# not make (SDL switched off, or the web driver outside an emscripten build) is simply not
# in the package, and neither is window when it was that platform's driver.
include(CMakePackageConfigHelpers)

set(ENGINE_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/engine)
set(ENGINE_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# engine_install_driver(NAME name [DEPENDENCY package...] [PKG_CONFIG_REQUIRES module...]
#                       [PKG_CONFIG_LIBS "flags"])
# Called by engine_add_driver: records the driver for the package configuration and installs
# its library, its exported target engine::<name> and its pkg-config module.
function(engine_install_driver)
  cmake_parse_arguments(I "" "NAME;PKG_CONFIG_LIBS" "DEPENDENCY;PKG_CONFIG_REQUIRES" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ENGINE_PACKAGE_DRIVERS ${I_NAME})
  set_property(GLOBAL PROPERTY ENGINE_PACKAGE_DEPENDENCY_${I_NAME} "${I_DEPENDENCY}")
  if(NOT ENGINE_INSTALL)
    return()
  endif()
  install(TARGETS engine_${I_NAME} engine_${I_NAME}_whole EXPORT engine-${I_NAME}-targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT engine-${I_NAME}-targets NAMESPACE engine::
    DESTINATION ${ENGINE_INSTALL_CMAKEDIR})

  # The module finds its prefix from its own folder, so the prefix can move after install.
  file(RELATIVE_PATH ENGINE_PC_PREFIX "/${ENGINE_INSTALL_PKGCONFIGDIR}" "/")
  string(REGEX REPLACE "/$" "" ENGINE_PC_PREFIX "${ENGINE_PC_PREFIX}")
  set(ENGINE_PC_DRIVER ${I_NAME})
  list(JOIN I_PKG_CONFIG_REQUIRES " " ENGINE_PC_REQUIRES)
  set(ENGINE_PC_LIBS "${I_PKG_CONFIG_LIBS}")
  # The runtime's and the files' system libraries on Windows, which every driver's archive
  # carries.
  if(WIN32)
    string(APPEND ENGINE_PC_LIBS " -lwinmm -lsynchronization -lshell32 -lole32")
  endif()
  # The web driver's link needs its archive whole and its page files (pagedir).
  if(EMSCRIPTEN)
    set(ENGINE_PC_LIBRARY "-Wl,--whole-archive -lengine_${I_NAME} -Wl,--no-whole-archive")
    # libs_single: the Libs of the program without threads, for a page without cross-origin
    # isolation (the web driver's ENGINE_PC_SINGLE_LIBS).
    get_property(single GLOBAL PROPERTY ENGINE_PC_SINGLE_LIBS)
    set(ENGINE_PC_VARIABLES "pagedir=\${prefix}/${CMAKE_INSTALL_DATADIR}/engine/web
libs_single=-L\${libdir} ${ENGINE_PC_LIBRARY} -Wl,--undefined=engine_driver_${I_NAME}_linked ${single}")
  else()
    set(ENGINE_PC_LIBRARY "-lengine_${I_NAME}")
    set(ENGINE_PC_VARIABLES "")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/engine-driver.pc.in
    ${PROJECT_BINARY_DIR}/pkgconfig/engine-${I_NAME}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/engine-${I_NAME}.pc
    DESTINATION ${ENGINE_INSTALL_PKGCONFIGDIR})
endfunction()

# engine_install_window(DRIVER name)
# Called by engine_add_window: records the platform's window driver for the package
# configuration and installs engine::window and engine-window.pc, which requires that
# driver's module.
function(engine_install_window)
  cmake_parse_arguments(W "" "DRIVER" "" ${ARGN})
  set_property(GLOBAL PROPERTY ENGINE_PACKAGE_WINDOW_DRIVER ${W_DRIVER})
  if(NOT ENGINE_INSTALL)
    return()
  endif()
  install(TARGETS engine_platform_window EXPORT engine-window-targets)
  install(EXPORT engine-window-targets NAMESPACE engine:: DESTINATION ${ENGINE_INSTALL_CMAKEDIR})
  file(RELATIVE_PATH ENGINE_PC_PREFIX "/${ENGINE_INSTALL_PKGCONFIGDIR}" "/")
  string(REGEX REPLACE "/$" "" ENGINE_PC_PREFIX "${ENGINE_PC_PREFIX}")
  set(ENGINE_PC_DRIVER ${W_DRIVER})
  # The web page's files, as the driver's own module names them.
  set(ENGINE_PC_VARIABLES "")
  if(EMSCRIPTEN)
    get_property(single GLOBAL PROPERTY ENGINE_PC_SINGLE_LIBS)
    set(ENGINE_PC_VARIABLES "pagedir=\${prefix}/${CMAKE_INSTALL_DATADIR}/engine/web
libs_single=-L\${prefix}/${CMAKE_INSTALL_LIBDIR} -Wl,--whole-archive -lengine_${W_DRIVER} -Wl,--no-whole-archive -Wl,--undefined=engine_driver_${W_DRIVER}_linked ${single}")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/engine-window.pc.in
    ${PROJECT_BINARY_DIR}/pkgconfig/engine-window.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/engine-window.pc
    DESTINATION ${ENGINE_INSTALL_PKGCONFIGDIR})
endfunction()

# engine_install_package(): the headers and the package configuration; call it once, after
# every driver has been added.
function(engine_install_package)
  if(NOT ENGINE_INSTALL)
    return()
  endif()
  install(TARGETS engine_api EXPORT engine-api-targets)
  install(EXPORT engine-api-targets NAMESPACE engine:: DESTINATION ${ENGINE_INSTALL_CMAKEDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/engine
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")

  # engine_web_page, with every driver: it does nothing outside a web build.
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/EngineWebPage.cmake DESTINATION ${ENGINE_INSTALL_CMAKEDIR})
  # engine_package_game, with every driver: a game's packages for players.
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/EnginePackageGame.cmake
    DESTINATION ${ENGINE_INSTALL_CMAKEDIR})

  get_property(ENGINE_PACKAGE_DRIVERS GLOBAL PROPERTY ENGINE_PACKAGE_DRIVERS)
  get_property(ENGINE_PACKAGE_WINDOW_DRIVER GLOBAL PROPERTY ENGINE_PACKAGE_WINDOW_DRIVER)
  set(ENGINE_PACKAGE_DEPENDENCIES "")
  foreach(driver IN LISTS ENGINE_PACKAGE_DRIVERS)
    get_property(dependency GLOBAL PROPERTY ENGINE_PACKAGE_DEPENDENCY_${driver})
    string(APPEND ENGINE_PACKAGE_DEPENDENCIES
      "set(_engine_dependency_${driver} \"${dependency}\")\n")
  endforeach()
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/engine-config.cmake.in
    ${PROJECT_BINARY_DIR}/package/engine-config.cmake
    INSTALL_DESTINATION ${ENGINE_INSTALL_CMAKEDIR})
  # 0.x: a new minor version may change the interface.
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/engine-config-version.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/package/engine-config.cmake
    ${PROJECT_BINARY_DIR}/package/engine-config-version.cmake
    DESTINATION ${ENGINE_INSTALL_CMAKEDIR})
endfunction()
