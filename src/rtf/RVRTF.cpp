// The reader's frame: input through a 4096-byte buffer, the main loop, control-word
// scanning, the group stack (a heap vector, never the call stack), plain characters by
// destination, and the collection and delivery of text runs. What the words mean is
// decided elsewhere: RVRTFKeywords.cpp finds a word, RVRTFProperties.cpp and
// RVRTFDestinations.cpp act on it.
#include "rtf/RVRTF.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/HexDigits.h"
#include "platform/Limits.h"
#include "rtf/RVRTFParseFailure.h"

namespace {

bool IsLetter(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}
// The table depth a paragraph asks for, as CheckTable reads it: below 0 none, past the
// limit the limit.
int32_t WantedTableDepth(const TRVRTFParaProperties& Para) {
  return Para.InTable ? std::clamp<int32_t>(Para.TableDepth, 0, kMaxTableNesting) : 0;
}

constexpr size_t kReadBufferSize = 4096;

// Bytes that stand for themselves in text: everything but the group and control-word
// marks, the line ends the scanner skips, and the zero byte (which ends a run).
constexpr std::array<bool, 256> MakePlainTextTable() {
  std::array<bool, 256> t{};
  for (auto& v : t) v = true;
  t[0] = t['\\'] = t['{'] = t['}'] = t['\r'] = t['\n'] = false;
  return t;
}
constexpr std::array<bool, 256> kPlainText = MakePlainTextTable();

}  // namespace

// ======================================================================================
// Construction, Clear, entry points
// ======================================================================================

TRVRTFReader::TRVRTFReader()
    : ListTable(RVRTFNewRecord<TRVRTFListTable97>()),
      ListOverrideTable(RVRTFNewRecord<TRVRTFListOverrideTable97>()) {}

TRVRTFReader::~TRVRTFReader() = default;

void TRVRTFReader::Clear() {
  KeywordRows = RVRTFKeywordTable().data();  // sorts the table on first use
  StyleSheet.Clear();
  FontList.Clear();
  ColorTable.Clear();
  ListTable = RVRTFNewRecord<TRVRTFListTable97>();
  ListOverrideTable = RVRTFNewRecord<TRVRTFListOverrideTable97>();
  StateStack.clear();
  StateDepth = 0;
  RTFState.Reset();
  PendingText.clear();
  PendingWideText.clear();
  PendingPosition = rtf_ts_NewPara;
  CharPushedBack = false;
  CurrentPicture.reset();
  CurrentObject.reset();
  PNMarker.reset();
  PNSecLevel = 0;
  CodePage = DefCodePage;
  SkipCount = 0;
  CellsInRow = 0;
  RowDefsOfCells.reset();
  SkipIfUnknown = false;
  BinaryCount = 0;
  GroupLevel = 0;
  TableLevel = 0;
  RowAlignment = rtf_al_Left;
  RowAlignmentSet = false;
  ForceTextEvent = false;
  if (PixelsPerInch == 0) PixelsPerInch = PlatformScreenPixelsPerInch();
  ShpPictInserted = false;
  ObjectInserted = false;
  DataHexHigh = true;
  DataHexValue = 0;
}

TRVRTFErrorCode TRVRTFReader::ReadFromStream(TRVByteSource& AStream) {
  Stream = &AStream;
  StreamSize = AStream.Size();
  Hints = dynamic_cast<TRVRTFKeywordHintSource*>(&AStream);
  Clear();
  ReadBuffer.assign(kReadBufferSize, '\0');
  BufferIndex = ReadBuffer.size();  // the first GetC refills
  ProgressOn = StreamSize > 20480 && OnProgress;
  if (ProgressOn) OnProgress(this, rvprtfprStarting, 0);
  TRVRTFErrorCode result;
  try {
    result = Parse();
  } catch (...) {
    result = rtf_ec_Exception;
  }
  ReadBuffer.clear();
  ReadBuffer.shrink_to_fit();
  BufferIndex = 0;
  Stream = nullptr;
  Hints = nullptr;
  NextHint = EndHint = nullptr;
  if (ProgressOn) OnProgress(this, rvprtfprEnding, 0);
  return result;
}

