// The reader's enumerations and property records: character, paragraph, section and
// document properties, the per-group reader state, and the document tables the reader
// fills (fonts, colours, style sheet). Lengths are twips as written in the RTF.
//
// The table records (TRVRTFRowProperties) live in RVRTFTables.h and the list records
// (TRVRTFMarkerProperties, TRVRTFListTable97, TRVRTFListOverrideTable97) in
// RVRTFLists.h. The records here hold them through TRVRTFOwned, whose create, copy and
// free operations those units define, so this header needs only their names.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/MemoryStream.h"
#include "platform/Platform.h"
#include "platform/RVRTFErrorCode.h"
#include "platform/RVTypes.h"

// ---- Enumerations of the reader --------------------------------------------------------

// Destination of the current group.
enum TRTFrds : uint8_t {
  rdsNorm,
  rdsSkip,
  rdsFontTable,
  rdsStyleSheet,
  rdsColorTable,
  rdsStyleSheetEntry,
  rdsPict,
  rdsShpPict,
  rdsObject,
  rdsObjData,
  rdsField,
  rdsFldInst,
  rdsPN,
  rdsPNTextAfter,
  rdsPNTextBefore,
  rdsPNSecLvl,
  rdsListTable,
  rdsList,
  rdsListLevel,
  rdsListName,
  rdsListLevelText,
  rdsListLevelNumbers,
  rdsLOTable,
  rdsLO,
  rdsLOLevel
};

// Input state: plain bytes, \bin data, or the two digits after \'.
enum TRTFris : uint8_t { risNorm, risBin, risHex };

// How a delivered run stands to what came before it.
enum TRVRTFPosition : uint8_t { rtf_ts_ContinuePara, rtf_ts_NewLine, rtf_ts_NewPara };

enum TRVRTFTableEventKind : uint8_t {
  rvf_tbl_TableStart,
  rvf_tbl_TableEnd,
  rvf_tbl_RowEnd,
  rvf_tbl_CellEnd
};

enum TRVRTFHeaderFooterType : uint8_t { rtf_hf_MainText, rtf_hf_Header, rtf_hf_Footer };

enum TRVRTFProgressStage : uint8_t { rvprtfprStarting, rvprtfprRunning, rvprtfprEnding };

// How \highlight is read.
enum TRVRTFHighlightConvert : uint8_t { rtf_hl_Ignore, rtf_hl_FixedColors, rtf_hl_ColorTable };

// Which border the border words address: the paragraph's, the row's or the last cell's.
enum TRVRTFCurrentBorderType : uint8_t { rtf_bt_Para, rtf_bt_Row, rtf_bt_Cell };

enum TRVRTFAlignment : uint8_t { rtf_al_Left, rtf_al_Right, rtf_al_Center, rtf_al_Justify };

enum TRVRTFSide : uint8_t { rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom };

enum TRVRTFBorderType : uint8_t {
  rtf_brdr_None,
  rtf_brdr_SingleThickness,
  rtf_brdr_DoubleThickness,
  rtf_brdr_Shadow,
  rtf_brdr_Double,
  rtf_brdr_Dot,
  rtf_brdr_Dash,
  rtf_brdr_Hairline,
  rtf_brdr_DashSmall,
  rtf_brdr_DotDash,
  rtf_brdr_DotDotDash,
  rtf_brdr_Triple,
  rtf_brdr_ThickThinSmall,
  rtf_brdr_ThinThickSmall,
  rtf_brdr_ThinThickThinSmall,
  rtf_brdr_ThickThinMed,
  rtf_brdr_ThinThickMed,
  rtf_brdr_ThinThickThinMed,
  rtf_brdr_ThickThinLarge,
  rtf_brdr_ThinThickLarge,
  rtf_brdr_ThinThickThinLarge,
  rtf_brdr_Wavy,
  rtf_brdr_DoubleWavy,
  rtf_brdr_Striped,
  rtf_brdr_Emboss,
  rtf_brdr_Engrave,
  rtf_brdr_Inset,
  rtf_brdr_Outset
};

enum TRVRTFTabAlign : uint8_t { rtf_tab_Left, rtf_tab_Right, rtf_tab_Center, rtf_tab_Decimal };

enum TRVRTFTabLeader : uint8_t {
  rtf_tl_None,
  rtf_tl_Dot,
  rtf_tl_MiddleDot,
  rtf_tl_Hyphen,
  rtf_tl_Underline,
  rtf_tl_EqualSign
};

