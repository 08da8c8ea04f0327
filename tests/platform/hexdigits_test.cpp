// Hexadecimal digit values and %XX decoding.
#include "platform/HexDigits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HexDigits, EveryByteValue) {
  for (int c = 0; c < 256; c++) {
    int expected = -1;
    if (c >= '0' && c <= '9') expected = c - '0';
    if (c >= 'a' && c <= 'f') expected = 10 + (c - 'a');
    if (c >= 'A' && c <= 'F') expected = 10 + (c - 'A');
    EXPECT_EQ(HexDigitValue(static_cast<uint8_t>(c)), expected) << c;
    EXPECT_EQ(HexDigitValue(static_cast<char>(c)), expected) << c;
  }
}

TEST(HexDigits, PercentDecode) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : {
           Case{"", ""}, Case{"plain.png", "plain.png"}, Case{"a%20b", "a b"},
           Case{"%4a%4A", "JJ"},  // either case
           Case{"%41", "A"},      // escape at the very end
           Case{"%", "%"},        // too short: kept
           Case{"%4", "%4"}, Case{"100%", "100%"},
           Case{"%G1%1G", "%G1%1G"},  // not two digits: kept
           Case{"%2541", "%41"},      // decoded bytes are not read again
           Case{"%%41", "%A"}, Case{"%00%ff", std::string("\0\xff", 2)},  // any byte value
       }) {
    EXPECT_EQ(PercentDecode(c.in), c.out) << c.in;
  }
}

}  // namespace
