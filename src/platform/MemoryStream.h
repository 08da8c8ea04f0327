// An in-memory byte stream with a position, the one stream type the filter uses
// (raw input, envelope, RTF text, HTML page, picture data).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ByteSource.h"

class TMemoryStream final : public TRVByteSource {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : data_(std::move(bytes)) {}

  int64_t Size() const override { return static_cast<int64_t>(data_.size()); }
  int64_t Position() const override { return pos_; }
  void SetPosition(int64_t p) { pos_ = std::clamp<int64_t>(p, 0, Size()); }

  // Reads up to count bytes at the position; answers the number read.
  size_t Read(void* dst, size_t count) override {
    size_t avail = static_cast<size_t>(Size() - pos_);
    size_t n = std::min(count, avail);
    if (n) std::memcpy(dst, data_.data() + pos_, n);
    pos_ += static_cast<int64_t>(n);
    return n;
  }
  // Writes at the position, overwriting and growing as needed.
  void Write(const void* src, size_t count) {
    size_t p = static_cast<size_t>(pos_);
    if (p + count > data_.size()) data_.resize(p + count);
    if (count) std::memcpy(data_.data() + p, src, count);
    pos_ += static_cast<int64_t>(count);
  }
  void WriteString(const std::string& s) { Write(s.data(), s.size()); }
  void Clear() {
    data_.clear();
    pos_ = 0;
  }

  const std::string& Data() const { return data_; }
  std::string& Data() { return data_; }

 private:
  std::string data_;
  int64_t pos_ = 0;
};