enum TRVRTFSScriptType : uint8_t { rtf_ss_Normal, rtf_ss_Subscript, rtf_ss_Superscript };

enum TRVRTFFontStyleEx : uint8_t { rtf_fs_AllCaps };
using TRVRTFFontStylesEx = TRVSet<TRVRTFFontStyleEx>;

enum TRVRTFSectionBreakType : uint8_t {
  rtf_sbk_None,
  rtf_sbk_Column,
  rtf_sbk_Even,
  rtf_sbk_Odd,
  rtf_sbk_Page
};

enum TRVRTFPageNumberFormat : uint8_t {
  rtf_pg_Decimal,
  rtf_pg_UpperRoman,
  rtf_pg_LowerRoman,
  rtf_pg_UpperLetter,
  rtf_pg_LowerLetter
};

enum TRVRTFFontFamily : uint8_t {
  rtf_ff_Default,
  rtf_ff_Roman,
  rtf_ff_Swiss,
  rtf_ff_Modern,
  rtf_ff_Script,
  rtf_ff_Decorative,
  rtf_ff_Symbol,
  rtf_ff_BiDi
};

enum TRVRTFStyleSheetType : uint8_t { rtf_sst_Char, rtf_sst_Par, rtf_sst_Sect };

enum TRVRTFPictureType : uint8_t {
  rtf_pict_EMF,
  rtf_pict_PNG,
  rtf_pict_JPEG,
  rtf_pict_MacPict,
  rtf_pict_PmMetafile,
  rtf_pict_WMF,
  rtf_pict_DIB,
  rtf_pict_DDB
};

enum TRVRTFObjectType : uint8_t {
  rtf_obj_Emb,
  rtf_obj_Link,
  rtf_obj_AutLink,
  rtf_obj_Sub,
  rtf_obj_Pub,
  rtf_obj_ICEmb,
  rtf_obj_HTML,
  rtf_obj_OCX
};

// ---- Control-word table enumerations ----------------------------------------------------

enum TRVRTFKeywordType : uint8_t {
  rtf_kwd_Char,
  rtf_kwd_WideChar,
  rtf_kwd_Dest,
  rtf_kwd_Prop,
  rtf_kwd_Spec
};

enum TRVRTFKeywordAffect : uint8_t {
  rtf_af_None,
  rtf_af_CharProp,
  rtf_af_ParaProp,
  rtf_af_BothProp
};

enum TRTFIDEST : uint8_t {
  idestShpPict,
  idestNonShpPict,
  idestPict,
  idestSkip,
  idestFontTable,
  idestStyleSheet,
  idestColorTable,
  idestStyleSheetParaStyle,
  idestStyleSheetCharStyle,
  idestStyleSheetSectStyle,
  idestField,
  idestFldInst,
  idestFldRslt,
  idestNestedTableProps,
  idestHeader,
  idestFooter,
  idestPNTextAfter,
  idestPNTextBefore,
  idestPN,
  idestPNSecLvl,
  idestListTable,
  idestList,
  idestListName,
  idestListLevel,
  idestLevelText,
  idestLevelNumbers,
  idestLOTable,
  idestLO,
  idestLOLevel,
  idestObject,
  idestObjData,
  idestObjResult
};

