// The course of an RTF load, the text events, item insertion, hyperlinks, headers and
// footers, and page breaks.
#include "import/RVRTFProps.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "model/RVClasses.h"
#include "model/RVError.h"
#include "platform/HexDigits.h"
#include "platform/Platform.h"

namespace {

// Raised when the editor refuses the first item of an insertion; ends the load
// without a message of its own.
class ERVRTFSilentAbort : public std::exception {
 public:
  // RunReader catches every exception alike, so this text is never shown.
  const char* what() const noexcept override { return "aborted"; }
};

// Space and every byte below it count as blanks.
bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

// Blanks are trimmed from both ends; an all-blank string gives an empty result.
TRVRawByteString TrimBlanks(const TRVRawByteString& S) {
  size_t b = 0, e = S.size();
  while (b < e && IsBlankOrControl(S[b])) b++;
  while (e > b && IsBlankOrControl(S[e - 1])) e--;
  return S.substr(b, e - b);
}

// Only a to z are changed; bytes above 0x7F are left as they are.
TRVRawByteString AsciiUpper(TRVRawByteString S) {
  for (char& c : S)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return S;
}

// A null item counts as not full width.
bool IsFullWidth(const TCustomRVItemInfo* Item) {
  return Item != nullptr && Item->GetBoolValue(rvbpFullWidth);
}

}  // namespace

// ---- Code-page helpers -----------------------------------------------------------------------

TRVRawByteString RVU_GetRawUnicode(const TRVUnicodeString& Text) {
  // Each UTF-16 unit becomes two bytes, low byte first, so U+0041 gives 0x41, 0x00.
  TRVRawByteString Raw(Text.size() * 2, '\0');
  for (size_t i = 0; i < Text.size(); i++) {
    Raw[2 * i] = static_cast<char>(Text[i] & 0xFF);
    Raw[2 * i + 1] = static_cast<char>(Text[i] >> 8);
  }
  return Raw;
}

TRVUnicodeString RVU_RawUnicodeToWideString(const TRVRawByteString& RawText) {
  // A trailing odd byte is dropped by the division.
  TRVUnicodeString W(RawText.size() / 2, u'\0');
  for (size_t i = 0; i < W.size(); i++)
    W[i] = static_cast<char16_t>(static_cast<unsigned char>(RawText[2 * i]) |
                                 (static_cast<unsigned char>(RawText[2 * i + 1]) << 8));
  return W;
}

bool RVU_CanBeConvertedToAnsi(int CodePage, const TRVRawByteString& RawText) {
  std::string Out;
  bool Substituted = false;
  // Text counts as convertible only when encoding succeeds without substituting any character.
  if (!PlatformEncode(CodePage, RVU_RawUnicodeToWideString(RawText), Out, &Substituted))
    return false;
  return !Substituted;
}

// Fallbacks in order: the given code page, then code page 0, then one '?' per UTF-16 unit. Empty
// text gives an empty result.
TRVRawByteString RVU_UnicodeToAnsi(int CodePage, const TRVRawByteString& RawText) {
  TRVUnicodeString W = RVU_RawUnicodeToWideString(RawText);
  if (W.empty()) return {};
  std::string Out;
  if (PlatformEncode(CodePage, W, Out) && !Out.empty()) return Out;
  if (CodePage != 0 && PlatformEncode(0, W, Out) && !Out.empty()) return Out;
  return std::string(W.size(), '?');
}

// Decoding tries the given page, then page 0, and falls back to one '?' per input byte.
TRVRawByteString RVU_AnsiToUnicode(int CodePage, const TRVRawByteString& Text) {
  if (Text.empty()) return {};
  std::u16string W;
  if (!(PlatformDecode(CodePage, Text, W) && !W.empty()) && CodePage != 0)
    PlatformDecode(0, Text, W);
  if (W.empty()) W.assign(Text.size(), u'?');
  return RVU_GetRawUnicode(W);
}

TRVRawByteString RV_DecodeURL(const TRVRawByteString& S) {
  return PercentDecode(S);
}

// ---- Settings
// ------------------------------------------------------------------------------------

