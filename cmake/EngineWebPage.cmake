# engine_web_page(target): what a web program needs beside its .js to run in a browser, on any
# web server: index.html (titled with the program's name until it opens its window), the
# page's script, the program a second time without threads (<target>_single, linked from the
# same objects as <program>.single.js), and engine-web-serve, a small server that sends the
# cross-origin isolation headers. The page runs the program with threads where the server
# sends those headers (engine-web-serve does) and the one without threads everywhere else (a
# static host, itch.io). <target>_page builds both; the default build does too. It also lets
# the links find the node modules of emscripten's optimiser (acorn) where Debian installs
# them.
# Used from the engine's source tree and from an installed package alike; ENGINE_WEB_PAGE_DIR
# names the folder with the page files. Outside a web build a program has no page, and
# engine_web_page does nothing: a game's CMake may call it on every platform.
if(NOT EMSCRIPTEN)
  function(engine_web_page target)
  endfunction()
  return()
endif()

# Emscripten's optimiser loads acorn, which Debian's node-acorn puts in /usr/share/nodejs; a
# node that does not look there itself (one not from Debian) finds it through NODE_PATH.
find_path(ENGINE_NODE_MODULES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  DOC "Node modules with acorn (Debian's node-acorn), for emscripten's optimiser")
if(NOT ENGINE_NODE_MODULES)
  message(WARNING "engine: no acorn in /usr/share/nodejs or /usr/lib/nodejs (Debian's "
    "node-acorn): optimised web links fail unless node finds it on its own")
endif()

# Links the program without threads as its sibling is linked.
function(_engine_web_link_like single target)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if(libraries)
    target_link_libraries(${single} PRIVATE ${libraries})
  endif()
  get_target_property(options ${target} LINK_OPTIONS)
  if(options)
    target_link_options(${single} PRIVATE ${options})
  endif()
endfunction()

function(engine_web_page target)
  get_target_property(ENGINE_PAGE_PROGRAM ${target} OUTPUT_NAME)
  if(NOT ENGINE_PAGE_PROGRAM)
    set(ENGINE_PAGE_PROGRAM ${target})
  endif()
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    set(folder ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  configure_file(${ENGINE_WEB_PAGE_DIR}/index.html.in ${folder}/index.html @ONLY)
  configure_file(${ENGINE_WEB_PAGE_DIR}/engine_page.js ${folder}/engine_page.js COPYONLY)
  file(COPY ${ENGINE_WEB_PAGE_DIR}/engine-web-serve DESTINATION ${folder})

  # The same objects, libraries and link options as the target's, those the game gives after
  # this call too (copied when this folder's CMakeLists.txt is done); the driver's link
  # options follow ENGINE_WEB_WITHOUT_THREADS.
  set(single ${target}_single)
  add_executable(${single} $<TARGET_OBJECTS:${target}>)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _engine_web_link_like [[${single}]] [[${target}]])")
  set_target_properties(${single} PROPERTIES
    OUTPUT_NAME ${ENGINE_PAGE_PROGRAM}.single
    RUNTIME_OUTPUT_DIRECTORY ${folder}
    LINKER_LANGUAGE CXX
    ENGINE_WEB_WITHOUT_THREADS ON)
  get_target_property(aside ${target} EXCLUDE_FROM_ALL)
  if(aside)
    set_target_properties(${single} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  add_custom_target(${target}_page)
  add_dependencies(${target}_page ${target} ${single})
  if(ENGINE_NODE_MODULES)
    foreach(each ${target} ${single})
      set_property(TARGET ${each} PROPERTY CXX_LINKER_LAUNCHER
        ${CMAKE_COMMAND} -E env NODE_PATH=${ENGINE_NODE_MODULES})
    endforeach()
  endif()
endfunction()