enum TRTFIPROP : uint8_t {
  ipropBold,
  ipropItalic,
  ipropUnderline,
  ipropStrike,
  ipropCharScaleX,
  ipropCharSpacing,
  ipropSScript,
  ipropAllCaps,
  ipropFontSize,
  ipropTextColor,
  ipropTextBackColor,
  ipropHighlight,
  ipropLanguage,
  ipropDefLanguage,
  ipropSL,
  ipropSLMult,
  ipropLeftInd,
  ipropRightInd,
  ipropFirstInd,
  ipropCols,
  ipropPgnX,
  ipropPgnY,
  ipropHeaderY,
  ipropFooterY,
  ipropXaPage,
  ipropYaPage,
  ipropXaLeft,
  ipropXaRight,
  ipropYaTop,
  ipropYaBottom,
  ipropPgnStart,
  ipropSbk,
  ipropPgnFormat,
  ipropFacingp,
  ipropLandscape,
  ipropJust,
  ipropPard,
  ipropPlain,
  ipropSectd,
  ipropF,
  ipropDefF,
  ipropSpaceBefore,
  ipropSpaceAfter,
  ipropParaBorderType,
  ipropParaBorderSide,
  ipropParaBorderWidth,
  ipropParaBorderColor,
  ipropParaBorderSpace,
  ipropParaColor,
  ipropParaFColor,
  ipropParaShading,
  ipropAnsiCodePage,
  ipropU,
  ipropUC,
  ipropPage,
  ipropSect,
  ipropField,
  ipropFldInst,
  ipropFldRslt,
  ipropHidden,
  ipropKeepLinesTogether,
  ipropKeepWithNext,
  ipropTX,
  ipropTabAlign,
  ipropTabLeader,
  ipropListTab,
  ipropRed,
  ipropGreen,
  ipropBlue,
  ipropFontFamily,
  ipropFCharset,
  ipropS,
  ipropCS,
  ipropDS,
  ipropSBasedOn,
  irpropSNext,
  ipropAdditive,
  ipropSHidden,
  ipropPicW,
  ipropPicH,
  ipropPicScaleX,
  ipropPicScaleY,
  ipropPicWGoal,
  ipropPicHGoal,
  ipropWBMWidthBytes,
  ipropWBMBitsPixel,
  ipropWBMPlanes,
  ipropPictureType,
  ipropMetafile,
  ipropPicBmp,
  ipropObjType,
  ipropObjWidth,
  ipropObjHeight,
  ipropPNLevel,
  ipropPNHanging,
  ipropPNType,
  ipropPNBold,
  ipropPNItalic,
  ipropPNUnderline,
  ipropPNStrike,
  ipropPNColor,
  ipropPNF,
  ipropPNFontSize,
  ipropPNIndent,
  ipropPNSp,
  ipropPNAlign,
  ipropPNStart,
  ipropPNSecLvl,
  ipropListId,
  ipropListTemplateId,
  ipropListSimple,
  ipropListName,
  ipropLevelStartAt,
  ipropLevelNumberType,
  ipropLevelJustify,
  ipropLevelOld,
  ipropLevelIndent,
  ipropLevelSpace,
  ipropLevelFollow,
  ipropLevelLegal,
  ipropLevelNoRestart,
  ipropLOCount,
  ipropLONumber,
  ipropLOStart,
  ipropLevel,
  ipropRowEnd,
  ipropCellEnd,
  ipropInTbl,
  ipropItap,
  ipropTRowD,
  ipropRowAlign,
  ipropTRGapH,
  ipropTRLeft,
  ipropTRRowHeight,
  ipropTRHeader,
  ipropTRPaddL,
  ipropTRPaddR,
  ipropTRPaddT,
  ipropTRPaddB,
  ipropTRPaddFL,
  ipropTRPaddFR,
  ipropTRPaddFT,
  ipropTRPaddFB,
  ipropTRSpdL,
  ipropTRSpdR,
  ipropTRSpdT,
  ipropTRSpdB,
  ipropTRSpdFL,
  ipropTRSpdFR,
  ipropTRSpdFT,
  ipropTRSpdFB,
  ipropTRwWidth,
  ipropTRftsWidth,
  ipropCLVMerge,
  ipropCLHMerge,
  ipropCLwWidth,
  ipropCLftsWidth,
  ipropCLColor,
  ipropCLFColor,
  ipropCLShading,
  ipropCLVertAl,
  ipropCellX,
  ipropTRBorderSide,
  ipropCLBorderSide,
  ipropNoTableEv,
  ipropNoResetLev,
  ipropRVCellBestWidth,
  ipropRVCellBestHeight,
  ipropRVTableBestWidth,
  ipropMax
};

enum TRTFIPFN : uint8_t { ipfnBin, ipfnHex, ipfnSkipDest };

// ---- Records owned through their own units ------------------------------------------------

// Shading of paragraphs and cells: background (none = white) and pattern colour blended
// per component by the shading amount in hundredths of a percent.
TColor RVRTFBlendShading(TColor background, TColor pattern, int32_t shading);

class TRVRTFRowProperties;        // RVRTFTables.h
class TRVRTFMarkerProperties;     // RVRTFLists.h
class TRVRTFListTable97;          // RVRTFLists.h
class TRVRTFListOverrideTable97;  // RVRTFLists.h

