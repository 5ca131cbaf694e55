/*
 * Checks rtIntToText, which unlike rtPrintInt puts no space before non-negative numbers, and
 * rtConcat, where either side may be empty.
 */
#include <gtest/gtest.h>

#include <climits>

#include <engine/rt.h>

namespace {

TEST(Text, IntToTextHasNoLeadingSpace) {
  EXPECT_EQ(rtIntToText(0), "0");
  EXPECT_EQ(rtIntToText(42), "42");
  EXPECT_EQ(rtIntToText(-7), "-7");
  EXPECT_EQ(rtIntToText(INT_MIN), "-2147483648");
}

TEST(Text, ConcatJoinsInOrder) {
  EXPECT_EQ(rtConcat("640", "x480"), "640x480");
  EXPECT_EQ(rtConcat("", "b"), "b");
  EXPECT_EQ(rtConcat("a", ""), "a");
}

}  // namespace
