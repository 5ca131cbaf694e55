/// @file
/// Sound on engine::scripted: no device, and what the mixer makes is kept for the test to
/// read back, so a game's tests check their own sound (what played, when, how loud, on
/// which side).
///
/// The output plays in the engine's time: at every gfxPollEvent (every main-loop pass) it
/// mixes as many frames as rtTimer says have gone by since audioOpen, so a bounded run
/// with a fixed pass time (game_test::RunLimits::passSeconds) hears exactly the same every
/// run; audioAdvance mixes more at any time. scripted::reset closes the output, forgets the
/// capture and brings the device back as it starts.
///
///   scripted::reset();
///   audioOpen();                       // 48000 frames a second, the scripted device's own
///   audioPlay(bounce);
///   scripted::audioAdvance(4800);      // 100 ms
///   const std::vector<float>& heard = scripted::audioCapture();  // 9600 samples
///
/// Everything here runs on the test's (the engine's) thread.
#pragma once

#include <cstdint>
#include <vector>

namespace scripted {

/// The scripted device's own rate, what audioOpen(0) opens at.
inline constexpr int32_t kAudioDeviceRate = 48000;

/// Most frames kept in the capture (about 6 minutes at 48 kHz, 128 MiB): a game left
/// running with sound must not grow without end. Mixing goes on past it unkept.
inline constexpr int64_t kMaxCaptureFrames = int64_t{1} << 24;

/// Whether the next audioOpen finds a device (it does unless told), and its rate.
void setAudioDevice(bool present, int32_t rate = kAudioDeviceRate);

/// The device goes away (audioOn false; sounds go on in time, unheard: the capture gets
/// nothing) or comes back.
void loseAudioDevice();
/// The device comes back: the capture gets what plays from now on.
void restoreAudioDevice();

/// Mixes frames more frames into the capture (while open).
void audioAdvance(int64_t frames);

/// Every frame played since audioOpen or audioClearCapture: stereo, interleaved (left,
/// right), at audioRate().
const std::vector<float>& audioCapture();
/// Forgets the capture; what plays next starts it again.
void audioClearCapture();

}  // namespace scripted