// Create (reset), deep-copy and free operations of a record declared elsewhere.
// Specialised below for each such record; the member functions are defined in the
// record's own unit (RVRTFTables.cpp, RVRTFLists.cpp).
template <class T>
struct TRVRTFRecordOps;

#define RVRTF_DECLARE_RECORD_OPS(T)           \
  template <>                                 \
  struct TRVRTFRecordOps<T> {                 \
    static T* New();                          \
    static T* Copy(const T& src);             \
    static void Assign(T& dst, const T& src); \
    static void Free(T* p);                   \
  }
RVRTF_DECLARE_RECORD_OPS(TRVRTFRowProperties);
RVRTF_DECLARE_RECORD_OPS(TRVRTFMarkerProperties);
RVRTF_DECLARE_RECORD_OPS(TRVRTFListTable97);
RVRTF_DECLARE_RECORD_OPS(TRVRTFListOverrideTable97);
#undef RVRTF_DECLARE_RECORD_OPS

template <class T>
struct TRVRTFRecordDeleter {
  void operator()(T* p) const { TRVRTFRecordOps<T>::Free(p); }
};
// Sole owner of a record declared elsewhere.
template <class T>
using TRVRTFOwned = std::unique_ptr<T, TRVRTFRecordDeleter<T>>;

template <class T>
TRVRTFOwned<T> RVRTFNewRecord() {
  return TRVRTFOwned<T>(TRVRTFRecordOps<T>::New());
}
// dst takes the values of the row definition src as RVRTFAssignRecord gives them, taking
// src's record instead of copying it; src is left with dst's old record (RVRTFTables.cpp).
void RVRTFTakeRowProps(TRVRTFOwned<TRVRTFRowProperties>& dst,
                       TRVRTFOwned<TRVRTFRowProperties>& src);

// A deep copy of src, or none when src is none.
template <class T>
TRVRTFOwned<T> RVRTFCopyRecord(const TRVRTFOwned<T>& src) {
  return src ? TRVRTFOwned<T>(TRVRTFRecordOps<T>::Copy(*src)) : TRVRTFOwned<T>();
}
// dst takes src's values through the record's own Assign (which may keep some of dst's
// fields), created first when missing; freed when src is none.
template <class T>
void RVRTFAssignRecord(TRVRTFOwned<T>& dst, const TRVRTFOwned<T>& src) {
  if (!src) {
    dst.reset();
    return;
  }
  if (!dst) dst = RVRTFNewRecord<T>();
  TRVRTFRecordOps<T>::Assign(*dst, *src);
}

// A record that the current state shares with the saved states of enclosing groups until
// one of them changes it: opening a group then costs a reference instead of a copy of tab
// lists, numbering texts and section defaults. Changes go through Mutable(), which first
// makes the record private to this holder.
template <class T>
class TRVRTFShared {
 public:
  const T* get() const { return P.get(); }
  const T* operator->() const { return P.get(); }
  explicit operator bool() const { return P != nullptr; }
  void reset() { P.reset(); }
  // Shares Source's record (none when Source has none).
  void Share(const TRVRTFShared& Source) { P = Source.P; }
  // Takes Source's record; Source is left with none.
  void Take(TRVRTFShared& Source) { P = std::move(Source.P); }
  // The record for a change: created (reset) when missing, copied when shared.
  T* Mutable() {
    if (!P)
      P = Make(TRVRTFRecordOps<T>::New());
    else if (P.use_count() > 1)
      P = Make(TRVRTFRecordOps<T>::Copy(*P));
    return P.get();
  }

 private:
  static std::shared_ptr<T> Make(T* p) { return std::shared_ptr<T>(p, TRVRTFRecordDeleter<T>()); }
  std::shared_ptr<T> P;
};

// A decoded picture; the platform's graphics unit defines it.
class TGraphic;
using TRVGraphicRef = std::shared_ptr<TGraphic>;

// ---- Character properties --------------------------------------------------------------------

class TRVRTFCharProperties {
 public:
  TRVRTFCharProperties() { Reset(0, 0); }
  // Every field to its reset value; the language and font index are given.
  void Reset(int32_t DefLanguage, int32_t DefFontIndex);
  // Copies every field but LanguageId and FontNameOverride, which follow no group.
  void Assign(const TRVRTFCharProperties& Source);

