// listDisplayModes on the real driver, against a private Xvfb whose one screen size is
// known.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <engine/engine.h>
#include "harness/x11/virtual_display.h"
#include "tests/engine/size_list_texts.h"

namespace {

// The lists must agree as texts while their arrays differ.
TEST(DisplayModesWindowTest, ListsTheServersSizeTwiceInSeparateLists) {
  x11::VirtualDisplay display({1280, 1024});
  ASSERT_TRUE(display.ready()) << display.error();

  ScreenSizeList first = listDisplayModes();
  ScreenSizeList second = listDisplayModes();
  const std::vector<std::string> listed = sizeListTexts(first);
  EXPECT_EQ(listed, sizeListTexts(second));
  EXPECT_NE(first.sizes, second.sizes);
  // Only membership is asked for, so further sizes in the list do not fail the case.
  EXPECT_NE(std::find(listed.begin(), listed.end(), "1280x1024"), listed.end())
      << ::testing::PrintToString(listed);
  // Strict order by width, then height, also rules out repeats: equal neighbours satisfy neither
  // half of the condition, while 1280x720 before 1280x1024 passes on height.
  for (int32_t i = 1; i < first.count; ++i) {
    const ScreenSize& a = first.sizes[i - 1];
    const ScreenSize& b = first.sizes[i];
    EXPECT_TRUE(a.width < b.width || (a.width == b.width && a.height < b.height))
        << ::testing::PrintToString(listed);
  }
  freeScreenSizeList(&first);
  freeScreenSizeList(&second);
}

}  // namespace
