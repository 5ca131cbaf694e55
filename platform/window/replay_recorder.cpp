// replayRecord and the recorder: one pass record at each gfxPollEvent, with the clock readings
// since the last one, through a buffered file written out as it fills and at the close.
#include <engine/replay.h>

#include <cstdio>
#include <optional>

#include <engine/rt.h>

#include "platform/runtime/replay_hooks.h"
#include "platform/window/front_end_access.h"
#include "platform/window/replay_format.h"
#include "platform/window/replay_tap.h"

namespace eng {
namespace {

// Bytes gathered before they are written out: a write every few seconds of play, and small
// enough to lose little when the process is killed.
constexpr std::size_t kFlushBytes = std::size_t{64} * 1024;

class Recorder final : public ReplayTap {
 public:
  Recorder(std::FILE* file, const replay::Header& header, bool checksums)
      : file_(file), checksums_(checksums) {
    encoder_.header(header);
  }

  // One recording a run.
  bool begin(const char* /*path*/, int32_t /*flags*/) override { return false; }

  bool poll(EventQueue& queue, InputSnapshot& held, uint32_t framesShown,
            InputEvent* event) override {
    const bool took = queue.poll(event);
    pass_.eventTaken = took;
    if (took) pass_.event = *event;
    const InputSnapshot::Held now = held.held();
    pass_.heldChanged = first_ || !(now == pass_.held);
    pass_.held = now;
    pass_.framesChanged = first_ || framesShown != pass_.framesShown;
    pass_.framesShown = framesShown;
    pass_.hasChecksum = checksums_ && pass_.framesChanged;
    if (pass_.hasChecksum) {
      // The engine holds the frame through its pass, so nothing draws into it meanwhile.
      const FrameBuffer& frame = window_services::frame();
      pass_.frameChecksum = replay::frameChecksum(
          frame.pixels(), static_cast<std::size_t>(frame.width()) * frame.height());
    }
    first_ = false;
    encoder_.pass(pass_);
    pass_.readings.clear();
    if (encoder_.bytes().size() >= kFlushBytes) flush();
    return took;
  }

  uint32_t framesShown(uint32_t real) override { return real; }

  void closing() override;

  void reading(double value) { pass_.readings.push_back(value); }

 private:
  void flush() {
    std::vector<uint8_t>& bytes = encoder_.bytes();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
      failed_ = true;
    }
    bytes.clear();
  }

  std::FILE* file_;
  replay::Encoder encoder_;
  replay::Pass pass_;
  bool checksums_ = false;
  bool first_ = true;
  bool failed_ = false;
};

std::optional<Recorder> recorder;

double recordReading(double reading) {
  recorder->reading(reading);
  return reading;
}

void Recorder::closing() {
  encoder_.end(pass_.readings);
  flush();
  if (std::fclose(file_) != 0) failed_ = true;
  if (failed_) {
    rtWriteStandardError(rtProgramName() + ": the replay file could not be written in full\n");
  }
  rtSetClockTap(nullptr);
  setReplayTap(nullptr);
  recorder.reset();  // last: this object goes with it
}

}  // namespace
}  // namespace eng

int32_t replayRecord(const char* path, int32_t flags) {
  using namespace eng;
  if (ReplayTap* tap = replayTap(); tap != nullptr) return tap->begin(path, flags) ? -1 : 0;
  if (path == nullptr || *path == '\0' || gfxWindowIsOpen() == 0) return 0;
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    rtWriteStandardError(rtProgramName() + ": the replay file " + path +
                         " could not be opened for writing\n");
    return 0;
  }
  const FrameBuffer& frame = window_services::frame();
  replay::Header header;
  header.engine = replay::thisEngine();
  header.width = frame.width();
  header.height = frame.height();
  header.flags = openWindowFlags();
  header.seed = rtLastSeed();
  recorder.emplace(file, header, (flags & ReplayFlags::FrameChecksums) != 0);
  setReplayTap(&*recorder);
  rtSetClockTap(recordReading);
  return -1;
}
