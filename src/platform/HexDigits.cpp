/*
 * Decodes %XX escapes in one left-to-right pass.
 */
#include "platform/HexDigits.h"

std::string PercentDecode(const std::string& S) {
  std::string out;
  out.reserve(S.size());
  for (size_t i = 0; i < S.size(); i++) {
    // Both digits must exist, so a '%' among the last two bytes is copied unchanged.
    if (S[i] == '%' && i + 2 < S.size()) {
      const int h = HexDigitValue(S[i + 1]);
      const int l = HexDigitValue(S[i + 2]);
      if (h >= 0 && l >= 0) {
        out += static_cast<char>(h * 16 + l);
        i += 2;
        continue;
      }
    }
    out += S[i];
  }
  return out;
}
