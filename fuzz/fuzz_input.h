// Reads a fuzz input as a stream of small decisions. Past the end every read gives zeros, so
// a target never has to check the length before each read. Not thread-safe (one per input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return offset_ >= size_; }

  uint8_t byte() { return empty() ? 0 : data_[offset_++]; }

  // Four bytes, least significant first.
  int32_t int32() {
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) value |= uint32_t{byte()} << shift;
    return static_cast<int32_t>(value);
  }

  // Up to length bytes, fewer when the input ends first.
  std::string_view bytes(std::size_t length) {
    const std::size_t available = empty() ? 0 : size_ - offset_;
    const std::size_t taken = length < available ? length : available;
    const std::string_view result(reinterpret_cast<const char*>(data_ + offset_), taken);
    offset_ += taken;
    return result;
  }

 private:
  const uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t offset_ = 0;
};
