// Cutting the body element's content out of the written page.
#include <cstring>

#include "Unit1.h"

bool ExtractElementContent(TMemoryStream& stream, const std::string& tag, std::string& result) {
  const std::string startPattern = "<" + tag;
  const std::string endPattern = "</" + tag;
  std::string token;
  bool inTagName = false;
  int64_t depth = 0;
  int phase = 0;  // 0 looking for the start tag, 1 start tag name seen, 2 content, 3 done
  result.clear();

  stream.SetPosition(0);
  unsigned char byte;
  while (stream.Read(&byte, 1) == 1) {
    if (phase == 3) break;
    char c = static_cast<char>(byte);
    if (c == '<') {
      inTagName = true;
      token.clear();
    }
    if (inTagName && (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>')) {
      if (token == startPattern) {
        if (depth == 0) phase = 1;
        ++depth;
      }
      if (token == endPattern) {
        --depth;
        if (depth == 0) phase = 3;
      }
      inTagName = false;
    }
    if (phase == 1 && c == '>') phase = 2;
    if (phase == 2) result.push_back(c);
    // Only a name still being collected is ever compared, and one longer than the end
    // pattern can match neither pattern, so the token stops growing there.
    if (inTagName && token.size() <= endPattern.size()) token.push_back(c);
  }

  if (phase == 2 || phase == 3) {
    // Drops the ">" of the start tag and the "</" + tag of the end tag.
    int64_t keep = static_cast<int64_t>(result.size()) - static_cast<int64_t>(tag.size()) - 3;
    result = keep > 0 ? result.substr(1, static_cast<size_t>(keep)) : std::string();
    return true;
  }
  result.clear();
  return false;
}

std::string FragmentOutputText(const std::string& fragment) {
  std::string out(fragment.c_str(), std::strlen(fragment.c_str()));
  out.push_back('\n');
  return out;
}
