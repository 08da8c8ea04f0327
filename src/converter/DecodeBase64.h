// The lenient base64 decoder of the filter's standard input.
#pragma once

#include <cstddef>
#include <memory>

// Decodes at most length bytes of input. Bytes outside the base64 alphabet are skipped;
// decoding stops at a zero byte or at the first "=". Answers the decoded bytes followed
// by one zero byte (the buffer holds length + 1 bytes) and sets decodedLength; answers
// nullptr when a "=" follows a lone leftover digit.
std::unique_ptr<unsigned char[]> DecodeBase64(const char* input, size_t length,
                                              size_t& decodedLength);
