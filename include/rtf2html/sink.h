// The byte sink the rtf2html library writes its output into.
#pragma once

#include <cstddef>

namespace rtf2html {

// Receives bytes in order, in pieces of any size. An implementation may throw; the
// conversion writing into it then stops and answers its exit status.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(const char* Data, std::size_t Count) = 0;
};

}  // namespace rtf2html
