/// @file
/// Game tests with GoogleTest on engine::scripted: many game cases in one test binary, each
/// from the engine's start state, and no case that can hang.
///
/// @code
///   class TitleTest : public ::testing::Test {
///    protected:
///     void SetUp() override {
///       game_test::reset();
///       onInit += gameInit;  // as the game's main does
///     }
///   };
///
///   TEST_F(TitleTest, EscQuits) {
///     scripted::postEvent({EventKind::KeyDown, {1, 27}});
///     game_test::run(640, 480, 0, WindowFlags::NoSwitch, {.passes = 100});
///     EXPECT_EQ(scripted::textRow(0), "title");
///   }
/// @endcode
///
/// Not part of the game API: engine.h does not include it. Engine's thread (the test's), never
/// from a handler; the calls themselves are in engine/game_test.h.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include <engine/engine.h>
#include <engine/game_test.h>
#include <engine/scripted.h>

namespace game_test {

/// runBounded as a test step: a reached limit is a test failure at the caller's line that
/// names the limit, and the test goes on. Returns engineStart's result. file and line are
/// the caller's; leave them out.
inline int32_t run(int32_t width, int32_t height, int32_t fullscreen, int32_t extraFlags,
                   const RunLimits& limits = {}, const char* file = __builtin_FILE(),
                   int line = __builtin_LINE()) {
  const RunResult result = runBounded(width, height, fullscreen, extraFlags, limits);
  if (result.end != RunEnd::Returned) ADD_FAILURE_AT(file, line) << result.failure;
  return result.started;
}

}  // namespace game_test