TRVRTFErrorCode TRVRTFReader::ReadFromFile(const std::string& FileName) {
  std::ifstream f(FileName, std::ios::binary);
  if (!f) return rtf_ec_FileOpenError;
  TMemoryStream s(std::string(std::istreambuf_iterator<char>(f), {}));
  return ReadFromStream(s);
}

// ======================================================================================
// Input
// ======================================================================================

uint8_t TRVRTFReader::GetC() {
  if (CharPushedBack) {
    CharPushedBack = false;
    return LastChar;
  }
  if (BufferIndex >= ReadBuffer.size() && !Refill())
    throw ERVRTFParseFailure();  // read past the end of the input
  LastChar = static_cast<uint8_t>(ReadBuffer[BufferIndex++]);
  return LastChar;
}

bool TRVRTFReader::Refill() {
  if (ProgressOn)
    OnProgress(this, rvprtfprRunning,
               static_cast<uint8_t>(RoundHalfEven(static_cast<double>(Stream->Position()) * 100.0 /
                                                  static_cast<double>(StreamSize))));
  // The source gives a full buffer but at its end, whether it holds the bytes or still
  // makes them, so the buffer's bounds fall where they would in memory.
  ReadBuffer.resize(kReadBufferSize);
  BufferStart = Stream->Position();
  ReadBuffer.resize(Stream->Read(ReadBuffer.data(), kReadBufferSize));
  NextHint = EndHint = nullptr;
  if (Hints && BufferStart >= 0)
    Hints->KeywordHints(static_cast<uint64_t>(BufferStart), NextHint, EndHint);
  BufferIndex = 0;
  return !ReadBuffer.empty();
}

bool TRVRTFReader::IsEOF() {
  if (CharPushedBack || BufferIndex < ReadBuffer.size()) return false;
  return !Refill();
}

// ======================================================================================
// Main loop and scanning
// ======================================================================================

TRVRTFErrorCode TRVRTFReader::Parse() {
  // The two digits after \' (kept across bytes of the loop).
  int hexDigitsLeft = 2;
  unsigned hexValue = 0;
  while (!IsEOF()) {
    uint8_t c = GetC();
    TRVRTFErrorCode r = rtf_ec_OK;
    if (RTFState.InputState == risBin) {
      r = ParseChar(c);
    } else {
      switch (c) {
        case '\\':
          r = ParseRtfKeyword();
          break;
        case '{':
          SkipCount = 0;
          r = PushRtfState();
          break;
        case '}':
          SkipCount = 0;
          r = PopRtfState();
          if (r == rtf_ec_OK && GroupLevel == 0) goto Finished;  // the rest is never read
          break;
        case '\r':
        case '\n':
          break;
        default:
          if (RTFState.InputState == risHex) {
            int d = HexDigitValue(c);
            if (d < 0) return rtf_ec_InvalidHex;
            hexValue = (hexValue * 16 + static_cast<unsigned>(d)) & 0xFF;
            if (--hexDigitsLeft == 0) {
              if (SkipCount > 0)
                SkipCount--;
              else
                r = ParseChar(static_cast<uint8_t>(hexValue));
              hexDigitsLeft = 2;
              hexValue = 0;
              RTFState.InputState = risNorm;
            }
          } else if (SkipCount > 0) {
            SkipCount--;
          } else if (RTFState.Destination == rdsNorm && kPlainText[c] &&
                     !(TabsAsSeparateText && c == '\t') && PendingWideText.empty() &&
                     WantedTableDepth(RTFState.ParaProperties) == TableLevel) {
            // All that ParseChar would do with a plain byte of text here: add it to the
            // pending run, which the bytes after it in the read buffer then join.
            PendingText += static_cast<char>(c);
            TakeTextRun();
          } else {
            r = ParseChar(c);
            if (r == rtf_ec_OK && RTFState.InputState == risNorm) {
              if (RTFState.Destination == rdsNorm)
                TakeTextRun();
              else if (RTFState.Destination == rdsPict || RTFState.Destination == rdsObjData)
                r = TakeHexRun();
            }
          }
      }
    }
    if (r != rtf_ec_OK) return r;
  }
Finished:
  UpdateMarker();
  if (OnTable)
    for (int32_t i = 0; i < TableLevel; i++) OnTable(this, rvf_tbl_TableEnd);
  ColorTable.Finalize();
  if (GroupLevel > 0) return rtf_ec_UnmatchedBrace;
  // Input without braces ends with its last run still pending, 8-bit or wide.
  if (!PendingText.empty() || !PendingWideText.empty()) return OutputChar(0, true, true);
  return rtf_ec_OK;
}

