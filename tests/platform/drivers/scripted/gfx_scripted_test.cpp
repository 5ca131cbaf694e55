/*
 * Checks the scripted display driver through the same gfx calls a game makes. The scripted side
 * sets up the situation (events, modes, a failing open, a poll hook), the gfx calls act on it, and
 * the scripted side then reads back the recorded calls, text rows and pixels. All of that state is
 * shared by the whole process, so a test must start from a reset, and most open a window before
 * anything can be drawn, locked or polled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <engine/gfx.h>
#include <engine/rt.h>
#include <engine/scripted.h>

#include "tests/platform/window/open_cases_check.h"

namespace {

// Resetting on both sides of a test keeps its window, queue and hook from reaching the next one,
// even when an ASSERT leaves the test early.
class Scripted : public testing::Test {
 protected:
  void SetUp() override { scripted::reset(); }
  void TearDown() override { scripted::reset(); }

  // A failed ASSERT here returns only from open(), so the calling test still carries on with its
  // next line.
  static void open() { ASSERT_EQ(gfxOpenWindow(640, 480, 32, 1, WindowFlags::NoSwitch, 0), 0); }
};

TEST_F(Scripted, OpenRecordsTheCallAndGivesABlackBufferWithText) {
  open();
  ASSERT_EQ(scripted::openCalls().size(), 1u);
  const scripted::OpenCall call = scripted::openCalls()[0];
  EXPECT_EQ(call.width, 640);
  EXPECT_EQ(call.height, 480);
  EXPECT_EQ(call.depth, 32);
  EXPECT_EQ(call.pages, 1);
  EXPECT_EQ(call.flags, WindowFlags::NoSwitch);
  EXPECT_EQ(call.refreshRate, 0);
  EXPECT_TRUE(scripted::windowOpen());
  // 640 pixels over 80 columns and 480 over the 60 rows checked below make cells of 8 by 8 pixels.
  EXPECT_EQ(gfxTextColumns(), 80);
  const uint32_t* buffer = gfxScreenBuffer();
  ASSERT_NE(buffer, nullptr);
  // ASSERT stops at the first pixel that is not black; EXPECT could report up to 307200 failures.
  for (int32_t i = 0; i < 640 * 480; ++i) {
    ASSERT_EQ(buffer[i], 0u);
  }
  EXPECT_EQ(scripted::textRows().size(), 60u);
}

TEST_F(Scripted, OpenAnswersAsEveryDriver) {
  checkOpenCases([] { scripted::reset(); });
}

TEST_F(Scripted, FailedOpenLeavesNoWindowAndEveryCallInert) {
  struct Case {
    const char* name;
    bool failNext;
    int32_t width;
    int32_t height;
  };
  const Case cases[] = {
      {"failNextOpen", true, 640, 480},
      {"zero width", false, 0, 480},
      {"negative height", false, 640, -1},
      {"too large", false, kMaxWindowSide + 1, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted::reset();
    // Queued before the open so that the poll below has something to refuse: its 0 then comes from
    // the missing window, not from an empty queue.
    scripted::postEvent({EventKind::KeyDown, {30, 'a', 0, 0}});
    if (c.failNext) {
      scripted::failNextOpen();
    }
    EXPECT_NE(gfxOpenWindow(c.width, c.height, 32, 1, 0, 0), 0);
    // A refused open is recorded like a successful one.
    EXPECT_EQ(scripted::openCalls().size(), 1u);
    EXPECT_FALSE(scripted::windowOpen());
    EXPECT_EQ(gfxScreenBuffer(), nullptr);
    EXPECT_EQ(gfxTextColumns(), 0);

    // The odd kind -7 shows whether a poll that returns 0 wrote to the caller's event.
    InputEvent event{-7, {1, 2, 3, 4}};
    EXPECT_EQ(gfxPollEvent(&event), 0);
    EXPECT_EQ(event.kind, -7);
    EXPECT_EQ(scripted::pendingEvents(), 1);

    gfxLock();
    EXPECT_FALSE(scripted::isLocked());
    gfxUnlock(-1, -1);
    EXPECT_EQ(scripted::lockCalls(), 0);
    EXPECT_TRUE(scripted::unlockCalls().empty());
    EXPECT_NE(gfxSetPointer(320, 240, 0, -1), 0);
    gfxWriteText("nothing");
    EXPECT_TRUE(scripted::textRows().empty());
    EXPECT_EQ(scripted::textRow(0), "");
  }
}

TEST_F(Scripted, FailNextOpenFailsOnlyOnce) {
  scripted::failNextOpen();
  EXPECT_EQ(gfxOpenWindow(640, 480, 32, 1, 0, 0), GfxResult::OpenFailed);
  // No reset in between: the open that failed must have used up the request itself.
  open();
  EXPECT_NE(gfxScreenBuffer(), nullptr);
}

TEST_F(Scripted, SecondOpenFailsAndKeepsTheWindow) {
  open();
  gfxWriteText("kept");
  uint32_t* buffer = gfxScreenBuffer();
  EXPECT_EQ(gfxOpenWindow(320, 200, 32, 1, 0, 0), GfxResult::AlreadyOpen);
  // A caller may still hold the buffer pointer, so the refused open must not move it. Had the new
  // width been taken over, 320 pixels would give 40 columns instead of 80.
  EXPECT_EQ(gfxScreenBuffer(), buffer);
  EXPECT_EQ(gfxTextColumns(), 80);
  EXPECT_EQ(scripted::textRow(0), "kept");
}

TEST_F(Scripted, RecordsLockUnlockAndPointerCalls) {
  open();
  gfxUnlock(0, 0);  // not held: nothing
  gfxLock();
  gfxLock();  // already held: nothing
  EXPECT_TRUE(scripted::isLocked());
  gfxUnlock(-1, -1);
  EXPECT_FALSE(scripted::isLocked());
  gfxLock();
  gfxUnlock(8, 15);
  gfxLock();
  // Rows outside the window are cut to it: -5 to 10000 is recorded as 0 to 479, the same range
  // that -1, -1 gives.
  gfxUnlock(-5, 10000);
  // Four locks and four unlocks were called, but one of each changed nothing, so three of each are
  // recorded.
  EXPECT_EQ(scripted::lockCalls(), 3);
  const std::vector<scripted::UnlockCall>& unlocks = scripted::unlockCalls();
  ASSERT_EQ(unlocks.size(), 3u);
  EXPECT_EQ(unlocks[0].firstRow, 0);
  EXPECT_EQ(unlocks[0].lastRow, 479);
  EXPECT_EQ(unlocks[1].firstRow, 8);
  EXPECT_EQ(unlocks[1].lastRow, 15);
  EXPECT_EQ(unlocks[2].firstRow, 0);
  EXPECT_EQ(unlocks[2].lastRow, 479);

  EXPECT_EQ(gfxSetPointer(320, 240, 0, -1), 0);
  ASSERT_EQ(scripted::pointerCalls().size(), 1u);
  const scripted::PointerCall pointer = scripted::pointerCalls()[0];
  EXPECT_EQ(pointer.x, 320);
  EXPECT_EQ(pointer.y, 240);
  EXPECT_EQ(pointer.visibility, 0);
  EXPECT_EQ(pointer.clip, -1);
}

// The scripted display is the frame buffer: the open shows the first picture, as every
// driver does, and each gfxUnlock that releases the lock shows a frame, whatever it marked;
// nothing else does, and a new window counts from its first picture again.
TEST_F(Scripted, FramesShownCountUnlocksThatReleaseTheLock) {
  EXPECT_EQ(gfxFramesShown(), 0u) << "no window";
  open();
  EXPECT_EQ(gfxFramesShown(), 1u) << "the first picture";
  gfxUnlock(0, -1);  // not held: shows nothing
  gfxWriteText("text takes its own lock");
  EXPECT_EQ(gfxFramesShown(), 1u);
  for (uint32_t pass = 1; pass <= 3; ++pass) {
    gfxLock();
    gfxLock();  // held already: not a second frame
    // The open already counted one picture, so during pass 1 the count is still 1 and becomes 2 at
    // the unlock.
    EXPECT_EQ(gfxFramesShown(), pass) << "changed while held";
    gfxUnlock(-1, -1);
    EXPECT_EQ(gfxFramesShown(), pass + 1);
  }
  scripted::reset();
  EXPECT_EQ(gfxFramesShown(), 0u) << "closed";
  open();
  EXPECT_EQ(gfxFramesShown(), 1u) << "a new window";
}

TEST_F(Scripted, TextShowsInTextRowsWithOrWithoutTheLock) {
  open();
  gfxWriteText("main screen shown\r\n");
  EXPECT_EQ(scripted::lockCalls(), 0);  // text's own locking is not a call
  EXPECT_FALSE(scripted::isLocked());
  gfxLock();
  gfxWriteText(" 321  240  1  0\r\n");
  // Writing text under a lock the caller holds must not release it.
  EXPECT_TRUE(scripted::isLocked());
  gfxUnlock(-1, -1);
  EXPECT_EQ(scripted::textRow(0), "main screen shown");
  EXPECT_EQ(scripted::textRow(1), " 321  240  1  0");
  EXPECT_EQ(scripted::textRow(2), "");
  // The rows run from 0 to 59, so 60 is the first one past the end and reads as empty.
  EXPECT_EQ(scripted::textRow(60), "");
}

TEST_F(Scripted, OpeningResetsTheTextCursor) {
  open();
  // Leaves the cursor in row 1 after "second". If it survived the reset, "again" would not land in
  // row 0.
  gfxWriteText("first\r\nsecond");
  scripted::reset();
  open();
  gfxWriteText("again");
  EXPECT_EQ(scripted::textRows()[0], "again");
  EXPECT_EQ(scripted::textRows()[1], "");
}

TEST_F(Scripted, EventsArriveInOrderAfterThePollHook) {
  for (int32_t i = 0; i < 128; ++i) {
    scripted::postEvent({EventKind::KeyDown, {i, 0, 0, 0}});
  }
  // The queue holds 127 events. The 128th post pushes out the oldest, scancode 0, which is why the
  // polls below start at 1.
  EXPECT_EQ(scripted::pendingEvents(), 127);
  open();
  std::vector<int32_t> hookPolls;
  scripted::setPollHook([&](int32_t poll) {
    hookPolls.push_back(poll);
    // Polls are numbered from 0, so polls 0 to 126 deliver scancodes 1 to 127 and poll 127 meets
    // an empty queue.
    if (poll == 127) {
      scripted::postEvent({EventKind::CloseRequest, {0, 0, 0, 0}});
    }
  });
  InputEvent event{};
  for (int32_t i = 1; i < 128; ++i) {
    ASSERT_EQ(gfxPollEvent(&event), -1);
    EXPECT_EQ(event.scancode(), i);
  }
  ASSERT_EQ(gfxPollEvent(&event), -1);  // posted by the hook before the queue was looked at
  EXPECT_EQ(event.kind, EventKind::CloseRequest);
  EXPECT_EQ(gfxPollEvent(&event), 0);
  // The empty poll left the event as the one before it filled it.
  EXPECT_EQ(event.kind, EventKind::CloseRequest);
  // The hook also runs for the poll that finds nothing: 127 keys, the close request and the empty
  // poll make 129.
  ASSERT_EQ(hookPolls.size(), 129u);
  EXPECT_EQ(hookPolls.front(), 0);
  EXPECT_EQ(hookPolls.back(), 128);
}

TEST_F(Scripted, PollHookMayReplaceItself) {
  open();
  int32_t calls = 0;
  scripted::setPollHook([&](int32_t) {
    ++calls;
    // The hook is replaced while it is still running, so the driver has to get through that call
    // and then find no hook at the second poll.
    scripted::setPollHook(nullptr);
  });
  InputEvent event{};
  gfxPollEvent(&event);
  gfxPollEvent(&event);
  EXPECT_EQ(calls, 1);
}

// Every int32 a test can pass to the scripted controls gets a defined answer.
TEST_F(Scripted, ExtremeArgumentsGetDefinedAnswers) {
  constexpr int32_t kMin = INT32_MIN;
  constexpr int32_t kMax = INT32_MAX;
  // Without a window: nothing to read.
  for (const int32_t at : {kMin, -1, 0, kMax}) {
    EXPECT_EQ(scripted::textRow(at), "");
    EXPECT_EQ(scripted::pixel(at, at), 0u);
  }
  // Modes a platform could never have are filtered out; only what the encoding holds stays.
  scripted::setDisplayModes(
      {{kMin, kMin}, {kMax, kMax}, {-1, -1}, {0, 0}, {0x8000, 1}, {1, 0x10000}, {0x7FFF, 0xFFFF}});
  // A mode is width << 16 | height in an int32. Width 0x8000 would reach the sign bit and height
  // 0x10000 would spill into the width, so 0x7FFF by 0xFFFF is the largest pair that fits.
  EXPECT_EQ(gfxListModes(32), (0x7FFF << 16) | 0xFFFF);
  EXPECT_EQ(gfxListModes(0), 0);
  // Events of kinds no driver posts are queued and taken as given.
  scripted::setPollHook(nullptr);
  open();
  for (const int32_t kind : {kMin, -1, 0, 15, kMax}) {
    scripted::postEvent({kind, {kMin, kMax, kMin, kMax}});
  }
  EXPECT_EQ(scripted::pendingEvents(), 5);
  InputEvent event;
  for (const int32_t kind : {kMin, -1, 0, 15, kMax}) {
    ASSERT_EQ(gfxPollEvent(&event), -1);
    EXPECT_EQ(event.kind, kind);
    EXPECT_EQ(event.data[0], kMin);
    EXPECT_EQ(event.data[3], kMax);
  }
  // 60 is past the last text row but inside the picture for pixel(), where the 0 is simply the
  // black of a new window.
  for (const int32_t at : {kMin, -1, 60, kMax}) {
    EXPECT_EQ(scripted::textRow(at, ~0u), "") << at;
    EXPECT_EQ(scripted::pixel(at, 0), 0u) << at;
    EXPECT_EQ(scripted::pixel(0, at), 0u) << at;
  }
  EXPECT_EQ(scripted::textRows(~0u).size(), 60u);
}

TEST_F(Scripted, ListsModesAtDepth32SortedAndOnce) {
  // Sizes that cannot be encoded are left out.
  scripted::setDisplayModes(
      {{1024, 768}, {640, 480}, {1024, 600}, {640, 480}, {1920, 1080}, {0, 480}, {40000, 100}});
  // Ascending order of the encoded value sorts by width first, then height: 1024x600 comes before
  // 1024x768. The repeated 640x480 appears once.
  const std::vector<int32_t> expected = {(640 << 16) | 480, (1024 << 16) | 600, (1024 << 16) | 768,
                                         (1920 << 16) | 1080};
  for (int pass = 0; pass < 2; ++pass) {  // depth > 0 starts the list again
    // A positive depth returns the first mode, depth 0 each following one, and 0 marks the end;
    // that end mark is popped before comparing.
    std::vector<int32_t> listed = {gfxListModes(32)};
    while (listed.back() != 0) {
      listed.push_back(gfxListModes(0));
    }
    listed.pop_back();
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(gfxListModes(0), 0);
  }
  EXPECT_EQ(gfxListModes(16), 0);
  // Asking for depth 16 must also end the earlier listing, or this call could continue the one for
  // depth 32.
  EXPECT_EQ(gfxListModes(0), 0);
}

}  // namespace
