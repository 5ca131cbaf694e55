# engine_replay_frame_tool(<name> GAME <library> HEADER <header> REGISTER <call>): <name>, the
# replay_frame tool for one game: its screens' library on the scripted driver, with header
# (included as "header") declaring call, which registers the game's onInit. Needs stb's
# header (Debian's libstb-dev) for the PNG it writes.
set(ENGINE_REPLAY_FRAME_SOURCE ${CMAKE_CURRENT_LIST_DIR}/replay_frame.cpp)
function(engine_replay_frame_tool name)
  cmake_parse_arguments(R "" "GAME;HEADER;REGISTER" "" ${ARGN})
  add_executable(${name} ${ENGINE_REPLAY_FRAME_SOURCE})
  target_link_libraries(${name} PRIVATE ${R_GAME} engine::scripted)
  target_compile_definitions(${name} PRIVATE "REPLAY_GAME_HEADER=\"${R_HEADER}\""
    "REPLAY_GAME_REGISTER=${R_REGISTER}")
endfunction()