namespace {

// The first byte from p on that is not plain text (nor a tab when StopAtTab), or end.
const char* SkipPlainText(const char* p, const char* end, bool StopAtTab) {
#if defined(__SSE2__)
  // Sixteen bytes at a time, compared with each byte that ends a run.
  const __m128i backslash = _mm_set1_epi8('\\'), open = _mm_set1_epi8('{'),
                close = _mm_set1_epi8('}'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'),
                zero = _mm_setzero_si128(), tab = _mm_set1_epi8(StopAtTab ? '\t' : '\0');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, open)),
                     _mm_or_si128(_mm_cmpeq_epi8(v, close), _mm_cmpeq_epi8(v, cr))),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, zero)),
                     _mm_cmpeq_epi8(v, tab)));
    const int mask = _mm_movemask_epi8(stops);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  if (StopAtTab) {
    while (p < end && kPlainText[static_cast<uint8_t>(*p)] && *p != '\t') ++p;
  } else {
    while (p < end && kPlainText[static_cast<uint8_t>(*p)]) ++p;
  }
  return p;
}

#if defined(__SSE2__)
// Bytes ParseRtfKeyword's sixteen-byte scan may read from a word's first letter on:
// fifteen letters, a "-", sixteen bytes from the first digit.
constexpr size_t kWordScanBytes = 32;

// One bit per byte of v, set for the ASCII letters.
unsigned LetterMask(__m128i v) {
  const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));  // bytes from 0x80 stay negative
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                      _mm_cmpgt_epi8(_mm_set1_epi8('z' + 1), lower))));
}
// One bit per byte of v, set for the digits.
unsigned DigitMask(__m128i v) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
      _mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmpgt_epi8(_mm_set1_epi8('9' + 1), v))));
}
// The set bits of a 16-bit mask before its first clear one (16 when all are set).
size_t CountLeading(unsigned Mask) {
  return static_cast<size_t>(__builtin_ctz(~Mask | 0x10000u));
}
// Sixteen 0xFF bytes then sixteen zero bytes: from kLeadingBytes + 16 - n, a mask that
// keeps the first n bytes of sixteen.
alignas(16) constexpr unsigned char kLeadingBytes[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

enum class TWordScanResult {
  Read,      // the word, its number and the byte after them lie within 32 bytes
  TooLong,   // sixteen letters or more, or more than ten digits: read byte by byte
  TooLarge,  // a number past 2147483647 (the input is refused)
};
struct TWordScan {
  size_t Letters = 0;
  size_t Length = 0;  // bytes from the first letter through the space taken with the word
  bool HasParam = false;
  int32_t Param = 0;
};

// Reads the word whose first letter is at start, with 32 bytes readable from there: its
// letters and digits are found sixteen at a time, and the letters go to Word (followed
// by zero bytes, as the look-up wants them) in one store.
TWordScanResult ScanWord(const char* start, char* Word, TWordScan& Scan) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start));
  const size_t letters = CountLeading(LetterMask(v));
  const bool negative = start[letters] == '-';
  const char* digits = start + letters + negative;
  const size_t digitCount =
      letters < 16
          ? CountLeading(DigitMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(digits))))
          : 16;
  if (digitCount > 10) return TWordScanResult::TooLong;
  _mm_storeu_si128(
      reinterpret_cast<__m128i*>(Word),
      _mm_and_si128(
          v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLeadingBytes + 16 - letters))));
  std::memset(Word + 16, 0, kKeywordPadding);
  int64_t v10 = 0;
  for (size_t i = 0; i < digitCount; ++i) v10 = v10 * 10 + (digits[i] - '0');
  if (v10 > 2147483647) return TWordScanResult::TooLarge;
  Scan.Letters = letters;
  Scan.HasParam = digitCount > 0;
  Scan.Param = static_cast<int32_t>(negative ? -v10 : v10);
  // A space delimiter belongs to the word; any other byte is read again.
  const char* next = digits + digitCount;
  if (*next == ' ') ++next;
  Scan.Length = static_cast<size_t>(next - start);
  return TWordScanResult::Read;
}
#endif

}  // namespace