  bool IsHidden = false;                             // \v
  int32_t PointSize = 12;                            // \fs, in points
  TColor TextColor = clWindowText;                   // \cf
  TColor BackgroundColor = clNone;                   // \chcbpat, \highlight
  int32_t FontTableIndex = 0;                        // \f, index into FontList
  TFontStyles FontStyles;                            // \b \i \ul \strike
  TRVRTFFontStylesEx FontStylesEx;                   // \caps
  int32_t HorizontalScale = 100;                     // \charscalex, percent
  TRVRTFSScriptType ScriptPosition = rtf_ss_Normal;  // \sub \super \nosupersub
  int32_t LetterSpacingTw = 0;                       // \expndtw
  int32_t LanguageId = 0;                            // \lang; kept when a group closes
  // Names the font instead of FontTableIndex while a SYMBOL field's character is
  // delivered; kept when a group closes.
  TRVRawByteString FontNameOverride;
};

// ---- Borders ------------------------------------------------------------------------------------

class TRVRTFBorderSide {
 public:
  // A new side is all zeros: no line, black. Reset gives no line and no colour.
  void Reset();
  TRVRTFBorderType LineType = rtf_brdr_None;
  int32_t LineWidthTw = 0;
  TColor SideColor = 0;
  int32_t GapTw = 0;
};

class TRVRTFParaBorder {
 public:
  TRVRTFParaBorder() = default;
  TRVRTFParaBorder(const TRVRTFParaBorder& Source) { Assign(Source); }
  TRVRTFParaBorder& operator=(const TRVRTFParaBorder& Source) {
    Assign(Source);
    return *this;
  }
  // The side, created on first use.
  TRVRTFBorderSide* GetSides(TRVRTFSide Side);
  // The side if it exists, else none.
  const TRVRTFBorderSide* FindSide(TRVRTFSide Side) const {
    return Sides[Side] ? &*Sides[Side] : nullptr;
  }
  // Resets the sides that exist.
  void Reset();
  // Side by side; a side missing in the source is freed.
  void Assign(const TRVRTFParaBorder& Source);
  // True when some side exists with a line type other than none.
  bool HasLines() const;

 private:
  // Held in place: a border is copied with every group opened in its paragraph or row.
  std::optional<TRVRTFBorderSide> Sides[4];
};

// ---- Tab stops ----------------------------------------------------------------------------------

struct TRVRTFTab {
  int32_t PositionTw = 0;
  TRVRTFTabAlign TabAlign = rtf_tab_Left;
  TRVRTFTabLeader TabLeader = rtf_tl_None;
  bool ListTab = false;
};

class TRVRTFTabList {
 public:
  TRVRTFTab* AddNew() {
    Items.emplace_back();
    return &Items.back();
  }
  TRVRTFTab* GetLastTab() { return Items.empty() ? nullptr : &Items.back(); }
  int Count() const { return static_cast<int>(Items.size()); }
  const TRVRTFTab& Get(int Index) const { return Items[static_cast<size_t>(Index)]; }
  void Assign(const TRVRTFTabList& Source) { Items = Source.Items; }

  std::vector<TRVRTFTab> Items;
};
template <>
struct TRVRTFRecordOps<TRVRTFTabList> {
  static TRVRTFTabList* New() { return new TRVRTFTabList; }
  static TRVRTFTabList* Copy(const TRVRTFTabList& src) { return new TRVRTFTabList(src); }
  static void Free(TRVRTFTabList* p) { delete p; }
};

// ---- Paragraph properties
// -------------------------------------------------------------------------

// Reset by \pard; saved and restored with groups.
class TRVRTFParaProperties {
 public:
  TRVRTFParaProperties();
  ~TRVRTFParaProperties();
  TRVRTFParaProperties(const TRVRTFParaProperties&) = delete;
  TRVRTFParaProperties& operator=(const TRVRTFParaProperties&) = delete;

  void Reset();
  // Copies every field; border, marker and tabs deeply (freed when the source has none).
  void Assign(const TRVRTFParaProperties& Source);
  // The same values as Assign, taking Source's border, marker and tabs instead of
  // copying them; Source keeps this object's old border and no marker or tabs.
  void TakeFrom(TRVRTFParaProperties& Source);

