// <engine/files.h> on the desktop systems: the save folder where each system keeps a user's
// data, the asset folder beside the program whatever the working folder, whole files saved
// and loaded, and a save that a killed process never leaves half-written.
#include <engine/files.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#if defined(_WIN32)
#include <direct.h>
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// A folder of this test's own below the temporary one, with the separator.
std::string scratch(const std::string& name) {
  const std::string path = ::testing::TempDir() + "files_test_" + name + "/";
#if defined(_WIN32)
  _mkdir(path.c_str());
#else
  ::mkdir(path.c_str(), 0700);
#endif
  return path;
}

#if defined(_WIN32)
// UTF-8 and beyond MAX_PATH (a 255-byte name below %APPDATA% is longer), as the engine takes
// paths: the wide call with the \\?\ prefix, which wants an absolute path with backslashes.
bool isFolder(const std::string& path) {
  std::string full = "\\\\?\\" + path;
  for (char& c : full) {
    if (c == '/') c = '\\';
  }
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, full.c_str(), -1, nullptr, 0);
  if (units <= 0) return false;
  std::wstring wide(static_cast<size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, full.c_str(), -1, wide.data(), units);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
#else
bool isFolder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && (status.st_mode & S_IFMT) == S_IFDIR;
}
#endif

std::string bytesOf(const std::string& path) {
  return loadFile(path).text();
}

