# engine_web_page(target): what a web program needs beside its .js to run in a browser:
# index.html (titled with the program's name until it opens its window), the page's script
# and engine-web-serve, the small server that sends the isolation headers the program's
# threads need (run it there; it serves its own folder). It also lets the target's link find
# the node modules of emscripten's optimiser (acorn) where Debian installs them.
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
  if(ENGINE_NODE_MODULES)
    set_property(TARGET ${target} PROPERTY CXX_LINKER_LAUNCHER
      ${CMAKE_COMMAND} -E env NODE_PATH=${ENGINE_NODE_MODULES})
  endif()
endfunction()
