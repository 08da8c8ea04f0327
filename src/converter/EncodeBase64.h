// Standard base64 with "=" padding, the packing side of the envelope.
#pragma once

#include <cstddef>
#include <string>

// Encodes bytes; with lineLength > 0 a LF follows every lineLength output characters
// and the last line.
std::string EncodeBase64(const std::string& bytes, size_t lineLength = 0);