  // Created on first use.
  TRVRTFParaBorder* GetBorder();
  const TRVRTFParaBorder* FindBorder() const { return Border.get(); }
  bool HasBorder() const;
  TRVRTFMarkerProperties* GetMarkerProps();
  const TRVRTFMarkerProperties* FindMarkerProps() const { return MarkerProps.get(); }
  bool HasMarker() const { return static_cast<bool>(MarkerProps); }
  void FreeMarkerProps() { MarkerProps.reset(); }
  TRVRTFTabList* GetTabs();
  const TRVRTFTabList* FindTabs() const { return Tabs.get(); }
  bool HasTabs() const { return Tabs && Tabs->Count() > 0; }
  // Run before anything is delivered: blends the shading into the background colour
  // and drops the unfinished tab and the list tabs.
  void Finalize();

  int32_t LeftIndentTw = 0, RightIndentTw = 0, FirstIndentTw = 0;  // \li \ri \fi
  int32_t SpaceBeforeTw = 0, SpaceAfterTw = 0;                     // \sb \sa
  TRVRTFAlignment ParaAlignment = rtf_al_Left;                     // \ql \qr \qc \qj
  TRVRTFSide ActiveSide = rtf_side_Left;                           // \brdrl ...
  int32_t LineSpacingValue = 240;                                  // \sl
  uint8_t LineSpacingIsMultiple = 1;                               // \slmult
  TColor BackgroundColor = clNone;                                 // \cbpat
  int32_t TableDepth = 1;                                          // \itap
  bool InTable = false;                                            // \intbl, \itap
  int32_t ShadingAmount = 0;                                       // \shading, 1/100 %
  TColor PatternColor = 0;                                         // \cfpat
  int32_t ListOverrideIndex = -1;                                  // \ls
  int32_t ListLevelNo = 0;                                         // \ilvl
  bool KeepLinesTogether = false, KeepWithNext = false;            // \keep \keepn
  bool KeepTableOpen = false;                                      // \absnoovrlp
  bool TabsFinalized = false;                                      // set by Finalize

 private:
  // Every field but border, marker and tabs.
  void AssignValues(const TRVRTFParaProperties& Source);

  std::unique_ptr<TRVRTFParaBorder> Border;
  TRVRTFShared<TRVRTFMarkerProperties> MarkerProps;  // from a \pn group
  TRVRTFShared<TRVRTFTabList> Tabs;
};

// ---- Section and document properties ------------------------------------------------------------

// Paragraph numbering defaults of levels 1 to 11 (\pnseclvl); a copy is deep.
struct TRVRTFPNDefaults {
  TRVRTFPNDefaults() = default;
  TRVRTFPNDefaults(const TRVRTFPNDefaults& Source);
  TRVRTFPNDefaults& operator=(const TRVRTFPNDefaults&) = delete;
  std::vector<TRVRTFOwned<TRVRTFMarkerProperties>> Items;
};
template <>
struct TRVRTFRecordOps<TRVRTFPNDefaults> {
  static TRVRTFPNDefaults* New() { return new TRVRTFPNDefaults; }
  static TRVRTFPNDefaults* Copy(const TRVRTFPNDefaults& src) { return new TRVRTFPNDefaults(src); }
  static void Free(TRVRTFPNDefaults* p) { delete p; }
};

// Reset by \sectd; saved and restored with groups except the header/footer offsets.
class TRVRTFSectionProperties {
 public:
  TRVRTFSectionProperties() = default;
  TRVRTFSectionProperties(const TRVRTFSectionProperties&) = delete;
  TRVRTFSectionProperties& operator=(const TRVRTFSectionProperties&) = delete;
  ~TRVRTFSectionProperties();

  void Reset();
  void Assign(const TRVRTFSectionProperties& Source);
  // Creates the eleven \pnseclvl defaults (reset) when they do not exist yet.
  void InitListDefaults();
  bool HasListDefaults() const { return PNDefaults && !PNDefaults->Items.empty(); }
  int ListDefaultCount() const {
    return PNDefaults ? static_cast<int>(PNDefaults->Items.size()) : 0;
  }
  // Default Index (0-based, below ListDefaultCount()), to read or to change.
  const TRVRTFMarkerProperties* ListDefault(int Index) const {
    return PNDefaults->Items[static_cast<size_t>(Index)].get();
  }
  TRVRTFMarkerProperties* ListDefaultForChange(int Index) {
    return PNDefaults.Mutable()->Items[static_cast<size_t>(Index)].get();
  }