TRVRTFReaderProperties::~TRVRTFReaderProperties() = default;

void TRVRTFReaderProperties::SetStyleNo(int Value) {
  if (Value < 0) throw ERichDocError("Value must not be negative");
  FTextStyleNo = Value;
}

void TRVRTFReaderProperties::SetParaNo(int Value) {
  if (Value < 0) throw ERichDocError("Value must not be negative");
  FParaStyleNo = Value;
}

// Only these option fields are copied; nothing of a running load is touched.
void TRVRTFReaderProperties::Assign(const TRVRTFReaderProperties& Source) {
  if (&Source == this) return;
  UnicodeMode = Source.UnicodeMode;
  TextStyleMode = Source.TextStyleMode;
  ParaStyleMode = Source.ParaStyleMode;
  IgnorePictures = Source.IgnorePictures;
  IgnoreTables = Source.IgnoreTables;
  SkipHiddenText = Source.SkipHiddenText;
  FParaStyleNo = Source.FParaStyleNo;
  FTextStyleNo = Source.FTextStyleNo;
  UseHypertextStyles = Source.UseHypertextStyles;
  LineBreaksAsParagraphs = Source.LineBreaksAsParagraphs;
  ExtractMetafileBitmaps = Source.ExtractMetafileBitmaps;
  ConvertHighlight = Source.ConvertHighlight;
}

bool TRVRTFReaderProperties::AllowUseStyle(int StyleNo, bool TextStyle) {
  bool Allow = true;
  // A style is allowed unless the handler clears the flag.
  if (OnAllowUseStyle) OnAllowUseStyle(this, StyleNo, TextStyle, Allow);
  return Allow;
}

// ---- The course of a load
// ------------------------------------------------------------------------

// The course of every load: a fresh reader wired to this object runs over the input;
// DoneReader and the freeing of the reader run whatever happens in between.
TRVRTFErrorCode TRVRTFReaderProperties::RunReader(
    TCustomRVData* RVData, const std::function<TRVRTFErrorCode(TRVRTFReader&)>& Read) {
  // A null target returns at once, before any field of this object changes.
  if (RVData == nullptr) return rtf_ec_Assertion;
  TargetRVData = RVData;
  auto OwnReader = std::make_unique<TRVRTFReader>();
  Reader = OwnReader.get();
  EditInsert = false;
  // Items are appended after the target's existing content.
  InsertIndex = RVData->GetItemCount();
  LastInsertedItemNo = -1;
  TRVRTFErrorCode Result = rtf_ec_Exception;
  try {
    InitReader();
    Result = Read(*Reader);
  } catch (...) {
    Result = rtf_ec_Exception;
  }
  try {
    // DoneReader runs even after a failed read, and its own failure overrides the result.
    DoneReader();
  } catch (...) {
    Result = rtf_ec_Exception;
  }
  // Reader is cleared before the reader object is freed, so this object never holds a pointer to a
  // freed reader.
  Reader = nullptr;
  OwnReader.reset();
  LastErrorCode = Result;
  return Result;
}

TRVRTFErrorCode TRVRTFReaderProperties::ReadRTF(TRVByteSource& Stream, TCustomRVData* RVData) {
  return RunReader(RVData, [&](TRVRTFReader& R) { return R.ReadFromStream(Stream); });
}

int TRVRTFReaderProperties::ReadFromStream(TRVByteSource& Stream, TCustomRVData* RVData) {
  return static_cast<int>(ReadRTF(Stream, RVData));
}

TRVRTFErrorCode TRVRTFReaderProperties::ReadFromFile(const std::string& FileName,
                                                     TCustomRVData* RVData) {
  return RunReader(RVData, [&](TRVRTFReader& R) { return R.ReadFromFile(FileName); });
}

