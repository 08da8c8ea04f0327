// Control words read ahead of the reader. The thread that makes the RTF text reads the
// words of each block it makes while the reader is still busy with the blocks before;
// the reader then takes a word's reading from there instead of scanning it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One control word: what ParseRtfKeyword reads from its first letter on.
struct TRVRTFKeywordHint {
  uint32_t At = 0;       // stream position of the word's first letter
  int16_t Row = -1;      // row in RVRTFKeywordTable(), -1 for a word not in it
  uint8_t Length = 0;    // bytes from the first letter through the delimiter taken
  uint8_t HasParam = 0;  // 1 when the word has a number
  int32_t Param = 0;     // the number
};

using TRVRTFKeywordHints = std::vector<TRVRTFKeywordHint>;

// Appends to Hints, in stream order, the reading of every backslash and letter in Text, which
// starts at stream position At, whose word, number and following byte lie within Text and that
// ParseRtfKeyword would read in its fast way (fewer than sixteen letters, at most ten digits, a
// number that fits). A backslash that the reader does not take as the start of a word (one escaped
// by another, one inside binary data) gets a hint that is never asked for.
void RVRTFReadKeywordsAhead(const char* Text, size_t Size, uint64_t At, TRVRTFKeywordHints& Hints);

// A source of RTF text whose words were read ahead.
class TRVRTFKeywordHintSource {
 public:
  virtual ~TRVRTFKeywordHintSource() = default;
  // The hints of the block the last read took its last bytes from, from the first for
  // a word at stream position At or later on; valid until the next read.
  virtual void KeywordHints(uint64_t At, const TRVRTFKeywordHint*& Begin,
                            const TRVRTFKeywordHint*& End) = 0;
};
