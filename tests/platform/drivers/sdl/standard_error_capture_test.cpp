/*
 * Checks that StandardErrorCapture withholds what is written to standard error, then either hands
 * it over through end() or passes it on when destroyed. Gtest's own capture is started first, so
 * it sees only what gets through.
 */
#include "platform/drivers/sdl/standard_error_capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace eng::sdl {

namespace {

void say(const std::string& text) {
  // Writing to the descriptor directly leaves no stdio buffer to flush.
  ASSERT_EQ(write(STDERR_FILENO, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST(StandardErrorCapture, HoldsBackUntilEndThenGivesStandardErrorBack) {
  ::testing::internal::CaptureStderr();
  std::string held;
  {
    StandardErrorCapture capture;
    say("error: first\n");
    say("second\n");
    held = capture.end();
    // Written while the capture is still in scope, so end() itself must restore standard error.
    say("after\n");
  }
  EXPECT_EQ(held, "error: first\nsecond\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "after\n");
}

TEST(StandardErrorCapture, PassesOnWhatItHoldsWhenNotEnded) {
  ::testing::internal::CaptureStderr();
  {
    StandardErrorCapture capture;
    say("kept\n");
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "kept\n");
}

// Blank lines add no separator, and 500 characters become 400 plus the three dots.
TEST(StandardErrorCapture, OneLineJoinsTrimmedLinesAndCutsLongOnes) {
  const struct {
    std::string text;
    std::string line;
  } cases[] = {
      {"", ""},
      {" \n\t\n", ""},
      {"error: XDG_RUNTIME_DIR is invalid\n", "error: XDG_RUNTIME_DIR is invalid"},
      {"  one \r\n\ntwo\nthree", "one; two; three"},
      {std::string(500, 'x'), std::string(400, 'x') + "..."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StandardErrorCapture::asOneLine(c.text), c.line) << c.text;
  }
}

}  // namespace

}  // namespace eng::sdl
