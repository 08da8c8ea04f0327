// TRVRTFReader: a streaming RTF parser. It reads an RTF byte stream once, keeps a stack
// of formatting states that follows the groups, dispatches every control word through
// one sorted table (RVRTFKeywords.cpp) and reports text runs, table structure, list
// marker updates, pictures and page breaks to its owner through the events below. The
// owner reads RTFState and the document tables while it handles an event.
//
// Units: RVRTF.cpp (input, main loop, scanning, groups, plain characters, text output),
// RVRTFKeywords.cpp (control-word table and dispatch), RVRTFProperties.cpp (property
// words by destination and by concern), RVRTFCharProps.cpp (character formatting and
// fonts), RVRTFParaProps.cpp (paragraph formatting, borders, tab stops), RVRTFDocProps.cpp
// (section and document words, breaks), RVRTFDestinations.cpp (destination words, group
// ends), RVRTFFields.cpp (field instructions: linked pictures, symbols),
// RVRTFPictures.cpp (picture groups and graphics), RVRTFTypes.cpp (property records),
// RVRTFTables.cpp (table structure), RVRTFLists.cpp (paragraph numbering, list tables).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ByteSource.h"
#include "platform/Limits.h"
#include "platform/MemoryStream.h"
#include "rtf/RVRTFKeywordHints.h"
#include "rtf/RVRTFTypes.h"

class TRVRTFReader;

// ---- Events -------------------------------------------------------------------------------------
// Every handler is optional; the reader checks before each call. Sender is the reader.

using TRVRTFNotifyEvent = std::function<void(TRVRTFReader* Sender)>;
// 8-bit text in the bytes of the RTF (the font's character set gives their meaning).
using TRVRTFNewTextEvent = std::function<void(TRVRTFReader* Sender, const TRVRawByteString& Text,
                                              TRVRTFPosition Position)>;
using TRVRTFNewUnicodeTextEvent = std::function<void(
    TRVRTFReader* Sender, const TRVUnicodeString& Text, TRVRTFPosition Position)>;
// RTFPicture is none for linked and placeholder pictures; Graphic may be none. Setting
// Inserted means the owner took the graphic (it keeps its reference).
using TRVRTFNewPictureEvent = std::function<void(
    TRVRTFReader* Sender, TRVRTFPicture* RTFPicture, const TRVGraphicRef& Graphic,
    TRVRTFPosition Position, const TRVRawByteString& FileName, bool& Inserted)>;
using TRVRTFNewObjectEvent = std::function<void(TRVRTFReader* Sender, TRVRTFObject* RTFObject,
                                                TRVRTFPosition Position, bool& Inserted)>;
using TRVRTFTableEvent =
    std::function<void(TRVRTFReader* Sender, TRVRTFTableEventKind WhatHappens)>;
using TRVRTFHeaderFooterEvent = std::function<void(
    TRVRTFReader* Sender, TRVRTFHeaderFooterType HFType, bool Starting, bool& Supported)>;
using TRVRTFImportPictureEvent = std::function<void(
    TRVRTFReader* Sender, const TRVRawByteString& Location, TRVGraphicRef& Graphic, bool& Invalid)>;
using TRVRTFProgressEvent =
    std::function<void(TRVRTFReader* Sender, TRVRTFProgressStage Stage, uint8_t PercentDone)>;

// ---- The control-word table ---------------------------------------------------------------------

struct TRVRTFsymbol {
  const char* ControlWord;  // without the backslash; case matters
  int32_t DefaultParam;     // also the UTF-16 character of rtf_kwd_WideChar rows
  bool ForceDefault;        // the word always means DefaultParam
  TRVRTFKeywordType WordKind;
  uint32_t Target;  // byte, TRTFIDEST, TRTFIPROP or TRTFIPFN, by kind
  TRVRTFKeywordAffect Affects;
};

