// Control words read ahead of the reader: what a block's hints say, and that a reader
// taking them reports exactly the events of one that scans every word itself, however the
// text is cut into blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rtf/RVRTF.h"
#include "rtf/RVRTFKeywordHints.h"
#include "rtf/ReaderTranscript.h"

namespace {

namespace fs = std::filesystem;

// Bytes after each case's text: enough for every word in it to be read ahead, and none
// that could be taken as a delimiter or a digit.
const std::string kTail(40, '}');

struct THintCase {
  const char* Name;
  std::string Text;
  // "position word param" per hint ("-" for no number), in order; the word is checked
  // through its table row.
  std::vector<std::string> Expected;
  std::vector<uint8_t> Lengths;
};

std::string Describe(const TRVRTFKeywordHint& h) {
  std::string word = "?";
  if (h.Row >= 0) word = RVRTFKeywordTable()[static_cast<size_t>(h.Row)].ControlWord;
  return std::to_string(h.At) + " " + word + " " + (h.HasParam ? std::to_string(h.Param) : "-");
}

TEST(KeywordHints, ReadWhatTheReaderWouldRead) {
  const std::vector<THintCase> cases = {
      // A space delimiter is taken with the word; any other byte is left.
      {"SpaceTaken", "\\par x", {"1 par -"}, {4}},
      {"NumberThenWord", "\\fs24\\b0", {"1 fs 24", "6 b 0"}, {4, 2}},
      {"Negative", "\\li-360 ", {"1 li -360"}, {7}},
      {"LargestNumber", "\\fs2147483647 ", {"1 fs 2147483647"}, {13}},
      // A word not in the table still has its reading; the reader ignores it.
      {"UnknownWord", "\\zzqq5 ", {"1 ? 5"}, {6}},
      // Control symbols are no words; the letters after an escaped backslash get a hint
      // that the reader, which reads them as text, never asks for.
      {"Symbols", "\\-\\~\\\\ab", {"6 ? -"}, {2}},
      // What the reader reads byte by byte has no hint: eleven digits, a number past the
      // largest, sixteen letters or more.
      {"ElevenDigits", "\\fs12345678901 ", {}, {}},
      {"TooLarge", "\\fs2147483648 ", {}, {}},
      {"SixteenLetters", "\\abcdefghijklmnop ", {}, {}},
      {"FifteenLetters", "\\abcdefghijklmno ", {"1 ? -"}, {16}},
  };
  for (const THintCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string text = c.Text + kTail;
    TRVRTFKeywordHints hints;
    RVRTFReadKeywordsAhead(text.data(), text.size(), 0, hints);
    std::vector<std::string> got;
    std::vector<uint8_t> lengths;
    for (const TRVRTFKeywordHint& h : hints) {
      got.push_back(Describe(h));
      lengths.push_back(h.Length);
    }
    EXPECT_EQ(got, c.Expected);
    EXPECT_EQ(lengths, c.Lengths);
  }
}

TEST(KeywordHints, PositionsCountFromTheBlockStartAndStopShortOfItsEnd) {
  // The block starts at stream position 1000; a word whose 32 bytes run past the block's
  // end is left to the reader.
  const std::string text = "ab\\b" + kTail + "\\i x";
  TRVRTFKeywordHints hints;
  RVRTFReadKeywordsAhead(text.data(), text.size(), 1000, hints);
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_EQ(Describe(hints[0]), "1003 b -");
  // Appended after what the vector held.
  RVRTFReadKeywordsAhead(text.data(), text.size(), 5000, hints);
  ASSERT_EQ(hints.size(), 2u);
  EXPECT_EQ(hints[1].At, 5003u);
}

// RTF text read in blocks of BlockSize bytes, each with its words read ahead, as the
// converter's text queue hands them: the hints of the block the last read ended in.
class THintedStream final : public TRVByteSource, public TRVRTFKeywordHintSource {
 public:
  // Skewed: every number read ahead is one more than the text's (to show that the
  // reader takes the hints it is given).
  THintedStream(std::string Text, size_t BlockSize, bool Skewed = false)
      : text_(std::move(Text)), blockSize_(BlockSize) {
    for (size_t at = 0; at < text_.size(); at += BlockSize) {
      const size_t n = std::min(BlockSize, text_.size() - at);
      blocks_.emplace_back();
      RVRTFReadKeywordsAhead(text_.data() + at, n, at, blocks_.back());
      if (Skewed)
        for (TRVRTFKeywordHint& h : blocks_.back()) h.Param += h.HasParam;
    }
  }
  size_t Read(void* dst, size_t count) override {
    const size_t n = std::min(count, text_.size() - pos_);
    std::copy_n(text_.data() + pos_, n, static_cast<char*>(dst));
    pos_ += n;
    return n;
  }
  int64_t Size() const override { return -1; }
  int64_t Position() const override { return static_cast<int64_t>(pos_); }
  void KeywordHints(uint64_t At, const TRVRTFKeywordHint*& Begin,
                    const TRVRTFKeywordHint*& End) override {
    Begin = End = nullptr;
    if (pos_ == 0) return;
    const TRVRTFKeywordHints& h = blocks_[(pos_ - 1) / blockSize_];
    Begin = std::find_if(h.data(), h.data() + h.size(),
                         [&](const TRVRTFKeywordHint& x) { return x.At >= At; });
    End = h.data() + h.size();
  }

