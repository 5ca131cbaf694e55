// Sound latency and dropouts, the engine against a bare SDL program with the same buffer
// (sound_player.cpp, built both ways), each playing into a private PulseAudio server whose
// pipe sink writes what it plays in real time (timed by the system clock) to a pipe that
// this program reads, stamping every block it gets with the time it came. A player is told
// by a line on its standard input to play; the time from writing that line to the first
// sample of the sound in the sink's output is the latency, all of it: the player's wake-up,
// its mixing and buffers, the sound server and the sink's own block (512 frames, 10.7 ms,
// a sound waits for the next one, 5.3 ms on average). Then a 3 s tone with every core kept
// busy by this program's threads at nice 10, as a build in the background keeps them: a
// dropout anywhere on the way shows as silence inside it.
//
//   bench_audio <engine player> <bare player> [<launcher>]
//
// Natively at the engine's default block (512 frames) and at 256, both players with the same
// block. With a launcher (a Windows build's wine-run) both players are run through it: the
// engine's Win32 driver under Wine, through winepulse, against a bare WASAPI program, at
// the system's own period. Three runs of each; a run's figure is the median of its 20
// clicks.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/drivers/result_row.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 48000;
// The pipe sink writes what fits in the pipe's atomic size (4096 bytes) at a time.
constexpr int64_t kSinkBlockFrames = 512;
constexpr int kClicks = 20;
constexpr auto kBetweenClicks = std::chrono::milliseconds(250);
constexpr auto kWarmUp = std::chrono::milliseconds(1000);
constexpr double kToneSeconds = 3.0;
constexpr int kRuns = 3;
// Silence inside the tone longer than this is a dropout (a 440 Hz tone's zero crossing reads
// as a frame or two below the threshold).
constexpr int64_t kDropoutFrames = 3;
constexpr float kSilence = 1.0f / 1024;
// The load's priority: background work, as a build's compilers run.
constexpr int kLoadNice = 10;

double since(Clock::time_point start, Clock::time_point t) {
  return std::chrono::duration<double>(t - start).count();
}