void TRVRTFReaderProperties::InitReader() {
  const int PPI = RV_GetPixelsPerInch();
  // Pixels per twip. At 96 ppi a factor of 96 / 1440 turns 1440 tw into 96 px.
  TwipsToPixels = PPI / 1440.0;
  CurStyle = TargetRVData->GetRVStyle();
  ResetStyleSearches();
  // Without a style sheet no style can be resolved: fail the load instead of crashing.
  if (CurStyle == nullptr) throw ERichDocError("No style sheet");

  Reader->PixelsPerInch = PPI;
  static_assert(int{rtfhlIgnore} == rtf_hl_Ignore && int{rtfhlFixedColors} == rtf_hl_FixedColors &&
                    int{rtfhlColorTable} == rtf_hl_ColorTable,
                "the import's highlight modes are the reader's");
  // The assertion above ensures the cast keeps the meaning of each highlight mode.
  Reader->ConvertHighlight = static_cast<TRVRTFHighlightConvert>(ConvertHighlight);
  Reader->BasePath = BasePath;
  Reader->ExtractMetafileBitmaps = ExtractMetafileBitmaps;
  CurHFType = rtf_hf_MainText;

  // The list state below starts empty for every load, since markers of an earlier load refer to
  // other items.
  Reader->OnUpdateMarker = [this](TRVRTFReader* Sender) { ReaderUpdateMarker(Sender); };
  LastMarkerItemNo = -1;
  LevelListStyles.clear();
  MarkerLookups.clear();
  List97Styles.reset();
  LastMarkerIs97 = false;

  Reader->OnNewText = [this](TRVRTFReader* Sender, const TRVRawByteString& Text,
                             TRVRTFPosition Position) { NewReaderText(Sender, Text, Position); };
  // Unicode text events are wired only in the modes that can keep Unicode text.
  if (UnicodeMode == rvruMixed || UnicodeMode == rvruOnlyUnicode)
    Reader->OnNewUnicodeText = [this](TRVRTFReader* Sender, const TRVUnicodeString& Text,
                                      TRVRTFPosition Position) {
      NewReaderUnicodeText(Sender, Text, Position);
    };
  if (!IgnorePictures) {
    Reader->OnNewPicture = [this](TRVRTFReader* Sender, TRVRTFPicture* RTFPicture,
                                  const TRVGraphicRef& Graphic, TRVRTFPosition Position,
                                  const TRVRawByteString& FileName, bool& Inserted) {
      NewReaderPicture(Sender, RTFPicture, Graphic, Position, FileName, Inserted);
    };
    Reader->OnImportPicture = [this](TRVRTFReader* Sender, const TRVRawByteString& Location,
                                     TRVGraphicRef& Graphic, bool& Invalid) {
      ReaderImportPicture(Sender, Location, Graphic, Invalid);
    };
  }

  if (TargetRVData->IsAssignedOnProgress())
    Reader->OnProgress = [this](TRVRTFReader* Sender, TRVRTFProgressStage Stage,
                                uint8_t PercentDone) {
      ReaderProgress(Sender, Stage, PercentDone);
    };
  Reader->DefCodePage = static_cast<uint32_t>(TargetRVData->GetDefaultCodePage());
  Reader->OnRequiredPageBreak = [this](TRVRTFReader* Sender) { ReaderPageBreak(Sender); };
  // Tabs come as separate text only when the style sheet keeps tabs as tab items, matching the tab
  // check in the text handlers.
  Reader->TabsAsSeparateText = CurStyle->SpacesInTab == 0;
  Reader->OnEndParsing = [this](TRVRTFReader* Sender) { ReaderEndParsing(Sender); };
  if (!IgnoreTables)
    Reader->OnTable = [this](TRVRTFReader* Sender, TRVRTFTableEventKind WhatHappens) {
      ReaderTable(Sender, WhatHappens);
    };

  // All per-load insertion, table and header/footer state is reset here, before the reader parses
  // anything.
  PageBreakPending = false;
  PageBreakRVData = nullptr;
  FirstItemPending = true;
  Aborted = false;
  FullReformat = false;
  CurRVData = TargetRVData;
  RowIndex = -1;
  CellIndex = -1;
  EmptyParaNo = -1;
  HeaderYMm = -1;
  FooterYMm = -1;
  SkippedPosition = rtf_ts_ContinuePara;
  MovingTableLeftovers = false;
  FreeTableStack();
  TableCellSlots = 0;
  TableGridWork = 0;

  // The header/footer hook is wired only when there is somewhere to put the text. Those documents
  // are emptied at the start of each load.
  if (HeaderRVData != nullptr || FooterRVData != nullptr) {
    Reader->OnHeaderFooter = [this](TRVRTFReader* Sender, TRVRTFHeaderFooterType HFType,
                                    bool Starting, bool& Supported) {
      ReaderHeaderFooter(Sender, HFType, Starting, Supported);
    };
    if (HeaderRVData != nullptr) HeaderRVData->Clear();
    if (FooterRVData != nullptr) FooterRVData->Clear();
  }
  // It stays 0 until MergeListTable97 records the count at the first list paragraph.
  InitialListStyleCount = 0;
  RestartedOverrideLevels.clear();
}