#if !defined(_WIN32)
// Sets an environment variable for one test, and puts it back.
class Environment {
 public:
  Environment(const char* name, const char* value) : name_(name) {
    const char* was = std::getenv(name);
    had_ = was != nullptr;
    if (had_) was_ = was;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~Environment() {
    if (had_) {
      ::setenv(name_, was_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string was_;
};

TEST(SaveFolder, IsUnderXdgDataHomeOrHomeAndIsMadeOnDemand) {
  const std::string data = scratch("xdg");
  {
    Environment xdg("XDG_DATA_HOME", data.c_str());
    const FolderPath folder = saveFolder("Some Studio", "Space Game");
    ASSERT_TRUE(folder.ok()) << folder.message;
    EXPECT_EQ(folder.path, data + "Some Studio/Space Game/");
    EXPECT_TRUE(isFolder(folder.path));
    // Asked again, the same folder, which is there already.
    EXPECT_EQ(saveFolder("Some Studio", "Space Game").path, folder.path);
    // Without an organisation, the game's alone.
    EXPECT_EQ(saveFolder("", "Space Game").path, data + "Space Game/");
  }
  const std::string home = scratch("home");
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/data"}) {
    SCOPED_TRACE(xdg == nullptr ? "XDG_DATA_HOME unset" : xdg);
    Environment unset("XDG_DATA_HOME", xdg);
    Environment user("HOME", home.c_str());
    const FolderPath folder = saveFolder("Some Studio", "Space Game");
    ASSERT_TRUE(folder.ok()) << folder.message;
    EXPECT_EQ(folder.path, home + ".local/share/Some Studio/Space Game/");
    EXPECT_TRUE(isFolder(folder.path));
  }
  // A folder that cannot be made says why; a file in its way is no folder.
  const std::string blocked = scratch("blocked");
  ASSERT_TRUE(saveFile(blocked + "Some Studio", "a file").ok());
  Environment xdg("XDG_DATA_HOME", blocked.c_str());
  const FolderPath refused = saveFolder("Some Studio", "Space Game");
  EXPECT_EQ(refused.error, FileError::NotFound) << refused.message;
  EXPECT_EQ(refused.path, "");
}
#endif

TEST(SaveFolder, RefusesNamesThatCannotNameAFolderEverywhere) {
  const std::string tooLong(kMaxFolderNameBytes + 1, 'a');
  struct Case {
    const char* what;
    std::string_view organisation;
    std::string_view game;
    const char* message;
  };
  const Case cases[] = {
      {"no game", "Studio", "", "the game's name is empty"},
      {"a parent", "Studio", "..", "the game's name names no folder of its own"},
      {"a dot", "", ".", "the game's name names no folder of its own"},
      {"a slash", "Studio", "a/b",
       "the game's name holds '/', which some system does not take in "
       "a folder's name"},
      {"a backslash", "a\\b", "Game",
       "the organisation's name holds '\\', which some system does "
       "not take in a folder's name"},
      {"a colon", "Studio", "C:",
       "the game's name holds ':', which some system does not take in a "
       "folder's name"},
      {"a NUL", "Studio", std::string_view("a\0b", 3), "the game's name holds a control character"},
      {"a tab", "Stu\tdio", "Game", "the organisation's name holds a control character"},
      {"a trailing dot", "Studio", "Game.", "the game's name ends with a space or a dot"},
      {"a trailing space", "Studio ", "Game", "the organisation's name ends with a space or a dot"},
      {"too long", "Studio", tooLong, "the game's name is longer than 255 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FolderPath folder = saveFolder(c.organisation, c.game);
    EXPECT_EQ(folder.error, FileError::BadName);
    EXPECT_EQ(folder.message, c.message);
    EXPECT_EQ(folder.path, "");
  }
  // The longest name, and names beyond ASCII, are taken.
#if !defined(_WIN32)
  Environment xdg("XDG_DATA_HOME", scratch("names").c_str());
#endif
  const std::string longest(kMaxFolderNameBytes, 'g');
  for (const std::string& game : {longest, std::string("Sp\xC3\xA4\x63\x65 G\xC3\xA4me")}) {
    const FolderPath folder = saveFolder("engine tests", game);
    ASSERT_TRUE(folder.ok()) << folder.message;
    EXPECT_TRUE(isFolder(folder.path));
    EXPECT_TRUE(saveFile(folder.path + "save.txt", "kept").ok());
    EXPECT_EQ(bytesOf(folder.path + "save.txt"), "kept");
  }
}

TEST(AssetFolder, IsTheProgramsFolderWhateverTheWorkingFolder) {
  const std::string elsewhere = scratch("elsewhere");
#if defined(_WIN32)
  ASSERT_EQ(_chdir(elsewhere.c_str()), 0);
  const char* program = "files_test.exe";
#else
  ASSERT_EQ(::chdir(elsewhere.c_str()), 0);
  const char* program = "files_test";
#endif
  const FolderPath folder = assetFolder();
  ASSERT_TRUE(folder.ok()) << folder.message;
  EXPECT_NE(folder.path, elsewhere);
  const char last = folder.path.back();
  EXPECT_TRUE(last == '/' || last == '\\') << folder.path;
  // The program's own file is there, as the game's art would be beside it.
  const FileLoad self = loadFile(folder.path + program);
  EXPECT_TRUE(self.ok()) << self.message;
  EXPECT_GT(self.bytes.size(), 0u);
}

TEST(WholeFiles, SaveReplacesAtOnceAndLoadGivesTheBytesBack) {
  const std::string folder = scratch("whole");
  const std::string path = folder + "save.dat";
  std::remove(path.c_str());
  EXPECT_EQ(loadFile(path).error, FileError::NotFound);
  const std::vector<unsigned char> bytes = {0, 1, 2, 255, 0, 10, 13};
  ASSERT_TRUE(saveFile(path, bytes.data(), bytes.size()).ok());
  EXPECT_EQ(loadFile(path).bytes, bytes);
  // Replaced whole: a shorter save leaves nothing of the longer one.
  ASSERT_TRUE(saveFile(path, "ab").ok());
  EXPECT_EQ(bytesOf(path), "ab");
  // An empty save is an empty file.
  ASSERT_TRUE(saveFile(path, nullptr, 0).ok());
  const FileLoad empty = loadFile(path);
  EXPECT_TRUE(empty.ok()) << empty.message;
  EXPECT_TRUE(empty.bytes.empty());
  // Nothing else is left in the folder: the temporary file took the save's name.
  std::FILE* listing = nullptr;
#if !defined(_WIN32)
  listing = ::popen(("ls -A '" + folder + "'").c_str(), "r");
  ASSERT_NE(listing, nullptr);
  char line[256] = {};
  std::string names;
  while (std::fgets(line, sizeof line, listing) != nullptr) names += line;
  ::pclose(listing);
  EXPECT_EQ(names, "save.dat\n");
#else
  (void)listing;
  WIN32_FIND_DATAA found{};
  const HANDLE search = ::FindFirstFileA((folder + "*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::vector<std::string> names;
  do {
    if (std::string(found.cFileName) != "." && std::string(found.cFileName) != "..") {
      names.push_back(found.cFileName);
    }
  } while (::FindNextFileA(search, &found) != 0);
  ::FindClose(search);
  EXPECT_EQ(names, std::vector<std::string>{"save.dat"});
#endif
}

TEST(WholeFiles, RefusalsSayWhyAndTouchNothing) {
  const std::string folder = scratch("refusals");
  const std::string path = folder + "kept.txt";
  ASSERT_TRUE(saveFile(path, "old").ok());
  struct Case {
    const char* what;
    FileSave save;
    FileError error;
  };
  const Case saves[] = {
      {"an empty path", saveFile("", "x"), FileError::NotFound},
      {"a NUL in the path", saveFile(path + std::string(1, '\0') + "x", "x"), FileError::NotFound},
      {"a folder's path", saveFile(folder, "x"), FileError::NotFound},
      {"a missing folder", saveFile(folder + "missing/save.txt", "x"), FileError::NotFound},
      {"no bytes at a null address", saveFile(path, nullptr, 3), FileError::Failed},
  };
  for (const Case& c : saves) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.save.error, c.error) << c.save.message;
    EXPECT_FALSE(c.save.message.empty());
  }
  EXPECT_EQ(bytesOf(path), "old");

  struct LoadCase {
    const char* what;
    FileLoad load;
    FileError error;
  };
  const LoadCase loads[] = {
    {"a folder", loadFile(folder), FileError::NotFound},
    {"a NUL in the path", loadFile(path + std::string(1, '\0') + "x"), FileError::NotFound},
    {"over the limit", loadFile(path, 2), FileError::TooLarge},
    {"a negative limit", loadFile(path, -1), FileError::TooLarge},
#if !defined(_WIN32)
    {"an endless device", loadFile("/dev/zero"), FileError::NotFound},
#endif
  };
  for (const LoadCase& c : loads) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.load.error, c.error) << c.load.message;
    EXPECT_TRUE(c.load.bytes.empty());
    EXPECT_FALSE(c.load.message.empty());
  }
  EXPECT_EQ(loadFile(path, 2).message, path + ": larger than 2 bytes");
  EXPECT_TRUE(loadFile(path, 3).ok());
}

#if !defined(_WIN32)
// A process killed at any moment of its saves leaves the last whole save or the next one.
TEST(WholeFiles, AKilledSaveLeavesTheOldFileOrTheNewOneWhole) {
  const std::string path = scratch("killed") + "save.dat";
  // Large enough that a kill often lands inside a write.
  const std::string first(4 << 20, 'a');
  const std::string second(3 << 20, 'b');
  ASSERT_TRUE(saveFile(path, first).ok());
  for (int round = 0; round < 20; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) saveFile(path, i % 2 == 0 ? second : first);
    }
    ::usleep(static_cast<useconds_t>(2000 + round * 1500));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string kept = bytesOf(path);
    EXPECT_TRUE(kept == first || kept == second)
        << "round " << round << ": " << kept.size() << " bytes";
  }
}
#endif

}  // namespace
