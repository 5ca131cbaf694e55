// Play recorded on the SDL driver, under a private X server through XTest as a player gives
// it, replays on the scripted driver to the frame the window showed, pixel for pixel:
// tests/support/replay_game records, replay_game_frame replays and saves the last frame.
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <engine/image.h>

#include "harness/child_process/child_process.h"
#include "harness/x11/virtual_display.h"
#include "harness/x11/window_text.h"
#include "harness/x11/x_connection.h"
#include "harness/x11/xtest_input.h"

namespace {

constexpr std::chrono::milliseconds kWait{15000};
constexpr x11::ScreenGeometry kScreen{1024, 768};
// The game's window opens centred on the screen.
constexpr int32_t kLeft = (1024 - 640) / 2;
constexpr int32_t kTop = (768 - 480) / 2;
constexpr int kQuitStatus = 1;
// Between a player's inputs: a few passes each, so they come in passes of their own.
constexpr std::chrono::milliseconds kGap{40};

std::string tempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("replay_recorder_test_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

TEST(ReplayRecorder, SdlPlayReplaysToTheFrameTheWindowShowed) {
  x11::VirtualDisplay display(kScreen);
  ASSERT_TRUE(display.ready()) << display.error();
  x11::XConnection x;
  x11::XTestInput input(x);
  ASSERT_TRUE(x.connected() && input.available());
  input.moveTo(kScreen.width / 2, kScreen.height / 2);
  const std::string recording = tempPath("play.replay");
  const std::string picture = tempPath("last.png");

  ChildProcess game(REPLAY_GAME, {.arguments = {"--record", recording}});
  ASSERT_TRUE(game.started()) << game.error();
  const std::optional<::Window> window = x.waitForWindow("replay_game", kWait);
  ASSERT_TRUE(window) << game.standardError();
  ASSERT_FALSE(waitForText(
                   x, *window, [](const auto& rows) { return !rows.empty(); }, kWait)
                   .empty());

  // Keys, pointer motion and a click, as the shared input table drives them.
  for (const KeySym key : {XK_a, XK_s}) {
    input.tap(key);
    std::this_thread::sleep_for(kGap);
  }
  for (int32_t step = 0; step < 12; ++step) {
    input.moveTo(kLeft + 100 + step * 30, kTop + 200 + step * 10);
    std::this_thread::sleep_for(kGap);
  }
  input.click(1);
  std::this_thread::sleep_for(kGap);
  input.tap(XK_d);
  const std::vector<std::string> rows = waitForText(
      x, *window,
      [](const auto& text) { return text.size() >= 5 && text[4].rfind("key 32", 0) == 0; }, kWait);
  ASSERT_GE(rows.size(), 5u);
  // The frame stands still now (the game draws only on events): read it, then close.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::vector<uint32_t> shown = x.pixels(*window);
  x.sendDeleteWindow(*window);
  const auto end = game.waitForExit(kWait);
  ASSERT_TRUE(end && end->exited && end->status == kQuitStatus) << game.standardError();

  ChildProcess replay(REPLAY_GAME_FRAME, {.arguments = {recording, picture}});
  ASSERT_TRUE(replay.started()) << replay.error();
  const auto replayed = replay.waitForExit(kWait);
  ASSERT_TRUE(replayed && replayed->exited && replayed->status == 0) << replay.standardError();
  const ImageLoad last = loadImageFile(picture);
  ASSERT_TRUE(last.ok()) << last.message;
  ASSERT_EQ(last.image.width, 640);
  ASSERT_EQ(last.image.height, 480);
  ASSERT_EQ(shown.size(), last.image.pixels.size());
  int64_t differing = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if ((shown[i] & 0x00FFFFFFu) != (last.image.pixels[i] & 0x00FFFFFFu)) ++differing;
  }
  EXPECT_EQ(differing, 0) << "pixels of the replayed frame that differ from the window's";
  std::filesystem::remove(recording);
  std::filesystem::remove(picture);
}

}  // namespace