void TRVRTFReaderProperties::DoneReader() {
  // The open tables go whatever the last update does.
  struct TFreeTables {
    TRVRTFReaderProperties* P;
    // Guards are destroyed in reverse order, so FreeLists runs first, then FreeTables. Both run
    // after the final marker update, which still needs the list state.
    ~TFreeTables() { P->FreeTableStack(); }
  } FreeTables{this};
  // The list state goes whatever the last update does.
  struct TFreeLists {
    TRVRTFReaderProperties* P;
    ~TFreeLists() {
      P->LevelListStyles.clear();
      P->MarkerLookups.clear();
      P->List97Styles.reset();
    }
  } FreeLists{this};
  // Text styles of the default character set read their bytes in the document's code
  // page from now on.
  if (TRVStyle* Style = TargetRVData->GetRVStyle())
    Style->DefCodePage = static_cast<int>(Reader->CodePage);
  // The last marker of the document still needs the update its paragraph end would have triggered.
  ReaderUpdateMarker(Reader);
}

// ---- Text events
// ---------------------------------------------------------------------------------

TRVRTFPosition TRVRTFReaderProperties::TakeSkippedPosition(TRVRTFPosition Position) {
  // A continue position takes the paragraph or line start saved from dropped hidden text; the
  // saved value is always cleared.
  if (Position == rtf_ts_ContinuePara) Position = SkippedPosition;
  SkippedPosition = rtf_ts_ContinuePara;
  return Position;
}

void TRVRTFReaderProperties::NewReaderText(TRVRTFReader* Sender, const TRVRawByteString& Text,
                                           TRVRTFPosition Position) {
  if (SkipHiddenText && Sender->RTFState.CharProperties.IsHidden) {
    // The empty run that opens hidden text carries the paragraph or line start; keep
    // it for the next visible item so the paragraph does not merge into the one before.
    SkippedPosition = std::max(SkippedPosition, Position);
    return;
  }
  Position = TakeSkippedPosition(Position);
  // With this option a line break starts a new paragraph instead of a break inside one.
  if (LineBreaksAsParagraphs && Position == rtf_ts_NewLine) Position = rtf_ts_NewPara;
  const int StyleNo = ReturnStyleNo(UnicodeMode == rvruOnlyUnicode);
  std::unique_ptr<TCustomRVItemInfo> Item;
  TRVRawByteString ItemText;
  // A lone tab becomes a tab item only when the style sheet keeps tabs as items.
  if (CurStyle->SpacesInTab == 0 && Text == "\t") {
    auto Tab = std::make_unique<TRVTabItemInfo>(CurRVData);
    Tab->StyleNo = ItemStyleTab;
    Tab->TextStyleNo = StyleNo;
    Tab->ParaNo = ReturnParaNo(Position);
    Item = std::move(Tab);
  } else {
    Item =
        CreateTextItem(Text, TRVUnicodeString(), StyleNo, ReturnParaNo(Position), false, ItemText);
  }
  InsertItem(ItemText, std::move(Item), Position);
}

