// TRVRTFReaderProperties: the RTF import settings of a document host and, while a
// document loads, the builder that turns the reader's events into document items.
// A load creates a TRVRTFReader, wires its events to the handlers below, runs the
// parse and answers the reader's error code.
//
// Units: RVRTFProps.cpp (settings, load course, text events, item insertion, hyperlinks,
// headers and footers, page breaks), RVRTFStyles.cpp (text and paragraph style
// resolution), RVRTFTables.cpp (tables), RVRTFPictures.cpp (picture items),
// RVRTFLists.cpp (list styles and list markers).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/RVRTFTableInfo.h"
#include "model/CRVData.h"
#include "model/RVItem.h"
#include "model/RVRTFImportIntf.h"
#include "model/RVStyle.h"
#include "platform/MemoryStream.h"
#include "rtf/RVRTF.h"
#include "rtf/RVRTFLists.h"

// Which text becomes Unicode text items.
enum TRVReaderUnicode : uint8_t {
  rvruMixed,        // Unicode only where the font's code page cannot carry the text
  rvruNoUnicode,    // the reader converts everything to 8-bit text
  rvruOnlyUnicode,  // every text item is Unicode
};

// How text and paragraph styles are chosen.
enum TRVReaderStyleMode : uint8_t {
  rvrsUseSpecified,  // always TextStyleNo / ParaStyleNo
  rvrsUseClosest,    // the closest style; built as: an equal style, else style 0
  rvrsAddIfNeeded,   // an equal existing style, else a new one
};

// How \highlight is read; same order as TRVRTFHighlightConvert.
enum TRVRTFHighlight : uint8_t { rtfhlIgnore, rtfhlFixedColors, rtfhlColorTable };

class TRVRTFReaderProperties;

// Lets an application refuse styles to the closest-match searches; kept for the
// settings' shape, never assigned here.
using TRVAllowUseStyleEvent =
    std::function<void(TRVRTFReaderProperties* Sender, int StyleNo, bool TextStyle, bool& Allow)>;

// ---- Code-page helpers of the import ------------------------------------------------------

// True when every character of the UTF-16LE bytes RawText converts to CodePage without
// a substitute (false for a code page the platform does not know).
bool RVU_CanBeConvertedToAnsi(int CodePage, const TRVRawByteString& RawText);
// UTF-16LE bytes to 8-bit text of CodePage ("?" for what does not map; code page 0
// retried when CodePage is unknown; one "?" per character when that fails too).
TRVRawByteString RVU_UnicodeToAnsi(int CodePage, const TRVRawByteString& RawText);
// 8-bit text of CodePage to UTF-16LE bytes (code page 0 retried when CodePage is
// unknown).
TRVRawByteString RVU_AnsiToUnicode(int CodePage, const TRVRawByteString& Text);
// UTF-16 text as raw UTF-16LE bytes, and back.
TRVRawByteString RVU_GetRawUnicode(const TRVUnicodeString& Text);
TRVUnicodeString RVU_RawUnicodeToWideString(const TRVRawByteString& RawText);

// Percent-decoding of a hyperlink target: "%" with two hexadecimal digits becomes the
// byte they encode; any other "%" stays.
TRVRawByteString RV_DecodeURL(const TRVRawByteString& S);

// ---- The import settings and builder -------------------------------------------------------

class TRVRTFReaderProperties : public TRVRTFReaderPropertiesIntf {
 public:
  TRVRTFReaderProperties() = default;
  ~TRVRTFReaderProperties() override;
  TRVRTFReaderProperties(const TRVRTFReaderProperties&) = delete;
  TRVRTFReaderProperties& operator=(const TRVRTFReaderProperties&) = delete;

  // ---- Settings (constructor values) ----
  TRVReaderUnicode UnicodeMode = rvruNoUnicode;
  TRVReaderStyleMode TextStyleMode = rvrsUseClosest;
  TRVReaderStyleMode ParaStyleMode = rvrsUseClosest;
  bool IgnorePictures = false;      // picture events not wired
  bool IgnoreTables = false;        // table event not wired: cell text arrives as paragraphs
  bool UseHypertextStyles = false;  // text outside links may reuse link styles
  bool SkipHiddenText = true;
  bool AutoHideTableGridLines = false;
  bool LineBreaksAsParagraphs = false;
  bool ExtractMetafileBitmaps = true;
  TRVRTFHighlight ConvertHighlight = rtfhlColorTable;
  bool StoreImagesFileNames = false;
  TRVAllowUseStyleEvent OnAllowUseStyle;

  // Text style and paragraph style of rvrsUseSpecified; the setters raise
  // ERichDocError "Value must not be negative" for a negative value.
  int GetTextStyleNo() const { return FTextStyleNo; }
  void SetStyleNo(int Value);
  int GetParaStyleNo() const { return FParaStyleNo; }
  void SetParaNo(int Value);

