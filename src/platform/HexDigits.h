// Hexadecimal digits and %XX escapes, shared by the RTF reader (\'XX, picture and object
// data, linked picture names) and the import (hyperlink targets).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace rvhex_detail {
constexpr std::array<int8_t, 256> MakeHexDigitTable() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int c = '0'; c <= '9'; c++) t[static_cast<size_t>(c)] = static_cast<int8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; c++) t[static_cast<size_t>(c)] = static_cast<int8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; c++) t[static_cast<size_t>(c)] = static_cast<int8_t>(c - 'A' + 10);
  return t;
}
inline constexpr std::array<int8_t, 256> kHexDigitValues = MakeHexDigitTable();
}  // namespace rvhex_detail

// The value of a hexadecimal digit of either case, or -1 for any other byte.
constexpr int HexDigitValue(uint8_t c) {
  return rvhex_detail::kHexDigitValues[c];
}
constexpr int HexDigitValue(char c) {
  return HexDigitValue(static_cast<uint8_t>(c));
}

// "%" and two hex digits become the byte they give; a "%" without two digits after it
// stays as it is. A decoded byte is not read again ("%2541" gives "%41").
std::string PercentDecode(const std::string& S);
