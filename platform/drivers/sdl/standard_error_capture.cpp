/*
 * Swaps descriptor 2 for a memory file, so that writes by any code in the process land there, and
 * later swaps it back and reads the file. The constructor claims the one active slot, and
 * endHeld() frees it for the next waiter. A capture that could not start keeps saved_ at -1, never
 * takes the slot and ends with empty text.
 */
#include "platform/drivers/sdl/standard_error_capture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace eng::sdl {

namespace {

// A reason line stays readable: library chatter past this many bytes is cut.
constexpr size_t kMaxLineBytes = 400;
// The capture's own descriptors stay clear of standard input, output and error.
constexpr int kFirstOwnDescriptor = 3;

}  // namespace

std::mutex StandardErrorCapture::activeMutex_;
std::condition_variable StandardErrorCapture::ended_;
StandardErrorCapture* StandardErrorCapture::active_ = nullptr;

StandardErrorCapture::StandardErrorCapture() {
  std::unique_lock lock(activeMutex_);
  ended_.wait(lock, [] { return active_ == nullptr; });
  // Closed standard error: nothing would show, so there is nothing to hold back.
  if (fcntl(STDERR_FILENO, F_GETFD) < 0) {
    return;
  }
  // Text buffered before the capture belongs to the real standard error, so it leaves first.
  std::fflush(stderr);
  const int file = memfd_create("standard-error", MFD_CLOEXEC);
  if (file >= 0) {
    // With standard input closed, memfd_create may return 0; the duplicate gets 3 or higher, and
    // closing the original leaves 0 closed as before.
    capture_ = fcntl(file, F_DUPFD_CLOEXEC, kFirstOwnDescriptor);
    close(file);
  }
  saved_ = capture_ >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, kFirstOwnDescriptor) : -1;
  if (saved_ < 0 || dup2(capture_, STDERR_FILENO) < 0) {
    if (saved_ >= 0) close(saved_);
    if (capture_ >= 0) close(capture_);
    saved_ = capture_ = -1;
    return;
  }
  active_ = this;
}

StandardErrorCapture::~StandardErrorCapture() {
  passOn(end());
}

std::string StandardErrorCapture::end() {
  std::lock_guard lock(activeMutex_);
  return endHeld();
}

std::string StandardErrorCapture::endActive() {
  std::lock_guard lock(activeMutex_);
  return active_ != nullptr ? active_->endHeld() : std::string();
}

std::string StandardErrorCapture::endHeld() {
  // Also true after an earlier end, so the destructor then passes on nothing.
  if (saved_ < 0) {
    return {};
  }
  // Must precede the dup2, or buffered text would miss the file.
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  saved_ = -1;
  std::string text;
  char buffer[4096];
  off_t offset = 0;
  for (;;) {
    // Writes moved the file offset, which the duplicates share, to the end; pread reads from its
    // own offset, starting at 0.
    const ssize_t got = pread(capture_, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
    offset += got;
  }
  close(capture_);
  capture_ = -1;
  active_ = nullptr;
  ended_.notify_all();
  return text;
}

void StandardErrorCapture::passOn(const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(STDERR_FILENO, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
}

std::string StandardErrorCapture::asOneLine(const std::string& text) {
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t stop = text.find('\n', start);
    if (stop == std::string::npos) stop = text.size();
    std::string part = text.substr(start, stop - start);
    const size_t first = part.find_first_not_of(" \t\r");
    const size_t last = part.find_last_not_of(" \t\r");
    if (first != std::string::npos) {
      // Blank lines add no separator: "a\n\n b \n" gives "a; b".
      line += (line.empty() ? "" : "; ") + part.substr(first, last - first + 1);
    }
    start = stop + 1;
  }
  if (line.size() > kMaxLineBytes) {
    line.resize(kMaxLineBytes);
    line += "...";
  }
  return line;
}

}  // namespace eng::sdl