  // Copies the settings (not the header and footer documents, not the hooks).
  void Assign(const TRVRTFReaderProperties& Source);
  // The OnAllowUseStyle answer; true without a handler.
  bool AllowUseStyle(int StyleNo, bool TextStyle);

  // Documents that receive the RTF header and footer; none (skipped) by default.
  void SetHeader(TCustomRVData* RVData) { HeaderRVData = RVData; }
  void SetFooter(TCustomRVData* RVData) { FooterRVData = RVData; }

  // ---- Loading ----
  // Reads the RTF of Stream (from its position) into RVData, appending to its items.
  TRVRTFErrorCode ReadRTF(TRVByteSource& Stream, TCustomRVData* RVData);
  // The document's seam: the same, answering the error code as an integer.
  int ReadFromStream(TRVByteSource& Stream, TCustomRVData* RVData) override;
  TRVRTFErrorCode ReadFromFile(const std::string& FileName, TCustomRVData* RVData);

  // ---- Load state (valid between InitReader and DoneReader) ----
  TRVRTFReader* Reader = nullptr;
  TCustomRVData* TargetRVData = nullptr;  // the document being loaded
  TCustomRVData* CurRVData = nullptr;     // receives items now: target, cell, header/footer
  TRVStyle* CurStyle = nullptr;           // style sheet of CurRVData
  double TwipsToPixels = 96.0 / 1440.0;
  int InsertIndex = 0;  // where the next item goes in TargetRVData
  bool FirstItemPending = true;
  bool PageBreakPending = false;  // set by \page until an item of PageBreakRVData takes it
  TCustomRVData* PageBreakRVData = nullptr;
  int EmptyParaNo = -1;  // cached style of empty left-aligned paragraphs
  int RowIndex = -1;     // cell being read in the innermost table; -1 outside tables
  int CellIndex = -1;
  bool MovingTableLeftovers = false;
  int LastMarkerItemNo = -1;  // last list marker inserted, waiting for its update
  int InitialListStyleCount = 0;
  TRVRTFHeaderFooterType CurHFType = rtf_hf_MainText;
  int HeaderYMm = -1, FooterYMm = -1;     // header/footer distances of the section, mm
  TCustomRVData* HeaderRVData = nullptr;  // not owned
  TCustomRVData* FooterRVData = nullptr;  // not owned
  std::string BasePath;                   // prefixed to relative link targets; empty for streams
  // Paragraph or line start of a hidden run that SkipHiddenText dropped; the next
  // visible item takes it (reset by every item that is inserted).
  TRVRTFPosition SkippedPosition = rtf_ts_ContinuePara;
  // Bookkeeping of the editor's insertion entry point (unused by a load).
  bool EditInsert = false;
  bool FullReformat = false;
  bool Aborted = false;
  int LastInsertedItemNo = -1;
  TRVRTFErrorCode LastErrorCode = rtf_ec_OK;

  void InitReader();
  void DoneReader();

  // ---- Reader event handlers ----
  void NewReaderText(TRVRTFReader* Sender, const TRVRawByteString& Text, TRVRTFPosition Position);
  void NewReaderUnicodeText(TRVRTFReader* Sender, const TRVUnicodeString& Text,
                            TRVRTFPosition Position);
  void ReaderPageBreak(TRVRTFReader* Sender);
  void ReaderEndParsing(TRVRTFReader* Sender);
  void ReaderProgress(TRVRTFReader* Sender, TRVRTFProgressStage Stage, uint8_t PercentDone);
  void ReaderUpdateMarker(TRVRTFReader* Sender);
  void ReaderHeaderFooter(TRVRTFReader* Sender, TRVRTFHeaderFooterType HFType, bool Starting,
                          bool& Supported);
  // Pictures (RVRTFPictures.cpp): a picture item for the graphic (the invalid-picture
  // placeholder for none), sized from the picture record, a hot picture inside a link.
  void NewReaderPicture(TRVRTFReader* Sender, TRVRTFPicture* RTFPicture,
                        const TRVGraphicRef& Graphic, TRVRTFPosition Position,
                        const TRVRawByteString& FileName, bool& Inserted);
  void ReaderImportPicture(TRVRTFReader* Sender, const TRVRawByteString& Location,
                           TRVGraphicRef& Graphic, bool& Invalid);

  // ---- Tables (RVRTFTables.cpp) ----
  // Open tables, innermost last; empty outside tables.
  std::vector<std::unique_ptr<TTableInfo>> TableStack;
  // Cell slots the tables of this load have created so far (kMaxTableCellSlots).
  int64_t TableCellSlots = 0;
  // Grid slots visited by column inserts of this load so far (kMaxTableGridWork).
  int64_t TableGridWork = 0;
  // The reader's OnTable handler.
  void ReaderTable(TRVRTFReader* Sender, TRVRTFTableEventKind WhatHappens);
  // At a row end: the row's definition applied to the innermost table's grid.
  void AssignRowProperties();
  // Frees the open tables, innermost first.
  void FreeTableStack();

