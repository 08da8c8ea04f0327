// Paragraph styles and the small value classes they are built from (also used by
// tables): rectangles of lengths and of flags, borders, backgrounds, tab stops.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/RVStyleBase.h"
#include "platform/ByteSink.h"
#include "platform/MemoryStream.h"
#include "platform/RVTypes.h"

// Four lengths in pixels; all 0 when created.
class TRVRect {
 public:
  int Top = 0;
  int Left = 0;
  int Right = 0;
  int Bottom = 0;

  void Assign(const TRVRect& Source) { *this = Source; }
  void SetAll(int Value) { Top = Left = Right = Bottom = Value; }
  bool IsEqual(const TRVRect& Value) const;
  // Sides whose flag is true are not compared.
  bool IsEqualEx(const TRVRect& Value, bool IgnoreLeft, bool IgnoreTop, bool IgnoreRight,
                 bool IgnoreBottom) const;
  void AssignToRect(TRect& R) const;
  // Only raises the sides of R.
  void AssignToRectIfGreater(TRect& R) const;
};

// Four flags, one per side.
class TRVBooleanRect {
 public:
  explicit TRVBooleanRect(bool DefValue = false)
      : Top(DefValue), Left(DefValue), Right(DefValue), Bottom(DefValue) {}
  bool Top;
  bool Left;
  bool Right;
  bool Bottom;

  void Assign(const TRVBooleanRect& Source) { *this = Source; }
  void SetAll(bool Value) { Top = Left = Right = Bottom = Value; }
  void SetValues(bool ALeft, bool ATop, bool ARight, bool ABottom);
  bool IsEqual(const TRVBooleanRect& Value) const;
  bool IsEqualEx(const TRVBooleanRect& Value, bool IgnoreLeft, bool IgnoreTop, bool IgnoreRight,
                 bool IgnoreBottom) const;
  bool IsAllEqual(bool Value) const;
};

enum TRVBorderStyle : uint8_t {
  rvbNone,
  rvbSingle,
  rvbDouble,
  rvbTriple,
  rvbThickInside,
  rvbThickOutside
};

// One line style, width and colour for all four sides, plus which sides are drawn.
class TRVBorder {
 public:
  TColor Color = clWindowText;
  TRVBorderStyle Style = rvbNone;
  int Width = 1;          // width of one line
  int InternalWidth = 1;  // gap between the lines of a multi-line border
  TRVBooleanRect VisibleBorders{true};
  TRVRect BorderOffsets;  // distance from the text to the border

  void Assign(const TRVBorder& Source) { *this = Source; }
  // Width the border takes on one side.
  int GetTotalWidth() const;
  bool IsEqual(const TRVBorder& Value) const;
};

// Background colour and how far it reaches beyond the text.
class TRVBackgroundRect {
 public:
  TRVRect BorderOffsets;
  TColor Color = clNone;  // no colour: no background

  void Assign(const TRVBackgroundRect& Source) { *this = Source; }
  bool IsEqual(const TRVBackgroundRect& Value) const;
};

enum TRVTabAlign : uint8_t { rvtaLeft, rvtaRight, rvtaCenter };

class TRVTabInfos;

// One tab stop. Its collection stays sorted by position: changing Position moves the stop.
class TRVTabInfo {
 public:
  explicit TRVTabInfo(TRVTabInfos* Collection = nullptr) : FCollection(Collection) {}
  TRVTabInfo(const TRVTabInfo&) = delete;
  TRVTabInfo& operator=(const TRVTabInfo&) = delete;

  int GetPosition() const { return FPosition; }
  void SetPosition(int Value);
  void Assign(const TRVTabInfo& Source);
  std::string GetDisplayName() const;

  std::string Leader;  // characters that fill the space before the stop; empty = none
  TRVTabAlign Align = rvtaLeft;

 private:
  friend class TRVTabInfos;
  TRVTabInfos* FCollection;
  int FPosition = 0;  // distance from the left edge
};

