#!/usr/bin/env bash
# A program's sound through a private PulseAudio server (private_pulse.sh), checked from
# what the server played: 1 s of 440 Hz, exact in frequency and length, without a gap; then
# the server taken away while a tone loops (the program must say "off" and go on) and
# brought back (it must say "on", and the tone is heard again). The first part is the exact
# one; the second tests that sound comes back, and lets a gap pass (under Wine, on this
# machine at four times its cores' load, 5 to 25 ms were seen twice in 50 runs, before the
# server went and after it came back). The program plays in blocks of 2048 frames (43 ms):
# what is tested is the whole path, not how short a buffer holds on a busy machine
# (bench/drivers/audio_bench.cpp measures that).
#   sound_through_pulse_test.sh <sound_check> <launcher or ""> <play_tone> [environment]...
set -euo pipefail
check="$1" launcher="$2" program="$3"
shift 3
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/engine-sound-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
run=(env "$@")
[[ -n "$launcher" ]] && run+=("$launcher")
run+=("$program")
block=2048

"$here/private_pulse.sh" "$work/tone.raw" "${run[@]}" 440 1.0 "$block" >"$work/tone.out"
grep -q '^opened ' "$work/tone.out" || { echo "no device: $(cat "$work/tone.out")" >&2; exit 1; }
"$check" "$work/tone.raw" 48000 440 1.0

PRIVATE_PULSE_LOSE=1 "$here/private_pulse.sh" "$work/lose.raw" "${run[@]}" 440 0.5 "$block" lose \
  >"$work/lose.out"
said="$(tr -d '\r' <"$work/lose.out" | tr '\n' ' ')"
echo "the program said: $said"
[[ "$said" == "opened "*" off on " ]] || { echo "expected opened, off, on" >&2; exit 1; }
"$check" "$work/lose.raw" 48000 440 0 gaps
"$check" "$work/lose.raw.after" 48000 440 0 gaps
