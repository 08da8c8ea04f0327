/*
 * Implements list styles: marker fonts, the nesting levels of a style and the style sheet's
 * collection of styles. Each level is created by its TRVListLevelCollection with a pointer back to
 * it, which GetIndex searches. Assign copies level by level, giving each level its own copies of
 * font and picture, and IsSimpleEqual compares all settings and, when asked, the identifier.
 * FindSuchStyle uses that comparison to reuse a style or append a copy. Identifiers are drawn on
 * first request from a fixed-seed generator held by the collection.
 */
#include "model/RVListStyle.h"

#include <cstdio>
#include <random>

#include "model/RVItem.h"

// ---- TRVMarkerFont ------------------------------------------------------------------------

bool TRVMarkerFont::IsDefault() const {
  // These are the member defaults of TRVMarkerFont, so a freshly made font counts as default.
  return Size == 8 && Color == clWindowText && Charset == 1 && Style.Empty() &&
         RV_AnsiSameText(Name, "Arial");
}

bool TRVMarkerFont::IsEqual(const TRVMarkerFont& Value) const {
  return Size == Value.Size && Style == Value.Style && Color == Value.Color &&
         Charset == Value.Charset && RV_AnsiSameText(Name, Value.Name);
}

// ---- TRVListLevel -------------------------------------------------------------------------

void TRVListLevel::Assign(const TRVListLevel& Source) {
  if (&Source == this) return;
  ListType = Source.ListType;
  StartFrom = Source.StartFrom;
  ImageList = Source.ImageList;
  ImageIndex = Source.ImageIndex;
  FormatString = Source.FormatString;
  FormatStringW = Source.FormatStringW;
  LeftIndent = Source.LeftIndent;
  FirstIndent = Source.FirstIndent;
  MarkerIndent = Source.MarkerIndent;
  MarkerAlignment = Source.MarkerAlignment;
  // The setters give this level its own copies instead of Source's objects; a missing font or
  // picture in Source frees this level's.
  SetPicture(Source.FPicture);
  SetFont(Source.FFont.get());
  Options = Source.Options;
}

std::string TRVListLevel::GetDisplayName() const {
  // Indexed by ListType, so the order must follow TRVListType. Example: a decimal level with
  // indents 24, 0 and 12 gives "rvlstDecimal 24/12/0" only if MarkerIndent is 12; the order is
  // LeftIndent/MarkerIndent/FirstIndent.
  static const char* const names[] = {
      "rvlstBullet",           "rvlstPicture",      "rvlstImageList",  "rvlstDecimal",
      "rvlstLowerAlpha",       "rvlstUpperAlpha",   "rvlstLowerRoman", "rvlstUpperRoman",
      "rvlstImageListCounter", "rvlstUnicodeBullet"};
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s %d/%d/%d", names[ListType], LeftIndent, MarkerIndent,
                FirstIndent);
  return buf;
}

TRVMarkerFont& TRVListLevel::GetFont() {
  // Reading the font creates it, so code that only tests for a font should use HasFontObject.
  if (!FFont) FFont = std::make_unique<TRVMarkerFont>();
  return *FFont;
}

// An existing font object is overwritten in place, so references obtained from GetFont stay valid.
void TRVListLevel::SetFont(const TRVMarkerFont* Value) {
  if (!Value)
    FFont.reset();
  else if (FFont)
    *FFont = *Value;
  else
    FFont = std::make_unique<TRVMarkerFont>(*Value);
}

void TRVListLevel::SetPicture(const std::shared_ptr<TGraphic>& Graphic) {
  if (!Graphic) {
    FPicture.reset();
    return;
  }
  // The same shared picture again keeps the current copy instead of copying it once more.
  if (Graphic == FPicture) return;
  // The transparency is set on the level's copy, not on the caller's graphic.
  FPicture = RVGraphicCopy(Graphic);
  RVGraphicSetTransparency(FPicture.get(), rvepTransparent, 1);
}

bool TRVListLevel::UsesFont() const {
  // Numbered levels draw their numbers in the marker font too.
  return ListType == rvlstBullet || ListType == rvlstUnicodeBullet || HasVariableWidth();
}

bool TRVListLevel::HasImageMarker() const {
  return ListType == rvlstPicture || ListType == rvlstImageList ||
         ListType == rvlstImageListCounter;
}

bool TRVListLevel::HasNumbering() const {
  return HasVariableWidth() || ListType == rvlstImageListCounter;
}

bool TRVListLevel::HasVariableWidth() const {
  // Relies on TRVListType order: rvlstDecimal through rvlstUpperRoman are contiguous.
  return ListType >= rvlstDecimal && ListType <= rvlstUpperRoman;
}