// Tab stops of a paragraph, sorted by ascending position.
class TRVTabInfos {
 public:
  TRVTabInfos() = default;
  TRVTabInfos(const TRVTabInfos&) = delete;
  TRVTabInfos& operator=(const TRVTabInfos&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Appends a stop at position 0, left-aligned, without leader.
  TRVTabInfo& Add();
  // The stop at a valid index; raises ERichDocError for any other.
  TRVTabInfo& GetItem(int Index) const;
  TRVTabInfo& operator[](int Index) const { return GetItem(Index); }
  void Delete(int Index);
  void Clear() { FItems.clear(); }
  void Assign(const TRVTabInfos& Source);
  // Same count and the stops pairwise equal in position, alignment and leader.
  bool IsEqual(const TRVTabInfos& Value) const;
  // Index of a stop at exactly Position, else -1.
  int Find(int Position) const;

 private:
  friend class TRVTabInfo;
  void PositionChanged(TRVTabInfo* Item);
  std::vector<std::unique_ptr<TRVTabInfo>> FItems;
};

enum TRVLineSpacingType : uint8_t { rvlsPercent, rvlsSpaceBetween };
enum TRVAlignment : uint8_t { rvaLeft, rvaRight, rvaCenter, rvaJustify };

enum TRVParaOption : uint8_t {
  rvpaoNoWrap,
  rvpaoReadOnly,
  rvpaoStyleProtect,
  rvpaoDoNotWantReturns,
  rvpaoKeepLinesTogether,
  rvpaoKeepWithNext
};
using TRVParaOptions = TRVSet<TRVParaOption>;

enum TRVParaInfoProperty : uint8_t {
  rvpiFirstIndent,
  rvpiLeftIndent,
  rvpiRightIndent,
  rvpiSpaceBefore,
  rvpiSpaceAfter,
  rvpiAlignment,
  rvpiNextParaNo,
  rvpiDefStyleNo,
  rvpiLineSpacing,
  rvpiLineSpacingType,
  rvpiBackground_Color,
  rvpiBackground_BO_Left,
  rvpiBackground_BO_Top,
  rvpiBackground_BO_Right,
  rvpiBackground_BO_Bottom,
  rvpiBorder_Color,
  rvpiBorder_Style,
  rvpiBorder_Width,
  rvpiBorder_InternalWidth,
  rvpiBorder_BO_Left,
  rvpiBorder_BO_Top,
  rvpiBorder_BO_Right,
  rvpiBorder_BO_Bottom,
  rvpiBorder_Vis_Left,
  rvpiBorder_Vis_Top,
  rvpiBorder_Vis_Right,
  rvpiBorder_Vis_Bottom,
  rvpiNoWrap,
  rvpiReadOnly,
  rvpiStyleProtect,
  rvpiDoNotWantReturns,
  rvpiKeepLinesTogether,
  rvpiKeepWithNext,
  rvpiTabs,
  rvpiBiDiMode,
  rvpiCustom
};
using TRVParaInfoProperties = TRVSet<TRVParaInfoProperty>;
// Properties 0 to 26 and 27 to 34 of a paragraph style that differ from a style template.
using TRVParaInfoProperties1 = TRVParaInfoProperties;
using TRVParaInfoProperties2 = TRVParaInfoProperties;

// All 36 paragraph properties.
constexpr TRVParaInfoProperties RVAllParaInfoProperties = TRVParaInfoProperties::Range(rvpiCustom);

// Formatting of a paragraph. Lengths are pixels at the document resolution.
class TCustomRVParaInfo : public TCustomRVInfo {
 public:
  explicit TCustomRVParaInfo(TCustomRVInfos* Collection = nullptr);

  void Assign(const TCustomRVInfo& Source) override;
  // Equal in every property not named in IgnoreList.
  virtual bool IsEqual(const TCustomRVParaInfo& Value, TRVParaInfoProperties IgnoreList) const;
  // Line spacing other than the normal single spacing.
  bool ExtraLineSpacing() const;

  // Writes the CSS declarations of the style (each " name: value;"), all of them
  // without BaseStyle, else those that differ from it; CR LF after each when Multiline.
  void SaveCSSToStream(TRVOutputStream& Stream, const TCustomRVParaInfo* BaseStyle, bool Multiline,
                       bool IgnoreLeftAlignment, bool IgnoreLeftIndents) const;

  void SetBorder(const TRVBorder& Value) { Border.Assign(Value); }
  void SetBackground(const TRVBackgroundRect& Value) { Background.Assign(Value); }
  void SetTabs(const TRVTabInfos& Value) { Tabs.Assign(Value); }

  int FirstIndent = 0;  // first line relative to LeftIndent; negative for a hanging line
  int LeftIndent = 0;
  int RightIndent = 0;
  int SpaceBefore = 0;
  int SpaceAfter = 0;
  // Percent of the normal line height (rvlsPercent) or extra pixels (rvlsSpaceBetween).
  int LineSpacing = 100;
  TRVLineSpacingType LineSpacingType = rvlsPercent;
  TRVAlignment Alignment = rvaLeft;
  TRVBorder Border;
  TRVBackgroundRect Background;
  TRVParaOptions Options;
  TRVBiDiMode BiDiMode = rvbdUnspecified;
  TRVTabInfos Tabs;
};

// The class of the style sheet's paragraph styles.
class TParaInfo : public TCustomRVParaInfo {
 public:
  explicit TParaInfo(TCustomRVInfos* Collection = nullptr) : TCustomRVParaInfo(Collection) {}

  void Assign(const TCustomRVInfo& Source) override;
  bool IsEqual(const TCustomRVParaInfo& Value, TRVParaInfoProperties IgnoreList) const override;

  int NextParaNo = -1;  // style of the next paragraph when editing; -1 none
  int DefStyleNo = -1;  // text style of items stored with the paragraph's style; -1 = style 0
  TRVParaInfoProperties1 ModifiedProperties1;
  TRVParaInfoProperties2 ModifiedProperties2;
};

// The paragraph styles of a style sheet. Out-of-range numbers answer the invalid style.
class TParaInfos : public TRVInfoCollection<TParaInfo> {
 public:
  using TRVInfoCollection<TParaInfo>::TRVInfoCollection;

  // The style, or the invalid style for an index outside the collection.
  TParaInfo& GetItem(int Index) const { return IsValidIndex(Index) ? Items(Index) : InvalidItem(); }
  TParaInfo& operator[](int Index) const { return GetItem(Index); }
  // Assigns Value to the existing style at Index (ignored for an index outside).
  void SetItem(int Index, const TParaInfo& Value);
  // First style equal to Style in every property of Mapping: BaseStyle first, then the
  // others in ascending order; -1 when none.
  int FindSuchStyle(int BaseStyle, const TParaInfo& Style, TRVParaInfoProperties Mapping) const;

 private:
  TParaInfo& InvalidItem() const;
  // Red single border, spacing 1; made on first request, never counted.
  mutable std::unique_ptr<TParaInfo> FInvalidItem;
};
