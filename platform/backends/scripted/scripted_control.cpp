// The scripted:: controls and records that tests use to drive the back-end.
#include "scripted.h"
#include "scripted_state.h"
#include "text_decode.h"

namespace scripted {

void reset() {
  State& s = state();
  // closeWindow leaves events and records alone, so the rest is cleared here; a State field missed
  // here would carry over into the next test.
  closeWindow(s);
  s.events.clear();
  s.pollHook = nullptr;
  s.polls = 0;
  s.failNextOpen = false;
  s.modes.clear();
  s.listedModes.clear();
  s.nextListedMode = 0;
  s.openCalls.clear();
  s.pointerCalls.clear();
  s.lockCalls = 0;
  s.unlockCalls.clear();
}

void failNextOpen() {
  state().failNextOpen = true;
}

void postEvent(const InputEvent& event) {
  state().events.post(event);
}

int32_t pendingEvents() {
  return state().events.size();
}

void setPollHook(std::function<void(int32_t poll)> hook) {
  // An empty function turns the callback off; the poll count runs on until reset.
  state().pollHook = std::move(hook);
}

void setDisplayModes(std::vector<Mode> modes) {
  // A list that gfxListModes is already walking stays as it is until a call with a positive depth
  // rebuilds it.
  state().modes = std::move(modes);
}

const std::vector<OpenCall>& openCalls() {
  // The reference is to the live record: later gfxOpenWindow calls append to it and reset empties
  // it.
  return state().openCalls;
}

const std::vector<PointerCall>& pointerCalls() {
  return state().pointerCalls;
}

int32_t lockCalls() {
  return state().lockCalls;
}

const std::vector<UnlockCall>& unlockCalls() {
  return state().unlockCalls;
}

bool isLocked() {
  return state().locked;
}

bool windowOpen() {
  return state().open;
}

std::string textRow(int32_t row) {
  const State& s = state();
  if (!s.open) {
    return {};
  }
  return decodeTextRow(s.frame.data(), s.width, s.height, s.width, row);
}

std::vector<std::string> textRows() {
  const State& s = state();
  if (!s.open) {
    return {};
  }
  return decodeText(s.frame.data(), s.width, s.height);
}

}  // namespace scripted
