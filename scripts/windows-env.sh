# Sourced by the Windows scripts: the cross build (preset windows of CMakePresets.json, in
# build-windows/: the demo, the tests), Wine's prefix made once in it, and a trap that ends
# every Wine process of that prefix when the script ends.
windows_build=build-windows
windows_configure() {
  cmake --preset windows "$@" >/dev/null
}
# Makes the prefix when it is missing and keeps one wineserver running for the whole run,
# so that each program starts in well under a second.
windows_start_wine() {
  export WINEPREFIX="$PWD/$windows_build/wine-prefix" WINEDEBUG=-all
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    echo "Making Wine's prefix in $WINEPREFIX (once per build folder)." >&2
    wineboot -i >/dev/null 2>&1 || true
  fi
  trap 'windows_end_wine' EXIT
  # The server goes into the background by itself. The session's own programs (services,
  # the desktop) start with the first Wine program and live as long as the server: started
  # here with no streams, so that they hold no test's output pipe open.
  wineserver -p </dev/null >/dev/null 2>&1 || true  # already running: that one serves
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}
# An X server of the script's own for Wine's session and the Windows window tests: DISPLAY
# is set to it and it is ended by its PID with the rest (trap set by windows_start_wine).
windows_start_display() {
  local fifo
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/engine-xvfb.XXXXXX")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
  windows_xvfb=$!
  local number
  read -r number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$number"
}
windows_end_wine() {
  # The build's launcher ends this prefix's server and its programs (wineserver -k), then by
  # their process ids whatever a server that died left behind; no other prefix's.
  if [[ -x "$windows_build/wine-run" ]]; then
    "$windows_build/wine-run" --end || true
  else
    wineserver -k 2>/dev/null || true
  fi
  if [[ -n "${windows_xvfb:-}" ]]; then
    kill "$windows_xvfb" 2>/dev/null || true
    wait "$windows_xvfb" 2>/dev/null || true
  fi
}
