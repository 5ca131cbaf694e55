// Reports of failed system calls: what was being done, the call, the system's own words.
#include "platform/drivers/win32/system_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace eng::win32 {

namespace {

TEST(SystemErrorsTest, NameWhatWasDoneTheCallAndTheSystemsWords) {
  EXPECT_EQ(failureText("creating the window", "CreateWindowEx", ERROR_INVALID_WINDOW_HANDLE),
            "creating the window: CreateWindowEx failed: Invalid window handle (error 1400)");
  // The system's text ends a line as a sentence; the report goes on after it.
  const std::string message = systemMessage(ERROR_NOT_ENOUGH_MEMORY);
  ASSERT_FALSE(message.empty());
  EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
  EXPECT_NE(message.back(), '.') << message;
  // A code the system has no text for still shows its number.
  EXPECT_EQ(failureText("doing it", "Call", 0x2000FFFF),
            "doing it: Call failed (error " + std::to_string(0x2000FFFF) + ")");
  // Error 0 is a call that gave no reason; with a display there is nothing more to say.
  EXPECT_EQ(failureText("creating the window", "CreateWindowEx", 0),
            "creating the window: CreateWindowEx failed without saying why (error 0)");
}

}  // namespace

}  // namespace eng::win32
