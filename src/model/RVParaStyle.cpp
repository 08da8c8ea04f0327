/*
 * Holds the value types of paragraph styles and compares them. Edge rectangles and edge flags can
 * be compared with chosen edges ignored. Borders report their total drawn width. Tab stops are
 * kept sorted by position in their collection: a stop that changes its position tells the
 * collection, which moves it to its place, so lookups can use binary search. Paragraph infos are
 * copied and compared property by property, with an ignore set. The paragraph style collection
 * supplies a fallback style for bad style numbers and searches for a style equal to a given one
 * over a set of properties.
 */
#include "model/RVParaStyle.h"

#include <algorithm>
#include <iterator>
#include <utility>

// ---- TRVRect ------------------------------------------------------------------------------

bool TRVRect::IsEqual(const TRVRect& Value) const {
  // All four edges must match.
  return Top == Value.Top && Left == Value.Left && Right == Value.Right && Bottom == Value.Bottom;
}

// Each Ignore flag skips one edge, so with all four set the result is always true.
bool TRVRect::IsEqualEx(const TRVRect& Value, bool IgnoreLeft, bool IgnoreTop, bool IgnoreRight,
                        bool IgnoreBottom) const {
  return (IgnoreLeft || Left == Value.Left) && (IgnoreTop || Top == Value.Top) &&
         (IgnoreRight || Right == Value.Right) && (IgnoreBottom || Bottom == Value.Bottom);
}

void TRVRect::AssignToRect(TRect& R) const {
  R.Left = Left;
  R.Top = Top;
  R.Right = Right;
  R.Bottom = Bottom;
}

// Each edge of R is raised to this value when it is smaller; no edge is ever lowered.
void TRVRect::AssignToRectIfGreater(TRect& R) const {
  R.Left = std::max(R.Left, Left);
  R.Top = std::max(R.Top, Top);
  R.Right = std::max(R.Right, Right);
  R.Bottom = std::max(R.Bottom, Bottom);
}

// ---- TRVBooleanRect -------------------------------------------------------------------------

void TRVBooleanRect::SetValues(bool ALeft, bool ATop, bool ARight, bool ABottom) {
  Left = ALeft;
  Top = ATop;
  Right = ARight;
  Bottom = ABottom;
}

bool TRVBooleanRect::IsEqual(const TRVBooleanRect& Value) const {
  // No edge is ignored.
  return IsEqualEx(Value, false, false, false, false);
}

bool TRVBooleanRect::IsEqualEx(const TRVBooleanRect& Value, bool IgnoreLeft, bool IgnoreTop,
                               bool IgnoreRight, bool IgnoreBottom) const {
  return (IgnoreLeft || Left == Value.Left) && (IgnoreTop || Top == Value.Top) &&
         (IgnoreRight || Right == Value.Right) && (IgnoreBottom || Bottom == Value.Bottom);
}

bool TRVBooleanRect::IsAllEqual(bool Value) const {
  // For example, IsAllEqual(false) is true when no edge is set.
  return Left == Value && Top == Value && Right == Value && Bottom == Value;
}

// ---- TRVBorder, TRVBackgroundRect -------------------------------------------------------------

int TRVBorder::GetTotalWidth() const {
  // For a double border with Width 1 and InternalWidth 2, the total is 4. A triple border with the
  // same values gives 7, and the thick kinds give 3 * Width + InternalWidth. Any other style,
  // including none, has no width.
  switch (Style) {
    case rvbSingle:
      return Width;
    case rvbDouble:
      return 2 * Width + InternalWidth;
    case rvbTriple:
      return 3 * Width + 2 * InternalWidth;
    case rvbThickInside:
    case rvbThickOutside:
      return 3 * Width + InternalWidth;
    default:
      return 0;
  }
}

bool TRVBorder::IsEqual(const TRVBorder& Value) const {
  return Color == Value.Color && Style == Value.Style && Width == Value.Width &&
         InternalWidth == Value.InternalWidth && VisibleBorders.IsEqual(Value.VisibleBorders) &&
         BorderOffsets.IsEqual(Value.BorderOffsets);
}

bool TRVBackgroundRect::IsEqual(const TRVBackgroundRect& Value) const {
  return Color == Value.Color && BorderOffsets.IsEqual(Value.BorderOffsets);
}

