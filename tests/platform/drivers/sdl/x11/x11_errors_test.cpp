// A game whose X server dies under it, at any moment from its start on: the server is killed
// by its process id after a random delay, over and over, so that the kills land before the
// connection, while the window opens and while the game runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "harness/child_process/child_process.h"
#include "harness/x11/virtual_display.h"

namespace {

// Kills per test run: the empty standard error this guards against showed in half of the
// kills that landed 30 to 90 ms after the start, so a run cannot miss it.
constexpr int kKills = 16;
// Delays from the start to the kill, spread over a start: the connection, the open, and
// the first passes of the loop.
constexpr int kLongestDelayMs = 150;
// Generous for a loaded machine and for sanitizer builds.
constexpr std::chrono::milliseconds kEndWait{15000};

// Whether an X server accepts connections on the display's number, on either of its
// sockets (the abstract one, which clients try first, or the file). After this test's
// server was killed, one that does is another test's, which took the free number; the
// socket file's inode cannot tell, since a new socket may get the inode of the old.
bool aServerListensOn(const x11::VirtualDisplay& display) {
  const std::string path = "/tmp/.X11-unix/X" + display.name().substr(1);
  for (const size_t nameStart : {1, 0}) {  // 1: abstract, its name after a zero byte
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (nameStart + path.size() > sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path + nameStart, path.data(), path.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + nameStart + path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(fd);
    if (accepted) return true;
  }
  return false;
}

TEST(LostDisplayTest, SaysSoInOneLineAndEndsWithStatusOneThroughTheExitSequence) {
  const unsigned seed = std::random_device{}();
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMs(0, kLongestDelayMs);
  for (int kill = 0; kill < kKills; ++kill) {
    x11::VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << display.error();
    ChildProcess game(ENDING_GAME);
    ASSERT_TRUE(game.started()) << game.error();
    const int delay = delayMs(random);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    ASSERT_EQ(::kill(display.pid(), SIGKILL), 0);
    auto end = game.waitForExit(kEndWait);
    if (!end && aServerListensOn(display)) {
      // Another test's server took the display number before the game connected, and the
      // game may run there: nothing to judge.
      continue;
    }
    if (!end) {
      // No server on the number: one that took it may have just ended, and the game is
      // losing its connection to that one now.
      end = game.waitForExit(kEndWait);
    }
    ASSERT_TRUE(end) << "still running " << delay << " ms after the start (seed " << seed << ")";
    const std::string error = game.standardError();
    const std::string context = "killed " + std::to_string(delay) + " ms after the start (seed " +
                                std::to_string(seed) + "); standard error: " + error;
    EXPECT_EQ(*end, (ChildExit{true, 1, 0})) << end->describe() << "; " << context;
    // The engine's one line, last; before it only what the X library said while a window
    // that opened after all was being made, passed on as written (a server dying during an
    // extension's query makes the library call the extension missing).
    ASSERT_TRUE(error.ends_with("\n")) << context;
    const size_t lastLine = error.rfind('\n', error.size() - 2) + 1;
    EXPECT_EQ(error.compare(lastLine, 13, "ending_game: "), 0) << context;
    for (size_t line = 0; line < lastLine; line = error.find('\n', line) + 1) {
      EXPECT_EQ(error.compare(line, 5, "Xlib:"), 0) << context;
    }
    const std::string output = game.standardOutput();
    EXPECT_TRUE(output.ends_with("torn down\n")) << "no teardown: " << output << "; " << context;
  }
}

}  // namespace
