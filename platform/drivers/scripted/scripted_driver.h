// The scripted driver: no display and no window side of its own. The front end runs as for
// any other driver; events come from scripted::postEvent, and the engine's gfx* calls are
// recorded for tests (scripted.h). Its display is the frame buffer itself: the open shows the
// first picture and every gfxUnlock that releases the lock shows a frame (gfxFramesShown), so
// a game paced by frames shown draws on every pass, the same in every run.
//
// Thread rule: the engine's (the test's) thread only, but for the title (setTitle may come
// from any thread).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <engine/scripted.h>

#include "platform/window/driver.h"

namespace eng {

class ScriptedDriver final : public Driver, public GfxObserver {
 public:
  ScriptedDriver() = default;

  // Driver
  std::string open(const WindowRequest& request, WindowHost& host) override;
  void close() override {}
  // No pointer to move: the host's input rules are told where the engine put it, so that a
  // test that plays the platform (telling them where the pointer is) reports it arriving,
  // which is then no move.
  void setPointer(const PointerRequest& request) override;
  std::vector<DisplayMode> listModes() override;
  void wake() override {}
  void setTitle(const std::string& shown) override { showTitle(shown); }
  GfxObserver* observer() override { return this; }

  // GfxObserver
  void openCalled(int32_t width, int32_t height, int32_t depth, int32_t pages, int32_t flags,
                  int32_t refreshRate) override;
  void pointerCalled(int32_t x, int32_t y, int32_t visibility, int32_t clip) override;
  void lockTaken() override {
    ++lockCalls;
    if (lockGuard != nullptr) lockGuard();
  }
  void unlockCalled(int32_t firstRow, int32_t lastRow) override;
  void pollStarting() override;

  // Forgets every record, hook and setting.
  void forget();

  // What the window shows as its title, from open and setTitle. Any thread: a game's own
  // threads may set the title while the test reads it.
  std::string title() const;
  void showTitle(const std::string& shown);

  std::function<void(int32_t poll)> pollHook;
  // Called before pollHook at every poll, and at every gfxLock that takes the lock, while a
  // bounded game-test run is going on (game_test.cpp); forget() leaves them
  // alone, as the run owns them.
  void (*runGuard)() = nullptr;
  void (*lockGuard)() = nullptr;
  int32_t polls = 0;
  bool failNextOpen = false;
  std::vector<scripted::Mode> modes;

  std::vector<scripted::OpenCall> openCalls;
  std::vector<scripted::PointerCall> pointerCalls;
  int32_t lockCalls = 0;
  std::vector<scripted::UnlockCall> unlockCalls;

 private:
  // The front end as this driver sees it, from the first open on: the pointer's placement
  // and the frames shown go to it.
  WindowHost* host_ = nullptr;
  mutable std::mutex titleMutex_;  // guards title_
  std::string title_;
};

// The process's scripted driver, never destroyed.
ScriptedDriver& scriptedDriver();

}  // namespace eng
