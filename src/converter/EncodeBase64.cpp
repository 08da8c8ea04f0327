/*
 * Encodes bytes as standard base64, three bytes to four characters, with the last group padded
 * with "="; a nonzero lineLength then splits the text into lines that each end with a LF.
 */
#include "EncodeBase64.h"

std::string EncodeBase64(const std::string& bytes, size_t lineLength) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // This is the exact size of the unbroken text: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t k = 0;
  for (; k + 3 <= bytes.size(); k += 3) {
    unsigned v = (static_cast<unsigned char>(bytes[k]) << 16) |
                 (static_cast<unsigned char>(bytes[k + 1]) << 8) |
                 static_cast<unsigned char>(bytes[k + 2]);
    text.push_back(kAlphabet[(v >> 18) & 63]);
    text.push_back(kAlphabet[(v >> 12) & 63]);
    text.push_back(kAlphabet[(v >> 6) & 63]);
    text.push_back(kAlphabet[v & 63]);
  }
  size_t rest = bytes.size() - k;
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[k]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[k + 1]) << 8;
    text.push_back(kAlphabet[(v >> 18) & 63]);
    text.push_back(kAlphabet[(v >> 12) & 63]);
    // One leftover byte gives two digits and two pads; two leftover bytes give three digits and
    // one pad.
    text.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    text.push_back('=');
  }
  if (lineLength == 0) return text;
  std::string lines;
  // There is one LF per line: 10 characters at length 4 become lines of 4, 4 and 2 plus three LFs,
  // 13 bytes in all.
  lines.reserve(text.size() + text.size() / lineLength + 1);
  for (size_t pos = 0; pos < text.size(); pos += lineLength) {
    lines.append(text, pos, lineLength);
    lines.push_back('\n');
  }
  return lines;
}