// The table, sorted by ControlWord in byte order on the first call.
const std::vector<TRVRTFsymbol>& RVRTFKeywordTable();
// Row index of word in RVRTFKeywordTable(), or -1.
int FindKeyword(std::string_view Word);
// The same for a word of Length bytes followed by kKeywordPadding zero bytes.
int FindPaddedKeyword(const char* Word, size_t Length);
// Zero bytes that the reader keeps after a scanned control word (TranslateKeyword).
constexpr size_t kKeywordPadding = 8;

// ---- The reader
// -----------------------------------------------------------------------------------

class TRVRTFReader {
 public:
  TRVRTFReader();
  ~TRVRTFReader();
  TRVRTFReader(const TRVRTFReader&) = delete;
  TRVRTFReader& operator=(const TRVRTFReader&) = delete;

  // Parses from the stream's position to its end.
  TRVRTFErrorCode ReadFromStream(TRVByteSource& Stream);
  TRVRTFErrorCode ReadFromFile(const std::string& FileName);
  // Empties every table and state (run at the start of every parse).
  void Clear();

  // The first argument of a field instruction (quotes removed).
  static TRVRawByteString GetFieldCommandValue(const TRVRawByteString& Instruction);
  // The same; Position receives the 1-based index just after the argument.
  static void GetFieldCommandValueEx(const TRVRawByteString& Instruction, int& Position,
                                     TRVRawByteString& Value);
  // 8-bit text of codePage to UTF-16 (control bytes as their glyph characters).
  static TRVUnicodeString AnsiToUnicode(const TRVRawByteString& Text, uint32_t CodePage);
  // UTF-16 to 8-bit text in the current CodePage, "?" for what does not map.
  TRVRawByteString UnicodeToAnsi(const TRVUnicodeString& Text) const;

  // Events.
  TRVRTFNewTextEvent OnNewText;
  TRVRTFNewUnicodeTextEvent OnNewUnicodeText;
  TRVRTFNewPictureEvent OnNewPicture;
  TRVRTFNewObjectEvent OnNewObject;
  TRVRTFNotifyEvent OnUpdateMarker;
  TRVRTFTableEvent OnTable;
  TRVRTFNotifyEvent OnRequiredPageBreak;
  TRVRTFHeaderFooterEvent OnHeaderFooter;
  TRVRTFImportPictureEvent OnImportPicture;
  TRVRTFProgressEvent OnProgress;
  TRVRTFNotifyEvent OnEndParsing;

  // Settings, made by the owner before the parse.
  uint32_t DefCodePage = 0;  // 0: the platform's default 8-bit code page
  TRVRTFHighlightConvert ConvertHighlight = rtf_hl_FixedColors;
  bool ExtractMetafileBitmaps = true;
  int32_t PixelsPerInch = 0;        // 0: taken from the platform at Clear
  bool TabsAsSeparateText = false;  // every TAB is delivered as a run of its own
  TRVRawByteString BasePath;        // prefixed to relative linked-picture names

  // State the owner reads while it handles an event.
  TRVRTFReaderState RTFState;
  TRVRTFFontList FontList;
  TRVRTFColorList ColorTable;
  TRVRTFStyleSheet StyleSheet;
  TRVRTFOwned<TRVRTFListTable97> ListTable;
  TRVRTFOwned<TRVRTFListOverrideTable97> ListOverrideTable;
  uint32_t CodePage = 0;                       // DefCodePage at Clear, then \ansicpg
  int32_t TableLevel = 0;                      // table depth announced to the owner
  TRVRTFAlignment RowAlignment = rtf_al_Left;  // last \trql/\trqr/\trqc of the table
  bool RowAlignmentSet = false;
  TRVRTFPosition PendingPosition = rtf_ts_NewPara;  // of the run being collected
  int32_t GroupLevel = 0;

 private:
  // ---- Input (RVRTF.cpp) ----
  uint8_t GetC();
  void UngetC() { CharPushedBack = true; }
  // Reads the next buffer from the source; false at its end.
  bool Refill();
  // True once every byte has been read; may read the next buffer to know.
  bool IsEOF();