void TRVRTFReaderProperties::NewReaderUnicodeText(TRVRTFReader* Sender,
                                                  const TRVUnicodeString& Text,
                                                  TRVRTFPosition Position) {
  if (SkipHiddenText && Sender->RTFState.CharProperties.IsHidden) {
    SkippedPosition = std::max(SkippedPosition, Position);
    return;
  }
  Position = TakeSkippedPosition(Position);
  if (LineBreaksAsParagraphs && Position == rtf_ts_NewLine) Position = rtf_ts_NewPara;
  bool UseUnicode = true;
  TRVRawByteString AnsiText;
  // In mixed mode the text is tried in 8 bits, using the code page of the run's font charset.
  if (UnicodeMode == rvruMixed) {
    const int FontIndex = Sender->RTFState.CharProperties.FontTableIndex;
    const bool InTable = FontIndex >= 0 && FontIndex < Sender->FontList.Count();
    // Without a font table the text is read in the document's code page.
    if (InTable || Sender->FontList.Count() == 0) {
      int CodePage =
          InTable ? RVU_Charset2CodePage(Sender->FontList.Get(FontIndex)->CharsetCode) : 0;
      // A charset with no code page falls back to the document's code page.
      if (CodePage == 0) CodePage = static_cast<int>(Sender->CodePage);
      // Only the document's code page goes through the platform resolve; a font's code page is
      // used as mapped.
      if (!InTable) CodePage = PlatformResolveCodePage(CodePage);
      // The text goes in 8 bits when the page holds every character of it.
      bool Substituted = false;
      if (CodePage != 0 && PlatformEncode(CodePage, Text, AnsiText, &Substituted) && !Substituted)
        UseUnicode = false;
      else
        AnsiText.clear();
    }
  }
  // The style is chosen after the attempt, so 8-bit text gets a style for 8-bit text.
  const int StyleNo = ReturnStyleNo(UseUnicode);
  std::unique_ptr<TCustomRVItemInfo> Item;
  TRVRawByteString ItemText;
  if (CurStyle->SpacesInTab == 0 && Text == u"\t") {
    auto Tab = std::make_unique<TRVTabItemInfo>(CurRVData);
    Tab->StyleNo = ItemStyleTab;
    Tab->TextStyleNo = StyleNo;
    Tab->ParaNo = ReturnParaNo(Position);
    Item = std::move(Tab);
  } else if (UseUnicode) {
    Item =
        CreateTextItem(TRVRawByteString(), Text, StyleNo, ReturnParaNo(Position), true, ItemText);
  } else {
    Item = CreateTextItem(AnsiText, TRVUnicodeString(), StyleNo, ReturnParaNo(Position), false,
                          ItemText);
  }
  InsertItem(ItemText, std::move(Item), Position);
}

void TRVRTFReaderProperties::ReaderEndParsing(TRVRTFReader* /*Sender*/) {}

void TRVRTFReaderProperties::ReaderProgress(TRVRTFReader* /*Sender*/, TRVRTFProgressStage Stage,
                                            uint8_t PercentDone) {
  static_assert(int{rvpstgStarting} == rvprtfprStarting && int{rvpstgRunning} == rvprtfprRunning &&
                    int{rvpstgEnding} == rvprtfprEnding,
                "the document's progress stages are the reader's");
  TargetRVData->DoProgress(rvloLoading, static_cast<TRVProgressStage>(Stage), PercentDone);
}

// ---- Items
// ---------------------------------------------------------------------------------------

