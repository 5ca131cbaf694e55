// Where a game's files are in a browser. The program's file system is emscripten's, in
// memory: the packaged files are at its root, and each save folder is a mount of the
// browser's IndexedDB storage (IDBFS), one database per folder, loaded when the folder is
// first asked for and written back after each save. Both are the page's main thread's: the
// program with threads asks it and waits on a word in shared memory; the program without
// threads is on it, and suspends (ASYNCIFY) until the storage is done.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/files/files_platform.h"

namespace eng::files {

namespace {

// Where the save folders are in the program's file system.
constexpr const char* kSaveRoot = "/saves/";

// The outcome word's values.
constexpr int32_t kRunning = 0;
constexpr int32_t kDone = 1;

// Main thread: starts loading a folder's storage (mounting it) or writing every mounted one
// back; sets *outcome to 1 when done, 2 when it failed, and wakes a thread waiting on it.
EM_JS(void, engine_web_storage_begin, (int load, const char* folder, int32_t* outcome), {
  var finish = function(error) {
    Atomics.store(HEAP32, outcome >> 2, error ? 2 : 1);
    Atomics.notify(HEAP32, outcome >> 2);
  };
  try {
    if (load) {
      FS.mount(IDBFS, {}, UTF8ToString(folder));
      FS.syncfs(true, finish);
    } else {
      FS.syncfs(false, finish);
    }
  } catch (error) {
    finish(error);
  }
});

// The program without threads, on the main thread: suspends until *outcome is set.
EM_JS(void, engine_web_storage_wait, (const int32_t* outcome), {
  return Asyncify.handleSleep(function(wakeUp) {
    var look = function() {
      if (HEAP32[outcome >> 2] != 0) {
        wakeUp();
      } else {
        setTimeout(look, 1);
      }
    };
    look();
  });
});

// One storage call at a time: the browser's storage takes one synchronisation at a time.
std::mutex storageMutex;

FileSave storage(bool load, const std::string& folder) {
  const std::lock_guard<std::mutex> lock(storageMutex);
  alignas(4) volatile int32_t outcome = kRunning;
  auto* word = const_cast<int32_t*>(&outcome);
  if (emscripten_is_main_browser_thread()) {
    engine_web_storage_begin(load ? 1 : 0, folder.c_str(), word);
    engine_web_storage_wait(word);
  } else {
    MAIN_THREAD_EM_ASM({ engine_web_storage_begin($0, $1, $2); }, load ? 1 : 0, folder.c_str(),
                       word);
    while (outcome == kRunning) {
      emscripten_futex_wait(word, kRunning, INFINITY);
    }
  }
  if (outcome == kDone) return {};
  FileSave failed;
  failed.error = FileError::Failed;
  failed.message = load ? folder + ": the browser's storage cannot be opened"
                        : "the browser's storage did not take the save";
  return failed;
}

}  // namespace

FolderPath userDataFolder() {
  FolderPath folder;
  folder.path = kSaveRoot;
  return folder;
}

FolderPath programFolder() {
  FolderPath folder;
  folder.path = "/";
  return folder;
}

FileSave openSaveStorage(const std::string& folder) {
  return storage(true, folder);
}

FileSave persistSaves() {
  return storage(false, {});
}

}  // namespace eng::files
