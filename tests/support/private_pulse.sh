#!/usr/bin/env bash
# A private PulseAudio server whose one sink writes what it plays, in real time, to a pipe
# (module-pipe-sink, timed by the system clock) that is copied to a file: a capture of
# exactly what the server played, nothing lost. (A null sink's monitor recorded with parec
# loses audio: not used.) Runs a command with PULSE_SERVER pointing at the server, then ends
# everything it started, by PID.
#   private_pulse.sh <capture.raw> <command> [arguments]...
# The capture is float32 stereo at 48000 frames a second. With PRIVATE_PULSE_LOSE set, the
# server is ended 1.5 s after the command starts and started again (capturing to
# <capture.raw>.after) 1.5 s later: a device that goes away and comes back.
set -euo pipefail
capture="$1"
shift
dir="$(mktemp -d "${TMPDIR:-/tmp}/engine-pulse.XXXXXX")"
pulse_pid="" cat_pid=""
stop_server() {
  [[ -n "$pulse_pid" ]] && { kill "$pulse_pid" 2>/dev/null || true; wait "$pulse_pid" 2>/dev/null || true; }
  # The copy ends when the server closes the pipe.
  [[ -n "$cat_pid" ]] && { wait "$cat_pid" 2>/dev/null || true; }
  pulse_pid="" cat_pid=""
}
trap 'stop_server; rm -rf "$dir"' EXIT
start_server() {  # <capture file>
  rm -f "$dir/fifo" "$dir/native"
  mkfifo "$dir/fifo"
  # Reading first: the sink opens the pipe for writing when it loads.
  cat "$dir/fifo" >"$1" &
  cat_pid=$!
  XDG_RUNTIME_DIR="$dir" HOME="$dir" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --disallow-exit --disable-shm=yes --log-target=stderr --log-level=error \
    -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
    -L "module-pipe-sink file=$dir/fifo sink_name=capture format=float32le rate=48000 channels=2 use_system_clock_for_timing=yes" \
    </dev/null >"$dir/pulse.log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 100); do
    [[ -S "$dir/native" ]] && return 0
    sleep 0.05
  done
  echo "private_pulse: the server did not start: $(cat "$dir/pulse.log")" >&2
  return 1
}
start_server "$capture"
export PULSE_SERVER="unix:$dir/native"
if [[ -n "${PRIVATE_PULSE_LOSE:-}" ]]; then
  "$@" &
  command_pid=$!
  sleep 1.5
  stop_server
  sleep 1.5
  start_server "$capture.after"
  status=0
  wait "$command_pid" || status=$?
  exit "$status"
fi
"$@"