  // ---- Main loop, scanning, groups (RVRTF.cpp) ----
  TRVRTFErrorCode Parse();
  TRVRTFErrorCode ParseRtfKeyword();
  // ParseRtfKeyword's byte-wise reading of a word whose first letter c was read.
  TRVRTFErrorCode ParseRtfKeywordBytewise(uint8_t c);
  TRVRTFErrorCode PushRtfState();
  TRVRTFErrorCode PopRtfState();
  TRVRTFErrorCode ParseChar(uint8_t c);
  // After a plain byte of text or of picture/object data went through ParseChar: the
  // bytes of the same kind that follow it in the read buffer, taken in one step.
  void TakeTextRun();
  TRVRTFErrorCode TakeHexRun();
  TRVRTFErrorCode ParseSpecialKeyword(TRTFIPFN Id);
  // One digit of picture or object data, paired with the one before it.
  TRVRTFErrorCode AddHexDigit(uint8_t c, TMemoryStream& Data);

  // ---- Dispatch (RVRTFKeywords.cpp) ----
  // Word is followed by kKeywordPadding zero bytes.
  TRVRTFErrorCode TranslateKeyword(std::string_view Word, int32_t Param, bool HasParam);
  // The same for the word of table row Row (-1: a word not in the table).
  TRVRTFErrorCode TranslateKeywordRow(int Row, int32_t Param, bool HasParam);
  // A character-formatting word in text: the pending run first, then the change. Kept
  // out of TranslateKeyword, whose other paths end in a call of their own.
  [[gnu::noinline]] TRVRTFErrorCode ApplyCharPropChange(TRTFIPROP PropId, int32_t Value);

  // ---- Properties by destination and by concern (RVRTFProperties.cpp) ----
  TRVRTFErrorCode ApplyPropChange(TRTFIPROP PropId, int32_t Value);
  // Words in text destinations, handed on by what they are about.
  TRVRTFErrorCode ApplyPropChange_General(TRTFIPROP PropId, int32_t Value);
  TRVRTFErrorCode ApplyPropChange_StyleSheet(TRTFIPROP PropId, int32_t Value);
  TRVRTFErrorCode ApplyPropChange_Object(TRTFIPROP PropId, int32_t Value);
  // \pard, \plain, \sectd, \trowd.
  TRVRTFErrorCode ParseSpecialProperty(TRTFIPROP PropId, int32_t Value);
  // \ansicpg, \u, \uc.
  TRVRTFErrorCode ApplyPropChange_Encoding(TRTFIPROP PropId, int32_t Value);
  TRVRTFErrorCode DoUnicodeChar(int32_t Value);

  // ---- Character formatting and fonts (RVRTFCharProps.cpp) ----
  TRVRTFErrorCode ApplyPropChange_Char(TRTFIPROP PropId, int32_t Value);
  TRVRTFErrorCode DoHidden(int32_t Value);
  // \f, \deff, the font family words and \fcharset, by destination.
  TRVRTFErrorCode ApplyPropChange_Font(TRTFIPROP PropId, int32_t Value);

  // ---- Paragraph formatting (RVRTFParaProps.cpp) ----
  TRVRTFErrorCode ApplyPropChange_Para(TRTFIPROP PropId, int32_t Value);
  // The border words, for the paragraph, row or cell that CurrentBorderType names.
  TRVRTFErrorCode ApplyPropChange_Border(TRTFIPROP PropId, int32_t Value);
  TRVRTFErrorCode ApplyPropChange_Tab(TRTFIPROP PropId, int32_t Value);

  // ---- Section, document, breaks (RVRTFDocProps.cpp) ----
  TRVRTFErrorCode ApplyPropChange_Section(TRTFIPROP PropId, int32_t Value);
  TRVRTFErrorCode ApplyPropChange_Document(TRTFIPROP PropId, int32_t Value);
  // \sect and \page.
  TRVRTFErrorCode ApplyPropChange_Break(TRTFIPROP PropId, int32_t Value);

