#!/usr/bin/env bash
# Builds the benchmarks (Release, build-bench/), runs them all and prints the results table.
# Each figure stands beside its reference, measured in the same run, and their ratio: the
# machine is shared, so absolute times drift from run to run. The window figures run under
# a private Xvfb that the benchmark starts and ends itself; the web figures in headless
# Chromium, against a bare page (bench/references/bare_page.html).
#   scripts/bench.sh            everything (about 7 minutes)
#   scripts/bench.sh latency    only the named figures (latency picture flood idle startup close web
#                               desktop drawing sound); desktop: full screen on a desktop with
#                               openbox; drawing: a game drawing every frame shown; sound:
#                               call to first sample and dropouts through a private
#                               PulseAudio (about 4 minutes)
#   scripts/bench.sh windows    the Windows figures under Wine (about 6 minutes): the
#                               Windows demo against a bare Win32 program, same Wine, and
#                               its sound through winepulse against a bare WASAPI program
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh build demo bench sound

# The Windows figures stand alone: the Windows build (build-bench-windows/, its own Wine
# prefix in it) on an X server of this script's own, the Linux driver bench_wine.
if [[ "${1:-}" == windows ]]; then
  scripts/ensure-packages.sh windows
  source scripts/windows-env.sh
  windows_build=build-bench-windows
  cmake --preset bench-windows >/dev/null
  cmake --build --preset bench-windows --target engine_demo bench_bare_win32 bench_pass_count \
    bench_sound_player bench_bare_wasapi >/dev/null
  cmake --preset bench >/dev/null
  cmake --build --preset bench --target bench_wine bench_audio >/dev/null
  # Wine's session takes the display it starts with; both are ended when the script ends.
  windows_start_display
  windows_start_wine
  echo "== load before: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) on $(nproc) cores" >&2
  # tee -a: standard error may be a file, which tee would otherwise empty when it opens it.
  results=$(build-bench/bench/bench_wine "$windows_build/wine-run" \
    "$windows_build/demo/demo.exe" "$windows_build/bench/bench_bare_win32.exe" \
    "$windows_build/bench/bench_pass_count.exe" | tee -a /dev/stderr)
  results+=$'\n'$(build-bench/bench/bench_audio "$windows_build/bench/bench_sound_player.exe" \
    "$windows_build/bench/bench_bare_wasapi.exe" "$windows_build/wine-run" | tee -a /dev/stderr)
  echo "== load after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
  echo
  echo "| figure | engine min / median / max | reference | reference min / median / max | ratio | goal | met |"
  echo "|---|---|---|---|---|---|---|"
  grep '^RESULT|' <<<"$results" | awk -F'|' '{
    line = "|"; for (i = 2; i <= NF; ++i) line = line " " $i " |"; print line }'
  exit 0
fi

# "web" names the web figures, "desktop" the full-screen ones, "drawing" the drawing game's;
# the other names are the window benchmark's.
web=0
desktop=0
drawing=0
sound=0
window=()
for name in "$@"; do
  case "$name" in
    web) web=1 ;;
    desktop) desktop=1 ;;
    drawing) drawing=1 ;;
    sound) sound=1 ;;
    *) window+=("$name") ;;
  esac
done
(( $# == 0 )) && web=1 && desktop=1 && drawing=1 && sound=1

# The configurations (bench, web) are in CMakePresets.json.
build=build-bench
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null

results=$(mktemp)
trap 'rm -f "$results"' EXIT
run() {
  echo "== $*" >&2
  "$@" | tee -a "$results" | { grep -v '^RESULT|' || true; } >&2
}
if (( $# == 0 )); then
  run "$build/bench/bench_handler_list"
  run "$build/bench/bench_main_loop"
  run "$build/bench/bench_replay_record"
  run "$build/bench/bench_text_scroll"
fi
if (( $# == 0 || ${#window[@]} > 0 )); then
  run "$build/bench/bench_window" "${window[@]}"
fi
if (( desktop )); then
  run "$build/bench/bench_desktop"
fi
if (( drawing )); then
  run "$build/bench/bench_drawing"
fi
if (( sound )); then
  run "$build/bench/bench_audio" "$build/bench/bench_sound_player" "$build/bench/bench_bare_sdl_player"
fi
if (( web )); then
  scripts/ensure-packages.sh web
  cmake --preset web >/dev/null
  cmake --build --preset web --target engine_demo_page bench_pass_count_web_page >/dev/null
  run "$(scripts/python.sh build-web)" bench/drivers/web_bench.py build-web/demo \
    build-web/bench/pass_count
fi

echo
echo "| figure | engine | reference | reference value | ratio | goal | met |"
echo "|---|---|---|---|---|---|---|"
grep '^RESULT|' "$results" | awk -F'|' '{
  line = "|"; for (i = 2; i <= NF; ++i) line = line " " $i " |"; print line }'