  // ---- Items ----
  // A new text item of CurRVData; Text receives the string the item list holds for it.
  std::unique_ptr<TCustomRVItemInfo> CreateTextItem(const TRVRawByteString& AnsiText,
                                                    const TRVUnicodeString& WideText, int StyleNo,
                                                    int ParaNo, bool UseUnicode,
                                                    TRVRawByteString& Text);
  // Puts an item of any kind into CurRVData at the reader's position; the item's list
  // entry takes Text, which is left unspecified.
  void InsertItem(TRVRawByteString& Text, std::unique_ptr<TCustomRVItemInfo> Item,
                  TRVRTFPosition Position);
  // The paragraph style for an item at Position.
  int ReturnParaNo(TRVRTFPosition Position);
  // Inserts a list marker in front of a paragraph's first item; true when it did.
  bool InsertMarker(int ParaNo);
  // A Position that a dropped hidden run left pending replaces ContinuePara.
  TRVRTFPosition TakeSkippedPosition(TRVRTFPosition Position);

  // ---- Text styles (RVRTFStyles.cpp) ----
  int ReturnStyleNo(bool Unicode);
  int FindStyleNo(bool Unicode, bool Jump);
  int AddStyle(bool Unicode, bool Jump);
  // The code page of text in a font of this character set: the document's code page
  // (\ansicpg and the like) for the default set. Resolved: never a pseudo page.
  int CharsetCodePage(int Charset) const;
  // Text style of the empty paragraphs put into empty table cells.
  int GetEmptyStyleNo() const;

  // ---- Paragraph styles (RVRTFStyles.cpp) ----
  // The border description of the current paragraph.
  struct TParaBorderDesc {
    TRVBorderStyle Style = rvbNone;
    int Width = 0;
    int InternalWidth = 0;
    TColor Color = clNone;
    bool HasOffsets = false;  // false: the paragraph has no border
    TRVRect Offsets;
  };
  int ReturnParaNo_();
  void CurrentBorder(TParaBorderDesc& Border);
  int FindParaNo(const TParaBorderDesc& Border);
  int AddPara(const TParaBorderDesc& Border);
  int GetEmptyParaNo(TRVAlignment Alignment);
  // Forgets the filed styles (a new load, or another style sheet).
  void ResetStyleSearches();

  // ---- Lists (RVRTFLists.cpp) ----
  // Paragraph numbering: entry PNLevel - 1 is the list style chosen for that level in
  // the current run of list paragraphs, -1 while none; empty until first used, emptied
  // by every paragraph without numbering.
  std::vector<int> LevelListStyles;
  // Paragraph-numbering lookups of this load, by everything the search compares: the
  // styles already looked through and the first that matched (-1: none yet). Styles are
  // only appended during a load, so a search goes on where the last one stopped, unless
  // a list style was changed since (ListStyleChanges counts the changes).
  struct TMarkerLookup {
    int Scanned = 0;
    int Found = -1;
    uint64_t Changes = 0;
  };
  std::unordered_map<std::string, TMarkerLookup> MarkerLookups;
  uint64_t ListStyleChanges = 0;
  // List style of each list of the list table; none until the table is merged.
  std::unique_ptr<std::vector<int>> List97Styles;
  bool LastMarkerIs97 = false;  // the last marker inserted came from a list table
  // Override levels (override index, level) whose restart was used: an override
  // restarts its list at the first paragraph that uses it only.
  std::set<std::pair<int, int>> RestartedOverrideLevels;
  // Inserts the marker of a list-table paragraph.
  void InsertMarker97(int ParaNo);
  // The list style for paragraph-numbering properties (found or added), or -1.
  int GetMarkerIndex(const TRVRTFMarkerProperties* P);
  // Merges the list table into the style sheet, once per load.
  void MergeListTable97();
  // The first list style among those marked in Used (true: taken) that is not taken and
  // is equal to List, or -1.
  int FindListStyle97(const TRVRTFList97& List, const std::vector<bool>& Used);
  bool AreListStylesEqual97(const TRVListInfo& ListInfo, const TRVRTFList97& List);

  // ---- Hyperlinks ----
  // The current field instruction contains "HYPERLINK" (case-sensitive, anywhere).
  bool IsHypertext_() const;
  // The current field is a HYPERLINK field: its target (decoded), \o hint and the
  // rest of the instruction.
  bool IsHypertext(TRVRawByteString& Target, TRVRawByteString& Hint,
                   TRVRawByteString& Extras) const;

 private:
  TRVRTFErrorCode RunReader(TCustomRVData* RVData,
                            const std::function<TRVRTFErrorCode(TRVRTFReader&)>& Read);
  // The styles of the sheet filed by the values the searches compare (RVRTFStyles.cpp).
  struct TStyleIndex;
  std::shared_ptr<TStyleIndex> StyleIndex;
  int FTextStyleNo = 0;
  int FParaStyleNo = 0;
};