  int32_t Columns = 1;                                    // \cols
  TRVRTFSectionBreakType BreakKind = rtf_sbk_Page;        // \sbk...
  int32_t PageNumberLeftTw = 720, PageNumberTopTw = 720;  // \pgnx \pgny
  TRVRTFPageNumberFormat NumberFormat = rtf_pg_Decimal;   // \pgn...
  int32_t HeaderOffsetTw = 720, FooterOffsetTw = 720;     // \headery \footery; no group

 private:
  // Paragraph numbering defaults of levels 1 to 11 (\pnseclvl); none or empty when none.
  TRVRTFShared<TRVRTFPNDefaults> PNDefaults;
};

// Reset only with the whole state.
struct TRVRTFDocProperties {
  void Reset() { *this = TRVRTFDocProperties(); }
  void Assign(const TRVRTFDocProperties& Source) { *this = Source; }

  int32_t PaperWidthTw = 12240, PaperHeightTw = 15480;
  int32_t LeftMarginTw = 1800, TopMarginTw = 1440;
  int32_t RightMarginTw = 1800, BottomMarginTw = 1440;
  int32_t FirstPageNumber = 1;
  bool FacingPages = false;
  bool Landscape = false;
};

// ---- The state of one group level
// ------------------------------------------------------------------

class TRVRTFReaderState {
 public:
  TRVRTFReaderState();
  ~TRVRTFReaderState();
  TRVRTFReaderState(const TRVRTFReaderState&) = delete;
  TRVRTFReaderState& operator=(const TRVRTFReaderState&) = delete;

  // Every field to its reset value; frees the row properties and the field picture.
  void Reset();
  // Copies the fields that follow groups (see the field comments).
  void Assign(const TRVRTFReaderState& Source);
  // The same values as Assign, taking Source's records where Assign copies them
  // (closing a group: the saved state is not read again before it is assigned anew).
  // Source is left with valid records of unspecified values.
  void TakeFrom(TRVRTFReaderState& Source);

  // Row properties, created on first use (RVRTFTables.cpp).
  TRVRTFRowProperties* GetRowProps();
  const TRVRTFRowProperties* FindRowProps() const { return RowProps.get(); }
  // The side that the border words address (RVRTFTables.cpp): the row border's current
  // side, the last cell's, or the paragraph border's.
  TRVRTFBorderSide* GetCurrentBorderSide();

  void ChangeFontStyle(TFontStyle Style, int32_t Value) {
    CharProperties.FontStyles.Set(Style, Value != 0);
  }
  void ChangeFontStyleEx(TRVRTFFontStyleEx Style, int32_t Value) {
    CharProperties.FontStylesEx.Set(Style, Value != 0);
  }

  // Follow groups:
  int32_t DefaultLanguage = 0;  // \deflang
  TRVRTFCharProperties CharProperties;
  TRVRTFParaProperties ParaProperties;
  TRVRTFSectionProperties SectionProperties;
  TRVRTFDocProperties DocProperties;
  TRVRTFOwned<TRVRTFRowProperties> RowProps;  // reset by \trowd; none until first use
  TRVRTFCurrentBorderType CurrentBorderType = rtf_bt_Para;
  TRTFrds Destination = rdsNorm;
  TRTFris InputState = risNorm;
  TRVRTFHeaderFooterType HeaderFooterType = rtf_hf_MainText;
  int32_t FallbackLength = 1;  // \uc: bytes that stand for each \u character

  // Belong to the current state object; a closing group does not restore them:
  TRVRawByteString FieldInstruction;  // cleared by \fldinst and at the field's end
  bool FieldPictureInserted = false;
  TRVGraphicRef PendingFieldPicture;
  int32_t DefaultFontNumber = 0;  // \deff
  int32_t DefaultFontIndex = -1;  // cached by the first \plain

 private:
  // The fields Assign and TakeFrom copy alike: all but the paragraph and row records.
  void AssignScalars(const TRVRTFReaderState& Source);
};

// ---- Font table
// -----------------------------------------------------------------------------------

struct TRVRTFFont {
  int32_t FontNumber = 0;
  TRVRawByteString FaceName;
  TRVRTFFontFamily FontFamily = rtf_ff_Default;
  uint8_t CharsetCode = 1;  // the default character set
};

