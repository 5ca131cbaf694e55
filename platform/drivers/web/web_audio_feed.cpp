/*
 * Each turn either pulls whole blocks into the sink up to the fill level or, while nothing plays,
 * skips the source ahead by the time elapsed.
 */
#include "platform/drivers/web/web_audio_feed.h"

#include <algorithm>
#include <cmath>

namespace eng::web {

void AudioFeed::start(AudioSource& source, int32_t rate, int32_t blockFrames, int32_t fillFrames,
                      int32_t maxFillFrames, double now) {
  source_ = &source;
  rate_ = rate;
  blockFrames_ = blockFrames;
  fillFrames_ = fillFrames;
  // A limit below the starting level would make the first shortage lower the fill.
  maxFillFrames_ = std::max(fillFrames, maxFillFrames);
  missing_ = 0;
  block_.assign(2 * static_cast<size_t>(blockFrames), 0.0f);
  silentSpell_ = true;
  silentSince_ = now;
  silentSkipped_ = 0;
  skipped_ = 0;
}

int32_t AudioFeed::turn(bool playing, int64_t held, int64_t missing, double now, Sink& sink) {
  // The count is cumulative: a rise adds one block, however many frames were missing.
  if (missing > missing_) {
    missing_ = missing;
    fillFrames_ = std::min(fillFrames_ + blockFrames_, maxFillFrames_);
  }
  if (!playing) {
    if (!silentSpell_) {
      silentSpell_ = true;
      silentSince_ = now;
      silentSkipped_ = 0;
    }
    // Whole frames of the spell's time not moved on yet: a clock read late catches up.
    const auto due = static_cast<int64_t>(std::floor((now - silentSince_) * rate_));
    // Subtracting from the spell's total loses no fractions: at 44100, 5 ms skips 220 frames, and
    // 10 ms then skips 441 - 220 = 221.
    const int64_t frames = due - silentSkipped_;
    if (frames > 0) {
      source_->skip(static_cast<int32_t>(frames));
      silentSkipped_ += frames;
      skipped_ += frames;
    }
    return 0;
  }
  silentSpell_ = false;
  int32_t written = 0;
  // Whole blocks can overshoot: level 1024, block 512 and 600 held end at 1112.
  while (held + written < fillFrames_) {
    source_->pull(block_.data(), blockFrames_);
    sink.write(block_.data(), blockFrames_);
    written += blockFrames_;
  }
  return written;
}

}  // namespace eng::web
