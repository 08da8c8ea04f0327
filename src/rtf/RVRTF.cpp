// The reader's frame: input through a 4096-byte buffer, the main loop, control-word
// scanning, the group stack (a heap vector, never the call stack), plain characters by
// destination, destinations, and the collection and delivery of text runs.
#include "rtf/RVRTF.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <new>

#include "platform/HexDigits.h"
#include "platform/Limits.h"

namespace {

// A failure inside the parse that is not one of the reader's own codes (input ending
// inside a control word, a parameter out of range, text before the first font, a
// malformed symbol field); the parse ends with rtf_ec_Exception.
struct ERVRTFParseFailure {};

bool IsLetter(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

std::string UpperAscii(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

// Leading and trailing blanks (spaces and control bytes) removed.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<uint8_t>(s[b]) <= ' ') b++;
  while (e > b && static_cast<uint8_t>(s[e - 1]) <= ' ') e--;
  return s.substr(b, e - b);
}

// A decimal number with an optional sign; anything else fails the parse.
int32_t StrToIntOrFail(const std::string& s) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  if (i >= s.size()) throw ERVRTFParseFailure();
  int64_t v = 0;
  for (; i < s.size(); i++) {
    if (!IsDigit(static_cast<uint8_t>(s[i]))) throw ERVRTFParseFailure();
    v = v * 10 + (s[i] - '0');
    if (v > int64_t{2147483648}) throw ERVRTFParseFailure();
  }
  if (neg) v = -v;
  if (v > 2147483647) throw ERVRTFParseFailure();
  return static_cast<int32_t>(v);
}

// A linked picture's name as the document gives it: a relative path that stays inside the
// folder. Absolute paths, drive letters and other colons (schemes, streams), ".."
// components with either separator, and control bytes are refused.
bool IsLinkedPictureNameSafe(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); i++) {
    const bool end = i == name.size();
    if (!end) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      if (c < 0x20 || c == 0x7F || c == ':') return false;
    }
    if (end || name[i] == '/' || name[i] == '\\') {
      if (name.compare(start, i - start, "..") == 0 && i - start == 2) return false;
      start = i + 1;
    }
  }
  return true;
}

// The colours of \highlight when read as fixed colours (index 1 to 16).
constexpr TColor kHighlightColors[17] = {clNone,   0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF,
                                         0x0000FF, 0x00FFFF, 0xFFFFFF, 0x800000, 0x808000, 0x008000,
                                         0x800080, 0x000080, 0x008080, 0x808080, 0xC0C0C0};

constexpr size_t kReadBufferSize = 4096;

}  // namespace

// ======================================================================================
// Construction, Clear, entry points
// ======================================================================================

TRVRTFReader::TRVRTFReader()
    : ListTable(RVRTFNewRecord<TRVRTFListTable97>()),
      ListOverrideTable(RVRTFNewRecord<TRVRTFListOverrideTable97>()) {}

TRVRTFReader::~TRVRTFReader() = default;

