#include <gtest/gtest.h>
#include <unistd.h>
#if defined(_WIN32)
#include <windows.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>

#include <engine/rt.h>

namespace {

using ::testing::Eq;
using ::testing::ExitedWithCode;

// Standard error as a death test reads it back. GoogleTest reads it in text mode on
// Windows, where "\r\n" comes back as "\n"; elsewhere byte for byte.
std::string asDeathTestReads(std::string bytes) {
#if defined(_WIN32)
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at)) {
    bytes.erase(at, 1);
  }
#endif
  return bytes;
}

const std::string kEngineReport = asDeathTestReads(
    "\r\nAborting due to runtime error 4 (out of memory) at line 293 of engine()\r\n\r\n");

void writeToStderr(const char* text) {
  const std::string bytes(text);
  EXPECT_EQ(::write(STDERR_FILENO, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Stands in for the window's close step: an atexit routine registered after start-up.
void closeStep() {
  writeToStderr("closed\n");
}

// Stands in for the engine's teardown: a static constructed after the runtime's own.
struct TeardownProbe {
  bool armed = false;
  ~TeardownProbe() {
    if (armed) writeToStderr("teardown\n");
  }
};
TeardownProbe teardownProbe;

void raiseDuringExit() {
  rtRaiseError(4, 294, "engine");
}

TEST(ProcessDeathTest, ErrorReportIsTheLastExitStep) {
  EXPECT_EXIT(
      {
        teardownProbe.armed = true;
        std::atexit(closeStep);
        rtRaiseError(kRtErrorOutOfMemory, 293, "engine");
      },
      ExitedWithCode(4), Eq("closed\nteardown\n" + kEngineReport));
}

TEST(ProcessDeathTest, UnknownCodeGetsTheGenericMessage) {
  EXPECT_EXIT(
      rtRaiseError(77, 5, "game"), ExitedWithCode(77),
      Eq(asDeathTestReads(
          "\r\nAborting due to runtime error 77 (unknown error) at line 5 of game()\r\n\r\n")));
}

// int32's lowest code and line, and no module: the report says them as they are. The status
// is what the platform keeps of the code: its low 8 bits on POSIX, all 32 on Windows.
TEST(ProcessDeathTest, ExtremeCodeAndLineWithoutAModuleStillReport) {
#if defined(_WIN32)
  constexpr int kStatus = INT32_MIN;
#else
  constexpr int kStatus = 0;
#endif
  EXPECT_EXIT(rtRaiseError(INT32_MIN, INT32_MIN, nullptr), ExitedWithCode(kStatus),
              Eq(asDeathTestReads("\r\nAborting due to runtime error -2147483648 (unknown error) "
                                  "at line -2147483648 of ()\r\n\r\n")));
}

TEST(ProcessDeathTest, EndExitsQuietlyWithItsStatus) {
  EXPECT_EXIT(
      {
        std::atexit(closeStep);
        rtEnd(1);
      },
      ExitedWithCode(1), Eq("closed\n"));
}

TEST(ProcessDeathTest, ErrorInsideTheExitSequenceReportsAtOnce) {
  EXPECT_EXIT(
      {
        std::atexit(raiseDuringExit);
        rtEnd(1);
      },
      ExitedWithCode(4),
      Eq(asDeathTestReads(
          "\r\nAborting due to runtime error 4 (out of memory) at line 294 of engine()\r\n\r\n")));
}

TEST(Process, ProgramNameWithoutStartComesFromTheExecutable) {
  EXPECT_EQ(rtProgramName(), "runtime_test");
}

TEST(Process, ProgramNameDropsFolderAndExtension) {
  const struct {
    const char* argv0;
    const char* expected;
  } cases[] = {
      {"/usr/bin/demo.exe", "demo"}, {"demo", "demo"},
      {"./my.game.bin", "my.game"},  {"dir.d/prog", "prog"},
      {"/opt/.hidden", ".hidden"},
  };
  for (const auto& c : cases) {
    std::string arg = c.argv0;
    char* argv[] = {arg.data(), nullptr};
    rtStart(1, argv);
    EXPECT_EQ(rtProgramName(), c.expected) << c.argv0;
  }
}

#if defined(_WIN32)
// Windows paths end folders with either slash; Wine hands programs Z:\ paths.
TEST(Process, ProgramNameDropsWindowsFolders) {
  const struct {
    const char* argv0;
    const char* expected;
  } cases[] = {
      {"C:\\games\\demo.exe", "demo"},
      {"Z:\\work\\build.d\\prog", "prog"},
      {"C:/mixed\\two.screens.exe", "two.screens"},
  };
  for (const auto& c : cases) {
    std::string arg = c.argv0;
    char* argv[] = {arg.data(), nullptr};
    rtStart(1, argv);
    EXPECT_EQ(rtProgramName(), c.expected) << c.argv0;
  }
}

// In the child: drops the given standard handles and starts the runtime; exits with 0 when
// each is usable again (the null device) and the report still comes out whole.
[[noreturn]] void startWithout(std::initializer_list<DWORD> dropped) {
  for (const DWORD which : dropped) SetStdHandle(which, nullptr);
  static char path[] = "C:\\game.exe";
  static char* argv[] = {path, nullptr};
  rtStart(1, argv);
  int wrong = 0;
  int bit = 1;
  for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) wrong |= bit;
    bit <<= 1;
  }
  rtEnd(wrong);
}

TEST(ProcessDeathTest, StartFillsMissingStandardHandles) {
  EXPECT_EXIT(startWithout({STD_ERROR_HANDLE}), ExitedWithCode(0), "");
  EXPECT_EXIT(startWithout({STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}),
              ExitedWithCode(0), "");
}

// A missing standard error swallows the report; the status still says what happened.
TEST(ProcessDeathTest, ErrorWithoutStandardErrorKeepsItsStatus) {
  EXPECT_EXIT(
      {
        SetStdHandle(STD_ERROR_HANDLE, nullptr);
        rtRaiseError(5, 7, "nowhere");
      },
      ExitedWithCode(5), "");
}

// How long the child may take under Wine on a loaded machine; it starts in well under a second.
constexpr DWORD kChildWaitMs = 30000;

struct ChildEnd {
  DWORD status = 0;
  std::string error;   // standard error, every byte as written
  std::string output;  // standard output, likewise
};

// Everything readable from a pipe until its writer closes it.
std::string drain(HANDLE pipe) {
  std::string bytes;
  std::array<char, 512> chunk{};
  DWORD n = 0;
  while (ReadFile(pipe, chunk.data(), static_cast<DWORD>(chunk.size()), &n, nullptr) && n > 0) {
    bytes.append(chunk.data(), n);
  }
  return bytes;
}

// Runs error_report_child (built beside this program) as a process of its own, its standard
// output and error each a pipe that this process reads as bytes, as a launcher does.
std::optional<ChildEnd> runReportChild(const char* which) {
  std::array<char, MAX_PATH> self{};
  const DWORD length = GetModuleFileNameA(nullptr, self.data(), MAX_PATH);
  std::string command(self.data(), length);
  command.resize(command.find_last_of("\\/") + 1);
  command = "\"" + command + "error_report_child.exe\" " + which;
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE errorRead = nullptr;
  HANDLE errorWrite = nullptr;
  HANDLE outputRead = nullptr;
  HANDLE outputWrite = nullptr;
  if (!CreatePipe(&errorRead, &errorWrite, &inherit, 0)) return std::nullopt;
  if (!CreatePipe(&outputRead, &outputWrite, &inherit, 0)) return std::nullopt;
  SetHandleInformation(errorRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA start{};
  start.cb = sizeof(start);
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdOutput = outputWrite;
  start.hStdError = errorWrite;
  PROCESS_INFORMATION child{};
  const bool started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &start, &child) != 0;
  // The child holds its own copies: the reads end when it does.
  CloseHandle(errorWrite);
  CloseHandle(outputWrite);
  std::optional<ChildEnd> end;
  if (started) {
    ChildEnd ran;
    ran.error = drain(errorRead);
    ran.output = drain(outputRead);
    if (WaitForSingleObject(child.hProcess, kChildWaitMs) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(child.hProcess, &ran.status)) {
      end = ran;
    } else {
      TerminateProcess(child.hProcess, 1);
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  CloseHandle(errorRead);
  CloseHandle(outputRead);
  return end;
}

// The report's exact bytes, "\r\n" and all, as another process reads them from a pipe: the
// death tests above read standard error in text mode, where a report that lost its "\r"s
// reads the same as a whole one.
TEST(ProcessReport, ReachesAParentByteForByte) {
  const struct {
    const char* which;
    DWORD status;
    const char* report;
  } cases[] = {
      {"engine", 4,
       "\r\nAborting due to runtime error 4 (out of memory) at line 293 of engine()\r\n\r\n"},
      {"unknown", 77,
       "\r\nAborting due to runtime error 77 (unknown error) at line 5 of game()\r\n\r\n"},
      {"at-exit", 4,
       "\r\nAborting due to runtime error 4 (out of memory) at line 294 of engine()\r\n\r\n"},
  };
  for (const auto& c : cases) {
    const std::optional<ChildEnd> end = runReportChild(c.which);
    ASSERT_TRUE(end.has_value()) << c.which << ": the child did not run to its end";
    EXPECT_EQ(end->status, c.status) << c.which;
    EXPECT_EQ(end->error, c.report) << c.which;
    EXPECT_EQ(end->output, "") << c.which;
  }
}
#else

// What fd refers to, as /proc shows it; "" when it is closed.
std::string openedAs(int fd) {
  std::array<char, 256> target{};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target.data(), target.size() - 1);
  return n > 0 ? std::string(target.data(), static_cast<std::size_t>(n)) : std::string();
}

// In the child: closes the given standard streams and starts the runtime. Exits with 0 when
// exactly those are /dev/null now and the others are as they were; else with one bit set
// for each stream that is wrong.
[[noreturn]] void startWithClosed(std::initializer_list<int> closed) {
  std::array<std::string, 3> before;
  for (int fd = 0; fd < 3; ++fd) before[static_cast<std::size_t>(fd)] = openedAs(fd);
  for (const int fd : closed) ::close(fd);
  static char path[] = "/usr/bin/game";
  static char* argv[] = {path, nullptr};
  rtStart(1, argv);
  int wrong = 0;
  for (int fd = 0; fd < 3; ++fd) {
    const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
    const std::string expected = wasClosed ? "/dev/null" : before[static_cast<std::size_t>(fd)];
    if (openedAs(fd) != expected) wrong |= 1 << fd;
  }
  std::_Exit(wrong);
}

TEST(ProcessDeathTest, StartOpensDevNullOnClosedStandardStreams) {
  EXPECT_EXIT(startWithClosed({STDERR_FILENO}), ExitedWithCode(0), "");
  EXPECT_EXIT(startWithClosed({STDIN_FILENO}), ExitedWithCode(0), "");
  EXPECT_EXIT(startWithClosed({STDOUT_FILENO, STDERR_FILENO}), ExitedWithCode(0), "");
  EXPECT_EXIT(startWithClosed({STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}), ExitedWithCode(0), "");
  EXPECT_EXIT(startWithClosed({}), ExitedWithCode(0), "");
}
#endif

}  // namespace
