#include "platform/text/cp437_unicode.h"

#include <gtest/gtest.h>

namespace eng {

namespace {

TEST(Cp437UnicodeTest, TextToCodePage437) {
  EXPECT_EQ(cp437FromUtf8("a"), 'a');
  EXPECT_EQ(cp437FromUtf8("\xC3\xBC"), 0x81);   // u with diaeresis
  EXPECT_EQ(cp437FromUtf8("\xCE\xB1"), 0xE0);   // alpha
  EXPECT_EQ(cp437FromUtf8("\xC2\xA0"), 0xFF);   // no-break space
  EXPECT_EQ(cp437FromUtf8("\xE2\x82\xAC"), 0);  // euro sign: none
  EXPECT_EQ(cp437FromUtf8("\xC3"), 0);          // cut short
  EXPECT_EQ(cp437FromUtf8("\xFF"), 0);          // not UTF-8
  EXPECT_EQ(cp437FromUtf8(""), 0);
}

}  // namespace

}  // namespace eng