void RVRTFReadKeywordsAhead(const char* Text, size_t Size, uint64_t At, TRVRTFKeywordHints& Hints) {
#if defined(__SSE2__)
  if (Size <= kWordScanBytes) return;
  // Words that start within the first Size - kWordScanBytes bytes: their 32 bytes are in
  // the text. Each backslash is found sixteen bytes at a time (the last sixteen end
  // before Size).
  const size_t last = Size - kWordScanBytes;
  const __m128i backslash = _mm_set1_epi8('\\');
  char word[16 + kKeywordPadding];
  if (Hints.capacity() == 0) Hints.reserve(Size / 12);
  for (size_t base = 0; base < last; base += 16) {
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Text + base)), backslash)));
    for (; mask != 0; mask &= mask - 1) {
      const size_t start = base + static_cast<size_t>(__builtin_ctz(mask)) + 1;
      if (start > last) break;
      if (!IsLetter(static_cast<uint8_t>(Text[start]))) continue;
      TWordScan scan;
      if (ScanWord(Text + start, word, scan) != TWordScanResult::Read) continue;
      TRVRTFKeywordHint& hint = Hints.emplace_back();
      hint.At = static_cast<uint32_t>(At + start);
      hint.Row = static_cast<int16_t>(FindPaddedKeyword(word, scan.Letters));
      hint.Length = static_cast<uint8_t>(scan.Length);
      hint.HasParam = scan.HasParam ? 1 : 0;
      hint.Param = scan.Param;
    }
  }
#else
  (void)Text, (void)Size, (void)At, (void)Hints;
#endif
}

void TRVRTFReader::TakeTextRun() {
  // Each byte of the run would go through OutputChar one at a time and only be added
  // to the pending run: the table check does nothing while the paragraph stays at the
  // depth already announced, and no wide text waits. The bytes still in the read
  // buffer are taken at once.
  if (CharPushedBack || !PendingWideText.empty()) return;
  if (WantedTableDepth(RTFState.ParaProperties) != TableLevel) return;
  const char* begin = ReadBuffer.data() + BufferIndex;
  const char* end = ReadBuffer.data() + ReadBuffer.size();
  const char* p = SkipPlainText(begin, end, TabsAsSeparateText);
  if (p == begin) return;
  PendingText.append(begin, p);
  BufferIndex += static_cast<size_t>(p - begin);
  LastChar = static_cast<uint8_t>(p[-1]);
}