// ---- Tab stops --------------------------------------------------------------------------------

void TRVTabInfo::SetPosition(int Value) {
  // An unchanged position returns early, so the stop is not moved.
  if (Value == FPosition) return;
  FPosition = Value;
  // The collection re-sorts the stop. A stop without a collection just keeps the new value.
  if (FCollection) FCollection->PositionChanged(this);
}

void TRVTabInfo::Assign(const TRVTabInfo& Source) {
  if (&Source == this) return;
  Leader = Source.Leader;
  Align = Source.Align;
  // The position is set last, through SetPosition, so the stop is re-sorted within its own
  // collection.
  SetPosition(Source.FPosition);
}

std::string TRVTabInfo::GetDisplayName() const {
  static const char* const aligns[] = {"Left", "Right", "Center"};
  // Gives, for example, "720 Center" for position 720 with the third alignment, followed by the
  // leader in parentheses when one is set.
  std::string s = std::to_string(FPosition) + " " + aligns[Align];
  if (!Leader.empty()) s += " (" + Leader + ")";
  return s;
}

TRVTabInfo& TRVTabInfos::Add() {
  // Each new stop knows its collection, so later position changes re-sort it. It is appended at
  // the end.
  FItems.push_back(std::make_unique<TRVTabInfo>(this));
  return *FItems.back();
}

TRVTabInfo& TRVTabInfos::GetItem(int Index) const {
  // An out-of-range index throws ERichDocError.
  if (Index < 0 || Index >= Count()) throw ERichDocError("List index out of bounds");
  return *FItems[Index];
}

void TRVTabInfos::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw ERichDocError("List index out of bounds");
  FItems.erase(FItems.begin() + Index);
}

// Moves the changed stop to its place among the others, which are in order. Stops
// usually arrive in ascending order, so the stop mostly stays where it is.
void TRVTabInfos::PositionChanged(TRVTabInfo* Item) {
  // A stop just added is the last one, so look from the end.
  auto rit = std::find_if(FItems.rbegin(), FItems.rend(),
                          [Item](const std::unique_ptr<TRVTabInfo>& p) { return p.get() == Item; });
  // A stop that is not in this collection is ignored.
  if (rit == FItems.rend()) return;
  // This converts the reverse iterator into a forward iterator to the same element.
  auto it = std::next(rit).base();
  std::unique_ptr<TRVTabInfo> moved = std::move(*it);
  FItems.erase(it);
  // upper_bound puts the moved stop after any stops with an equal position. Stops at 100, 200, 300
  // with one moved to 150 give the order 100, 150, 200, 300.
  auto pos = std::upper_bound(
      FItems.begin(), FItems.end(), moved->FPosition,
      [](int v, const std::unique_ptr<TRVTabInfo>& p) { return v < p->FPosition; });
  FItems.insert(pos, std::move(moved));
}

void TRVTabInfos::Assign(const TRVTabInfos& Source) {
  // Without this guard, clearing the items would destroy the source before it is copied.
  if (&Source == this) return;
  FItems.clear();
  // The source is sorted, so each copied stop stays at the end when its position is set.
  for (const auto& t : Source.FItems) Add().Assign(*t);
}

bool TRVTabInfos::IsEqual(const TRVTabInfos& Value) const {
  // Stops are compared pair by pair in their sorted order.
  if (Count() != Value.Count()) return false;
  for (int i = 0; i < Count(); i++) {
    const TRVTabInfo& a = *FItems[i];
    const TRVTabInfo& b = *Value.FItems[i];
    if (a.FPosition != b.FPosition || a.Align != b.Align || a.Leader != b.Leader) return false;
  }
  return true;
}

