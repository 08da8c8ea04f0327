// The lenient base64 decoder of the filter's standard input.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

// Decodes at most length bytes of input. Bytes outside the base64 alphabet are skipped;
// decoding stops at a zero byte or at the first "=". Answers the decoded bytes followed
// by one zero byte (the buffer holds length + 1 bytes) and sets decodedLength; answers
// nullptr when a "=" follows a lone leftover digit.
std::unique_ptr<unsigned char[]> DecodeBase64(const char* input, size_t length,
                                              size_t& decodedLength);

// The same decoding over input that arrives in pieces, appending to a string as it goes:
// the pieces fed one after another decode exactly as their concatenation would.
class TBase64Decoder {
 public:
  explicit TBase64Decoder(std::string& Out) : out_(Out) {}
  // Decodes a piece; false once a zero byte or a pad has ended the input (the rest of
  // this piece and every later one is ignored).
  bool Feed(const char* Data, size_t Count);
  // The end of the input: false when the decode failed (a pad after a lone leftover
  // digit); the output then holds no bytes. A started but unfinished byte is dropped.
  bool Finish();

 private:
  std::string& out_;
  unsigned quad_ = 0;  // digits of the group being read, six bits each
  unsigned digits_ = 0;  // how many of them (0 to 3)
  bool stopped_ = false;
  bool padded_ = false;
};
