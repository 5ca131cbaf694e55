/*
 * Checks that sizeToText writes width, an x and height in plain decimal, including zero, negative
 * and extreme int32 values.
 */
#include "tests/engine/engine_test_support.h"

namespace {

TEST_F(EngineTest, SizeToTextJoinsWidthXHeight) {
  const std::pair<ScreenSize, const char*> cases[] = {
      {{0, 0}, "0x0"},
      {{640, 480}, "640x480"},
      {{1024, 768}, "1024x768"},
      {{-3, -4}, "-3x-4"},
      {{INT32_MIN, INT32_MAX}, "-2147483648x2147483647"},
  };
  for (const auto& [size, text] : cases) EXPECT_EQ(sizeToText(size), text);
}

}  // namespace