bool TRVListLevel::IsSimpleEqual(const TRVListLevel& Value) const {
  if (ListType != Value.ListType || StartFrom != Value.StartFrom || ImageList != Value.ImageList ||
      ImageIndex != Value.ImageIndex || FormatString != Value.FormatString ||
      FormatStringW != Value.FormatStringW || LeftIndent != Value.LeftIndent ||
      FirstIndent != Value.FirstIndent || MarkerIndent != Value.MarkerIndent ||
      MarkerAlignment != Value.MarkerAlignment || Options != Value.Options)
    return false;
  // A level that never made its font shows the default font.
  bool plainA = !FFont || FFont->IsDefault();
  bool plainB = !Value.FFont || Value.FFont->IsDefault();
  // Fonts match when both are missing or default, or both exist and IsEqual holds. Example: a
  // level that never created its font equals one holding a default font.
  if (!(plainA && plainB) && !(FFont && Value.FFont && FFont->IsEqual(*Value.FFont))) return false;
  // Without access to a graphic's saved bytes only the same picture counts as equal.
  return FPicture == Value.FPicture;
}

int TRVListLevel::GetIndex() const {
  // -1 when the level has no collection or is not among its collection's items.
  if (!FCollection) return -1;
  for (int i = 0; i < FCollection->Count(); i++)
    if (FCollection->FItems[i].get() == this) return i;
  return -1;
}

// ---- TRVListLevelCollection -----------------------------------------------------------------

TRVListLevel& TRVListLevelCollection::Add() {
  // Each level gets its collection as owner, which GetIndex relies on.
  FItems.push_back(std::make_unique<TRVListLevel>(this));
  return *FItems.back();
}

TRVListLevel& TRVListLevelCollection::Insert(int Index) {
  // Index equal to Count appends at the end.
  if (Index < 0 || Index > Count()) throw ERichDocError("List index out of bounds");
  auto it = FItems.insert(FItems.begin() + Index, std::make_unique<TRVListLevel>(this));
  return **it;
}

TRVListLevel& TRVListLevelCollection::GetItem(int Index) const {
  if (Index < 0 || Index >= Count()) throw ERichDocError("List index out of bounds");
  return *FItems[Index];
}

void TRVListLevelCollection::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw ERichDocError("List index out of bounds");
  FItems.erase(FItems.begin() + Index);
}

void TRVListLevelCollection::Assign(const TRVListLevelCollection& Source) {
  if (&Source == this) return;
  FItems.clear();
  for (const auto& l : Source.FItems) Add().Assign(*l);
}

// ---- TRVListInfo ----------------------------------------------------------------------------

TRVListInfo::TRVListInfo(TCustomRVInfos* Collection) : TCustomRVInfo(Collection) {
  StyleName = "List Style";
}

void TRVListInfo::Assign(const TCustomRVInfo& Source) {
  if (&Source == this) return;
  TCustomRVInfo::Assign(Source);
  // Only list styles copy levels and OneLevelPreview; other kinds of Source copy the base fields
  // alone.
  if (auto* src = dynamic_cast<const TRVListInfo*>(&Source)) {
    Levels.Assign(src->Levels);
    OneLevelPreview = src->OneLevelPreview;
  }
}

bool TRVListInfo::HasNumbering() const {
  for (int i = 0; i < Levels.Count(); i++)
    if (Levels[i].HasNumbering()) return true;
  return false;
}

bool TRVListInfo::AllNumbered() const {
  for (int i = 0; i < Levels.Count(); i++)
    if (!Levels[i].HasNumbering()) return false;
  return true;
}

bool TRVListInfo::HasVariableWidth() const {
  for (int i = 0; i < Levels.Count(); i++)
    if (Levels[i].HasVariableWidth()) return true;
  return false;
}

bool TRVListInfo::IsSimpleEqual(const TRVListInfo& Value, bool /*IgnoreReferences*/,
                                bool IgnoreID) const {
  // Cheap checks run before the level-by-level comparison.
  if (OneLevelPreview != Value.OneLevelPreview || Levels.Count() != Value.Levels.Count())
    return false;
  if (!IgnoreID && ListID != Value.ListID) return false;
  for (int i = 0; i < Levels.Count(); i++)
    if (!Levels[i].IsSimpleEqual(Value.Levels[i])) return false;
  return true;
}

int TRVListInfo::GetListID() {
  // Identifiers only matter to saved files; a fixed seed keeps runs reproducible.
  if (ListID != 0) return ListID;
  // The range stops below 2147483647, and the loop redraws 0, so the identifier is 1 to
  // 2147483646.
  std::uniform_int_distribution<int> dist(0, 2147483646);
  auto* Infos = dynamic_cast<TRVListInfos*>(GetCollection());
  std::mt19937 Own(TRVListInfos::kListIDSeed);
  // Styles in a collection share its generator, so each draws the next value; a style outside one
  // gets a generator seeded the same way for this call.
  std::mt19937& Gen = Infos ? Infos->ListIDSource : Own;
  while (ListID == 0) ListID = dist(Gen);
  return ListID;
}

// ---- TRVListInfos ---------------------------------------------------------------------------

int TRVListInfos::FindSuchStyle(const TRVListInfo& Style, bool AddIfNotFound) {
  // IgnoreID is true, so styles that differ only in ListID count as equal.
  for (int i = 0; i < Count(); i++)
    if (Items(i).IsSimpleEqual(Style, true, true)) return i;
  if (!AddIfNotFound) return -1;
  TRVListInfo& added = Add();
  added.Assign(Style);
  // The appended copy is marked non-standard whatever Style's flag was.
  added.Standard = false;
  return added.GetIndex();
}
