// The game's own wallSeconds, EventQueue and FrameBuffer. Out-of-line members are strong
// definitions: a clash with the engine's is a link error. Inline members are weak ones, of
// which the linker keeps one without a word: the game checks at run time that its calls
// reached its own. Its first screen says whether everything held, and Esc quits.
#include "own_names.h"

#include <cstdint>
#include <vector>

#include <engine/engine.h>

// The game's clock: a fixed reading, so that it cannot be mistaken for the engine's.
double wallSeconds() {
  return 1234.5;
}

// The game's event queue, counting what it holds.
class EventQueue {
 public:
  void post(const InputEvent& event);
  bool poll(InputEvent* event);
  void clear();
  int32_t size() const;

 private:
  std::vector<InputEvent> waiting_;
};

void EventQueue::post(const InputEvent& event) {
  waiting_.push_back(event);
}

bool EventQueue::poll(InputEvent* event) {
  if (waiting_.empty()) return false;
  *event = waiting_.front();
  waiting_.erase(waiting_.begin());
  return true;
}

void EventQueue::clear() {
  waiting_.clear();
}

int32_t EventQueue::size() const {
  return static_cast<int32_t>(waiting_.size());
}

// The game's frame buffer, all inline as in a header of its own; kept out of line so that
// every call goes through the one definition the linker keeps.
class FrameBuffer {
 public:
  [[gnu::noinline]] bool allocate(int32_t width, int32_t height) {
    width_ = width;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kBlank);
    return true;
  }
  [[gnu::noinline]] void release() {
    pixels_.clear();
    width_ = 0;
  }
  [[gnu::noinline]] uint32_t* pixels() { return pixels_.empty() ? nullptr : pixels_.data(); }
  [[gnu::noinline]] int32_t width() const { return width_; }

  static constexpr uint32_t kBlank = 0x00123456;

 private:
  std::vector<uint32_t> pixels_;
  int32_t width_ = 0;
};

namespace {

int32_t screen = 0;

// What got mixed up, or kOwnNamesApart.
std::string verdict() {
  if (wallSeconds() != 1234.5) return "own names: the game's wallSeconds is not its own";
  if (rtTimer() == 1234.5) return "own names: the engine's clock reads the game's";

  EventQueue queue;
  queue.post({EventKind::KeyDown, {Key::A, 'a'}});
  queue.post({EventKind::KeyUp, {Key::A, 0}});
  InputEvent first{};
  if (queue.size() != 2 || !queue.poll(&first) || first.kind != EventKind::KeyDown) {
    return "own names: the game's EventQueue is not its own";
  }
  queue.clear();
  if (queue.size() != 0) return "own names: the game's EventQueue::clear is not its own";

  FrameBuffer frame;
  if (!frame.allocate(4, 2) || frame.width() != 4 || frame.pixels() == nullptr ||
      frame.pixels()[7] != FrameBuffer::kBlank) {
    return "own names: the game's FrameBuffer is not its own";
  }
  frame.release();
  if (frame.pixels() != nullptr || frame.width() != 0) {
    return "own names: the game's FrameBuffer::release is not its own";
  }
  return kOwnNamesApart;
}

void shown() {
  rtPrintText(0, verdict(), PrintMask::Newline);
}

void update(float, int32_t kind, InputEvent* event) {
  if (kind == EventKind::KeyDown && event->scancode() == Key::Escape) requestQuit(0);
}

void init() {
  screen = addScreen();
  screens[screen].onShow += shown;
  screens[screen].onUpdate += update;
  showScreen(screen);
}

}  // namespace

void ownNamesInit() {
  onInit += init;
}
