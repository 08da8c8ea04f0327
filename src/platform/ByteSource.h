// Where read bytes come from: a narrow source interface. The reader reads its text
// through it, from a string in memory or from a producer still making the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

class TRVByteSource {
 public:
  virtual ~TRVByteSource() = default;
  // Reads up to count bytes, waiting for them when they are still being made; fewer
  // only at the end of the bytes, and 0 there.
  virtual size_t Read(void* dst, size_t count) = 0;
  // The total number of bytes, or -1 while it is not known.
  virtual int64_t Size() const = 0;
  // How many bytes lie before the next one Read gives.
  virtual int64_t Position() const = 0;
};
