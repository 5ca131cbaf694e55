#!/usr/bin/env bash
# Makes the Ogg Vorbis files the sound tests read (committed beside this script): short
# tones whose frequency, length and channels the tests know. Needs sox and oggenc
# (scripts/packages-sound-files.txt).
#   tests/platform/audio/data/make_test_sounds.sh
set -euo pipefail
cd "$(dirname "$0")"
# 0.25 s of 440 Hz, mono, 22050 frames a second.
sox -n -r 22050 -c 1 -b 16 tone-mono.wav synth 0.25 sine 440 vol 0.5
# 0.25 s, 440 Hz on the left and 660 Hz on the right, 44100 frames a second.
sox -n -r 44100 -c 2 -b 16 tone-stereo.wav synth 0.25 sine 440 sine 660 vol 0.5
for name in tone-mono tone-stereo; do
  oggenc -Q -q 4 --serial 1 -o "$name.ogg" "$name.wav"
  rm "$name.wav"
done