 private:
  std::string text_;
  size_t pos_ = 0;
  size_t blockSize_;
  std::vector<TRVRTFKeywordHints> blocks_;
};

std::string ReadFile(const fs::path& Path) {
  std::ifstream f(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TReaderTranscriptOptions FullOptions() {
  TReaderTranscriptOptions o;
  o.ParaProps = true;
  o.Unicode = true;
  o.Pictures = true;
  o.Markers = true;
  return o;
}

// The transcript of Rtf read with hints from blocks of several sizes (a block end falls
// inside words, numbers and the read buffer's 4096 bytes) equals the one read without.
void ExpectSameEvents(const std::string& Rtf) {
  const std::string plain = TReaderTranscript(FullOptions()).Run(Rtf);
  for (size_t block : {size_t{256 * 1024}, size_t{4096 + 7}, size_t{1000}, size_t{37}}) {
    SCOPED_TRACE("block " + std::to_string(block));
    THintedStream stream(Rtf, block);
    EXPECT_EQ(TReaderTranscript(FullOptions()).Run(stream), plain);
  }
}

TEST(KeywordHints, ReaderReportsTheSameEvents) {
  // Words of every kind across a block end: numbers, a space delimiter, a binary run whose
  // bytes look like words, \u with its fallback, hex, an escaped backslash before letters.
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}";
  for (int i = 0; i < 400; ++i) {
    rtf += "\\pard\\li" + std::to_string(i * 10) + "\\fs" + std::to_string(20 + i % 9) + " Para " +
           std::to_string(i) + " {\\b bold\\b0} \\u8364?\\'e9 a\\\\par b";
    if (i % 50 == 0) rtf += "{\\*\\zzq {\\bin6 \\b\\i x}}";
    rtf += "\\par\n";
  }
  rtf += "}";
  ExpectSameEvents(rtf);
  // The hints are taken: skewed ones change what the reader reports.
  THintedStream skewed(rtf, 4096 + 7, true);
  EXPECT_NE(TReaderTranscript(FullOptions()).Run(skewed),
            TReaderTranscript(FullOptions()).Run(rtf));
}

TEST(KeywordHints, FixturesAndCorpusReadTheSame) {
  std::vector<fs::path> files;
  for (const fs::path& dir : {fs::path(RTF2HTML_SOURCE_DIR) / "tests" / "fixtures",
                              fs::path(RTF2HTML_SOURCE_DIR) / ".." / "shared" / "corpus"}) {
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".rtf") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    ExpectSameEvents(ReadFile(f));
  }
}

}  // namespace
