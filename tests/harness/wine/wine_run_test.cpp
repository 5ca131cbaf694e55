// The Windows build's launcher (harness/wine/wine-run.in) under a running game: Wine's server
// killed under the Windows demo. No Windows program can notice that (a thread waiting in
// Wine then waits for good, one asking the server anything is ended inside the call), so
// without the launcher the demo stays, hung with its window up, and with it the session's
// own programs, which wineserver -k cannot reach any more. The launcher watches the server:
// it ends the demo and what the server left, by their process ids, says so in one line and
// ends with status 1.
//
// In a prefix of the test's own, made once per build folder: the run's other Wine programs
// share the build's prefix and its one server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "harness/child_process/child_process.h"
#include "tools/demo_tour/demo_session.h"

namespace {

namespace fs = std::filesystem;

// Making a prefix takes Wine a few seconds on a quiet machine; far longer means it hangs.
constexpr std::chrono::seconds kPrefixWait{90};
// The launcher's end of the prefix's processes, killed and waited for.
constexpr std::chrono::seconds kEndWait{15};

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string linkTarget(const std::string& path) {
  std::error_code error;
  return fs::read_symlink(path, error).string();
}

// The state letter of /proc/<pid>/stat, after the program's name; 0 once it is gone.
char processState(const std::string& pid) {
  const std::string stat = fileText("/proc/" + pid + "/stat");
  const size_t end = stat.rfind(')');
  return end == std::string::npos || end + 2 >= stat.size() ? 0 : stat[end + 2];
}

// Process ids of running processes (zombies have ended) whose executable's name starts with
// `program`.
std::vector<std::string> runningPrograms(const std::string& program) {
  std::vector<std::string> pids;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (fs::path(linkTarget("/proc/" + pid + "/exe")).filename().string().rfind(program, 0) != 0) {
      continue;
    }
    const char state = processState(pid);
    if (state != 0 && state != 'Z') pids.push_back(pid);
  }
  return pids;
}

// Wine's programs (the server included) running in `prefix`, by their WINEPREFIX.
std::vector<std::string> prefixProcesses(const std::string& prefix) {
  std::vector<std::string> pids;
  const std::string variable = "WINEPREFIX=" + prefix + '\0';
  for (const std::string& pid : runningPrograms("wine")) {
    const std::string environment = '\0' + fileText("/proc/" + pid + "/environ");
    if (environment.find('\0' + variable) != std::string::npos) pids.push_back(pid);
  }
  return pids;
}

// The server of `prefix`: a wineserver working in the folder Wine names after the prefix's
// device and inode (not one asked to wait for it or end it).
std::optional<pid_t> prefixServer(const std::string& prefix) {
  struct stat info {};
  if (stat(prefix.c_str(), &info) != 0) return std::nullopt;
  char folder[64];
  std::snprintf(folder, sizeof folder, "/server-%llx-%llx",
                static_cast<unsigned long long>(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  for (const std::string& pid : runningPrograms("wineserver")) {
    const std::string cwd = linkTarget("/proc/" + pid + "/cwd");
    if (!cwd.ends_with(folder)) continue;
    const std::string command = fileText("/proc/" + pid + "/cmdline");
    if (command.find(std::string("\0-w", 3)) != std::string::npos ||
        command.find(std::string("\0-k", 3)) != std::string::npos) {
      continue;
    }
    return static_cast<pid_t>(std::stol(pid));
  }
  return std::nullopt;
}

// Runs the launcher with arguments in `prefix` until it ends; its result, or why not.
std::string launch(const std::string& prefix, std::vector<std::string> arguments,
                   std::chrono::milliseconds wait) {
  setenv("ENGINE_WINE_PREFIX", prefix.c_str(), 1);
  ChildProcess launcher(DEMO_LAUNCHER, {.arguments = std::move(arguments)});
  if (!launcher.started()) return launcher.error();
  const auto end = launcher.waitForExit(wait);
  if (!end) return "still running after " + std::to_string(wait.count()) + " ms";
  if (*end != ChildExit{true, 0, 0}) return end->describe() + ": " + launcher.standardError();
  return {};
}

// The test's prefix, made as the build's is (wineboot), in a folder of its own that is moved
// into place once whole. Empty when it is there; else what went wrong.
std::string makePrefix(const std::string& prefix) {
  if (fs::exists(prefix + "/system.reg")) return {};
  const std::string making = prefix + ".making";
  std::error_code ignored;
  fs::remove_all(making, ignored);
  std::string failed = launch(making, {"wineboot", "-i"}, kPrefixWait);
  // wineboot leaves the session's programs running.
  const std::string ended = launch(making, {"--end"}, kEndWait);
  if (failed.empty()) failed = ended;
  if (failed.empty()) {
    std::error_code error;
    fs::rename(making, prefix, error);
    if (error) failed = "moving it into place: " + error.message();
  }
  return failed.empty() ? failed : "making the prefix " + prefix + ": " + failed;
}

TEST(WineRunTest, ServerKilledUnderTheDemoEndsItWithStatusOneAndOneLine) {
  const std::string prefix = WINE_RUN_TEST_PREFIX;
  const std::string made = makePrefix(prefix);
  ASSERT_EQ(made, "");
  // Whatever an earlier run left in it: the demo then starts a server and a session of its
  // own in it, on the session's X server.
  ASSERT_EQ(launch(prefix, {"--end"}, kEndWait), "");
  ASSERT_EQ(prefixProcesses(prefix), std::vector<std::string>{});

  DemoSessionOptions options;
  options.launcher = DEMO_LAUNCHER;
  DemoSession session(DEMO_EXECUTABLE, options);
  ASSERT_TRUE(session.ready()) << session.error();
  const std::optional<pid_t> server = prefixServer(prefix);
  ASSERT_TRUE(server) << "no server runs for " << prefix;
  ASSERT_EQ(kill(*server, SIGKILL), 0);

  const auto end = session.demo().waitForExit(kDemoWait);
  ASSERT_TRUE(end) << "the demo still runs with its server gone";
  EXPECT_EQ(*end, (ChildExit{true, 1, 0})) << end->describe();
  EXPECT_EQ(session.demo().standardError(),
            "demo: the connection to Wine's server for \"" + prefix + "\" was lost\n");
  EXPECT_EQ(session.demo().standardOutput(), "");
  EXPECT_EQ(prefixProcesses(prefix), std::vector<std::string>{}) << "left in the prefix";
}

}  // namespace
