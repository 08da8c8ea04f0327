#include "DecodeBase64.h"

namespace {

// The value of a base64 digit, or -1 for every byte that is not one.
int DigitValue(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::unique_ptr<unsigned char[]> DecodeBase64(const char* input, size_t length,
                                              size_t& decodedLength) {
  decodedLength = 0;
  // Four digits make three bytes, so j stays below length; the extra byte holds the
  // zero after the data.
  auto out = std::make_unique<unsigned char[]>(length + 1);
  size_t i = 0;
  size_t j = 0;
  bool padded = false;
  for (size_t k = 0; k < length; ++k) {
    auto c = static_cast<unsigned char>(input[k]);
    if (c == 0) break;
    if (c == '=') {
      padded = true;
      break;
    }
    int v = DigitValue(c);
    if (v < 0) continue;
    switch (i % 4) {
      case 0:
        out[j] = static_cast<unsigned char>(v << 2);
        break;
      case 1:
        out[j] |= static_cast<unsigned char>(v >> 4);
        ++j;
        out[j] = static_cast<unsigned char>((v & 0x0F) << 4);
        break;
      case 2:
        out[j] |= static_cast<unsigned char>(v >> 2);
        ++j;
        out[j] = static_cast<unsigned char>((v & 0x03) << 6);
        break;
      case 3:
        out[j] |= static_cast<unsigned char>(v);
        ++j;
        break;
    }
    ++i;
  }
  if (padded && i % 4 == 1) return nullptr;
  out[j] = 0;  // drops a started but unfinished byte
  decodedLength = j;
  return out;
}