std::unique_ptr<TCustomRVItemInfo> TRVRTFReaderProperties::CreateTextItem(
    const TRVRawByteString& AnsiText, const TRVUnicodeString& WideText, int StyleNo, int ParaNo,
    bool UseUnicode, TRVRawByteString& Text) {
  // The item is prepared for loading before its text and style are set.
  std::unique_ptr<TCustomRVItemInfo> Item = RichDocTextItemClass(CurRVData);
  Item->BeforeLoading(rvlfRTF);
  const bool StyleIsUnicode = CurStyle->TextStyles.GetItem(StyleNo).Unicode;
  if (StyleIsUnicode) Item->ItemOptions.Include(rvioUnicode);
  if (UseUnicode) {
    // Unicode text into a Unicode style is stored as raw UTF-16; into an 8-bit style, the reader
    // converts it.
    Text = StyleIsUnicode ? RVU_GetRawUnicode(WideText) : Reader->UnicodeToAnsi(WideText);
  } else if (StyleIsUnicode) {
    // 8-bit text in the code page of the run's font.
    const int FontIndex = Reader->RTFState.CharProperties.FontTableIndex;
    // A run whose font is not in the table decodes with the default charset.
    int Charset = DEFAULT_CHARSET;
    if (FontIndex >= 0 && FontIndex < Reader->FontList.Count())
      Charset = Reader->FontList.Get(FontIndex)->CharsetCode;
    Text = RVU_AnsiToUnicode(CharsetCodePage(Charset), AnsiText);
  } else {
    Text = AnsiText;
  }
  // Text without a tab byte comes back from ReplaceTabs as it went in.
  if (Text.find('\t') != TRVRawByteString::npos)
    Text = CurRVData->ReplaceTabs(Text, StyleNo, false);

  int32_t Tag = 0;
  TRVRawByteString Target, Hint, Extras;
  if (IsHypertext(Target, Hint, Extras)) {
    int NewStyleNo = StyleNo;
    // A hyperlink may change the style and the item text; a negative style from it keeps the
    // original.
    CurRVData->ReadHyperlink(Target, Extras, rvlfRTF, NewStyleNo, Tag, Text);
    if (NewStyleNo >= 0) StyleNo = NewStyleNo;
  }
  Item->StyleNo = StyleNo;
  Item->ParaNo = ParaNo;
  Item->Tag = Tag;
  Item->Hint = Hint;
  return Item;
}

// A new paragraph gets a paragraph from ReturnParaNo_. In the target, other positions use the
// paragraph of the item just before the insertion point, or 0 if there is none. In a cell or
// header, they use the last item's paragraph.
int TRVRTFReaderProperties::ReturnParaNo(TRVRTFPosition Position) {
  if (Position == rtf_ts_NewPara) return ReturnParaNo_();
  if (CurRVData == TargetRVData) {
    if (InsertIndex > 0 && InsertIndex <= TargetRVData->GetItemCount())
      return TargetRVData->GetItemPara(InsertIndex - 1);
    return 0;
  }
  const int Count = CurRVData->GetItemCount();
  return Count > 0 ? CurRVData->GetItemPara(Count - 1) : 0;
}