  // ---- Destinations (RVRTFDestinations.cpp) ----
  TRVRTFErrorCode ChangeDest(TRTFIDEST Dest, int32_t Param);
  // The font table, colour table, style sheet and a style's entry.
  void ChangeDest_DocTable(TRTFIDEST Dest, int32_t Param);
  // Fields and their parts, field results, headers and footers.
  TRVRTFErrorCode ChangeDest_Text(TRTFIDEST Dest);
  // Pictures, shape pictures and objects.
  TRVRTFErrorCode ChangeDest_Embedded(TRTFIDEST Dest);
  TRVRTFErrorCode EndGroupAction(TRTFrds Dest);

  // ---- Fields (RVRTFFields.cpp) ----
  TRVRTFErrorCode EndField();
  TRVRTFErrorCode InsertExternalPicture();
  // The import handler's graphic for a linked picture, else (when MayRead) the file's.
  TRVGraphicRef ObtainLinkedGraphic(const TRVRawByteString& FileName, bool MayRead, bool& Invalid);
  TRVRTFErrorCode InsertSymbol();

  // ---- Pictures (RVRTFPictures.cpp) ----
  TRVRTFErrorCode ApplyPropChange_Picture(TRTFIPROP PropId, int32_t Value);
  TRVRTFErrorCode EndPicture();
  TRVRTFErrorCode OfferGraphic(TRVRTFPicture* Picture, TRVGraphicRef& Graphic,
                               const TRVRawByteString& FileName, bool& Inserted);
  // Picture decoding: makes the graphic for a finished \pict group
  // and works out its display size; no graphic for kinds without a decoder;
  // rtf_ec_InvalidPicture for data that cannot be decoded.
  TRVRTFErrorCode MakePictureGraphic(TRVRTFPicture& Picture, TRVGraphicRef& Graphic);
  // Loads a linked picture file as a copy of the loaded graphic; none when unreadable.
  TRVGraphicRef LoadPictureFile(const TRVRawByteString& FileName);

  // ---- Text output (RVRTF.cpp) ----
  TRVRTFErrorCode OutputChar(uint8_t ch, bool AllowTableEnding, bool DoCheckTable);
  TRVRTFErrorCode OutputWideChar(char16_t wc);
  TRVRTFErrorCode FlushOutput(TRVRTFPosition& Position);
  TRVRTFErrorCode DoNewText(TRVRTFPosition RunPosition, TRVRTFPosition& Position);

  // ---- Tables (RVRTFTables.cpp) ----
  // The table words of the general handler: ipropRowEnd to ipropCLBorderSide,
  // ipropNoTableEv, ipropRVCellBestWidth to ipropRVTableBestWidth, and ipropTRowD (the
  // row reset, reached through ParseSpecialProperty).
  TRVRTFErrorCode ApplyPropChange_Table(TRTFIPROP PropId, int32_t Value);
  // The row definition's own words and those of its open cell (ApplyPropChange_Table's).
  void ApplyPropChange_Row(TRVRTFRowProperties& Row, TRTFIPROP PropId, int32_t Value);
  void ApplyPropChange_Cell(TRVRTFRowProperties& Row, TRTFIPROP PropId, int32_t Value);
  // Brings TableLevel in line with the current paragraph, firing start/end events.
  TRVRTFErrorCode CheckTable(bool AllowEnding);
  // UpdateMarker, then OnTable (a table start also clears RowAlignmentSet).
  TRVRTFErrorCode DoTable(TRVRTFTableEventKind WhatHappens);

