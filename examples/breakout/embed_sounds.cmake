# breakout_embed_sounds(<target>): the sound files go into the program as bytes
# (sound_files.h): each becomes an array in a source file made at configure time, again when
# a file changes.
function(breakout_embed_sounds target)
  set(sounds bounce.wav kBounce brick.wav kBrick lost.wav kLost music.ogg kMusic)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/sound_files.cpp)
  set(text "// Made by embed_sounds.cmake from sounds/.\n#include \"sound_files.h\"\n\nnamespace breakout::sound_files {\n")
  while(sounds)
    list(POP_FRONT sounds file name)
    set(path ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/sounds/${file})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(READ ${path} hex HEX)
    file(SIZE ${path} size)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
    string(APPEND text "namespace {\nconst unsigned char ${name}Bytes[] = {\n${bytes}};\n}  // namespace\n"
      "const File ${name}{${name}Bytes, ${size}};\n\n")
  endwhile()
  string(APPEND text "}  // namespace breakout::sound_files\n")
  file(CONFIGURE OUTPUT ${source} CONTENT "${text}" @ONLY)
  target_sources(${target} PRIVATE ${source})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
endfunction()