void TRVRTFReaderProperties::InsertItem(TRVRawByteString& Text,
                                        std::unique_ptr<TCustomRVItemInfo> Item,
                                        TRVRTFPosition Position) {
  // Raw stays valid after Item is moved into a document, and is used for every later step.
  TCustomRVItemInfo* const Raw = Item.get();
  const bool IsMarker = Raw->StyleNo == ItemStyleListMarker;
  // Whatever position an item arrives with, a dropped hidden run's start is used up.
  SkippedPosition = rtf_ts_ContinuePara;

  // 1. Paragraph structure from the position.
  if (Position == rtf_ts_ContinuePara) {
    Raw->SetSameAsPrev(true);
  } else if (Position == rtf_ts_NewLine && !LineBreaksAsParagraphs) {
    Raw->SetBR(true);
  } else if (!IsMarker && Raw->StyleNo != ItemStyleTable && !MovingTableLeftovers) {
    // Before a new paragraph, InsertMarker may insert a marker first. The item then continues the
    // marker's paragraph instead of starting another. Markers, tables and moved table leftovers
    // skip this.
    if (InsertMarker(Raw->ParaNo)) Raw->SetSameAsPrev(true);
  }

  // 2. A pending page break goes to the next item of the document it was met in.
  if (PageBreakPending && PageBreakRVData == CurRVData) {
    // The break goes to the next item of the same document only, so a break met in a header does
    // not land on the main text.
    Raw->SetPageBreakBefore(true);
    PageBreakPending = false;
    PageBreakRVData = nullptr;
  }

  // 3. Into a table cell or the header/footer document: appended.
  if (CurRVData != TargetRVData) {
    const int Count = CurRVData->GetItemCount();
    // The first item of a document, or one after a full-width item, must start a paragraph.
    if (Count == 0 || IsFullWidth(CurRVData->GetItem(Count - 1))) Raw->SetSameAsPrev(false);
    Raw->Inserting(CurRVData, Text, false);
    CurRVData->Items.Add(std::move(Text), std::move(Item));
    const int NewIndex = CurRVData->GetItemCount() - 1;
    Raw->Inserted(CurRVData, NewIndex);
    const bool InHeaderFooter = CurRVData == HeaderRVData || CurRVData == FooterRVData;
    // Only header and footer items get AfterLoading here; table cell items do not.
    if (InHeaderFooter) Raw->AfterLoading(rvlfRTF);
    CurRVData->AddMarkerInList(NewIndex);
    if (IsMarker) LastMarkerItemNo = NewIndex;
    // The innermost table received content after its last row end.
    if (!InHeaderFooter && !TableStack.empty()) TableStack.back()->RowClosed = false;
    return;
  }

  // 4. The first item of the load.
  if (FirstItemPending) {
    FirstItemPending = false;
    // When inserting into an editor the editor decides, so the flag is left alone there.
    if (!EditInsert && (InsertIndex == 0 || IsFullWidth(TargetRVData->GetItem(InsertIndex - 1))))
      Raw->SetSameAsPrev(false);
    int NewListNo = -1;
    // The target may refuse the first item, which ends the load through the silent abort and sets
    // Aborted.
    if (!TargetRVData->InsertFirstRVFItem(InsertIndex, Text, Item, EditInsert, FullReformat,
                                          NewListNo)) {
      Aborted = true;
      throw ERVRTFSilentAbort();
    }
    // If the item is not found at the insertion point, the editor consumed it. The next item is
    // then treated as the first again.
    if (InsertIndex < TargetRVData->GetItemCount() && TargetRVData->GetItem(InsertIndex) == Raw) {
      Raw->AfterLoading(rvlfRTF);
      LastInsertedItemNo = InsertIndex;
      InsertIndex++;
      if (IsMarker) LastMarkerItemNo = LastInsertedItemNo;
    } else {
      FirstItemPending = true;  // the editor consumed the item
    }
    return;
  }

  // 5. Any later item of the load.
  if (InsertIndex == 0 || IsFullWidth(TargetRVData->GetItem(InsertIndex - 1)))
    Raw->SetSameAsPrev(false);
  Raw->Inserting(TargetRVData, Text, false);
  TargetRVData->Items.Insert(InsertIndex, std::move(Text), std::move(Item));
  Raw->Inserted(TargetRVData, InsertIndex);
  Raw->AfterLoading(rvlfRTF);
  TargetRVData->AddMarkerInList(InsertIndex);
  if (IsMarker) LastMarkerItemNo = InsertIndex;
  InsertIndex++;
}

// ---- Hyperlinks
// ----------------------------------------------------------------------------------

bool TRVRTFReaderProperties::IsHypertext_() const {
  const TRVRawByteString& Instr = Reader->RTFState.FieldInstruction;
  // This test is case-sensitive and finds HYPERLINK anywhere in the instruction.
  return !Instr.empty() && Instr.find("HYPERLINK") != TRVRawByteString::npos;
}

