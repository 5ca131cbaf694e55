/*
 * Adds a made-up RandR mode to the first output and reads the root window's present size from the
 * server. Both functions borrow the caller's connection and keep no state of their own.
 */
#include "harness/x11/screen_modes.h"

#include <X11/extensions/Xrandr.h>

#include <memory>
#include <string>

namespace x11 {
namespace {

// A plausible timing, so that programs listing modes see a refresh rate: blanking of a
// classic monitor and 60 frames a second.
constexpr int32_t kHorizontalBlanking = 160;
constexpr int32_t kVerticalBlanking = 45;
constexpr unsigned long kRefreshHz = 60;

struct ResourcesDeleter {
  void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};

}  // namespace

bool addScreenMode(XConnection& x, int32_t width, int32_t height) {
  int event = 0;
  int error = 0;
  if (!XRRQueryExtension(x.display(), &event, &error)) {
    return false;
  }
  const std::unique_ptr<XRRScreenResources, ResourcesDeleter> resources(
      XRRGetScreenResources(x.display(), x.root()));
  if (!resources || resources->noutput < 1) {
    return false;
  }
  // For 640 x 480 this gives "640x480_test". The mode below only points into this string, so it
  // must live until XRRCreateMode has returned.
  std::string name = std::to_string(width) + "x" + std::to_string(height) + "_test";
  XRRModeInfo mode{};
  mode.width = static_cast<unsigned>(width);
  mode.height = static_cast<unsigned>(height);
  mode.hSyncStart = mode.width + 16;
  mode.hSyncEnd = mode.hSyncStart + 96;
  mode.hTotal = static_cast<unsigned>(width + kHorizontalBlanking);
  mode.vSyncStart = mode.height + 10;
  mode.vSyncEnd = mode.vSyncStart + 2;
  mode.vTotal = static_cast<unsigned>(height + kVerticalBlanking);
  // Pixels per second, blanking included: 640 x 480 gives totals of 800 and 525, and 800 * 525 *
  // 60 = 25,200,000.
  mode.dotClock = static_cast<unsigned long>(mode.hTotal) * mode.vTotal * kRefreshHz;
  mode.name = name.data();
  mode.nameLength = static_cast<unsigned>(name.size());
  // Taken before both requests. XRRAddOutputMode has no reply, so its refusal shows only as a
  // higher count after the sync.
  const uint64_t errors = x.errorCount();
  const RRMode id = XRRCreateMode(x.display(), x.root(), &mode);
  XRRAddOutputMode(x.display(), resources->outputs[0], id);
  x.sync();
  return id != None && x.errorCount() == errors;
}

Point currentScreenSize(XConnection& x) {
  ::Window root = None;
  int originX = 0;
  int originY = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned border = 0;
  unsigned depth = 0;
  // Asks the server itself, so the answer follows mode switches; origin, border and depth are
  // fetched only because the call requires them.
  XGetGeometry(x.display(), x.root(), &root, &originX, &originY, &width, &height, &border, &depth);
  return {static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

}  // namespace x11