class TRVRTFFontList {
 public:
  TRVRTFFont* Add(int32_t FontNumber);
  TRVRTFFont* Get(int Index) { return &Items[static_cast<size_t>(Index)]; }
  const TRVRTFFont* Get(int Index) const { return &Items[static_cast<size_t>(Index)]; }
  TRVRTFFont* Last() { return Items.empty() ? nullptr : &Items.back(); }
  int Count() const { return static_cast<int>(Items.size()); }
  void Clear() {
    Items.clear();
    FirstIndexOf.clear();
  }
  // Index of the first font numbered FontNumber, else of DefFontNumber, else 0.
  int GetFontIndex(int32_t FontNumber, int32_t DefFontNumber) const;
  // Strips the character-set suffix (" Cyr", " CE", ...) from the names.
  void RemoveChasetFromNames();

  std::vector<TRVRTFFont> Items;

 private:
  // Font number -> index of the first font with it (filled by Add), so that every \f
  // is answered without walking a long font table.
  std::unordered_map<int32_t, int> FirstIndexOf;
};

// ---- Colour table
// -----------------------------------------------------------------------------------

class TRVRTFColorList {
 public:
  // Appends the automatic colour (the window-text system colour).
  void Add() { Items.push_back(clWindowText); }
  void SetLastRed(int32_t Value);
  void SetLastGreen(int32_t Value);
  void SetLastBlue(int32_t Value);
  // A last entry that is still automatic becomes 0.
  void ResetLast();
  // Drops the entry opened by the last ";".
  void Finalize() {
    if (!Items.empty()) Items.pop_back();
  }
  int Count() const { return static_cast<int>(Items.size()); }
  TColor Get(int Index) const { return Items[static_cast<size_t>(Index)]; }
  bool InRange(int32_t Index) const { return Index >= 0 && Index < Count(); }
  void Clear() { Items.clear(); }

  std::vector<TColor> Items;
};

// ---- Style sheet
// ------------------------------------------------------------------------------------

class TRVRTFStyleSheetEntry {
 public:
  // Copies the state's paragraph and character properties.
  void Assign(const TRVRTFReaderState& State);

  TRVRTFParaProperties ParaProperties;
  TRVRTFCharProperties CharProperties;
  bool IsAdditive = false;
  bool IsHiddenStyle = false;
  int32_t StyleNumber = 0;
  TRVRTFStyleSheetType StyleKind = rtf_sst_Par;
  TRVRTFStyleSheetEntry* BasedOnEntry = nullptr;
  TRVRTFStyleSheetEntry* NextEntry = this;
  TRVRawByteString StyleName;
};

class TRVRTFStyleSheet {
 public:
  TRVRTFStyleSheetEntry* AddPara(int32_t Number);
  TRVRTFStyleSheetEntry* Get(int Index) { return Items[static_cast<size_t>(Index)].get(); }
  TRVRTFStyleSheetEntry* Last() { return Items.empty() ? nullptr : Items.back().get(); }
  // The first entry with that number, or none.
  TRVRTFStyleSheetEntry* GetEntry(int32_t Number);
  int Count() const { return static_cast<int>(Items.size()); }
  void Clear() { Items.clear(); }

  std::vector<std::unique_ptr<TRVRTFStyleSheetEntry>> Items;
};

// ---- Pictures and objects being read ------------------------------------------------------------

class TRVRTFPicture {
 public:
  TRVRTFPictureType Kind = rtf_pict_EMF;
  int32_t MetafileMode = 1;
  int32_t SourceWidth = 0, SourceHeight = 0;  // \picw \pich
  int32_t GoalWidthTw = 0, GoalHeightTw = 0;  // \picwgoal \pichgoal
  int32_t ScaleX = 100, ScaleY = 100;         // \picscalex \picscaley
  int32_t BitmapWidthBytes = 0, BitmapBitsPerPixel = 1, BitmapPlanes = 1;
  bool HasBitmapMetafile = false;  // \picbmp
  bool InShapePicture = false;     // directly inside \shppict
  bool DataInvalid = false;        // a byte of the data was not a hexadecimal digit
  TMemoryStream Data;
  int32_t DisplayWidth = 0, DisplayHeight = 0;
};

class TRVRTFObject {
 public:
  TRVRTFObjectType Kind = rtf_obj_Emb;
  TMemoryStream Data;
  int32_t WidthTw = 0, HeightTw = 0;  // \objw \objh
};