bool TRVRTFReaderProperties::IsHypertext(TRVRawByteString& Target, TRVRawByteString& Hint,
                                         TRVRawByteString& Extras) const {
  const TRVRawByteString& Instr = Reader->RTFState.FieldInstruction;
  if (Instr.empty()) return false;
  // One leading backslash is dropped, and the prefix test ignores ASCII case.
  TRVRawByteString S = TrimBlanks(Instr);
  if (!S.empty() && S[0] == '\\') S.erase(0, 1);
  if (AsciiUpper(S).rfind("HYPERLINK", 0) != 0) return false;

  int P = 0;
  TRVRawByteString Value;
  TRVRTFReader::GetFieldCommandValueEx(S, P, Value);
  Target = Value;
  // Extras holds the text from index P - 1 on, and is empty when P falls outside 1 to the string's
  // size.
  Extras = (P >= 1 && static_cast<size_t>(P) <= S.size()) ? S.substr(static_cast<size_t>(P - 1))
                                                          : TRVRawByteString();

  // Field instructions double their backslashes: every pair becomes one.
  for (size_t i = Target.size(); i >= 2;) {
    // The scan runs from the end and skips past each pair it joins. So a\\b, with two backslashes,
    // becomes a\b, and four backslashes become two.
    if (Target[i - 1] == '\\' && Target[i - 2] == '\\') {
      Target.erase(i - 1, 1);
      i = i >= 3 ? i - 2 : 0;
    } else {
      i--;
    }
  }

  // The screen tip: the value of the first \o switch, quoted or up to a space.
  Hint.clear();
  // Quotes before a \o toggle InQuotes, so a \o inside quoted text is ignored. For \o "Open page"
  // \t x the tip is "Open page"; an unquoted value stops at the next space.
  enum { sOutside, sBackslash, sAfterO, sFirst, sValue } State = sOutside;
  bool InQuotes = false;
  for (char c : Extras) {
    bool Done = false;
    switch (State) {
      case sOutside:
        if (c == '"')
          InQuotes = !InQuotes;
        else if (c == '\\' && !InQuotes)
          State = sBackslash;
        break;
      case sBackslash:
        State = c == 'o' ? sAfterO : sOutside;
        break;
      case sAfterO:
        State = c == ' ' ? sFirst : sOutside;
        break;
      case sFirst:
        if (c == '"')
          InQuotes = true;
        else
          Hint += c;
        State = sValue;
        break;
      case sValue:
        if ((c == '"' && InQuotes) || (c == ' ' && !InQuotes))
          Done = true;
        else
          Hint += c;
        break;
    }
    if (Done) break;
  }

  Target = RV_DecodeURL(Target);
  // A target with no colon in it is taken as relative and gets the base path in front.
  if (!BasePath.empty() && Target.find(':') == TRVRawByteString::npos) Target = BasePath + Target;
  return true;
}

// ---- Headers, footers, page breaks
// ---------------------------------------------------------------

void TRVRTFReaderProperties::ReaderHeaderFooter(TRVRTFReader* Sender, TRVRTFHeaderFooterType HFType,
                                                bool Starting, bool& Supported) {
  // The end of any header or footer returns to the main text. A start with no target document
  // leaves CurRVData unchanged and reports unsupported.
  Supported = false;
  if (!Starting) {
    CurRVData = TargetRVData;
    CurHFType = rtf_hf_MainText;
  } else if (HFType == rtf_hf_Header && HeaderRVData != nullptr) {
    CurRVData = HeaderRVData;
    CurRVData->Clear();  // a later header replaces an earlier one
    // Twips to millimetres: 1440 tw times 127 / 7200 gives 25.4, which rounds to 25.
    HeaderYMm = static_cast<int>(
        RoundHalfEven(Sender->RTFState.SectionProperties.HeaderOffsetTw * 127.0 / 7200.0));
    Supported = true;
    CurHFType = rtf_hf_Header;
  } else if (HFType == rtf_hf_Footer && FooterRVData != nullptr) {
    CurRVData = FooterRVData;
    CurRVData->Clear();
    FooterYMm = static_cast<int>(
        RoundHalfEven(Sender->RTFState.SectionProperties.FooterOffsetTw * 127.0 / 7200.0));
    Supported = true;
    CurHFType = rtf_hf_Footer;
  }
  TRVStyle* NewStyle = CurRVData->GetRVStyle();
  if (NewStyle == nullptr) throw ERichDocError("No style sheet");
  // The style searches depend on the style sheet, so they are reset whenever it changes.
  if (NewStyle != CurStyle) ResetStyleSearches();
  CurStyle = NewStyle;
}

void TRVRTFReaderProperties::ReaderPageBreak(TRVRTFReader* /*Sender*/) {
  PageBreakPending = true;
  // The break waits for the next item inserted into this same document.
  PageBreakRVData = CurRVData;
}