// What the sink played, and when each piece came.
class Capture {
 public:
  void add(const float* samples, size_t count, Clock::time_point when) {
    const std::lock_guard hold(lock_);
    samples_.insert(samples_.end(), samples, samples + count);
    reads_.push_back({static_cast<int64_t>(samples_.size() / 2), when});
  }
  // When frame was played: the last block of the read that brought it came at the read's
  // time, the ones before it one block earlier each.
  double timeOf(int64_t frame, Clock::time_point start) const {
    for (const Read& read : reads_) {
      if (read.end > frame) {
        return since(start, read.when) +
               static_cast<double>(frame - (read.end - kSinkBlockFrames)) / kRate;
      }
    }
    return -1;
  }
  // The first frame played at or after t.
  int64_t frameAt(double t, Clock::time_point start) const {
    int64_t lo = 0;
    int64_t hi = frames();
    while (lo < hi) {
      const int64_t mid = (lo + hi) / 2;
      if (timeOf(mid, start) < t)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }
  bool audible(int64_t frame) const {
    return std::fabs(samples_[2 * frame]) > kSilence ||
           std::fabs(samples_[2 * frame + 1]) > kSilence;
  }
  int64_t frames() const { return static_cast<int64_t>(samples_.size() / 2); }

 private:
  struct Read {
    int64_t end;  // frames captured up to the end of this read
    Clock::time_point when;
  };
  std::mutex lock_;
  std::vector<float> samples_;
  std::vector<Read> reads_;
};

pid_t spawn(const std::vector<std::string>& command, const std::vector<std::string>& extraEnv,
            int in, int out, int err) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> argv, envp;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, 0);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
  if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, 2);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void end(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

struct RunResult {
  double medianMs = -1;
  double worstMs = -1;
  int64_t dropouts = -1;  // silences of kDropoutFrames or more inside the tone
  double toneSeconds = 0;
};

// One run of one player: a server of its own, the clicks, the tone under load.
RunResult runOnce(const std::vector<std::string>& player) {
  RunResult result;
  char folder[] = "/tmp/engine-audio-bench.XXXXXX";
  if (mkdtemp(folder) == nullptr) return result;
  const std::string dir = folder;
  const std::string fifo = dir + "/fifo";
  mkfifo(fifo.c_str(), 0600);
  const int capture = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  const int devNull = open("/dev/null", O_RDWR);
  const pid_t pulse =
      spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
             "--disable-shm=yes", "--log-target=stderr", "--log-level=error", "-L",
             "module-native-protocol-unix socket=" + dir + "/native auth-anonymous=1", "-L",
             "module-pipe-sink file=" + fifo +
                 " sink_name=capture format=float32le rate=48000 channels=2"
                 " use_system_clock_for_timing=yes"},
            {"XDG_RUNTIME_DIR=" + dir, "HOME=" + dir}, devNull, devNull, devNull);
  struct stat socketStat {};
  for (int i = 0; i < 200 && stat((dir + "/native").c_str(), &socketStat) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  fcntl(capture, F_SETFL, 0);
  const Clock::time_point start = Clock::now();
  Capture heard;
  std::thread reader([&] {
    std::vector<float> buffer(16384);
    for (;;) {
      const ssize_t got = read(capture, buffer.data(), buffer.size() * sizeof(float));
      if (got <= 0) return;
      heard.add(buffer.data(), static_cast<size_t>(got) / sizeof(float), Clock::now());
    }
  });

  int toPlayer[2];
  int fromPlayer[2];
  if (pipe(toPlayer) != 0 || pipe(fromPlayer) != 0) return result;
  const pid_t playerPid =
      spawn(player, {"PULSE_SERVER=unix:" + dir + "/native"}, toPlayer[0], fromPlayer[1], devNull);
  close(toPlayer[0]);
  close(fromPlayer[1]);
  char said[64] = {};
  pollfd ready{fromPlayer[0], POLLIN, 0};
  const bool opened = poll(&ready, 1, 20000) > 0 &&
                      read(fromPlayer[0], said, sizeof said - 1) > 0 &&
                      std::strncmp(said, "ready", 5) == 0;
  std::vector<double> calls;
  double toneCall = 0;
  if (opened) {
    std::this_thread::sleep_for(kWarmUp);
    for (int i = 0; i < kClicks; ++i) {
      calls.push_back(since(start, Clock::now()));
      if (write(toPlayer[1], "c\n", 2) != 2) break;
      std::this_thread::sleep_for(kBetweenClicks);
    }
    // Every core busy for the tone.
    std::atomic<bool> busy{true};
    std::vector<std::thread> load;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
      load.emplace_back([&busy] {
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kLoadNice);
        volatile uint64_t spin = 0;
        while (busy.load(std::memory_order_relaxed)) spin = spin + 1;
      });
    }
    toneCall = since(start, Clock::now());
    if (write(toPlayer[1], "t\n", 2) == 2) {
      std::this_thread::sleep_for(std::chrono::duration<double>(kToneSeconds + 0.5));
    }
    busy.store(false);
    for (std::thread& t : load) t.join();
    if (write(toPlayer[1], "q\n", 2) != 2) {
    }
  } else {
    std::fprintf(stderr, "player said \"%s\"\n", said);
  }
  close(toPlayer[1]);
  for (int i = 0; i < 100 && waitpid(playerPid, nullptr, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  end(playerPid);
  close(fromPlayer[0]);
  end(pulse);
  reader.join();
  close(capture);
  close(devNull);
  std::system(("rm -rf " + dir).c_str());
  if (!opened) return result;

  std::vector<double> latencies;
  for (double call : calls) {
    for (int64_t f = heard.frameAt(call, start); f < heard.frames(); ++f) {
      if (heard.audible(f)) {
        latencies.push_back((heard.timeOf(f, start) - call) * 1000);
        break;
      }
    }
  }
  if (latencies.empty()) return result;
  std::sort(latencies.begin(), latencies.end());
  result.medianMs = latencies[latencies.size() / 2];
  result.worstMs = latencies.back();
  int64_t first = -1;
  int64_t last = -1;
  for (int64_t f = heard.frameAt(toneCall, start); f < heard.frames(); ++f) {
    if (heard.audible(f)) {
      if (first < 0) first = f;
      last = f;
    }
  }
  result.dropouts = 0;
  int64_t run = 0;
  for (int64_t f = first; f >= 0 && f <= last; ++f) {
    run = heard.audible(f) ? 0 : run + 1;
    if (run == kDropoutFrames) ++result.dropouts;
  }
  result.toneSeconds = first >= 0 ? static_cast<double>(last - first + 1) / kRate : 0;
  return result;
}

struct Figures {
  std::vector<double> medians;
  int64_t dropouts = 0;
  double worst = 0;
};

Figures measure(const char* name, const std::vector<std::string>& player) {
  Figures figures;
  for (int run = 0; run < kRuns; ++run) {
    const RunResult r = runOnce(player);
    std::printf(
        "%s run %d: latency median %.1f ms, worst %.1f ms; tone %.4f s with every core "
        "busy, %lld dropouts\n",
        name, run + 1, r.medianMs, r.worstMs, r.toneSeconds, static_cast<long long>(r.dropouts));
    std::fflush(stdout);
    figures.medians.push_back(r.medianMs);
    figures.dropouts += std::max<int64_t>(r.dropouts, 0);
    figures.worst = std::max(figures.worst, r.worstMs);
  }
  std::sort(figures.medians.begin(), figures.medians.end());
  return figures;
}

std::string spread(const std::vector<double>& values) {
  return bench::format("%.1f / %.1f / %.1f", values.front(), values[values.size() / 2],
                       values.back());
}

// Both players at one block size, and their two rows.
void compare(const std::vector<std::string>& launcher, const char* enginePlayer,
             const char* barePlayer, const std::string& blockFrames, const char* where,
             const char* bareName) {
  const auto command = [&](const char* player) {
    std::vector<std::string> c = launcher;
    c.push_back(player);
    c.push_back(blockFrames);
    return c;
  };
  const Figures engine = measure("engine", command(enginePlayer));
  const Figures bare = measure(bareName, command(barePlayer));
  const double ratio = engine.medians[kRuns / 2] / bare.medians[kRuns / 2];
  bench::printRow({bench::format("sound: call to first sample heard, ms (%s)", where),
                   spread(engine.medians), bareName, spread(bare.medians),
                   bench::format("%.2f", ratio), "<= 15 ms",
                   engine.medians[kRuns / 2] <= 15 ? bench::Verdict::Met : bench::Verdict::Missed});
  bench::printRow(
      {bench::format("sound: dropouts in 3 x 3 s of tone, cores busy at nice 10 (%s)", where),
       bench::format("%lld", static_cast<long long>(engine.dropouts)), bareName,
       bench::format("%lld", static_cast<long long>(bare.dropouts)), "-", "0",
       engine.dropouts == 0 ? bench::Verdict::Met : bench::Verdict::Missed});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <engine player> <bare player> [<launcher>]\n", argv[0]);
    return 2;
  }
  if (argc > 3) {
    compare({argv[3]}, argv[1], argv[2], "512", "Wine, winepulse", "bare WASAPI program");
    return 0;
  }
  compare({}, argv[1], argv[2], "512", "SDL, PulseAudio, 512-frame blocks",
          "bare SDL program, same blocks");
  compare({}, argv[1], argv[2], "256", "SDL, PulseAudio, 256-frame blocks",
          "bare SDL program, same blocks");
  return 0;
}
