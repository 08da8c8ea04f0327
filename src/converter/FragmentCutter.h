// Cutting the content of the body element out of the written page: over the whole page,
// and piece by piece while the page is being written.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ByteSink.h"
#include "platform/MemoryStream.h"

// ---- Body fragment ------------------------------------------------------------------
// Cuts the content of the element named tag out of the page in stream (read from
// position 0), counting nested elements of the same name. True when the start tag
// was found; result is empty otherwise.
bool ExtractElementContent(TMemoryStream& stream, const std::string& tag, std::string& result);
// The bytes printed for a fragment: up to its first zero byte, then a newline
// (before the text-mode translation of standard output).
std::string FragmentOutputText(const std::string& fragment);

// The two steps above over a page that is written into it piece by piece: passes on to
// Out, as soon as they are known, exactly the bytes FragmentOutputText gives for what
// ExtractElementContent cuts out of the whole page; Finish ends the page.
class TElementContentCutter : public TRVByteSink {
 public:
  TElementContentCutter(const std::string& Tag, TRVByteSink& Out);
  void Write(const char* Data, size_t Count) override;
  void Finish();

 private:
  void Step(char c);
  void AddContent(const char* Data, size_t Count);
  void Emit(const char* Data, size_t Count);

  TRVByteSink& out_;
  const std::string startPattern_;
  const std::string endPattern_;
  const size_t held_;  // bytes at the end of the content that the cut drops
  std::string token_;
  bool inTagName_ = false;
  int64_t depth_ = 0;
  int phase_ = 0;  // 0 looking for the start tag, 1 start tag name seen, 2 content, 3 done
  bool zeroSeen_ = false;
  std::string content_;  // the held end of the content so far (at most held_ bytes)
};
