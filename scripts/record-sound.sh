#!/usr/bin/env bash
# Records what an example game plays to a WAV file you can listen to: builds the examples
# (as add_subdirectory of this tree, in build/examples-sound/), runs the game in a real window
# on a private X server with SDL's "disk" audio driver in real time (it writes what the game's
# device was given), plays it for a while through XTest (tools/game_picture: Enter, then the
# arrows), and turns what was written into 16-bit stereo WAV.
#   scripts/record-sound.sh [game] [out.wav]     default: breakout, build/<game>-sound.wav
# The demo plays no sound: there is nothing to record.
set -euo pipefail
cd "$(dirname "$0")/.."
game="${1:-breakout}"
out="${2:-build/$game-sound.wav}"
if [[ "$game" == demo ]]; then
  echo "$0: the demo plays no sound" >&2
  exit 2
fi
[[ -d "examples/$game" ]] || { echo "$0: no example $game under examples/" >&2; exit 2; }
scripts/ensure-packages.sh build demo

[[ -f build/CMakeCache.txt ]] || cmake --preset demo >/dev/null
cmake --build build --target engine_game_picture >/dev/null
cmake -S examples -B build/examples-sound -G Ninja -DENGINE_FROM=subdirectory \
  -DENGINE_SOURCE_DIR="$PWD" >/dev/null
cmake --build build/examples-sound -j 6 --target "$game" >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Enter starts play; the paddle then goes right and left. The device's rate is SDL's
# default here, 48000 frames a second, in stereo floats.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" \
  build/tools/game_picture/game_picture "build/examples-sound/$game/$game" \
  "$(sed -n 's/.*rtPrintText(0, "\([^"]*Enter plays[^"]*\)".*/\1/p' "examples/$game/game.cpp" | head -1)" \
  "$work/picture.png" Return 200 Right 2500 Left 3000 Right 2500 >/dev/null
mkdir -p "$(dirname "$out")"
/usr/bin/python3 - "$work/sound.raw" "$out" <<'PY'
import array, sys, wave
raw = array.array("f")
with open(sys.argv[1], "rb") as f:
    raw.frombytes(f.read())
pcm = array.array("h", (max(-32767, min(32767, round(s * 32767))) for s in raw))
with wave.open(sys.argv[2], "wb") as out:
    out.setnchannels(2)
    out.setsampwidth(2)
    out.setframerate(48000)
    out.writeframes(pcm.tobytes())
print(f"{sys.argv[2]}: {len(raw) // 2 / 48000:.1f} s of stereo at 48000 frames a second")
PY