  // ---- Lists (RVRTFLists.cpp) ----
  // Fires OnUpdateMarker after the paragraph's marker took the character properties.
  void UpdateMarker();
  // The list destinations: idestPN, idestPNTextAfter, idestPNTextBefore, idestPNSecLvl,
  // idestListTable, idestList, idestListName, idestListLevel, idestLevelText,
  // idestLevelNumbers, idestLOTable, idestLO, idestLOLevel. Not called in rdsSkip.
  TRVRTFErrorCode ChangeDest_List(TRTFIDEST Dest, int32_t Param);
  // Closing rdsListLevelText or rdsListLevelNumbers: cut to the declared length.
  TRVRTFErrorCode EndGroupAction_List(TRTFrds Dest);
  // A \pn group closed into another destination (state already restored): the paragraph
  // marker takes PNMarker, which is freed.
  void EndPNGroup();
  // Plain bytes in rdsPNTextAfter, rdsPNTextBefore, rdsListName, rdsListLevelText,
  // rdsListLevelNumbers.
  TRVRTFErrorCode ParseChar_List(uint8_t c);
  // OutputWideChar in rdsListLevelText.
  TRVRTFErrorCode OutputWideChar_ListLevel(char16_t wc);
  // \u in rdsPNTextAfter or rdsPNTextBefore (the Symbol-font rule).
  TRVRTFErrorCode DoUnicodeChar_PNText(char16_t ch);
  // Properties by destination: rdsPN and rdsPNSecLvl, rdsList, rdsListLevel, rdsLO,
  // rdsLOLevel.
  TRVRTFErrorCode ApplyPropChange_PN(TRTFIPROP PropId, int32_t Value);
  TRVRTFErrorCode ApplyPropChange_List(TRTFIPROP PropId, int32_t Value);
  TRVRTFErrorCode ApplyPropChange_ListLevel(TRTFIPROP PropId, int32_t Value);
  TRVRTFErrorCode ApplyPropChange_LO(TRTFIPROP PropId, int32_t Value);
  TRVRTFErrorCode ApplyPropChange_LOLevel(TRTFIPROP PropId, int32_t Value);
  // \ls and \ilvl in a paragraph (general handler).
  TRVRTFErrorCode ApplyPropChange_ParaList(TRTFIPROP PropId, int32_t Value);

  // ---- Members ----
  TRVByteSource* Stream = nullptr;
  int64_t StreamSize = 0;
  // The stream's words read ahead, when it has them, and those the source holds for the
  // read buffer's bytes, from the next one to look at.
  TRVRTFKeywordHintSource* Hints = nullptr;
  const TRVRTFKeywordHint* NextHint = nullptr;
  const TRVRTFKeywordHint* EndHint = nullptr;
  std::string ReadBuffer;
  int64_t BufferStart = 0;  // stream position of ReadBuffer[0]
  size_t BufferIndex = 0;   // 0-based index of the next byte in ReadBuffer
  uint8_t LastChar = 0;
  bool CharPushedBack = false;

  TRVRawByteString PendingText;
  std::string HexRun;  // bytes of one TakeHexRun
  TRVUnicodeString PendingWideText;
  bool ForceTextEvent = false;

  // The saved states of the open groups are the first StateDepth; those after them are
  // kept from deeper groups already closed, to be assigned again.
  std::vector<std::unique_ptr<TRVRTFReaderState>> StateStack;
  size_t StateDepth = 0;

  const TRVRTFsymbol* KeywordRows = nullptr;  // RVRTFKeywordTable(), set by Clear
  int32_t KeywordParam = 0;
  // The word being looked up, followed by kKeywordPadding zero bytes (ParseRtfKeyword).
  char KeywordWord[kMaxControlWordLength + 1 + kKeywordPadding] = {};
  bool SkipIfUnknown = false;
  int32_t BinaryCount = 0;
  int32_t SkipCount = 0;  // fallback bytes still to drop after \u
  // Cell ends since the last row end, and the row definition that a \trowd among them
  // replaced: a row keeps the definition its cells were written with.
  int32_t CellsInRow = 0;
  TRVRTFOwned<TRVRTFRowProperties> RowDefsOfCells;

  std::unique_ptr<TRVRTFPicture> CurrentPicture;
  std::unique_ptr<TRVRTFObject> CurrentObject;
  // Digit pairing of picture and object data.
  bool DataHexHigh = true;
  uint8_t DataHexValue = 0;
  TRVRTFOwned<TRVRTFMarkerProperties> PNMarker;  // the \pn group being read
  int32_t PNSecLevel = 0;                        // the last \pnseclvl
  bool ShpPictInserted = false;
  bool ObjectInserted = false;
  bool ProgressOn = false;
};
