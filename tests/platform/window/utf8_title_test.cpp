// Window titles as valid UTF-8: each kind of malformed byte replaced, valid text untouched,
// and a real game started under a name that is not UTF-8.
#include "platform/window/utf8_title.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#if defined(ENDING_GAME)
#include "tests/support/ending_game_run.h"
#endif

namespace eng {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

TEST(Utf8TitleTest, ReplacesEveryMalformedByteAndKeepsValidText) {
  const std::string r = kReplacement;
  const struct {
    const char* name;
    std::string text;
    std::string valid;
  } cases[] = {
      {"ascii", "demo", "demo"},
      {"two three and four bytes", "d\xC3\xA9mo \xE2\x82\xAC \xF0\x9F\x8E\xAE",
       "d\xC3\xA9mo \xE2\x82\xAC \xF0\x9F\x8E\xAE"},
      {"latin-1 byte", "d\xE9mo", "d" + r + "mo"},
      {"stray continuation", "\x80x", r + "x"},
      {"cut short at the end", "x\xE2\x82", "x" + r + r},
      {"cut short by ascii", "\xE2x", r + "x"},
      {"overlong slash", "\xC0\xAF", r + r},
      {"overlong three bytes", "\xE0\x80\xAF", r + r + r},
      {"surrogate", "\xED\xA0\x80", r + r + r},
      {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", r + r + r + r + r},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validUtf8(c.text), c.valid) << c.name;
  }
}

#if defined(ENDING_GAME)
// Started under a program name that is not UTF-8 (a Latin-1 byte in it), a game's window
// carries the name with that byte replaced, and the game ends as usual: the window system's
// title conversion of the raw bytes leaked, which an AddressSanitizer build reports at exit
// with status 1 and a leak report on standard error.
TEST(Utf8TitleTest, RealGameUnderANameThatIsNotUtf8) {
  char folder[] = "/tmp/utf8_title_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string link = std::string(folder) + "/ending_\xE9_game";
  ASSERT_EQ(symlink(ENDING_GAME, link.c_str()), 0);
  {
    x11::VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << display.error();
    x11::XConnection x;
    ChildProcess game(link);
    ASSERT_TRUE(game.started()) << game.error();
    EXPECT_TRUE(x.waitForWindow(std::string("ending_") + kReplacement + "_game", kEndingGameWait))
        << game.standardError();
    ASSERT_TRUE(
        x11::waitUntil([&] { return game.standardOutput() == "looping\n"; }, kEndingGameWait));
    ASSERT_EQ(kill(game.pid(), SIGTERM), 0);
    const auto end = game.waitForExit(kEndingGameWait);
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, (ChildExit{true, 1, 0})) << end->describe();
    EXPECT_EQ(game.standardError(), "");
  }
  unlink(link.c_str());
  rmdir(folder);
}
#endif

}  // namespace

}  // namespace eng
