#include "DecodeBase64.h"

#include <array>
#include <cstring>

namespace {

constexpr signed char kNotDigit = -1;
constexpr signed char kStop = -2;  // a zero byte or the pad ends the input

// The value of each byte: a base64 digit, kNotDigit, or kStop.
constexpr std::array<signed char, 256> MakeDigitTable() {
  std::array<signed char, 256> t{};
  for (auto& v : t) v = kNotDigit;
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<size_t>(c)] = static_cast<signed char>(c - 'A');
  for (int c = 'a'; c <= 'z'; ++c)
    t[static_cast<size_t>(c)] = static_cast<signed char>(c - 'a' + 26);
  for (int c = '0'; c <= '9'; ++c)
    t[static_cast<size_t>(c)] = static_cast<signed char>(c - '0' + 52);
  t['+'] = 62;
  t['/'] = 63;
  t[0] = kStop;
  t['='] = kStop;
  return t;
}
constexpr std::array<signed char, 256> kDigit = MakeDigitTable();

}  // namespace

bool TBase64Decoder::Feed(const char* Data, size_t Count) {
  if (stopped_) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(Data);
  const auto* end = p + Count;
  // Room for every byte this piece can give, written through a plain pointer.
  const size_t at = out_.size();
  out_.resize(at + Count / 4 * 3 + 3);
  char* o = out_.data() + at;
  unsigned quad = quad_;
  unsigned digits = digits_;
  while (p < end) {
    // Whole groups of four digits in a row, the common case of base64 text.
    if (digits == 0) {
      while (end - p >= 4) {
        const int a = kDigit[p[0]], b = kDigit[p[1]], c = kDigit[p[2]], d = kDigit[p[3]];
        if ((a | b | c | d) < 0) break;
        const unsigned v = static_cast<unsigned>(a) << 18 | static_cast<unsigned>(b) << 12 |
                           static_cast<unsigned>(c) << 6 | static_cast<unsigned>(d);
        o[0] = static_cast<char>(v >> 16);
        o[1] = static_cast<char>(v >> 8);
        o[2] = static_cast<char>(v);
        o += 3;
        p += 4;
      }
      if (p == end) break;
    }
    const int v = kDigit[*p++];
    if (v == kNotDigit) continue;
    if (v == kStop) {
      stopped_ = true;
      padded_ = p[-1] == '=';
      break;
    }
    quad = quad << 6 | static_cast<unsigned>(v);
    if (++digits == 4) {
      o[0] = static_cast<char>(quad >> 16);
      o[1] = static_cast<char>(quad >> 8);
      o[2] = static_cast<char>(quad);
      o += 3;
      quad = 0;
      digits = 0;
    }
  }
  quad_ = quad;
  digits_ = digits;
  out_.resize(static_cast<size_t>(o - out_.data()));
  return !stopped_;
}

bool TBase64Decoder::Finish() {
  stopped_ = true;
  if (padded_ && digits_ == 1) {
    out_.clear();
    return false;
  }
  // Two digits finish one byte, three finish two; the bits left over are dropped.
  if (digits_ == 2) {
    out_.push_back(static_cast<char>(quad_ >> 4));
  } else if (digits_ == 3) {
    out_.push_back(static_cast<char>(quad_ >> 10));
    out_.push_back(static_cast<char>(quad_ >> 2));
  }
  quad_ = 0;
  digits_ = 0;
  return true;
}

std::unique_ptr<unsigned char[]> DecodeBase64(const char* input, size_t length,
                                              size_t& decodedLength) {
  decodedLength = 0;
  std::string decoded;
  TBase64Decoder decoder(decoded);
  decoder.Feed(input, length);
  if (!decoder.Finish()) return nullptr;
  // Four digits make three bytes, so the bytes fit in length; the extra byte holds the
  // zero after the data.
  auto out = std::make_unique<unsigned char[]>(length + 1);
  if (!decoded.empty()) std::memcpy(out.get(), decoded.data(), decoded.size());
  out[decoded.size()] = 0;
  decodedLength = decoded.size();
  return out;
}
