// The frame's placement in a larger or smaller window, and positions mapped both ways.
#include <gtest/gtest.h>

#include <string>

#include "platform/window/frame_placement.h"

namespace eng {

namespace {

// One row gives a frame size, a window size and the placement expected for them, which lists the
// frame's own size, the picture's top left corner in the window and the picture's size there.
struct Case {
  const char* name;
  int32_t frameWidth, frameHeight, windowWidth, windowHeight;
  FramePlacement expected;
};

// 640 x 480 in 1920 x 1080 fits 3 times across but 2 times down, so the factor is 2: 1280 x 960,
// with borders of (1920 - 1280) / 2 = 320 and 60. Where the factor would be 1 or less, the tighter
// side sets an exact scale and the other side rounds down: in 641 x 481 the height is 480 * 641 /
// 640 = 480.75, kept as 480.
const Case kCases[] = {
    {"own size", 640, 480, 640, 480, {640, 480, 0, 0, 640, 480}},
    {"whole factor 2, centred", 640, 480, 1920, 1080, {640, 480, 320, 60, 1280, 960}},
    {"whole factor 5", 320, 200, 1920, 1080, {320, 200, 160, 40, 1600, 1000}},
    {"whole factor 1: fitted at 1.6", 640, 480, 1024, 768, {640, 480, 0, 0, 1024, 768}},
    {"fitted, wider screen", 640, 480, 1366, 768, {640, 480, 171, 0, 1024, 768}},
    {"fitted, a pixel larger", 640, 480, 641, 481, {640, 480, 0, 0, 641, 480}},
    {"larger than the screen: shrunk", 1920, 1080, 1024, 768, {1920, 1080, 0, 96, 1024, 576}},
    {"taller than wide: the height limits", 100, 400, 1920, 1080, {100, 400, 860, 140, 200, 800}},
};

TEST(FramePlacementTest, LargestWholeFactorElseAnExactFitCentred) {
  for (const Case& c : kCases) {
    EXPECT_EQ(placeFrame(c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight), c.expected)
        << c.name;
  }
  EXPECT_TRUE(placeFrame(640, 480, 640, 480).identity());
  EXPECT_FALSE(placeFrame(640, 480, 1920, 1080).identity());
}

// What is under the pointer is what the game is told: every window pixel of the picture maps
// into the frame, monotonically, with each frame pixel shown (scales of 1 and more) and the
// pointer placed on a frame pixel landing on it again.
TEST(FramePlacementTest, PositionsMapBothWaysAndTheBorderLiesOutsideTheFrame) {
  for (const Case& c : kCases) {
    const FramePlacement p = placeFrame(c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight);
    const bool enlarged = p.width >= p.frameWidth;
    // Starting at -1 makes the first column obey the same step rule as the rest, so an enlarged
    // picture must begin at frame column 0.
    int32_t previous = -1;
    for (int32_t wx = p.x; wx < p.x + p.width; ++wx) {
      const int32_t fx = p.frameX(wx);
      ASSERT_GE(fx, 0) << c.name << " at " << wx;
      ASSERT_LT(fx, p.frameWidth) << c.name << " at " << wx;
      ASSERT_TRUE(fx == previous || fx == previous + 1 || !enlarged) << c.name << " at " << wx;
      ASSERT_GE(fx, previous) << c.name << " at " << wx;
      previous = fx;
    }
    // The division has to round down, not toward zero: at factor 2 the pixel left of the picture
    // is -1 / 2, which truncation would turn into column 0.
    EXPECT_LT(p.frameX(p.x - 1), 0) << c.name;
    EXPECT_LT(p.frameY(p.y - 1), 0) << c.name;
    EXPECT_GE(p.frameX(p.x + p.width), p.frameWidth) << c.name;
    EXPECT_GE(p.frameY(p.y + p.height), p.frameHeight) << c.name;
    if (!enlarged) {
      continue;
    }
    // At scales of 1 and more one window pixel spans at most one frame pixel, so the neighbour is
    // exactly one off; a shrunk picture may skip further.
    EXPECT_EQ(p.frameX(p.x - 1), -1) << c.name;
    EXPECT_EQ(p.frameY(p.y + p.height), p.frameHeight) << c.name;
    EXPECT_EQ(previous, p.frameWidth - 1) << c.name << ": a column never shown";
    for (int32_t fx = 0; fx < p.frameWidth; ++fx) {
      ASSERT_EQ(p.frameX(p.windowX(fx)), fx) << c.name;
    }
    for (int32_t fy = 0; fy < p.frameHeight; ++fy) {
      ASSERT_EQ(p.frameY(p.windowY(fy)), fy) << c.name;
    }
  }
  const FramePlacement twice = placeFrame(640, 480, 1920, 1080);
  EXPECT_EQ(twice.windowX(320), 320 + 640);
  EXPECT_EQ(twice.windowY(479), 60 + 958);
  // At factor 3 column 1 covers window pixels 3 to 5, hence 4.
  EXPECT_EQ(placeFrame(640, 480, 1920, 1440).windowX(1), 4) << "the middle of three";
  EXPECT_EQ(twice.frameX(0), -160) << "the screen's left edge, left of the frame";
  EXPECT_EQ(twice.frameX(960), 320);
  EXPECT_EQ(twice.frameY(540), 240);
}

}  // namespace

}  // namespace eng