void TRVRTFReader::Clear() {
  RVRTFKeywordTable();  // sorts the table on first use
  StyleSheet.Clear();
  FontList.Clear();
  ColorTable.Clear();
  ListTable = RVRTFNewRecord<TRVRTFListTable97>();
  ListOverrideTable = RVRTFNewRecord<TRVRTFListOverrideTable97>();
  StateStack.clear();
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

TRVRTFErrorCode TRVRTFReader::ReadFromStream(TMemoryStream& AStream) {
  Stream = &AStream;
  StreamSize = AStream.Size();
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
  if (BufferIndex >= ReadBuffer.size()) {
    int64_t pos = Stream->Position();
    if (ProgressOn)
      OnProgress(this, rvprtfprRunning,
                 static_cast<uint8_t>(RoundHalfEven(static_cast<double>(pos) * 100.0 /
                                                    static_cast<double>(StreamSize))));
    int64_t remain = StreamSize - pos;
    if (remain <= 0) throw ERVRTFParseFailure();  // read past the end of the input
    size_t n = static_cast<size_t>(std::min<int64_t>(remain, kReadBufferSize));
    ReadBuffer.resize(n);
    ReadBuffer.resize(Stream->Read(ReadBuffer.data(), n));
    if (ReadBuffer.empty()) throw ERVRTFParseFailure();
    BufferIndex = 0;
  }
  LastChar = static_cast<uint8_t>(ReadBuffer[BufferIndex++]);
  return LastChar;
}

bool TRVRTFReader::IsEOF() const {
  if (CharPushedBack || BufferIndex < ReadBuffer.size()) return false;
  return Stream->Position() >= StreamSize;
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

void TRVRTFReader::TakeTextRun() {
  // Each byte of the run would go through OutputChar one at a time and only be added
  // to the pending run: the table check does nothing while the paragraph stays at the
  // depth already announced, and no wide text waits. The bytes still in the read
  // buffer are taken at once.
  if (CharPushedBack || !PendingWideText.empty()) return;
  const TRVRTFParaProperties& para = RTFState.ParaProperties;
  const int32_t depth = para.InTable ? std::clamp<int32_t>(para.TableDepth, 0, kMaxTableNesting) : 0;
  if (depth != TableLevel) return;
  const char* begin = ReadBuffer.data() + BufferIndex;
  const char* end = ReadBuffer.data() + ReadBuffer.size();
  const char* p = begin;
  if (TabsAsSeparateText) {
    while (p < end && kPlainText[static_cast<uint8_t>(*p)] && *p != '\t') ++p;
  } else {
    while (p < end && kPlainText[static_cast<uint8_t>(*p)]) ++p;
  }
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
  if (!IsLetter(c)) return TranslateKeyword(std::string(1, static_cast<char>(c)), 0, false);

  // Letters. A word longer than any in the table can match nothing, so only its first
  // kMaxControlWordLength letters are kept (one more than that marks it as too long).
  std::string word;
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
      word.reserve(static_cast<size_t>(letters - begin) + 1);
      word += static_cast<char>(c);
      word.append(begin, std::min<size_t>(static_cast<size_t>(letters - begin),
                                          kMaxControlWordLength));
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
      return TranslateKeyword(word, KeywordParam, hasParam);
    }
  }
  do {
    if (word.size() <= kMaxControlWordLength) word += static_cast<char>(c);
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
  return TranslateKeyword(word, KeywordParam, hasParam);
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
  if (StateStack.size() >= kMaxGroupDepth) return rtf_ec_StackOverflow;
  try {
    auto saved = std::make_unique<TRVRTFReaderState>();
    saved->Assign(RTFState);
    StateStack.push_back(std::move(saved));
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
  if (StateStack.empty()) return rtf_ec_StackUnderflow;
  if (StateStack.size() == 1) {
    UpdateMarker();
    if (OnEndParsing) OnEndParsing(this);
  }
  TRVRTFReaderState& saved = *StateStack.back();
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
  RTFState.Assign(saved);
  if (closing == rdsPN && RTFState.Destination != rdsPN && PNMarker) EndPNGroup();
  StateStack.pop_back();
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
// Properties
// ======================================================================================

TRVRTFErrorCode TRVRTFReader::ApplyPropChange(TRTFIPROP PropId, int32_t Value) {
  switch (RTFState.Destination) {
    case rdsSkip:
      return rtf_ec_OK;
    case rdsColorTable:
      if (PropId == ipropRed)
        ColorTable.SetLastRed(Value);
      else if (PropId == ipropGreen)
        ColorTable.SetLastGreen(Value);
      else if (PropId == ipropBlue)
        ColorTable.SetLastBlue(Value);
      return rtf_ec_OK;
    case rdsStyleSheetEntry:
      return ApplyPropChange_StyleSheet(PropId, Value);
    case rdsPict:
      return ApplyPropChange_Picture(PropId, Value);
    case rdsObject:
      return ApplyPropChange_Object(PropId, Value);
    case rdsPN:
    case rdsPNSecLvl:
      return ApplyPropChange_PN(PropId, Value);
    case rdsList:
      return ApplyPropChange_List(PropId, Value);
    case rdsListLevel:
      return ApplyPropChange_ListLevel(PropId, Value);
    case rdsLO:
      return ApplyPropChange_LO(PropId, Value);
    case rdsLOLevel:
      return ApplyPropChange_LOLevel(PropId, Value);
    default:
      return ApplyPropChange_General(PropId, Value);
  }
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_StyleSheet(TRTFIPROP PropId, int32_t Value) {
  TRVRTFStyleSheetEntry* entry = StyleSheet.Last();
  switch (PropId) {
    case ipropS:
      return ChangeDest(idestStyleSheetParaStyle, Value);
    case ipropCS:
      return ChangeDest(idestStyleSheetCharStyle, Value);
    case ipropDS:
      return ChangeDest(idestStyleSheetSectStyle, Value);
    case ipropSBasedOn:
      if (entry) entry->BasedOnEntry = StyleSheet.GetEntry(Value);
      break;
    case irpropSNext:
      if (entry) entry->NextEntry = StyleSheet.GetEntry(Value);
      break;
    case ipropAdditive:
      if (entry) entry->IsAdditive = true;
      break;
    case ipropSHidden:
      if (entry) entry->IsHiddenStyle = true;
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_Picture(TRTFIPROP PropId, int32_t Value) {
  TRVRTFPicture* pic = CurrentPicture.get();
  if (!pic) return rtf_ec_OK;
  switch (PropId) {
    case ipropPicW:
      pic->SourceWidth = Value;
      break;
    case ipropPicH:
      pic->SourceHeight = Value;
      break;
    case ipropPicScaleX:
      pic->ScaleX = Value;
      break;
    case ipropPicScaleY:
      pic->ScaleY = Value;
      break;
    case ipropPicWGoal:
      pic->GoalWidthTw = Value;
      break;
    case ipropPicHGoal:
      pic->GoalHeightTw = Value;
      break;
    case ipropWBMWidthBytes:
      pic->BitmapWidthBytes = Value;
      break;
    case ipropWBMBitsPixel:
      pic->BitmapBitsPerPixel = Value;
      break;
    case ipropWBMPlanes:
      pic->BitmapPlanes = Value;
      break;
    case ipropPictureType:
      pic->Kind = static_cast<TRVRTFPictureType>(Value & 7);
      if (pic->Kind == rtf_pict_DIB) {
        // Room for the bitmap file header written when the group closes.
        if (pic->Data.Size() < 14) pic->Data.Data().resize(14, '\0');
        pic->Data.SetPosition(14);
      }
      break;
    case ipropMetafile:
      pic->Kind = rtf_pict_WMF;
      pic->MetafileMode = (Value >= 2 && Value <= 8) ? Value : 1;
      break;
    case ipropPicBmp:
      pic->HasBitmapMetafile = true;
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_Object(TRTFIPROP PropId, int32_t Value) {
  TRVRTFObject* obj = CurrentObject.get();
  if (!obj) return rtf_ec_OK;
  switch (PropId) {
    case ipropObjType:
      obj->Kind = static_cast<TRVRTFObjectType>(Value & 7);
      break;
    case ipropObjWidth:
      obj->WidthTw = Value;
      break;
    case ipropObjHeight:
      obj->HeightTw = Value;
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ParseSpecialProperty(TRTFIPROP PropId, int32_t Value) {
  switch (PropId) {
    case ipropPard:
      RTFState.ParaProperties.Reset();
      return rtf_ec_OK;
    case ipropPlain:
      // The default font's index is looked up once per parse.
      if (RTFState.DefaultFontIndex < 0)
        RTFState.DefaultFontIndex =
            FontList.GetFontIndex(RTFState.DefaultFontNumber, RTFState.DefaultFontNumber);
      RTFState.CharProperties.Reset(RTFState.DefaultLanguage, RTFState.DefaultFontIndex);
      return rtf_ec_OK;
    case ipropSectd:
      RTFState.SectionProperties.Reset();
      return rtf_ec_OK;
    case ipropTRowD:
      return ApplyPropChange_Table(ipropTRowD, Value);
    default:
      return rtf_ec_BadTable;
  }
}

TRVRTFErrorCode TRVRTFReader::DoHidden(int32_t Value) {
  TRVRTFCharProperties& cp = RTFState.CharProperties;
  bool newHidden = Value != 0;
  bool oldHidden = cp.IsHidden;
  if (newHidden != oldHidden) {
    // Hidden text beginning with nothing pending is announced by an empty run that
    // carries the hidden flag and the pending position.
    ForceTextEvent = !oldHidden;
    if (newHidden && PendingText.empty() && PendingWideText.empty()) cp.IsHidden = true;
    TRVRTFErrorCode r = OutputChar(0, false, false);
    ForceTextEvent = false;
    if (r != rtf_ec_OK) return r;
  }
  cp.IsHidden = newHidden;
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::DoUnicodeChar(int32_t Value) {
  char16_t ch = static_cast<char16_t>(Value & 0xFFFF);
  switch (RTFState.Destination) {
    case rdsNorm:
      // Without a Unicode handler the fallback bytes are read as the text.
      if (!OnNewUnicodeText) return rtf_ec_OK;
      SkipCount = RTFState.FallbackLength;
      return OutputWideChar(ch);
    case rdsPNTextAfter:
    case rdsPNTextBefore:
      return DoUnicodeChar_PNText(ch);
    case rdsListLevelText:
      SkipCount = RTFState.FallbackLength;
      return OutputWideChar(ch);
    default: {
      if (RTFState.FallbackLength <= 0) return rtf_ec_OK;
      SkipCount = RTFState.FallbackLength;
      std::string bytes = UnicodeToAnsi(TRVUnicodeString(1, ch));
      for (char b : bytes) {
        TRVRTFErrorCode r = ParseChar(static_cast<uint8_t>(b));
        if (r != rtf_ec_OK) return r;
      }
      return rtf_ec_OK;
    }
  }
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_General(TRTFIPROP PropId, int32_t Value) {
  TRVRTFReaderState& st = RTFState;
  TRVRTFCharProperties& cp = st.CharProperties;
  TRVRTFParaProperties& pp = st.ParaProperties;
  TRVRTFSectionProperties& sp = st.SectionProperties;
  TRVRTFDocProperties& dp = st.DocProperties;
  const TRTFrds dest = st.Destination;
  switch (PropId) {
    // Character formatting.
    case ipropBold:
      st.ChangeFontStyle(fsBold, Value);
      break;
    case ipropItalic:
      st.ChangeFontStyle(fsItalic, Value);
      break;
    case ipropUnderline:
      st.ChangeFontStyle(fsUnderline, Value);
      break;
    case ipropStrike:
      st.ChangeFontStyle(fsStrikeOut, Value);
      break;
    case ipropAllCaps:
      st.ChangeFontStyleEx(rtf_fs_AllCaps, Value);
      break;
    case ipropCharScaleX:
      cp.HorizontalScale = Value;
      break;
    case ipropCharSpacing:
      cp.LetterSpacingTw = Value;
      break;
    case ipropSScript:
      cp.ScriptPosition = static_cast<TRVRTFSScriptType>(Value);
      break;
    case ipropFontSize:
      cp.PointSize = static_cast<int32_t>(RoundHalfEven(Value / 2.0));
      break;
    case ipropTextColor:
      if (ColorTable.InRange(Value)) cp.TextColor = ColorTable.Get(Value);
      break;
    case ipropTextBackColor:
      if (ColorTable.InRange(Value)) cp.BackgroundColor = ColorTable.Get(Value);
      if (cp.BackgroundColor == clWindowText) cp.BackgroundColor = clNone;
      break;
    case ipropHighlight:
      switch (ConvertHighlight) {
        case rtf_hl_Ignore:
          break;
        case rtf_hl_ColorTable:
          if (ColorTable.InRange(Value)) cp.BackgroundColor = ColorTable.Get(Value);
          if (cp.BackgroundColor == clWindowText) cp.BackgroundColor = clNone;
          break;
        case rtf_hl_FixedColors:
          cp.BackgroundColor = (Value >= 1 && Value <= 16) ? kHighlightColors[Value] : clNone;
          break;
      }
      break;
    case ipropLanguage:
      cp.LanguageId = Value;
      break;
    case ipropDefLanguage:
      st.DefaultLanguage = Value;
      break;
    case ipropHidden:
      return DoHidden(Value);
    case ipropPlain:
    case ipropPard:
    case ipropSectd:
    case ipropTRowD:
      return ParseSpecialProperty(PropId, Value);
    case ipropF:
      if (dest == rdsNorm) {
        cp.FontTableIndex = FontList.GetFontIndex(Value, st.DefaultFontNumber);
      } else if (dest == rdsFontTable) {
        FontList.Add(Value);
      } else if (dest == rdsStyleSheet && StyleSheet.Last()) {
        StyleSheet.Last()->CharProperties.FontTableIndex =
            FontList.GetFontIndex(Value, st.DefaultFontNumber);
      }
      break;
    case ipropDefF:
      if (dest == rdsNorm) st.DefaultFontNumber = Value;
      break;
    case ipropFontFamily:
      // A family word may come before the \f of its entry; the family is not used.
      if (dest == rdsFontTable && FontList.Count() > 0)
        FontList.Last()->FontFamily = static_cast<TRVRTFFontFamily>(Value & 7);
      break;
    case ipropFCharset:
      if (dest == rdsFontTable) {
        if (FontList.Count() == 0) throw ERVRTFParseFailure();
        FontList.Last()->CharsetCode = Value > 255 ? 77 : static_cast<uint8_t>(Value);
      }
      break;

    // Paragraph formatting.
    case ipropLeftInd:
      pp.LeftIndentTw = Value;
      break;
    case ipropRightInd:
      pp.RightIndentTw = Value;
      break;
    case ipropFirstInd:
      pp.FirstIndentTw = Value;
      break;
    case ipropSpaceBefore:
      pp.SpaceBeforeTw = Value;
      break;
    case ipropSpaceAfter:
      pp.SpaceAfterTw = Value;
      break;
    case ipropJust:
      pp.ParaAlignment = static_cast<TRVRTFAlignment>(Value & 3);
      break;
    case ipropSL:
      pp.LineSpacingValue = Value;
      break;
    case ipropSLMult:
      pp.LineSpacingIsMultiple = static_cast<uint8_t>(Value);
      break;
    case ipropKeepLinesTogether:
      pp.KeepLinesTogether = Value != 0;
      break;
    case ipropKeepWithNext:
      pp.KeepWithNext = Value != 0;
      break;
    case ipropParaColor:
      if (ColorTable.InRange(Value)) pp.BackgroundColor = ColorTable.Get(Value);
      break;
    case ipropParaFColor:
      if (ColorTable.InRange(Value)) pp.PatternColor = ColorTable.Get(Value);
      break;
    case ipropParaShading:
      pp.ShadingAmount = Value;
      break;

    // Borders.
    case ipropParaBorderSide:
      st.CurrentBorderType = rtf_bt_Para;
      pp.ActiveSide = static_cast<TRVRTFSide>(Value & 3);
      break;
    case ipropParaBorderType: {
      TRVRTFBorderSide* side = st.GetCurrentBorderSide();
      // The first type word for a side wins.
      if (side && side->LineType == rtf_brdr_None)
        side->LineType = static_cast<TRVRTFBorderType>(Value);
      break;
    }
    case ipropParaBorderWidth: {
      TRVRTFBorderSide* side = st.GetCurrentBorderSide();
      if (side) side->LineWidthTw = Value;
      break;
    }
    case ipropParaBorderColor: {
      TRVRTFBorderSide* side = st.GetCurrentBorderSide();
      if (side && ColorTable.InRange(Value)) side->SideColor = ColorTable.Get(Value);
      break;
    }
    case ipropParaBorderSpace:
      pp.GetBorder()->GetSides(pp.ActiveSide)->GapTw = Value;
      break;

    // Tab stops: the list keeps one unfinished tab at its end.
    case ipropTX: {
      TRVRTFTabList* tabs = pp.GetTabs();
      if (tabs->Count() == 0) tabs->AddNew();
      tabs->GetLastTab()->PositionTw = Value;
      tabs->AddNew();
      break;
    }
    case ipropTabAlign:
    case ipropTabLeader:
    case ipropListTab: {
      TRVRTFTabList* tabs = pp.GetTabs();
      if (tabs->Count() == 0) tabs->AddNew();
      TRVRTFTab* tab = tabs->GetLastTab();
      if (PropId == ipropTabAlign)
        tab->TabAlign = static_cast<TRVRTFTabAlign>(Value & 3);
      else if (PropId == ipropTabLeader)
        tab->TabLeader = static_cast<TRVRTFTabLeader>(Value);
      else
        tab->ListTab = true;
      break;
    }

    // Section and document.
    case ipropCols:
      sp.Columns = Value;
      break;
    case ipropSbk:
      sp.BreakKind = static_cast<TRVRTFSectionBreakType>(Value);
      break;
    case ipropPgnX:
      sp.PageNumberLeftTw = Value;
      break;
    case ipropPgnY:
      sp.PageNumberTopTw = Value;
      break;
    case ipropHeaderY:
      sp.HeaderOffsetTw = Value;
      break;
    case ipropFooterY:
      sp.FooterOffsetTw = Value;
      break;
    case ipropPgnFormat:
      sp.NumberFormat = static_cast<TRVRTFPageNumberFormat>(Value);
      break;
    case ipropXaPage:
      dp.PaperWidthTw = Value;
      break;
    case ipropYaPage:
      dp.PaperHeightTw = Value;
      break;
    case ipropXaLeft:
      dp.LeftMarginTw = Value;
      break;
    case ipropXaRight:
      dp.RightMarginTw = Value;
      break;
    case ipropYaTop:
      dp.TopMarginTw = Value;
      break;
    case ipropYaBottom:
      dp.BottomMarginTw = Value;
      break;
    case ipropPgnStart:
      dp.FirstPageNumber = Value;
      break;
    case ipropFacingp:
      dp.FacingPages = (Value & 0xFF) != 0;
      break;
    case ipropLandscape:
      dp.Landscape = (Value & 0xFF) != 0;
      break;

    // Code page, Unicode, page break.
    case ipropAnsiCodePage:
      CodePage = static_cast<uint32_t>(Value);
      break;
    case ipropU:
      return DoUnicodeChar(Value);
    case ipropUC:
      RTFState.FallbackLength = Value;
      break;
    case ipropSect:
      // A section break ends the paragraph it stands in; after a paragraph end it adds
      // nothing.
      if (dest != rdsNorm) break;
      if (PendingText.empty() && PendingWideText.empty() && PendingPosition == rtf_ts_NewPara)
        break;
      return ParseChar(10);
    case ipropPage:
      if (OnRequiredPageBreak) {
        TRVRTFErrorCode r = OutputChar(0, true, true);
        if (r != rtf_ec_OK) return r;
        OnRequiredPageBreak(this);
      }
      break;

    // Lists.
    case ipropPNSecLvl:
      return ChangeDest(idestPNSecLvl, Value);
    case ipropLONumber:
    case ipropLevel:
      return ApplyPropChange_ParaList(PropId, Value);

    default:
      if ((PropId >= ipropRowEnd && PropId <= ipropNoTableEv) ||
          (PropId >= ipropRVCellBestWidth && PropId <= ipropRVTableBestWidth))
        return ApplyPropChange_Table(PropId, Value);
      break;  // not handled here: ignored
  }
  return rtf_ec_OK;
}

// ======================================================================================
// Destinations
// ======================================================================================

TRVRTFErrorCode TRVRTFReader::ChangeDest(TRTFIDEST Dest, int32_t Param) {
  TRVRTFReaderState& st = RTFState;
  if (st.Destination == rdsSkip) return rtf_ec_OK;  // a skipped group stays skipped
  switch (Dest) {
    case idestFontTable:
      FontList.Clear();
      st.Destination = rdsFontTable;
      break;
    case idestColorTable:
      ColorTable.Clear();
      ColorTable.Add();
      st.Destination = rdsColorTable;
      break;
    case idestStyleSheet:
      StyleSheet.Clear();
      st.Destination = rdsStyleSheet;
      break;
    case idestStyleSheetParaStyle:
    case idestStyleSheetCharStyle:
    case idestStyleSheetSectStyle:
      if (TRVRTFStyleSheetEntry* e = StyleSheet.Last()) {
        e->StyleNumber = Param;
        e->StyleKind = Dest == idestStyleSheetParaStyle   ? rtf_sst_Par
                       : Dest == idestStyleSheetCharStyle ? rtf_sst_Char
                                                          : rtf_sst_Sect;
      }
      st.Destination = rdsStyleSheetEntry;
      break;
    case idestField: {
      TRVRTFErrorCode r = OutputChar(0, true, true);
      if (r != rtf_ec_OK) return r;
      st.Destination = rdsField;
      break;
    }
    case idestFldInst:
      if (st.Destination == rdsField) {
        st.FieldInstruction.clear();
        st.FieldPictureInserted = false;
        st.PendingFieldPicture.reset();
        st.Destination = rdsFldInst;
      }
      break;
    case idestFldRslt:
    case idestNestedTableProps:
      st.Destination = rdsNorm;
      break;
    case idestHeader:
    case idestFooter: {
      st.HeaderFooterType = Dest == idestHeader ? rtf_hf_Header : rtf_hf_Footer;
      bool supported = false;
      if (OnHeaderFooter) OnHeaderFooter(this, st.HeaderFooterType, true, supported);
      if (!supported) st.Destination = rdsSkip;
      break;
    }
    case idestShpPict:
      st.Destination = rdsShpPict;
      break;
    case idestNonShpPict:
      st.Destination = ShpPictInserted ? rdsSkip : rdsNorm;
      break;
    case idestPict:
      if (CurrentPicture) return rtf_ec_InvalidPicture;
      if (OnNewPicture) {
        CurrentPicture = std::make_unique<TRVRTFPicture>();
        CurrentPicture->InShapePicture = st.Destination == rdsShpPict;
      }
      st.Destination = rdsPict;
      DataHexHigh = true;
      DataHexValue = 0;
      break;
    case idestObject:
      if (OnNewObject) {
        CurrentObject = std::make_unique<TRVRTFObject>();
        st.Destination = rdsObject;
      } else {
        st.Destination = rdsNorm;
      }
      break;
    case idestObjData:
      if (st.Destination == rdsObject) {
        st.Destination = rdsObjData;
        ObjectInserted = false;
        DataHexHigh = true;
        DataHexValue = 0;
      } else {
        st.Destination = rdsSkip;
      }
      break;
    case idestObjResult:
      st.Destination = ObjectInserted ? rdsSkip : rdsNorm;
      break;
    case idestPN:
    case idestPNTextAfter:
    case idestPNTextBefore:
    case idestPNSecLvl:
    case idestListTable:
    case idestList:
    case idestListName:
    case idestListLevel:
    case idestLevelText:
    case idestLevelNumbers:
    case idestLOTable:
    case idestLO:
    case idestLOLevel:
      return ChangeDest_List(Dest, Param);
    case idestSkip:
    default:
      st.Destination = rdsSkip;
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::EndGroupAction(TRTFrds Dest) {
  switch (Dest) {
    case rdsFontTable:
      FontList.RemoveChasetFromNames();
      return rtf_ec_OK;
    case rdsPict:
      return EndPicture();
    case rdsObject:
      CurrentObject.reset();
      return rtf_ec_OK;
    case rdsObjData: {
      TRVRTFErrorCode r = OutputChar(0, false, true);
      if (r != rtf_ec_OK) return r;
      if (CurrentObject && OnNewObject) {
        RTFState.ParaProperties.Finalize();
        CurrentObject->Data.SetPosition(0);
        try {
          OnNewObject(this, CurrentObject.get(), PendingPosition, ObjectInserted);
        } catch (...) {
          return rtf_ec_Aborted;
        }
        PendingPosition = rtf_ts_ContinuePara;
      }
      return rtf_ec_OK;
    }
    case rdsField:
      return EndField();
    case rdsFldInst: {
      TRVRTFErrorCode r = InsertExternalPicture();
      if (r != rtf_ec_OK) return r;
      return InsertSymbol();
    }
    case rdsListLevelText:
    case rdsListLevelNumbers:
      return EndGroupAction_List(Dest);
    default:
      return rtf_ec_OK;
  }
}

TRVRTFErrorCode TRVRTFReader::OfferGraphic(TRVRTFPicture* Picture, TRVGraphicRef& Graphic,
                                           const TRVRawByteString& FileName, bool& Inserted) {
  Inserted = false;
  if (!OnNewPicture) return rtf_ec_OK;
  RTFState.ParaProperties.Finalize();
  if (Picture) Picture->Data.SetPosition(0);
  try {
    OnNewPicture(this, Picture, Graphic, PendingPosition, FileName, Inserted);
  } catch (...) {
    return rtf_ec_Aborted;
  }
  if (Inserted) PendingPosition = rtf_ts_ContinuePara;
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::EndPicture() {
  TRVRTFErrorCode r = OutputChar(0, false, true);
  if (r != rtf_ec_OK) return r;
  if (!CurrentPicture) return OnNewPicture ? rtf_ec_InvalidPicture : rtf_ec_OK;
  std::unique_ptr<TRVRTFPicture> pic = std::move(CurrentPicture);
  TRVRTFReaderState& st = RTFState;
  if (!st.FieldPictureInserted) {  // else the field's linked file was used instead
    // A picture without data shows nothing; one whose data cannot be decoded is
    // offered without a graphic (the owner shows its placeholder), and the document
    // goes on.
    const int64_t headerRoom = pic->Kind == rtf_pict_DIB ? 14 : 0;
    bool inserted = false;
    if (pic->Data.Size() > headerRoom) {
      TRVGraphicRef graphic;
      if (!pic->DataInvalid) {
        r = MakePictureGraphic(*pic, graphic);
        if (r != rtf_ec_OK && r != rtf_ec_InvalidPicture) return r;
      }
      r = OfferGraphic(pic.get(), graphic, TRVRawByteString(), inserted);
      if (r != rtf_ec_OK) return r;
    }
    if (pic->InShapePicture) ShpPictInserted = inserted;
    if (!inserted && st.PendingFieldPicture) {
      TRVGraphicRef fieldGraphic = st.PendingFieldPicture;
      bool fieldInserted = false;
      r = OfferGraphic(nullptr, fieldGraphic, TRVRawByteString(), fieldInserted);
      if (r != rtf_ec_OK) return r;
    }
  }
  st.PendingFieldPicture.reset();
  return rtf_ec_OK;
}

// MakePictureGraphic and LoadPictureFile: RVRTFPictures.cpp.

TRVRTFErrorCode TRVRTFReader::EndField() {
  TRVRTFReaderState& st = RTFState;
  if (OnNewPicture && st.PendingFieldPicture) {
    TRVGraphicRef graphic = st.PendingFieldPicture;
    bool inserted = false;
    TRVRTFErrorCode r = OfferGraphic(nullptr, graphic, TRVRawByteString(), inserted);
    if (r != rtf_ec_OK) return r;
  }
  st.FieldInstruction.clear();
  st.FieldPictureInserted = false;
  st.PendingFieldPicture.reset();
  return rtf_ec_OK;
}

TRVGraphicRef TRVRTFReader::ObtainLinkedGraphic(const TRVRawByteString& FileName, bool MayRead,
                                                bool& Invalid) {
  TRVGraphicRef graphic;
  Invalid = false;
  if (OnImportPicture) {
    try {
      OnImportPicture(this, FileName, graphic, Invalid);
    } catch (...) {
      graphic.reset();  // failures of the handler are swallowed
      Invalid = false;
    }
  }
  if (!graphic && MayRead) graphic = LoadPictureFile(FileName);
  return graphic;
}

TRVRTFErrorCode TRVRTFReader::InsertExternalPicture() {
  if (!OnNewPicture) return rtf_ec_OK;
  TRVRTFReaderState& st = RTFState;
  std::string instr = Trim(st.FieldInstruction);
  if (instr.empty()) return rtf_ec_OK;
  if (instr[0] == '\\') instr.erase(0, 1);
  std::string upper = UpperAscii(instr.substr(0, 14));
  if (upper != "INCLUDEPICTURE" && upper.substr(0, 6) != "IMPORT") return rtf_ec_OK;
  std::string name = GetFieldCommandValue(instr);
  if (name.empty()) return rtf_ec_OK;
  // Field instructions double their backslashes.
  std::string collapsed;
  for (char ch : name)
    if (ch != '\\' || collapsed.empty() || collapsed.back() != '\\') collapsed += ch;
  name = collapsed;
  if (!BasePath.empty() && (BasePath.back() == '/' || BasePath.back() == '\\') &&
      (name[0] == '/' || name[0] == '\\'))
    name.erase(0, 1);
  // The reader itself reads only a file of the folder the document is read from (or
  // below it); other names are left to the owner's import handler.
  const bool mayRead = IsLinkedPictureNameSafe(name) && IsLinkedPictureNameSafe(PercentDecode(name));
  if (name.find(':') == std::string::npos) name = BasePath + name;
  try {
    bool invalid = false;
    TRVGraphicRef graphic = ObtainLinkedGraphic(name, mayRead, invalid);
    if (!graphic || invalid) {
      std::string decoded = PercentDecode(name);
      if (decoded != name) {
        bool invalid2 = false;
        TRVGraphicRef g2 = ObtainLinkedGraphic(decoded, mayRead, invalid2);
        if (g2) {
          graphic = g2;
          invalid = invalid2;
        }
      }
    }
    if (!graphic) return rtf_ec_OK;
    if (invalid) {
      st.PendingFieldPicture = graphic;
      return rtf_ec_OK;
    }
    st.ParaProperties.Finalize();
    bool inserted = false;
    OnNewPicture(this, nullptr, graphic, PendingPosition, name, inserted);
    PendingPosition = rtf_ts_ContinuePara;
    st.FieldPictureInserted = true;
  } catch (...) {
    // A linked picture that cannot be had is left out; the field result shows instead.
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::InsertSymbol() {
  std::string instr = Trim(RTFState.FieldInstruction);
  if (UpperAscii(instr.substr(0, 6)) != "SYMBOL") return rtf_ec_OK;
  std::string rest = instr.size() > 7 ? instr.substr(7) : std::string();
  size_t sp = rest.find(' ');
  if (sp == std::string::npos) return rtf_ec_OK;
  int32_t code = StrToIntOrFail(rest.substr(0, sp));
  size_t f = rest.find("\\f");
  if (f == std::string::npos) return rtf_ec_OK;
  size_t q1 = f + 3;
  if (q1 >= rest.size() || rest[q1] != '"') return rtf_ec_OK;
  size_t q2 = rest.find('"', q1 + 1);
  if (q2 == std::string::npos) return rtf_ec_OK;
  std::string fontName = rest.substr(q1 + 1, q2 - q1 - 1);
  size_t s = rest.find("\\s");
  if (s == std::string::npos) return rtf_ec_OK;
  size_t sizeStart = std::min(s + 3, rest.size());
  size_t sizeEnd = rest.find(' ', sizeStart);
  int32_t size = StrToIntOrFail(rest.substr(
      sizeStart, sizeEnd == std::string::npos ? std::string::npos : sizeEnd - sizeStart));

  // The symbol is delivered as a run of its own in the named font and size.
  TRVRTFCharProperties& cp = RTFState.CharProperties;
  int32_t savedSize = cp.PointSize;
  cp.FontNameOverride = fontName;
  cp.PointSize = size;
  TRVRTFErrorCode r = OutputChar(static_cast<uint8_t>(code & 0xFF), true, true);
  if (r == rtf_ec_OK) r = OutputChar(0, true, true);
  cp.PointSize = savedSize;
  cp.FontNameOverride.clear();
  return r;
}

void TRVRTFReader::GetFieldCommandValueEx(const TRVRawByteString& Instruction, int& Position,
                                          TRVRawByteString& Value) {
  const std::string& s = Instruction;
  const int len = static_cast<int>(s.size());
  Position = len + 1;
  Value.clear();
  if (len < 2) return;
  auto at = [&](int i) { return s[static_cast<size_t>(i - 1)]; };  // 1-based
  int start = 0;
  for (int i = 2; i <= len; i++) {
    if (at(i) != ' ' && at(i) != '\\' && at(i - 1) == ' ') {
      start = i;
      break;
    }
  }
  if (start == 0) return;
  const bool quoted = at(start) == '"';
  int end = len + 1;
  for (int j = start + 1; j <= len; j++) {
    if (at(j) != ' ') continue;
    if (!quoted || (at(j - 1) == '"' && j - 1 != start)) {
      end = j;
      break;
    }
  }
  Value = s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start));
  if (Value.size() >= 2 && Value[0] == '"') Value = Value.substr(1, Value.size() - 2);
  Position = end + 1;
}

TRVRawByteString TRVRTFReader::GetFieldCommandValue(const TRVRawByteString& Instruction) {
  int position;
  TRVRawByteString value;
  GetFieldCommandValueEx(Instruction, position, value);
  return value;
}

// ======================================================================================
// Text output
// ======================================================================================

TRVRTFErrorCode TRVRTFReader::OutputChar(uint8_t ch, bool AllowTableEnding, bool DoCheckTable) {
  TRVRTFErrorCode r;
  if (DoCheckTable) {
    r = CheckTable(AllowTableEnding);
    if (r != rtf_ec_OK) return r;
  }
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
      TRVRTFErrorCode r = CheckTable(true);
      if (r != rtf_ec_OK) return r;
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