TRVRTFErrorCode TRVRTFReader::TakeHexRun() {
  // Picture and object data: hex digits, paired into bytes, with line ends between them
  // skipped; whatever else comes next goes the usual way.
  TMemoryStream* data = RTFState.Destination == rdsPict
                            ? (CurrentPicture ? &CurrentPicture->Data : nullptr)
                            : (CurrentObject ? &CurrentObject->Data : nullptr);
  if (!data || CharPushedBack) return rtf_ec_OK;
  const char* begin = ReadBuffer.data() + BufferIndex;
  const char* end = ReadBuffer.data() + ReadBuffer.size();
  const char* p = begin;
  HexRun.clear();
  for (; p < end; ++p) {
    const auto c = static_cast<uint8_t>(*p);
    if (c == '\r' || c == '\n') continue;
    const int d = HexDigitValue(c);
    if (d < 0) break;
    if (DataHexHigh) {
      DataHexValue = static_cast<uint8_t>(d);
      DataHexHigh = false;
    } else {
      HexRun.push_back(static_cast<char>(DataHexValue * 16 + d));
      DataHexValue = 0;
      DataHexHigh = true;
    }
  }
  if (p == begin) return rtf_ec_OK;
  data->Write(HexRun.data(), HexRun.size());
  BufferIndex += static_cast<size_t>(p - begin);
  LastChar = static_cast<uint8_t>(p[-1]);
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ParseRtfKeyword() {
  KeywordParam = 0;
  if (IsEOF()) return rtf_ec_EndOfFile;
  uint8_t c = GetC();
  // The scanned word goes to the look-up in a buffer of the reader's, so that each path
  // ends in a call of TranslateKeyword that needs nothing of this frame.
  char* word = KeywordWord;
  if (!IsLetter(c)) {
    word[0] = static_cast<char>(c);
    std::memset(word + 1, 0, kKeywordPadding);
    return TranslateKeyword(std::string_view(word, 1), 0, false);
  }

  // A word read ahead (see RVRTFKeywordHints.h) whose bytes lie within the read buffer
  // is taken as it was read there: the same bytes would be read again here.
  if (NextHint != EndHint && !CharPushedBack && BufferIndex > 0) {
    const size_t start = BufferIndex - 1;  // c
    const auto at = static_cast<uint64_t>(BufferStart) + start;
    while (NextHint != EndHint && NextHint->At < at) ++NextHint;
    if (NextHint != EndHint && NextHint->At == at) {
      const TRVRTFKeywordHint& hint = *NextHint++;
      if (ReadBuffer.size() - start >= hint.Length) {
        if (hint.HasParam) KeywordParam = hint.Param;
        BufferIndex = start + hint.Length;
        LastChar = static_cast<uint8_t>(ReadBuffer[BufferIndex - 1]);
        return TranslateKeywordRow(hint.Row, KeywordParam, hint.HasParam != 0);
      }
    }
  }
#if defined(__SSE2__)
  // The usual word, its number and the byte after them within 32 bytes of the read
  // buffer, c the last byte read from it. Longer words and numbers, and words near the
  // end of the buffer, are read by ParseRtfKeywordBytewise.
  if (!CharPushedBack && BufferIndex > 0 && ReadBuffer.size() - BufferIndex >= kWordScanBytes - 1) {
    const char* start = ReadBuffer.data() + BufferIndex - 1;  // c
    TWordScan scan;
    switch (ScanWord(start, word, scan)) {
      case TWordScanResult::Read:
        if (scan.HasParam) KeywordParam = scan.Param;
        BufferIndex += scan.Length - 1;
        LastChar = static_cast<uint8_t>(start[scan.Length - 1]);
        return TranslateKeyword(std::string_view(word, scan.Letters), KeywordParam, scan.HasParam);
      case TWordScanResult::TooLarge:
        throw ERVRTFParseFailure();
      case TWordScanResult::TooLong:
        break;
    }
  }
#endif
  return ParseRtfKeywordBytewise(c);
}

TRVRTFErrorCode TRVRTFReader::ParseRtfKeywordBytewise(uint8_t c) {
  // Letters. A word longer than any in the table can match nothing, so only its first
  // kMaxControlWordLength letters are kept (one more than that marks it as too long).
  char* word = KeywordWord;
  size_t wordLength = 0;
  if (!CharPushedBack) {
    // When the rest of the word, its number and the byte after them all lie in the read
    // buffer, they are read straight from it: the same bytes the loops below would take.
    const char* begin = ReadBuffer.data() + BufferIndex;
    const char* end = ReadBuffer.data() + ReadBuffer.size();
    const char* p = begin;
    while (p < end && IsLetter(static_cast<uint8_t>(*p))) ++p;
    const char* letters = p;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    const char* digits = p;
    while (p < end && IsDigit(static_cast<uint8_t>(*p)) && p - digits <= 10) ++p;
    if (p < end && (p - digits <= 10)) {
      word[0] = static_cast<char>(c);
      const size_t rest =
          std::min<size_t>(static_cast<size_t>(letters - begin), kMaxControlWordLength);
      std::memcpy(word + 1, begin, rest);
      wordLength = rest + 1;
      std::memset(word + wordLength, 0, kKeywordPadding);
      const bool hasParam = p > digits;
      int64_t v = 0;
      for (const char* d = digits; d < p; ++d) {
        v = v * 10 + (*d - '0');
        if (v > 2147483647) throw ERVRTFParseFailure();
      }
      if (hasParam) KeywordParam = static_cast<int32_t>(negative ? -v : v);
      // A space delimiter belongs to the word; any other byte is read again (a "-" is
      // taken even without digits after it).
      const char* next = p;
      if (*next == ' ') ++next;
      BufferIndex += static_cast<size_t>(next - begin);
      LastChar = static_cast<uint8_t>(next[-1]);
      return TranslateKeyword(std::string_view(word, wordLength), KeywordParam, hasParam);
    }
  }
  do {
    if (wordLength <= kMaxControlWordLength) word[wordLength++] = static_cast<char>(c);
    c = GetC();
  } while (IsLetter(c) && !IsEOF());

  bool negative = false;
  if (c == '-') {
    negative = true;
    c = GetC();
  }
  bool hasParam = false;
  if (IsDigit(c)) {
    hasParam = true;
    int64_t v = 0;
    do {
      v = v * 10 + (c - '0');
      if (v > 2147483647) throw ERVRTFParseFailure();
      c = GetC();
    } while (IsDigit(c) && !IsEOF());
    KeywordParam = static_cast<int32_t>(negative ? -v : v);
  }
  if (c != ' ') UngetC();  // a space delimiter belongs to the word
  std::memset(word + wordLength, 0, kKeywordPadding);
  return TranslateKeyword(std::string_view(word, wordLength), KeywordParam, hasParam);
}

TRVRTFErrorCode TRVRTFReader::ParseSpecialKeyword(TRTFIPFN Id) {
  if (RTFState.Destination == rdsSkip && Id != ipfnBin) return rtf_ec_OK;
  switch (Id) {
    case ipfnBin:
      RTFState.InputState = risBin;
      BinaryCount = KeywordParam;
      return rtf_ec_OK;
    case ipfnHex:
      RTFState.InputState = risHex;
      return rtf_ec_OK;
    case ipfnSkipDest:
      SkipIfUnknown = true;
      return rtf_ec_OK;
  }
  return rtf_ec_BadTable;
}

// ======================================================================================
// Groups
// ======================================================================================

TRVRTFErrorCode TRVRTFReader::PushRtfState() {
  if (StateDepth >= kMaxGroupDepth) return rtf_ec_StackOverflow;
  try {
    if (StateDepth == StateStack.size())
      StateStack.push_back(std::make_unique<TRVRTFReaderState>());
    StateStack[StateDepth]->Assign(RTFState);
    StateDepth++;
  } catch (const std::bad_alloc&) {
    return rtf_ec_StackOverflow;
  }
  RTFState.InputState = risNorm;
  GroupLevel++;
  if (RTFState.Destination == rdsStyleSheet) {
    StyleSheet.AddPara(0);
    RTFState.Destination = rdsStyleSheetEntry;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::PopRtfState() {
  if (StateDepth == 0) return rtf_ec_StackUnderflow;
  if (StateDepth == 1) {
    UpdateMarker();
    if (OnEndParsing) OnEndParsing(this);
  }
  TRVRTFReaderState& saved = *StateStack[StateDepth - 1];
  if (RTFState.Destination == rdsStyleSheetEntry && saved.Destination == rdsStyleSheet &&
      StyleSheet.Last())
    StyleSheet.Last()->Assign(RTFState);
  TRVRTFErrorCode r;
  if (RTFState.Destination == rdsNorm) {
    r = OutputChar(0, false, false);
    if (r != rtf_ec_OK) return r;
  }
  if (RTFState.Destination != saved.Destination) {
    r = EndGroupAction(RTFState.Destination);
    if (r != rtf_ec_OK) return r;
  }
  if (RTFState.HeaderFooterType != saved.HeaderFooterType &&
      (RTFState.HeaderFooterType == rtf_hf_Header || RTFState.HeaderFooterType == rtf_hf_Footer) &&
      OnHeaderFooter) {
    bool supported = false;
    OnHeaderFooter(this, RTFState.HeaderFooterType, false, supported);
  }
  TRTFrds closing = RTFState.Destination;
  RTFState.TakeFrom(saved);  // the saved state is assigned anew before it is read again
  if (closing == rdsPN && RTFState.Destination != rdsPN && PNMarker) EndPNGroup();
  StateDepth--;
  GroupLevel--;
  return rtf_ec_OK;
}

// ======================================================================================
// Plain characters
// ======================================================================================

TRVRTFErrorCode TRVRTFReader::ParseChar(uint8_t c) {
  TRVRTFErrorCode r = rtf_ec_OK;
  switch (RTFState.Destination) {
    case rdsNorm:
      if ((c == 10 || c == 13) && OnUpdateMarker) {
        UpdateMarker();
        r = OutputChar(c, true, true);
        if (r == rtf_ec_OK) UpdateMarker();
      } else {
        r = OutputChar(c, true, true);
      }
      break;
    case rdsFontTable:
      if (c != ';') {
        if (FontList.Count() == 0) {
          // Indentation before the first \f is layout; other text there is not a font.
          if (c == ' ' || c == '\t') break;
          throw ERVRTFParseFailure();
        }
        // Font names hold no control bytes; the name goes into the page's CSS, where a line
        // feed ends the declaration and a zero byte ends the printed page.
        std::string& name = FontList.Last()->FaceName;
        if (c >= 0x20 && name.size() < kMaxFontNameLength) name += static_cast<char>(c);
      }
      break;
    case rdsColorTable:
      if (c == ';') ColorTable.Add();
      break;
    case rdsStyleSheetEntry:
      if (c != ';' && StyleSheet.Last()) StyleSheet.Last()->StyleName += static_cast<char>(c);
      break;
    case rdsPict:
      if (CurrentPicture) {
        if (RTFState.InputState == risBin) {
          CurrentPicture->Data.Write(&c, 1);
        } else if (c != ' ' && c != '\t' && AddHexDigit(c, CurrentPicture->Data) != rtf_ec_OK) {
          // Spaces between digits are layout; other bytes spoil only this picture.
          CurrentPicture->DataInvalid = true;
        }
      }
      break;
    case rdsObjData:
      if (CurrentObject) {
        if (RTFState.InputState == risBin)
          CurrentObject->Data.Write(&c, 1);
        else
          r = AddHexDigit(c, CurrentObject->Data);
      }
      break;
    case rdsFldInst:
      RTFState.FieldInstruction += static_cast<char>(c);
      break;
    case rdsPNTextAfter:
    case rdsPNTextBefore:
    case rdsListName:
    case rdsListLevelText:
    case rdsListLevelNumbers:
      r = ParseChar_List(c);
      break;
    default:
      break;
  }
  if (RTFState.InputState == risBin) {
    BinaryCount--;
    if (BinaryCount <= 0) RTFState.InputState = risNorm;
  }
  return r;
}

TRVRTFErrorCode TRVRTFReader::AddHexDigit(uint8_t c, TMemoryStream& Data) {
  int d = HexDigitValue(c);
  if (d < 0) return rtf_ec_InvalidPicture;
  if (DataHexHigh) {
    DataHexValue = static_cast<uint8_t>(d);
    DataHexHigh = false;
  } else {
    uint8_t b = static_cast<uint8_t>(DataHexValue * 16 + d);
    Data.Write(&b, 1);
    DataHexValue = 0;
    DataHexHigh = true;
  }
  return rtf_ec_OK;
}

// ======================================================================================
// Text output
// ======================================================================================

TRVRTFErrorCode TRVRTFReader::OutputChar(uint8_t ch, bool AllowTableEnding, bool DoCheckTable) {
  TRVRTFErrorCode r;
  // The table check acts only when the paragraph's depth differs from the one announced.
  if (DoCheckTable && WantedTableDepth(RTFState.ParaProperties) != TableLevel) {
    r = CheckTable(AllowTableEnding);
    if (r != rtf_ec_OK) return r;
  }
  if (ch == 0 && !ForceTextEvent && PendingText.empty() && PendingWideText.empty())
    return rtf_ec_OK;  // no run to deliver; the pending position carries over as it is
  if (TabsAsSeparateText && ch == 9) {
    // A tab is a run of its own.
    r = OutputChar(0, false, false);
    if (r != rtf_ec_OK) return r;
    PendingText += '\t';
    return OutputChar(0, false, false);
  }
  if (ch == 0 || ch == 10 || ch == 13) {
    TRVRTFPosition next = ch == 10   ? rtf_ts_NewPara
                          : ch == 13 ? rtf_ts_NewLine
                                     : rtf_ts_ContinuePara;
    r = FlushOutput(next);
    if (r != rtf_ec_OK) return r;
    PendingPosition = next;
    return rtf_ec_OK;
  }
  if (!PendingWideText.empty()) {
    TRVRTFPosition next = rtf_ts_ContinuePara;
    r = FlushOutput(next);
    if (r != rtf_ec_OK) return r;
    PendingPosition = next;
  }
  PendingText += static_cast<char>(ch);
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::OutputWideChar(char16_t wc) {
  switch (RTFState.Destination) {
    case rdsNorm: {
      TRVRTFErrorCode r;
      if (WantedTableDepth(RTFState.ParaProperties) != TableLevel) {
        r = CheckTable(true);
        if (r != rtf_ec_OK) return r;
      }
      if (OnNewUnicodeText) {
        if (!PendingText.empty()) {
          r = OutputChar(0, false, false);
          if (r != rtf_ec_OK) return r;
        }
        if (wc != 0) PendingWideText += wc;
      }
      return rtf_ec_OK;
    }
    case rdsListLevelText:
      return OutputWideChar_ListLevel(wc);
    default:
      return rtf_ec_OK;
  }
}

TRVRTFErrorCode TRVRTFReader::FlushOutput(TRVRTFPosition& Position) {
  if (!PendingWideText.empty()) {
    TRVRTFErrorCode r = OutputWideChar(0);
    if (r != rtf_ec_OK) return r;
  }
  return DoNewText(PendingPosition, Position);
}

TRVRTFErrorCode TRVRTFReader::DoNewText(TRVRTFPosition RunPosition, TRVRTFPosition& Position) {
  if (!ForceTextEvent && PendingText.empty() && PendingWideText.empty()) {
    if (RunPosition == rtf_ts_ContinuePara) return rtf_ec_OK;
    if (Position == rtf_ts_ContinuePara) {
      // Nothing to report: a pending paragraph or line start carries over.
      Position = RunPosition;
      return rtf_ec_OK;
    }
  }
  RTFState.ParaProperties.Finalize();
  try {
    if (OnNewUnicodeText && !PendingWideText.empty())
      OnNewUnicodeText(this, PendingWideText, RunPosition);
    else if (OnNewText)
      OnNewText(this, PendingText, RunPosition);
  } catch (...) {
    return rtf_ec_Aborted;
  }
  PendingText.clear();
  PendingWideText.clear();
  return rtf_ec_OK;
}

// ======================================================================================
// Code pages
// ======================================================================================

TRVUnicodeString TRVRTFReader::AnsiToUnicode(const TRVRawByteString& Text, uint32_t ACodePage) {
  if (Text.empty()) return TRVUnicodeString();
  TRVUnicodeString out;
  if (PlatformDecode(static_cast<int>(ACodePage), Text, out, true) && !out.empty()) return out;
  out.clear();
  if (ACodePage != 0 && PlatformDecode(0, Text, out, true) && !out.empty()) return out;
  return TRVUnicodeString(Text.size(), u'?');
}

TRVRawByteString TRVRTFReader::UnicodeToAnsi(const TRVUnicodeString& Text) const {
  if (Text.empty()) return TRVRawByteString();
  TRVRawByteString out;
  if (PlatformEncode(static_cast<int>(CodePage), Text, out) && !out.empty()) return out;
  out.clear();
  if (CodePage != 0 && PlatformEncode(0, Text, out) && !out.empty()) return out;
  return TRVRawByteString(Text.size(), '?');
}
