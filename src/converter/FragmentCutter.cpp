// Cutting the body element's content out of the written page.
#include "FragmentCutter.h"

#include <algorithm>
#include <cstring>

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

TElementContentCutter::TElementContentCutter(const std::string& Tag, TRVByteSink& Out)
    : out_(Out), startPattern_("<" + Tag), endPattern_("</" + Tag), held_(Tag.size() + 2) {
  token_.reserve(endPattern_.size() + 1);
}

void TElementContentCutter::Write(const char* Data, size_t Count) {
  const char* p = Data;
  const char* end = Data + Count;
  // The content is every byte from the one after the ">" that closes the start tag up to
  // the byte that ends the end tag's name: one span of each piece.
  const char* contentStart = phase_ == 2 ? Data : nullptr;
  const char* contentEnd = end;
  while (p < end && phase_ != 3) {
    if (!inTagName_ && phase_ != 1) {
      // Outside a tag name only "<" changes anything.
      p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
      if (!p) break;
      // A tag whose name differs from both patterns in its first bytes changes nothing.
      if (end - p > 2 && startPattern_.size() > 1 && p[1] != startPattern_[1] &&
          (p[1] != '/' || p[2] != endPattern_[2])) {
        ++p;
        continue;
      }
    } else if (inTagName_) {
      // The bytes of a tag name up to the byte that ends it (or a new "<") only grow the
      // token, which stops one byte past the longer pattern.
      const char* q = p;
      while (q < end && *q != ' ' && *q != '\t' && *q != '\r' && *q != '\n' && *q != '>' &&
             *q != '<')
        ++q;
      if (q > p) {
        const size_t limit = endPattern_.size() + 1;
        if (token_.size() < limit)
          token_.append(p, std::min(static_cast<size_t>(q - p), limit - token_.size()));
        p = q;
        if (p == end) break;
      }
    }
    const int before = phase_;
    Step(*p);
    if (before != 2 && phase_ == 2) contentStart = p + 1;
    if (before == 2 && phase_ == 3) contentEnd = p;
    ++p;
  }
  if (contentStart) AddContent(contentStart, static_cast<size_t>(contentEnd - contentStart));
}

void TElementContentCutter::Step(char c) {
  if (c == '<') {
    inTagName_ = true;
    token_.clear();
  }
  if (inTagName_ && (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>')) {
    if (token_ == startPattern_) {
      if (depth_ == 0) phase_ = 1;
      ++depth_;
    }
    if (token_ == endPattern_) {
      --depth_;
      if (depth_ == 0) phase_ = 3;
    }
    inTagName_ = false;
  }
  if (phase_ == 1 && c == '>') phase_ = 2;
  if (inTagName_ && token_.size() <= endPattern_.size()) token_.push_back(c);
}

void TElementContentCutter::AddContent(const char* Data, size_t Count) {
  // The content is passed on as it comes, all but its last held_ bytes: they may be the
  // end tag's "</" and name, or the bytes a page cut short loses.
  if (Count >= held_) {
    Emit(content_.data(), content_.size());
    Emit(Data, Count - held_);
    content_.assign(Data + Count - held_, held_);
    return;
  }
  content_.append(Data, Count);
  if (content_.size() > held_) {
    const size_t release = content_.size() - held_;
    Emit(content_.data(), release);
    content_.erase(0, release);
  }
}

void TElementContentCutter::Emit(const char* Data, size_t Count) {
  if (zeroSeen_ || Count == 0) return;
  // Printing stops at the first zero byte.
  const char* zero = static_cast<const char*>(std::memchr(Data, 0, Count));
  if (zero) {
    zeroSeen_ = true;
    Count = static_cast<size_t>(zero - Data);
  }
  if (Count) out_.Write(Data, Count);
}

void TElementContentCutter::Finish() {
  content_.clear();
  out_.Write("\n", 1);
}
