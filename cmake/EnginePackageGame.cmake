# engine_package_game(<target> [NAME name] [VERSION version] [ASSETS folder...]
#                     [DESCRIPTION text] [MAINTAINER "Name <mail>"])
# Packages a game for players: the target <target>_package makes, in <build>/packages/, what
# this build's platform hands to players, each ready to unpack and run from anywhere:
#
#   Linux     <name>-<version>-linux.tar.gz: <name>/ with the program, its asset folders and
#             lib/ with every shared library it needs but the C library's own (found from
#             the program and from those libraries, read by the program through a run path
#             of $ORIGIN/lib), so it runs on a Debian with none of them installed; and
#             <name>_<version>_<arch>.deb (CPack), the program and its assets in
#             /usr/lib/<name>/ and /usr/games/<name>, depending on Debian's packages of the
#             libraries it needs (dpkg-shlibdeps, from dpkg-dev).
#   Windows   <name>-<version>-windows.zip: <name>/ with <name>.exe, linked statically (no
#             runtime DLL of the compiler's), and its asset folders.
#   web       <name>-<version>-web/ and <name>-<version>-web.zip: the page with both programs
#             (engine_web_page), the asset folders packaged into them (--preload-file, at
#             the same paths below /), index.html at the top: for any static host or itch.io.
#
# ASSETS are folders (relative to this CMakeLists.txt's folder) that the game reads below
# assetFolder() (<engine/files.h>) by the same relative path: ASSETS art gives
# assetFolder() + "art/...". They are copied beside the built program as well, so that it
# finds them in the build tree as the packaged one does. NAME is the program's name (by default its OUTPUT_NAME or the
# target's name), VERSION the project's version (0.0.0 without one). Call it after
# engine_web_page(<target>) where there is one.
#
# Debian's packages these need: dpkg-dev (the .deb's dependencies); emscripten for the web.
function(engine_package_game target)
  cmake_parse_arguments(P "" "NAME;VERSION;DESCRIPTION;MAINTAINER" "ASSETS" ${ARGN})
  if(NOT P_NAME)
    get_target_property(P_NAME ${target} OUTPUT_NAME)
    if(NOT P_NAME)
      set(P_NAME ${target})
    endif()
  endif()
  if(NOT P_VERSION)
    set(P_VERSION "${PROJECT_VERSION}")
    if(NOT P_VERSION)
      set(P_VERSION 0.0.0)
    endif()
  endif()
  if(NOT P_DESCRIPTION)
    set(P_DESCRIPTION "${P_NAME}, a game")
  endif()
  if(NOT P_MAINTAINER)
    set(P_MAINTAINER "${P_NAME} <games@localhost>")
  endif()
  set(assets "")
  foreach(folder IN LISTS P_ASSETS)
    get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT IS_DIRECTORY "${folder}")
      message(FATAL_ERROR "engine_package_game(${target}): ASSETS ${folder} is no folder")
    endif()
    list(APPEND assets "${folder}")
  endforeach()

  set(out ${CMAKE_BINARY_DIR}/packages)
  set(stage ${CMAKE_CURRENT_BINARY_DIR}/${target}_package)
  set(base ${P_NAME}-${P_VERSION})
  set(bundle ${target}_bundle)
  set(install_bundle ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --component ${bundle}
      --prefix ${stage}/${P_NAME})
  add_custom_target(${target}_package)

  if(EMSCRIPTEN)
    # The assets go into both programs' packaged files, at the same paths below /.
    foreach(folder IN LISTS assets)
      get_filename_component(leaf "${folder}" NAME)
      target_link_options(${target} PRIVATE "--preload-file=${folder}@/${leaf}")
    endforeach()
    get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT folder)
      set(folder ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    get_target_property(program ${target} OUTPUT_NAME)
    if(NOT program)
      set(program ${target})
    endif()
    # The page and every file of both programs (.js, .wasm, .worker.js, .data), not the
    # local server, which a static host does not run.
    install(CODE "
      file(GLOB files \"${folder}/${program}.*\")
      list(FILTER files EXCLUDE REGEX \"[.]a$\")
      file(INSTALL \"${folder}/index.html\" \"${folder}/engine_page.js\" \${files}
        DESTINATION \"\${CMAKE_INSTALL_PREFIX}\")" COMPONENT ${bundle} EXCLUDE_FROM_ALL)
    add_custom_command(TARGET ${target}_package POST_BUILD
      COMMAND ${install_bundle}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}/${base}-web ${out}/${base}-web.zip
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${stage}/${P_NAME} ${out}/${base}-web
      # index.html at the zip's top, as itch.io wants it.
      COMMAND ${CMAKE_COMMAND} -E chdir ${stage}/${P_NAME}
        ${CMAKE_COMMAND} -E tar cf ${out}/${base}-web.zip --format=zip .
      VERBATIM)
    add_dependencies(${target}_package ${target}_page)
    return()
  endif()

  # The libraries a Windows .exe needs are the system's (it links the rest statically).
  if(WIN32)
    install(TARGETS ${target} RUNTIME DESTINATION . COMPONENT ${bundle} EXCLUDE_FROM_ALL)
  else()
    install(TARGETS ${target} RUNTIME_DEPENDENCY_SET ${target}_libraries
      RUNTIME DESTINATION . COMPONENT ${bundle} EXCLUDE_FROM_ALL)
  endif()
  foreach(folder IN LISTS assets)
    install(DIRECTORY ${folder} DESTINATION . COMPONENT ${bundle} EXCLUDE_FROM_ALL)
    # Beside the built program too, so that it finds them where the packaged one does.
    get_filename_component(leaf "${folder}" NAME)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${folder} $<TARGET_FILE_DIR:${target}>/${leaf}
      VERBATIM)
  endforeach()

  if(WIN32)
    # No DLL of the compiler's own runtime (libstdc++, libgcc, winpthread) beside the .exe.
    if(MINGW)
      target_link_options(${target} PRIVATE -static)
    endif()
    add_custom_command(TARGET ${target}_package POST_BUILD
      COMMAND ${install_bundle}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
        ${CMAKE_COMMAND} -E tar cf ${out}/${base}-windows.zip --format=zip ${P_NAME}
      VERBATIM)
    add_dependencies(${target}_package ${target})
    return()
  endif()

  # Linux. The bundle's program finds its libraries in lib/ beside it; a DT_RPATH (not a
  # RUNPATH) also holds for the libraries that SDL itself opens at run time.
  set_property(TARGET ${target} APPEND PROPERTY INSTALL_RPATH "$ORIGIN/lib")
  target_link_options(${target} PRIVATE "LINKER:--disable-new-dtags")
  install(RUNTIME_DEPENDENCY_SET ${target}_libraries DESTINATION lib
    COMPONENT ${bundle} EXCLUDE_FROM_ALL
    # The C library's own parts come with the system, and must be the system's.
    PRE_EXCLUDE_REGEXES
      "^(ld-linux|libc|libm|libdl|libpthread|librt|libresolv|libutil|libanl|libnsl)[.-]"
      "^linux-vdso"
    POST_EXCLUDE_REGEXES
      "/(ld-linux|libc|libm|libdl|libpthread|librt|libresolv|libutil|libanl|libnsl)[.-][^/]*$")
  # A library with a run path of its own (libpulse: its private folder) would not look in lib/
  # for what it needs: the program's run path does not hold for it. Its run path becomes its
  # own folder.
  install(CODE [[
    file(GLOB libraries "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/*")
    foreach(library IN LISTS libraries)
      if(NOT IS_SYMLINK "${library}")
        unset(runpath)
        unset(rpath)
        file(READ_ELF "${library}" RUNPATH runpath RPATH rpath)
        if(runpath OR rpath)
          file(RPATH_SET FILE "${library}" NEW_RPATH "$ORIGIN")
        endif()
      endif()
    endforeach()
  ]] COMPONENT ${bundle} EXCLUDE_FROM_ALL)
  add_custom_command(TARGET ${target}_package POST_BUILD
    COMMAND ${install_bundle}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
      ${CMAKE_COMMAND} -E tar czf ${out}/${base}-linux.tar.gz ${P_NAME}
    VERBATIM)

  # The .deb: its own install component and CPack configuration, so that the game's own
  # CPack use (if any) is left alone.
  set(deb ${target}_deb)
  install(TARGETS ${target} RUNTIME DESTINATION lib/${P_NAME} COMPONENT ${deb} EXCLUDE_FROM_ALL)
  foreach(folder IN LISTS assets)
    install(DIRECTORY ${folder} DESTINATION lib/${P_NAME} COMPONENT ${deb} EXCLUDE_FROM_ALL)
  endforeach()
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${deb})
  file(CREATE_LINK ../lib/${P_NAME}/${P_NAME} ${CMAKE_CURRENT_BINARY_DIR}/${deb}/${P_NAME} SYMBOLIC)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${deb}/${P_NAME} DESTINATION games
    COMPONENT ${deb} EXCLUDE_FROM_ALL)
  # Debian names packages in lower case letters, digits and + - .
  string(TOLOWER "${P_NAME}" package)
  string(REGEX REPLACE "[^a-z0-9+.-]" "-" package "${package}")
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT arch)
    set(arch amd64)
  endif()
  set(config ${CMAKE_CURRENT_BINARY_DIR}/${target}-CPackConfig.cmake)
  file(WRITE ${config} "
set(CPACK_GENERATOR DEB)
set(CPACK_CMAKE_GENERATOR \"${CMAKE_GENERATOR}\")
set(CPACK_PACKAGE_FILE_NAME \"${package}_${P_VERSION}_${arch}\")
set(CPACK_DEBIAN_FILE_NAME \"${package}_${P_VERSION}_${arch}.deb\")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE \"${arch}\")
set(CPACK_PACKAGE_NAME \"${package}\")
set(CPACK_PACKAGE_VERSION \"${P_VERSION}\")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY \"${P_DESCRIPTION}\")
set(CPACK_PACKAGE_DESCRIPTION \"${P_DESCRIPTION}\")
set(CPACK_PACKAGE_CONTACT \"${P_MAINTAINER}\")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS \"${CMAKE_BINARY_DIR};${PROJECT_NAME};${deb};/\")
set(CPACK_PACKAGE_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}/${deb}/cpack\")
set(CPACK_OUTPUT_CONFIG_FILE \"${config}\")
")
  # CPack works in a folder of this game's own: games packaged side by side must not share.
  add_custom_command(TARGET ${target}_package POST_BUILD
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${config}
    COMMAND ${CMAKE_COMMAND} -E copy
      ${CMAKE_CURRENT_BINARY_DIR}/${deb}/cpack/${package}_${P_VERSION}_${arch}.deb ${out}
    VERBATIM)
  add_dependencies(${target}_package ${target})
endfunction()
