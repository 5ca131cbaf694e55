#!/usr/bin/env python3
"""Makes Breakout's sound files, committed beside this script: three effects as WAV (mono,
16-bit, 22050 frames a second) and the music as Ogg Vorbis (through Debian's oggenc,
scripts/packages-sound-files.txt). Run it again after changing a sound:

    examples/breakout/sounds/make_sounds.py

The music is 4 bars of an intro and 8 bars that loop: MUSIC_LOOP_START frames in, the
game's loop point (game.cpp's kMusicLoopStart must match).
"""
import math
import os
import struct
import subprocess
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
EFFECT_RATE = 22050
MUSIC_RATE = 44100
BEAT = 0.25  # seconds: 120 beats a minute in eighth notes
MUSIC_LOOP_START = int(16 * BEAT * MUSIC_RATE)


def write_wav(name, samples, rate):
    with wave.open(os.path.join(HERE, name), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, round(s * 32767))))
                                 for s in samples))


def blip(start_hz, end_hz, seconds, volume, square=False):
    """A tone gliding from start_hz to end_hz that dies away, with a short attack."""
    frames = int(seconds * EFFECT_RATE)
    phase = 0.0
    out = []
    for i in range(frames):
        t = i / frames
        hz = start_hz + (end_hz - start_hz) * t
        phase += 2 * math.pi * hz / EFFECT_RATE
        wave_value = math.sin(phase)
        if square:
            wave_value = 0.6 * (1.0 if wave_value >= 0 else -1.0) + 0.4 * wave_value
        envelope = min(1.0, i / (0.004 * EFFECT_RATE)) * (1 - t) ** 2
        out.append(volume * envelope * wave_value)
    return out


NOTE = {name: 440.0 * 2 ** (offset / 12) for name, offset in {
    "C4": -9, "D4": -7, "E4": -5, "F4": -4, "G4": -2, "A4": 0, "B4": 2,
    "C5": 3, "D5": 5, "E5": 7, "G5": 10, "A3": -12, "F3": -16, "G3": -14, "C3": -21,
}.items()}


def music():
    """A lead over a bass line: 16 eighths of intro, then 32 that loop."""
    intro_lead = ["C4", "E4", "G4", "C5"] * 4
    loop_lead = ["E5", "D5", "C5", "G4", "A4", "G4", "E4", "G4",
                 "C5", "B4", "A4", "G4", "F4", "E4", "D4", "G4",
                 "E5", "D5", "C5", "G4", "A4", "C5", "D5", "E5",
                 "D5", "C5", "B4", "G4", "C5", "G4", "E4", "C4"]
    intro_bass = ["C3"] * 8 + ["G3"] * 8
    loop_bass = ["C3"] * 8 + ["F3"] * 8 + ["A3"] * 8 + ["G3"] * 8
    lead = intro_lead + loop_lead
    bass = intro_bass + loop_bass
    step = int(BEAT * MUSIC_RATE)
    out = []
    for note, low in zip(lead, bass):
        for i in range(step):
            t = i / MUSIC_RATE
            decay = math.exp(-6 * t)
            lead_value = math.sin(2 * math.pi * NOTE[note] * t) * decay
            bass_value = math.sin(2 * math.pi * NOTE[low] * t)
            out.append(0.3 * lead_value + 0.15 * bass_value)
    return out


def main():
    write_wav("bounce.wav", blip(660, 620, 0.06, 0.5, square=True), EFFECT_RATE)
    write_wav("brick.wav", blip(1320, 1180, 0.08, 0.45), EFFECT_RATE)
    write_wav("lost.wav", blip(440, 110, 0.5, 0.6, square=True), EFFECT_RATE)
    with tempfile.TemporaryDirectory() as folder:
        plain = os.path.join(folder, "music.wav")
        samples = music()
        with wave.open(plain, "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(MUSIC_RATE)
            out.writeframes(b"".join(struct.pack("<h", round(s * 32767)) for s in samples))
        subprocess.run(["oggenc", "-Q", "-q", "2", "--serial", "1", "-o",
                        os.path.join(HERE, "music.ogg"), plain], check=True)
    print(f"music loop start: {MUSIC_LOOP_START} frames")


if __name__ == "__main__":
    main()
