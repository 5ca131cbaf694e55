// The scripted:: controls and records that tests use to drive the scripted driver.
#include <engine/scripted.h>

#include "platform/audio/audio_services.h"
#include "platform/drivers/scripted/scripted_audio.h"
#include "platform/drivers/scripted/scripted_driver.h"
#include "platform/text/text_decode.h"
#include "platform/window/front_end_access.h"

namespace scripted {

// The order matters: the sound front end's reset closes the output before scriptedAudioReset,
// which restores the device's settings but does not drop the source itself.
void reset() {
  eng::window_services::reset();
  eng::scriptedDriver().forget();
  eng::audio_services::reset();
  eng::scriptedAudioReset();
}

void failNextOpen() {
  // Good for one open: the driver clears the flag as it fails, so the open after that succeeds.
  eng::scriptedDriver().failNextOpen = true;
}

void postEvent(const InputEvent& event) {
  eng::window_services::host().post(event);
}

int32_t pendingEvents() {
  return eng::window_services::pendingEvents();
}

namespace {

eng::PadInput& pads() {
  return eng::window_services::host().input().pads();
}

}  // namespace

void connectPad(int32_t handle, const std::string& name, const std::string& identity) {
  // Without an identity the name stands in, so two such pads of one name also share an identity:
  // (0, "Pad", "") connects as "Pad", "Pad".
  pads().connected(handle, identity.empty() ? name : identity, name);
}

void disconnectPad(int32_t handle) {
  pads().disconnected(handle);
}

void setPadButton(int32_t handle, int32_t button, bool down) {
  pads().button(handle, button, down);
}

void setPadAxis(int32_t handle, int32_t axis, int32_t value) {
  pads().axis(handle, axis, value);
}

void setFocus(bool focused) {
  eng::window_services::host().input().focusChanged(focused);
}

void setPollHook(std::function<void(int32_t poll)> hook) {
  // The hook gets the count of polls since the last reset, from 0; polls without a hook count too,
  // so one set after three polls first sees 3.
  eng::scriptedDriver().pollHook = std::move(hook);
}

void setDisplayModes(std::vector<Mode> modes) {
  eng::scriptedDriver().modes = std::move(modes);
}

// The live record, not a copy: later opens grow it and reset empties it, so references to its
// elements may dangle.
const std::vector<OpenCall>& openCalls() {
  return eng::scriptedDriver().openCalls;
}

const std::vector<PointerCall>& pointerCalls() {
  return eng::scriptedDriver().pointerCalls;
}

int32_t lockCalls() {
  return eng::scriptedDriver().lockCalls;
}

const std::vector<UnlockCall>& unlockCalls() {
  return eng::scriptedDriver().unlockCalls;
}

bool isLocked() {
  return eng::window_services::frame().heldByEngine();
}

bool windowOpen() {
  return gfxWindowIsOpen() != 0;
}

std::string textRow(int32_t row, uint32_t paper) {
  const eng::FrameBuffer& frame = eng::window_services::frame();
  if (gfxWindowIsOpen() == 0) {
    return {};
  }
  return eng::decodeTextRow(frame.pixels(), frame.width(), frame.height(), frame.width(), row,
                            eng::kUnmatchedCell, paper);
}

std::vector<std::string> textRows(uint32_t paper) {
  const eng::FrameBuffer& frame = eng::window_services::frame();
  if (gfxWindowIsOpen() == 0) {
    return {};
  }
  return eng::decodeText(frame.pixels(), frame.width(), frame.height(), frame.width(),
                         eng::kUnmatchedCell, paper);
}

std::string windowTitle() {
  // The driver's close leaves its title in place, so the window is asked first.
  return gfxWindowIsOpen() != 0 ? eng::scriptedDriver().title() : std::string();
}

uint32_t pixel(int32_t x, int32_t y) {
  const eng::FrameBuffer& frame = eng::window_services::frame();
  // Outside the frame reads 0, the same as a pixel that holds 0.
  if (gfxWindowIsOpen() == 0 || x < 0 || y < 0 || x >= frame.width() || y >= frame.height()) {
    return 0;
  }
  // Rows follow each other without gaps: in a frame 640 wide, (3, 2) is index 2 * 640 + 3 = 1283.
  return frame.pixels()[static_cast<size_t>(y) * static_cast<size_t>(frame.width()) +
                        static_cast<size_t>(x)];
}

}  // namespace scripted
