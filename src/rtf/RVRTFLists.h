// Numbered and bulleted paragraphs as the reader records them: the marker of paragraph
// numbering (\pn groups, \pnseclvl defaults) and the list tables (\listtable,
// \listoverridetable) that \ls and \ilvl refer to. The owner reads them while it
// handles text and marker updates.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "rtf/RVRTFTypes.h"

enum TRVRTFParaListType : uint8_t {
  rtf_pn_Default,
  rtf_pn_Decimal,
  rtf_pn_LowerLetter,
  rtf_pn_UpperLetter,
  rtf_pn_LowerRoman,
  rtf_pn_UpperRoman,
  rtf_pn_Bullet
};

// Properties given explicitly for a number, which the text's formatting must not
// override.
enum TRVRTFMarkerProp : uint8_t {
  rtfmp_FontIndex,
  rtfmp_Size,
  rtfmp_Color,
  rtfmp_Bold,
  rtfmp_Italic,
  rtfmp_Underline,
  rtfmp_StrikeOut
};
using TRVRTFMarkerProps = TRVSet<TRVRTFMarkerProp>;

enum TRVRTFLevelFollow97 : uint8_t { rtf_lf_Tab, rtf_lf_Space, rtf_lf_None };

// What a number looks like; shared by paragraph numbering and list levels.
class TRVRTFCustomMarkerProperties {
 public:
  TRVRTFCustomMarkerProperties() = default;
  TRVRTFCustomMarkerProperties(const TRVRTFCustomMarkerProperties&) = default;
  TRVRTFCustomMarkerProperties& operator=(const TRVRTFCustomMarkerProperties&) = default;
  virtual ~TRVRTFCustomMarkerProperties() = default;

  virtual void Reset();
  // Numbering fields and ExplicitProps always; font, styles, colour and size too when
  // OnlyFree is false, else only those not in the copied ExplicitProps.
  void Assign(const TRVRTFCustomMarkerProperties& Source, bool OnlyFree);
  // The number takes the text's colour, font, size, bold, italic and strike-out, except
  // what ExplicitProps holds; underline never follows the text.
  void UpdateFrom(const TRVRTFCharProperties& CharProps);
  // Adds or removes one of NumberStyles; ExplicitProps is left alone.
  void ChangeFontStyle(TFontStyle Style, int32_t Value) { NumberStyles.Set(Style, Value != 0); }

  TRVRTFParaListType NumberType = rtf_pn_Default;
  int32_t NumberFontIndex = -1;  // index into FontList
  int32_t NumberIndentTw = 0;
  int32_t NumberSpaceTw = 0;
  int32_t StartAt = 0;
  TFontStyles NumberStyles;
  TColor NumberColor = clWindowText;
  TRVRTFAlignment NumberAlignment = rtf_al_Left;
  TRVRTFMarkerProps ExplicitProps;
  int32_t NumberFontSize = 12;  // points
};

// Paragraph numbering: the content of one \pn group (or of one \pnseclvl default).
class TRVRTFMarkerProperties : public TRVRTFCustomMarkerProperties {
 public:
  void Reset() override;
  // The base Assign, both texts and HangingIndent; PNLevel only when OnlyFree is false.
  void Assign(const TRVRTFMarkerProperties& Source, bool OnlyFree);

  int32_t PNLevel = 0;          // 1..9 numbered levels, 10 \pnlvlbody, 11 \pnlvlblt
  bool HangingIndent = false;   // \pnhang
  TRVRawByteString SuffixText;  // \pntxta
  TRVRawByteString PrefixText;  // \pntxtb
};

// One level of a list of the list table.
class TRVRTFListLevel97 : public TRVRTFCustomMarkerProperties {
 public:
  void Reset() override;
  // The base Assign (not OnlyFree), the flags, both level texts but the 16-bit one,
  // FollowChar and IndentsAdjusted.
  void Assign(const TRVRTFListLevel97& Source);

