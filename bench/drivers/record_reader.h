// Collects a benchmarked program's records (probe_record.h) from its output pipe.
//
// Thread rule: a thread of its own reads; snapshot() from any thread. Destroy only once the
// program has ended (its pipe closed), or the destructor waits for that.
#pragma once

#include <unistd.h>

#include <mutex>
#include <thread>
#include <vector>

#include "bench/probe_record.h"

namespace bench {

// Collects a program's records from its output pipe on a thread of its own, so the program
// never blocks on a full pipe.
class RecordReader {
 public:
  explicit RecordReader(int fd) : thread_([this, fd] { read(fd); }) {}
  ~RecordReader() { thread_.join(); }
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // Any thread.
  std::vector<ProbeRecord> snapshot() {
    std::lock_guard lock(mutex_);
    return records_;
  }

 private:
  // Ends when the program closes its output (ends).
  void read(int fd) {
    ProbeRecord record;
    size_t have = 0;
    for (;;) {
      const ssize_t n = ::read(fd, reinterpret_cast<char*>(&record) + have, sizeof record - have);
      if (n <= 0) return;
      have += static_cast<size_t>(n);
      if (have < sizeof record) continue;
      have = 0;
      std::lock_guard lock(mutex_);
      records_.push_back(record);
    }
  }

  std::mutex mutex_;
  std::vector<ProbeRecord> records_;
  std::thread thread_;
};

}  // namespace bench