// Binary search depends on the ascending order kept by PositionChanged. With stops at 100, 200,
// 300, Find(200) checks index 1 and returns it; Find(250) returns -1.
int TRVTabInfos::Find(int Position) const {
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int p = FItems[mid]->FPosition;
    if (p == Position) return mid;
    if (p < Position)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

// ---- TCustomRVParaInfo --------------------------------------------------------------------------

TCustomRVParaInfo::TCustomRVParaInfo(TCustomRVInfos* Collection) : TCustomRVInfo(Collection) {
  StyleName = "Paragraph Style";
}

void TCustomRVParaInfo::Assign(const TCustomRVInfo& Source) {
  if (&Source == this) return;
  TCustomRVInfo::Assign(Source);
  // A source that is not a paragraph info gets only its base fields copied.
  auto* src = dynamic_cast<const TCustomRVParaInfo*>(&Source);
  if (!src) return;
  FirstIndent = src->FirstIndent;
  LeftIndent = src->LeftIndent;
  RightIndent = src->RightIndent;
  Alignment = src->Alignment;
  SpaceBefore = src->SpaceBefore;
  SpaceAfter = src->SpaceAfter;
  LineSpacing = src->LineSpacing;
  LineSpacingType = src->LineSpacingType;
  Background.Assign(src->Background);
  Border.Assign(src->Border);
  Tabs.Assign(src->Tabs);
  Options = src->Options;
  BiDiMode = src->BiDiMode;
}

bool TCustomRVParaInfo::IsEqual(const TCustomRVParaInfo& Value,
                                TRVParaInfoProperties IgnoreList) const {
  // A property counts as different only when it differs and is not in IgnoreList.
  auto differs = [&](TRVParaInfoProperty p, bool unequal) { return !IgnoreList.Has(p) && unequal; };
  // Each option flag is compared on its own.
  auto option = [&](TRVParaInfoProperty p, TRVParaOption o) {
    return differs(p, Options.Has(o) != Value.Options.Has(o));
  };
  const TRVRect& bo = Background.BorderOffsets;
  const TRVRect& vbo = Value.Background.BorderOffsets;
  const TRVBorder& b = Border;
  const TRVBorder& vb = Value.Border;
  // The border is compared in full even when it has no line.
  return !(differs(rvpiAlignment, Alignment != Value.Alignment) ||
           differs(rvpiFirstIndent, FirstIndent != Value.FirstIndent) ||
           differs(rvpiLeftIndent, LeftIndent != Value.LeftIndent) ||
           differs(rvpiRightIndent, RightIndent != Value.RightIndent) ||
           differs(rvpiSpaceBefore, SpaceBefore != Value.SpaceBefore) ||
           differs(rvpiSpaceAfter, SpaceAfter != Value.SpaceAfter) ||
           differs(rvpiLineSpacing, LineSpacing != Value.LineSpacing) ||
           differs(rvpiLineSpacingType, LineSpacingType != Value.LineSpacingType) ||
           option(rvpiNoWrap, rvpaoNoWrap) || option(rvpiReadOnly, rvpaoReadOnly) ||
           option(rvpiStyleProtect, rvpaoStyleProtect) ||
           option(rvpiDoNotWantReturns, rvpaoDoNotWantReturns) ||
           option(rvpiKeepLinesTogether, rvpaoKeepLinesTogether) ||
           option(rvpiKeepWithNext, rvpaoKeepWithNext) ||
           differs(rvpiBiDiMode, BiDiMode != Value.BiDiMode) ||
           differs(rvpiTabs, !Tabs.IsEqual(Value.Tabs)) ||
           differs(rvpiBackground_Color, Background.Color != Value.Background.Color) ||
           differs(rvpiBackground_BO_Left, bo.Left != vbo.Left) ||
           differs(rvpiBackground_BO_Top, bo.Top != vbo.Top) ||
           differs(rvpiBackground_BO_Right, bo.Right != vbo.Right) ||
           differs(rvpiBackground_BO_Bottom, bo.Bottom != vbo.Bottom) ||
           differs(rvpiBorder_Style, b.Style != vb.Style) ||
           differs(rvpiBorder_Color, b.Color != vb.Color) ||
           differs(rvpiBorder_Width, b.Width != vb.Width) ||
           differs(rvpiBorder_InternalWidth, b.InternalWidth != vb.InternalWidth) ||
           differs(rvpiBorder_BO_Left, b.BorderOffsets.Left != vb.BorderOffsets.Left) ||
           differs(rvpiBorder_BO_Top, b.BorderOffsets.Top != vb.BorderOffsets.Top) ||
           differs(rvpiBorder_BO_Right, b.BorderOffsets.Right != vb.BorderOffsets.Right) ||
           differs(rvpiBorder_BO_Bottom, b.BorderOffsets.Bottom != vb.BorderOffsets.Bottom) ||
           differs(rvpiBorder_Vis_Left, b.VisibleBorders.Left != vb.VisibleBorders.Left) ||
           differs(rvpiBorder_Vis_Top, b.VisibleBorders.Top != vb.VisibleBorders.Top) ||
           differs(rvpiBorder_Vis_Right, b.VisibleBorders.Right != vb.VisibleBorders.Right) ||
           differs(rvpiBorder_Vis_Bottom, b.VisibleBorders.Bottom != vb.VisibleBorders.Bottom));
}

bool TCustomRVParaInfo::ExtraLineSpacing() const {
  // For example, 150% is extra spacing, while 100% and a spacing of 0 between lines are not.
  return (LineSpacingType == rvlsPercent && LineSpacing != 100) ||
         (LineSpacingType == rvlsSpaceBetween && LineSpacing > 0);
}

// ---- TParaInfo ----------------------------------------------------------------------------------

void TParaInfo::Assign(const TCustomRVInfo& Source) {
  if (&Source == this) return;
  TCustomRVParaInfo::Assign(Source);
  // The TParaInfo fields are copied only from another TParaInfo.
  if (auto* src = dynamic_cast<const TParaInfo*>(&Source)) {
    NextParaNo = src->NextParaNo;
    DefStyleNo = src->DefStyleNo;
    ModifiedProperties1 = src->ModifiedProperties1;
    ModifiedProperties2 = src->ModifiedProperties2;
  }
}

bool TParaInfo::IsEqual(const TCustomRVParaInfo& Value, TRVParaInfoProperties IgnoreList) const {
  if (!TCustomRVParaInfo::IsEqual(Value, IgnoreList)) return false;
  auto* v = dynamic_cast<const TParaInfo*>(&Value);
  // Against a plain TCustomRVParaInfo, the base comparison decides alone.
  if (!v) return true;
  if (!IgnoreList.Has(rvpiNextParaNo) && NextParaNo != v->NextParaNo) return false;
  if (!IgnoreList.Has(rvpiDefStyleNo) && DefStyleNo != v->DefStyleNo) return false;
  // StyleTemplateId and the modified-property sets are compared even when IgnoreList names them.
  return StyleTemplateId == v->StyleTemplateId && ModifiedProperties1 == v->ModifiedProperties1 &&
         ModifiedProperties2 == v->ModifiedProperties2;
}

// ---- TParaInfos ---------------------------------------------------------------------------------

TParaInfo& TParaInfos::InvalidItem() const {
  // The fallback style is built once and then kept, so later changes to style 0 do not reach it.
  if (!FInvalidItem) {
    // A paragraph with a bad style number shows a red frame.
    FInvalidItem = std::make_unique<TParaInfo>();
    // It starts as a copy of the first style, or with defaults when the collection is empty.
    if (Count() > 0) FInvalidItem->Assign(Items(0));
    TParaInfo& p = *FInvalidItem;
    p.SpaceBefore = p.SpaceAfter = p.LeftIndent = p.RightIndent = 1;
    p.Border.Style = rvbSingle;
    p.Border.Color = clRed;
    p.Border.Width = 2;
    p.Border.BorderOffsets.SetAll(1);
  }
  return *FInvalidItem;
}

void TParaInfos::SetItem(int Index, const TParaInfo& Value) {
  // An invalid index is ignored silently.
  if (IsValidIndex(Index)) Items(Index).Assign(Value);
}

int TParaInfos::FindSuchStyle(int BaseStyle, const TParaInfo& Style,
                              TRVParaInfoProperties Mapping) const {
  // Every property outside Mapping is ignored, so only the mapped properties are compared.
  TRVParaInfoProperties ignore = RVAllParaInfoProperties - Mapping;
  // Only a style that exists can be the answer.
  if (IsValidIndex(BaseStyle) && Style.IsEqual(Items(BaseStyle), ignore)) return BaseStyle;
  // The first other match, lowest index first, is returned; -1 means none matches.
  for (int i = 0; i < Count(); i++)
    if (i != BaseStyle && Style.IsEqual(Items(i), ignore)) return i;
  return -1;
}