  bool OldStyleLevel = false;       // \levelold
  bool LegalNumbering = false;      // \levellegal
  bool NoRestartNumbering = false;  // \levelnorestart
  // A length byte, then the level text; bytes 0 to 8 in it stand for level numbers.
  TRVRawByteString LevelTextAnsi;
  TRVRawByteString LevelNumberPositions;  // \levelnumbers
  // The same text when it holds Unicode characters, otherwise empty; not reset.
  TRVUnicodeString LevelTextWide;
  TRVRTFLevelFollow97 FollowChar = rtf_lf_Tab;  // \levelfollow
  // \li, \fi, \tx inside the level; 0 when created, not reset.
  int32_t LevelLeftIndentTw = 0;
  int32_t LevelFirstIndentTw = 0;
  int32_t LevelTabTw = 0;
  bool SizeGiven = false;        // \fs inside the level
  bool IndentsAdjusted = false;  // for the owner's use; the reader never sets it
};

// One \list of the list table.
class TRVRTFList97 {
 public:
  TRVRTFListLevel97* AddNew();
  int Count() const { return static_cast<int>(Items.size()); }
  TRVRTFListLevel97* Get(int Index) const { return Items[static_cast<size_t>(Index)].get(); }
  TRVRTFListLevel97* GetLastLevel() const { return Items.empty() ? nullptr : Items.back().get(); }

  int32_t ListId = 0;          // \listid
  int32_t TemplateId = 0;      // no word sets it
  bool IsSimple = false;       // \listsimple
  TRVRawByteString ListTitle;  // \listname
  std::vector<std::unique_ptr<TRVRTFListLevel97>> Items;
};

class TRVRTFListTable97 {
 public:
  TRVRTFList97* AddNew();
  int Count() const { return static_cast<int>(Items.size()); }
  TRVRTFList97* Get(int Index) const { return Items[static_cast<size_t>(Index)].get(); }
  TRVRTFList97* GetLastList() const { return Items.empty() ? nullptr : Items.back().get(); }
  // Sets the last list's ListId; identifiers are set this way so that FindList knows
  // them.
  void SetLastListId(int32_t ListId);
  // Index of the first list with that \listid, or -1.
  int FindList(int32_t ListId) const;
  void Clear();
  // A deep copy of Source.
  void Assign(const TRVRTFListTable97& Source);

  std::vector<std::unique_ptr<TRVRTFList97>> Items;

 private:
  // The first list of each identifier: documents with thousands of lists and overrides
  // look an identifier up per override.
  std::unordered_map<int32_t, int> FirstById;
};

// One \lfolevel of a list override.
struct TRVRTFListOverrideLevel97 {
  bool RestartGiven = false;  // \listoverridestartat
  int32_t RestartValue = 1;   // \levelstartat
};

// One \listoverride: the list it overrides and the levels it restarts.
class TRVRTFListOverride97 {
 public:
  TRVRTFListOverrideLevel97* AddNew();
  int Count() const { return static_cast<int>(Items.size()); }
  TRVRTFListOverrideLevel97* Get(int Index) const {
    return Items[static_cast<size_t>(Index)].get();
  }
  TRVRTFListOverrideLevel97* GetLastLevel() const {
    return Items.empty() ? nullptr : Items.back().get();
  }

  int32_t ListTableIndex = -1;  // index in ListTable of the \listid, or -1
  int32_t OverrideNumber = 0;   // \ls
  int32_t OverrideCount = 0;    // \listoverridecount
  std::vector<std::unique_ptr<TRVRTFListOverrideLevel97>> Items;
};

class TRVRTFListOverrideTable97 {
 public:
  TRVRTFListOverride97* AddNew();
  int Count() const { return static_cast<int>(Items.size()); }
  TRVRTFListOverride97* Get(int Index) const { return Items[static_cast<size_t>(Index)].get(); }
  TRVRTFListOverride97* GetLastListOverride() const {
    return Items.empty() ? nullptr : Items.back().get();
  }
  // Sets the last override's OverrideNumber; numbers are set this way so that
  // FindListOverride knows them.
  void SetLastOverrideNumber(int32_t Number);
  // Index of the first override with that \ls number, or -1.
  int FindListOverride(int32_t Number) const;
  void Clear();
  // A deep copy of Source.
  void Assign(const TRVRTFListOverrideTable97& Source);

  std::vector<std::unique_ptr<TRVRTFListOverride97>> Items;

 private:
  // The first override of each number: every list paragraph looks its \ls up.
  std::unordered_map<int32_t, int> FirstByNumber;
};
