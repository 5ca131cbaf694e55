// Runs kOpenCases against the linked driver, in one process: closeWindow() must close the
// window as the exit step does.
#pragma once

#include <gtest/gtest.h>

#include "tests/platform/window/open_cases.h"

template <typename CloseWindow>
void checkOpenCases(CloseWindow closeWindow) {
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(c.name);
    closeWindow();
    if (c.alreadyOpen) {
      ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, WindowFlags::NoSwitch, 0), GfxResult::Ok);
    }
    EXPECT_EQ(gfxOpenWindow(c.width, c.height, c.depth, c.pages, c.flags, 0), c.result);
    const bool open = c.alreadyOpen || c.result == GfxResult::Ok;
    EXPECT_EQ(gfxWindowIsOpen() != 0, open);
    EXPECT_EQ(gfxTextColumns(), !open ? 0 : c.alreadyOpen ? 64 / 8 : c.width / 8);
    EXPECT_EQ(gfxSetPointer(0, 0, 0, -1), open ? GfxResult::Ok : GfxResult::NoWindow);
  }
  closeWindow();
}
