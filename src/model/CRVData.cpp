/*
 * Keeps the items of one node of a rich-document tree and builds, queries, merges and frees them.
 * Each TRVItemList entry pairs an item's raw text with the item object it owns. Text is raw bytes:
 * UTF-16 with the low byte first for Unicode items, and 8-bit text in the style's code page
 * otherwise. Style, options, RTF properties, hyperlinks and markers come from the tree's root; on
 * a root, these base versions return null or defaults. Items are added through AddItem, which
 * settles paragraph continuation, attaches any pending checkpoint and runs the Inserting/Inserted
 * protocol; ConcateRange later merges neighbouring compatible text items, including those in
 * nested sub-documents.
 */
#include "CRVData.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "RVClasses.h"
#include "RVRTFImportIntf.h"
#include "RVStyle.h"

// ---- Code pages ------------------------------------------------------------------------

namespace {

// Reads byte pairs with the low byte first, so the bytes 0x41 0x00 give u'A'; an odd trailing byte
// is dropped by the size / 2.
std::u16string RawToWide(const TRVRawByteString& Raw) {
  std::u16string W(Raw.size() / 2, u'\0');
  for (size_t i = 0; i < W.size(); ++i) {
    W[i] = static_cast<char16_t>(static_cast<uint8_t>(Raw[2 * i]) |
                                 (static_cast<uint8_t>(Raw[2 * i + 1]) << 8));
  }
  return W;
}

// Inverse of RawToWide, low byte first, so RawToWide(WideToRaw(W)) gives W back.
TRVRawByteString WideToRaw(const std::u16string& W) {
  TRVRawByteString Raw(W.size() * 2, '\0');
  for (size_t i = 0; i < W.size(); ++i) {
    Raw[2 * i] = static_cast<char>(W[i] & 0xFF);
    Raw[2 * i + 1] = static_cast<char>(W[i] >> 8);
  }
  return Raw;
}

// 8-bit text of a code page to UTF-16; a code page the platform does not know falls
// back to the system's default one.
std::u16string AnsiToWide(int CodePage, const TRVRawByteString& Text) {
  std::u16string Out;
  if (!PlatformDecode(PlatformResolveCodePage(CodePage), Text, Out))
    PlatformDecode(PlatformResolveCodePage(0), Text, Out);
  return Out;
}

// Same fallback to the default code page as AnsiToWide, in the encoding direction.
TRVRawByteString WideToAnsi(int CodePage, const std::u16string& Text) {
  std::string Out;
  if (!PlatformEncode(PlatformResolveCodePage(CodePage), Text, Out))
    PlatformEncode(PlatformResolveCodePage(0), Text, Out);
  return Out;
}

}  // namespace

// ---- TRVItemList -----------------------------------------------------------------------

void TRVItemList::MakeRoom() {
  // A long list (a document's own, as it loads) grows four times at once, so that its
  // entries move less often, and has its memory mapped in bulk: when it moves, the place
  // its entries move to; later, a step ahead of its end. Room not yet written costs no
  // memory.
  const size_t size = entries_.size();
  // Only a full list whose doubled size in bytes would reach kMappedFrom takes this path; with
  // size n, it reserves 4n entries instead of letting push_back choose the growth.
  if (size == entries_.capacity() && (size * 2) * sizeof(TEntry) >= kMappedFrom) {
    std::vector<TEntry> moved;
    moved.reserve(size * 4);
    mapping_.Cover(moved.data(), (size + 1) * sizeof(TEntry), moved.capacity() * sizeof(TEntry));
    std::move(entries_.begin(), entries_.end(), std::back_inserter(moved));
    entries_.swap(moved);
  }
  // MakeRoom runs before every push or insert, so the extra entry in (size + 1) is the slot that
  // write is about to use.
  if (entries_.capacity() * sizeof(TEntry) >= kMappedFrom)
    mapping_.Cover(entries_.data(), (size + 1) * sizeof(TEntry),
                   entries_.capacity() * sizeof(TEntry));
}

void TRVItemList::Add(TRVRawByteString Text, std::unique_ptr<TCustomRVItemInfo> Item) {
  MakeRoom();
  entries_.push_back(TEntry{std::move(Text), std::move(Item)});
}

void TRVItemList::Insert(int Index, TRVRawByteString Text,
                         std::unique_ptr<TCustomRVItemInfo> Item) {
  // An out-of-range index is clamped rather than rejected: -3 inserts at the front and Count() + 5
  // appends.
  Index = std::clamp(Index, 0, Count());
  MakeRoom();
  entries_.insert(entries_.begin() + Index, TEntry{std::move(Text), std::move(Item)});
}

// No bounds check, so Index must be valid; the caller gets the item, and the entry's text is
// discarded with the entry.
std::unique_ptr<TCustomRVItemInfo> TRVItemList::Extract(int Index) {
  std::unique_ptr<TCustomRVItemInfo> Item = std::move(entries_[Index].Item);
  entries_.erase(entries_.begin() + Index);
  return Item;
}

// Linear search by pointer identity; returns -1 when no entry holds Item.
int TRVItemList::IndexOfObject(const TCustomRVItemInfo* Item) const {
  for (int i = 0; i < Count(); ++i)
    if (entries_[i].Item.get() == Item) return i;
  return -1;
}

// ---- Tree ------------------------------------------------------------------------------

TCustomRVData::TCustomRVData() = default;

// Items are freed with the list; hooks are not asked from a destructor.
TCustomRVData::~TCustomRVData() = default;

// Follows parent links until a node has no parent; a root returns itself.
TCustomRVData* TCustomRVData::GetAbsoluteRootData() {
  TCustomRVData* D = this;
  while (TCustomRVData* P = D->GetAbsoluteParentData()) D = P;
  return D;
}

// A non-root asks its root; on a root this base version gives nullptr, which is why the code below
// checks the style sheet for null.
TRVStyle* TCustomRVData::GetRVStyle() {
  TCustomRVData* Root = GetAbsoluteRootData();
  return Root != this ? Root->GetRVStyle() : nullptr;
}

TRVOptions TCustomRVData::GetOptions() {
  TCustomRVData* Root = GetAbsoluteRootData();
  return Root != this ? Root->GetOptions() : TRVOptions{};
}

TRVRTFReaderPropertiesIntf* TCustomRVData::GetRTFProperties() {
  TCustomRVData* Root = GetAbsoluteRootData();
  return Root != this ? Root->GetRTFProperties() : nullptr;
}

// ---- Queries ---------------------------------------------------------------------------

void TCustomRVData::SetItemText(int ItemNo, const TRVRawByteString& Text) {
  // A Unicode item stores UTF-16 bytes, so its text must have an even length; a 3-byte text throws
  // and the old text stays.
  if (GetItem(ItemNo)->ItemOptions.Has(rvioUnicode) && Text.size() % 2 != 0)
    throw ERichDocError("Can't perform Unicode operation");
  Items.Str(ItemNo) = Text;
}

TRVRawByteString TCustomRVData::GetItemTextA(int ItemNo) {
  const TRVRawByteString& S = GetItemText(ItemNo);
  // 8-bit text is returned as stored; Unicode text goes through UTF-16 to the code page of the
  // item's actual style.
  if (!GetItem(ItemNo)->ItemOptions.Has(rvioUnicode)) return S;
  return WideToAnsi(GetStyleCodePage(GetItemStyle(ItemNo)), RawToWide(S));
}

std::u16string TCustomRVData::GetItemTextW(int ItemNo) {
  const TRVRawByteString& S = GetItemText(ItemNo);
  if (GetItem(ItemNo)->ItemOptions.Has(rvioUnicode)) return RawToWide(S);
  return AnsiToWide(GetStyleCodePage(GetItemStyle(ItemNo)), S);
}

int TCustomRVData::GetItemStyle(int ItemNo) {
  return GetActualStyle(GetItem(ItemNo));
}

int TCustomRVData::GetActualStyle(const TCustomRVItemInfo* Item) {
  return Item->GetActualStyleNo(GetRVStyle());
}

// Only ItemStyleFromPara is resolved from the paragraph's default style; any other value, negative
// ones included, is returned unchanged. With no style sheet, or a negative DefStyleNo, the result
// is 0.
int TCustomRVData::GetActualStyle2(int StyleNo, int ParaNo) {
  if (StyleNo != ItemStyleFromPara) return StyleNo;
  TRVStyle* S = GetRVStyle();
  if (!S) return 0;
  int Def = S->ParaStyles.GetItem(ParaNo).DefStyleNo;
  return Def < 0 ? 0 : Def;
}

bool TCustomRVData::IsParaStart(int ItemNo) const {
  return GetItem(ItemNo)->CanBeBorderStart();
}

bool TCustomRVData::IsFromNewLine(int ItemNo) const {
  return !GetItem(ItemNo)->GetSameAsPrev();
}

// Stops at item 0 even when item 0 is not a paragraph start, so the result is never negative for
// ItemNo >= 0.
int TCustomRVData::GetFirstParaItem(int ItemNo) const {
  while (ItemNo > 0 && !IsParaStart(ItemNo)) --ItemNo;
  return ItemNo;
}

int TCustomRVData::GetFirstParaSectionItem(int ItemNo) const {
  while (ItemNo > 0 && !IsFromNewLine(ItemNo)) --ItemNo;
  return ItemNo;
}

bool TCustomRVData::GetPageBreaksBeforeItems(int ItemNo) {
  if (ItemNo < 0 || ItemNo >= GetItemCount()) throw ERichDocError("Item index is out of bounds");
  // A list paragraph starts with its marker, which carries the paragraph's break.
  if (ItemNo > 0 && GetItemStyle(ItemNo - 1) == ItemStyleListMarker)
    return GetItem(ItemNo - 1)->GetPageBreakBefore();
  return GetItem(ItemNo)->GetPageBreakBefore();
}

// Writes to the same item that GetPageBreaksBeforeItems reads from, so the value read back is the
// value written.
void TCustomRVData::SetPageBreaksBeforeItems(int ItemNo, bool Value) {
  if (ItemNo < 0 || ItemNo >= GetItemCount()) throw ERichDocError("Item index is out of bounds");
  if (ItemNo > 0 && GetItemStyle(ItemNo - 1) == ItemStyleListMarker)
    GetItem(ItemNo - 1)->SetPageBreakBefore(Value);
  else
    GetItem(ItemNo)->SetPageBreakBefore(Value);
}

// Without a style sheet the result is 0. A negative style number, or a text style with
// DEFAULT_CHARSET, gives the document's default code page; any other text style gives the code
// page of its charset.
int TCustomRVData::GetStyleCodePage(int StyleNo) {
  TRVStyle* S = GetRVStyle();
  if (!S) return 0;
  if (StyleNo < 0) return S->DefCodePage;
  const TFontInfo& F = S->TextStyles.GetItem(StyleNo);
  if (F.Charset == DEFAULT_CHARSET) return S->DefCodePage;
  return RVU_Charset2CodePage(F.Charset);
}

int TCustomRVData::GetDefaultCodePage() {
  TRVStyle* S = GetRVStyle();
  return S ? S->DefCodePage : 0;
}

int TCustomRVData::ItemLength(int ItemNo) {
  const TCustomRVItemInfo* Item = GetItem(ItemNo);
  // A non-text item (negative StyleNo) counts as one position. A text item counts characters, so 6
  // bytes of Unicode text give 3.
  if (Item->StyleNo < 0) return 1;
  int Bytes = static_cast<int>(GetItemText(ItemNo).size());
  return Item->ItemOptions.Has(rvioUnicode) ? Bytes / 2 : Bytes;
}

// ---- Building --------------------------------------------------------------------------

void TCustomRVData::AttachPendingCheckpoint(TCustomRVItemInfo* Item) {
  // An incoming item's own checkpoint is registered again as a pending one so that it is linked
  // into this node's list. If a checkpoint is already pending, AddNamedCheckpointExTag keeps that
  // one instead.
  if (Item->Checkpoint) {
    AddNamedCheckpointExTag(Item->Checkpoint->Name, Item->Checkpoint->RaiseEvent,
                            Item->Checkpoint->Tag);
  }
  if (!PendingCheckpoint) return;
  TRVCPInfo* CP = PendingCheckpoint.get();
  // Appends at the tail of the doubly linked list; FirstCheckpoint is set only when the list was
  // empty.
  CP->Prev = LastCheckpoint;
  CP->Next = nullptr;
  if (LastCheckpoint)
    LastCheckpoint->Next = CP;
  else
    FirstCheckpoint = CP;
  LastCheckpoint = CP;
  CP->ItemInfo = Item;
  // The pending checkpoint becomes the item's, replacing any checkpoint object the item held
  // before.
  Item->Checkpoint = std::move(PendingCheckpoint);
}

void TCustomRVData::InsertWithProtocol(int Index, TRVRawByteString Text,
                                       std::unique_ptr<TCustomRVItemInfo> Item) {
  // The raw pointer stays valid after Item is moved into the list, so the Inserted call can still
  // reach the object.
  TCustomRVItemInfo* It = Item.get();
  It->UpdatePaletteInfo(rvpaDoNothing, false);
  // Inserting runs before the item enters the list and sees its text; Inserted then gets the
  // final, clamped index.
  It->Inserting(this, Text, false);
  Index = std::clamp(Index, 0, GetItemCount());
  Items.Insert(Index, std::move(Text), std::move(Item));
  It->Inserted(this, Index);
}

void TCustomRVData::AddItem(TRVRawByteString Text, std::unique_ptr<TCustomRVItemInfo> Item) {
  TCustomRVItemInfo* It = Item.get();
  int Count = GetItemCount();
  // ParaNo -1 means the item continues the previous item's line and paragraph. That does not
  // happen for the first item, or after a full-width item; such an item starts a new line.
  if (It->ParaNo == -1 && Count > 0 && !GetItem(Count - 1)->GetBoolValue(rvbpFullWidth)) {
    It->SetSameAsPrev(true);
    It->ParaNo = GetItem(Count - 1)->ParaNo;
  } else {
    // A list marker is never the last item of its line.
    if (Count > 0 && GetItemStyle(Count - 1) == ItemStyleListMarker) AddNL("", 0, -1);
    It->ItemOptions.Exclude(rvioSameAsPrev);
    bool FullWidth = It->GetBoolValue(rvbpFullWidth);
    // A new-line item is a line break rather than a new paragraph when it asks for one or when
    // AddParagraphMode is off; a full-width item is never one.
    It->SetBR((It->ItemOptions.Has(rvioBR) || !AddParagraphMode) && !FullWidth);
    // ParaNo -1 reaches this point only for the first item or after a full-width item, and becomes
    // paragraph 0.
    if (It->ParaNo == -1) It->ParaNo = 0;
  }
  AttachPendingCheckpoint(It);
  InsertWithProtocol(GetItemCount(), std::move(Text), std::move(Item));
}

// Skips every paragraph fixup, so the caller's SameAsPrev, BR and ParaNo settings stay as they
// are.
void TCustomRVData::AddItemAsIs(TRVRawByteString Text, std::unique_ptr<TCustomRVItemInfo> Item) {
  AttachPendingCheckpoint(Item.get());
  InsertWithProtocol(GetItemCount(), std::move(Text), std::move(Item));
}

void TCustomRVData::AddNL(const TRVRawByteString& Text, int StyleNo, int ParaNo) {
  AddNLTag(Text, StyleNo, ParaNo, 0);
}

namespace {

// The paragraph an item added with ParaNo -1 would get: the last item's, or 0.
int ResolvedParaNo(const TCustomRVData& D, int ParaNo) {
  if (ParaNo != -1) return ParaNo;
  return D.GetItemCount() > 0 ? D.GetItemPara(D.GetItemCount() - 1) : 0;
}

}  // namespace

void TCustomRVData::AddNLTag(const TRVRawByteString& Text, int StyleNo, int ParaNo, int32_t Tag) {
  std::unique_ptr<TCustomRVItemInfo> Item = RichDocTextItemClass(this);
  // A negative StyleNo means the text takes its style from the paragraph's default.
  Item->StyleNo = StyleNo < 0 ? ItemStyleFromPara : StyleNo;
  Item->ParaNo = ParaNo;
  Item->Tag = Tag;
  // Resolves the style with the paragraph the item will actually get, so that the Unicode flag
  // matches the style that will be used.
  int Actual = GetActualStyle2(Item->StyleNo, ResolvedParaNo(*this, ParaNo));
  TRVStyle* S = GetRVStyle();
  if (S && S->TextStyles.GetItem(Actual).Unicode) Item->ItemOptions.Include(rvioUnicode);
  // Text without a tab byte comes back from ReplaceTabs as it went in.
  if (Text.find('\t') == TRVRawByteString::npos)
    AddItem(Text, std::move(Item));
  else
    AddItem(ReplaceTabs(Text, Actual, false), std::move(Item));
}

// Same as AddNLTag, except that tab bytes stay in the text as given.
void TCustomRVData::AddNLTag_(const TRVRawByteString& Text, int StyleNo, int ParaNo, int32_t Tag) {
  std::unique_ptr<TCustomRVItemInfo> Item = RichDocTextItemClass(this);
  Item->StyleNo = StyleNo < 0 ? ItemStyleFromPara : StyleNo;
  Item->ParaNo = ParaNo;
  Item->Tag = Tag;
  int Actual = GetActualStyle2(Item->StyleNo, ResolvedParaNo(*this, ParaNo));
  TRVStyle* S = GetRVStyle();
  if (S && S->TextStyles.GetItem(Actual).Unicode) Item->ItemOptions.Include(rvioUnicode);
  AddItem(Text, std::move(Item));
}

// Takes 8-bit text and converts it to UTF-16 bytes only when the resolved style is Unicode, using
// that style's code page. AddNLTag resolves the style again from the original StyleNo.
void TCustomRVData::AddNLATag(const TRVRawByteString& Text, int StyleNo, int ParaNo, int32_t Tag) {
  int Actual =
      GetActualStyle2(StyleNo < 0 ? ItemStyleFromPara : StyleNo, ResolvedParaNo(*this, ParaNo));
  TRVStyle* S = GetRVStyle();
  if (S && S->TextStyles.GetItem(Actual).Unicode)
    AddNLTag(WideToRaw(AnsiToWide(GetStyleCodePage(Actual), Text)), StyleNo, ParaNo, Tag);
  else
    AddNLTag(Text, StyleNo, ParaNo, Tag);
}

// Mirror of AddNLATag: UTF-16 text is stored as raw bytes for a Unicode style, and encoded to the
// style's code page otherwise.
void TCustomRVData::AddNLWTag(const std::u16string& Text, int StyleNo, int ParaNo, int32_t Tag) {
  int Actual =
      GetActualStyle2(StyleNo < 0 ? ItemStyleFromPara : StyleNo, ResolvedParaNo(*this, ParaNo));
  TRVStyle* S = GetRVStyle();
  if (S && S->TextStyles.GetItem(Actual).Unicode)
    AddNLTag(WideToRaw(Text), StyleNo, ParaNo, Tag);
  else
    AddNLTag(WideToAnsi(GetStyleCodePage(Actual), Text), StyleNo, ParaNo, Tag);
}

void TCustomRVData::AddNLWTagRaw(const TRVRawByteString& Text, int StyleNo, int ParaNo,
                                 int32_t Tag) {
  // Text holds UTF-16 bytes with the low byte first; an odd trailing byte is dropped.
  AddNLWTag(RawToWide(Text), StyleNo, ParaNo, Tag);
}

void TCustomRVData::AddTab(int TextStyleNo, int ParaNo) {
  auto Item = std::make_unique<TRVTabItemInfo>(this);
  Item->StyleNo = ItemStyleTab;
  Item->TextStyleNo = TextStyleNo;
  Item->ParaNo = ParaNo;
  if (ParaNo == -1) Item->SetSameAsPrev(true);
  AddItem("", std::move(Item));
}

void TCustomRVData::AddBreakExTag(uint8_t LineWidth, TRVBreakStyle Style, TColor Color,
                                  int32_t Tag) {
  auto Item = std::make_unique<TRVBreakItemInfo>(this, LineWidth, Style, Color);
  // ParaNo 0 rather than -1, so AddItem takes its new-line branch for a break.
  Item->ParaNo = 0;
  Item->Tag = Tag;
  AddItem("", std::move(Item));
}

void TCustomRVData::AddBreak() {
  // A one-pixel line in the default colour, with tag 0.
  AddBreakExTag(1, rvbsLine, clNone, 0);
}

void TCustomRVData::AddPictureExTag(const TRVRawByteString& Name, std::shared_ptr<TGraphic> Image,
                                    int ParaNo, TRVVAlign VAlign, int32_t Tag) {
  auto Item = std::make_unique<TRVGraphicItemInfo>(this, std::move(Image), VAlign);
  Item->ParaNo = ParaNo;
  Item->Tag = Tag;
  // The picture's name is stored as the entry's text.
  AddItem(Name, std::move(Item));
}

void TCustomRVData::AddHotPictureTag(const TRVRawByteString& Name, std::shared_ptr<TGraphic> Image,
                                     int ParaNo, TRVVAlign VAlign, int32_t Tag) {
  auto Item = std::make_unique<TRVHotGraphicItemInfo>(this, std::move(Image), VAlign);
  Item->ParaNo = ParaNo;
  Item->Tag = Tag;
  AddItem(Name, std::move(Item));
}

void TCustomRVData::AddBulletExTag(const TRVRawByteString& Name, int ImageIndex,
                                   TCustomImageList* ImageList, int ParaNo, int32_t Tag) {
  // Bullets and hotspots are always added with baseline alignment.
  auto Item = std::make_unique<TRVBulletItemInfo>(this, ImageIndex, ImageList, rvvaBaseline);
  Item->ParaNo = ParaNo;
  Item->Tag = Tag;
  AddItem(Name, std::move(Item));
}

void TCustomRVData::AddHotspotExTag(const TRVRawByteString& Name, int ImageIndex, int HotImageIndex,
                                    TCustomImageList* ImageList, int ParaNo, int32_t Tag) {
  auto Item = std::make_unique<TRVHotspotItemInfo>(this, ImageIndex, HotImageIndex, ImageList,
                                                   rvvaBaseline);
  Item->ParaNo = ParaNo;
  Item->Tag = Tag;
  AddItem(Name, std::move(Item));
}

int TCustomRVData::AddNamedCheckpointExTag(const std::string& Name, bool RaiseEvent, int32_t Tag) {
  // Only one checkpoint can be pending at a time. A second call before any item is added returns
  // the same index n, leaves the name, event and tag unchanged, and leaves CheckpointCount at n +
  // 1.
  if (PendingCheckpoint) return CheckpointCount - 1;
  PendingCheckpoint = std::make_unique<TRVCPInfo>();
  PendingCheckpoint->Name = Name;
  PendingCheckpoint->RaiseEvent = RaiseEvent;
  PendingCheckpoint->Tag = Tag;
  return CheckpointCount++;
}

TRVRawByteString TCustomRVData::ReplaceTabs(const TRVRawByteString& Text, int StyleNo,
                                            bool DefaultUnicode) {
  TRVStyle* S = GetRVStyle();
  // The default of 8 spaces, and DefaultUnicode, apply only when there is no style sheet; a
  // negative SpacesInTab becomes 0, which removes tabs.
  int Spaces = 8;
  bool Unicode = DefaultUnicode;
  if (S) {
    Spaces = std::max(S->SpacesInTab, 0);
    Unicode = S->TextStyles.GetItem(StyleNo).Unicode;
  }
  TRVRawByteString Out;
  Out.reserve(Text.size());
  if (Unicode) {
    for (size_t i = 0; i + 1 < Text.size(); i += 2) {
      // In Unicode text a tab is the unit 0x09 0x00, and each one becomes Spaces space units of
      // two bytes each.
      if (Text[i] == '\t' && Text[i + 1] == '\0') {
        for (int k = 0; k < Spaces; ++k) Out.append(" \0", 2);
      } else {
        Out.push_back(Text[i]);
        Out.push_back(Text[i + 1]);
      }
    }
    // An odd trailing byte is copied over unchanged.
    if (Text.size() % 2) Out.push_back(Text.back());
  } else {
    // The text between tabs goes over in one piece.
    size_t From = 0;
    // With 4 spaces, "a\tb" becomes "a    b", and a tab at the very end leaves 4 trailing spaces.
    for (size_t Tab; (Tab = Text.find('\t', From)) != TRVRawByteString::npos; From = Tab + 1) {
      Out.append(Text, From, Tab - From);
      Out.append(static_cast<size_t>(Spaces), ' ');
    }
    Out.append(Text, From, TRVRawByteString::npos);
  }
  return Out;
}

bool TCustomRVData::InsertFirstRVFItem(int& Index, TRVRawByteString& Text,
                                       std::unique_ptr<TCustomRVItemInfo>& Item, bool /*EditFlag*/,
                                       bool& FullReformat, int& NewListNo) {
  // The clamped index is written back so the caller sees where the item went. Text is copied and
  // Item is moved out, so the caller's pointer is null afterwards.
  Index = std::clamp(Index, 0, GetItemCount());
  InsertWithProtocol(Index, Text, std::move(Item));
  AddMarkerInList(Index);
  FullReformat = false;
  NewListNo = -1;
  // This base version always succeeds, never asks for a full reformat and creates no list.
  return true;
}

void TCustomRVData::DrainFrom(TCustomRVData& Source) {
  // Tags of both nodes must be of the same kind, or the move throws before any item moves.
  if (GetOptions().Has(rvoTagsArePChars) != Source.GetOptions().Has(rvoTagsArePChars))
    throw ERichDocError("Can't assign RichDoc to RichDoc - tags types mismatch");
  auto& Entries = Source.Items.Entries();
  for (auto& E : Entries) {
    std::unique_ptr<TCustomRVItemInfo> Item = std::move(E.Item);
    // An item that continued its line gets ParaNo -1, so AddItem joins it to whatever paragraph
    // precedes it here. AddItem also registers each moved item's checkpoint in this node's list.
    if (Item->GetSameAsPrev()) Item->ParaNo = -1;
    AddItem(std::move(E.Text), std::move(Item));
  }
  // The source's pending checkpoint moves over only if this node has none, and it is counted here.
  if (Source.PendingCheckpoint && !PendingCheckpoint) {
    PendingCheckpoint = std::move(Source.PendingCheckpoint);
    ++CheckpointCount;
  }
  // Entries are cleared first, so Source.Clear finds no items to free; the source's checkpoint
  // links are reset because those checkpoints went with the items.
  Entries.clear();
  Source.FirstCheckpoint = nullptr;
  Source.LastCheckpoint = nullptr;
  Source.CheckpointCount = 0;
  Source.Clear();
}

void TCustomRVData::NormalizeParas(int ItemNo) {
  int Count = GetItemCount();
  if (Count == 0) return;
  // Runs from the start of the paragraph holding ItemNo (clamped to the last item) and copies that
  // start's ParaNo onto every item up to the next start.
  ItemNo = std::min(ItemNo, Count - 1);
  int First = ItemNo;
  while (First > 0 && !GetItem(First)->CanBeBorderStart()) --First;
  int ParaNo = GetItem(First)->ParaNo;
  for (int i = First + 1; i < Count && !GetItem(i)->CanBeBorderStart(); ++i)
    GetItem(i)->ParaNo = ParaNo;
}

// ---- Merging text items ----------------------------------------------------------------

namespace {

// Emptiness is passed apart from the items so that ConcateRange can give the emptiness of a whole
// merged group rather than of one item.
struct TConcateInput {
  const TCustomRVItemInfo* Item1;
  bool Empty1;
  const TCustomRVItemInfo* Item2;
  bool Empty2;
};

}  // namespace

static bool CanConcate(TCustomRVData& D, const TConcateInput& In, bool IgnorePara) {
  const TCustomRVItemInfo* I1 = In.Item1;
  const TCustomRVItemInfo* I2 = In.Item2;
  // Non-text items, which have a negative StyleNo, never merge.
  if (!I1 || !I2 || I1->StyleNo < 0 || I2->StyleNo < 0) return false;
  TRVStyle* S = D.GetRVStyle();
  auto IsUnicode = [&](const TCustomRVItemInfo* I) {
    return S && S->TextStyles.GetItem(D.GetActualStyle(I)).Unicode;
  };
  if (In.Empty1 || In.Empty2) {
    // The survivor keeps the first item's style; text in the other encoding would be
    // corrupted under it, so such a pair stays apart.
    if (In.Empty1 && !In.Empty2 && IsUnicode(I1) != IsUnicode(I2)) return false;
    // When either text is empty, style, hint, tag, checkpoint and protection don't matter; only
    // the line decides.
    return IgnorePara || I2->GetSameAsPrev();
  }
  // Two non-empty texts merge only when they have the same style, are on the same line, use the
  // same encoding, and have equal hint and tag. The second may not carry a checkpoint, and the
  // first item's actual style may not be protected.
  if (I1->StyleNo != I2->StyleNo) return false;
  if (!IgnorePara && !I2->GetSameAsPrev()) return false;
  if (IsUnicode(I1) != IsUnicode(I2)) return false;
  if (I1->Hint != I2->Hint) return false;
  if (I1->Tag != I2->Tag) return false;
  if (I2->Checkpoint) return false;
  if (!S) return true;
  const TRVProtectOptions& P = S->TextStyles.GetItem(D.GetActualStyle(I1)).Protection;
  return !P.Has(rvprModifyProtect) && !P.Has(rvprConcateProtect);
}

bool TCustomRVData::RV_CanConcateItems(int ItemNo, const TCustomRVItemInfo* Item1,
                                       const TCustomRVItemInfo* Item2, bool IgnorePara) {
  // An index outside the list counts as empty text.
  auto EmptyAt = [&](int i) { return i < 0 || i >= GetItemCount() || GetItemText(i).empty(); };
  return CanConcate(*this, {Item1, EmptyAt(ItemNo), Item2, EmptyAt(ItemNo + 1)}, IgnorePara);
}

namespace {

bool HasSubData(const TCustomRVItemInfo* Item) {
  return Item && Item->GetBoolValue(rvbpHasSubRVData);
}

}  // namespace

// Two passes over First..Last. The first, from Last down, finds which items merge: each
// item is asked whether it takes the group of merged items after it, as the group stands
// then (its first item, and whether its text so far is empty); it reads the items only.
// The second, from First up, makes each group one entry: the items after its first are
// freed, their text is appended to the first's in one joined string, and the survivor
// moves down next to the survivors before it. Entries before the first merge never move
// and the others move once, so a range with few merges costs little more than the first
// pass, and a long run of merges stays linear.
void TCustomRVData::ConcateRange(int First, int Last,
                                 std::vector<TCustomRVItemInfo*>& WithSubData) {
  int Count = GetItemCount();
  First = std::max(First, 0);
  Last = std::min(Last, Count - 1);
  if (First > Last) return;
  auto& E = Items.Entries();

  // TakesNext[c - First]: item c takes the group that starts at c + 1.
  std::vector<uint8_t> TakesNext(static_cast<size_t>(Last - First));
  // GroupLen is the text length of the group that starts at c.
  size_t GroupLen = E[static_cast<size_t>(Last)].Text.size();
  for (int c = Last; c > First; --c) {
    const TRVItemList::TEntry& Prev = E[static_cast<size_t>(c - 1)];
    const bool Takes = CanConcate(
        *this,
        {Prev.Item.get(), Prev.Text.empty(), E[static_cast<size_t>(c)].Item.get(), GroupLen == 0},
        false);
    TakesNext[static_cast<size_t>(c - 1 - First)] = Takes;
    // Example: A "" , B "x" , C "y", each continuing the line in one style. At c = 2, B takes C
    // and GroupLen becomes 2. At c = 1, the empty A takes that group, so all three merge.
    GroupLen = Takes ? GroupLen + Prev.Text.size() : Prev.Text.size();
  }

  // Items with sub-documents are listed from the last survivor back, as they always were.
  const size_t SubDataFrom = WithSubData.size();
  int Put = First;  // the survivors so far are E[First..Put-1]
  for (int GroupStart = First; GroupStart <= Last;) {
    int GroupEnd = GroupStart;
    while (GroupEnd < Last && TakesNext[static_cast<size_t>(GroupEnd - First)]) ++GroupEnd;
    TRVItemList::TEntry& Survivor = E[static_cast<size_t>(GroupStart)];
    if (GroupStart < GroupEnd) {
      // The later items go, the last first; their text joins the first's.
      size_t Total = 0;
      for (int i = GroupEnd; i > GroupStart; --i) {
        // Freed through InternalFreeItem, which unlinks markers and checkpoints but does not send
        // the rviaDestroying action that FreeItem sends.
        InternalFreeItem(std::move(E[static_cast<size_t>(i)].Item), false);
        Total += E[static_cast<size_t>(i)].Text.size();
      }
      Survivor.Text.reserve(Survivor.Text.size() + Total);
      for (int i = GroupStart + 1; i <= GroupEnd; ++i) {
        Survivor.Text += E[static_cast<size_t>(i)].Text;
        // Swapping with an empty string releases the memory of the text already appended.
        TRVRawByteString().swap(E[static_cast<size_t>(i)].Text);
      }
    }
    if (HasSubData(Survivor.Item.get())) WithSubData.push_back(Survivor.Item.get());
    // The slot below is the survivor's own or one whose entry has gone (never the
    // survivor itself: a string moved onto itself is lost).
    if (Put != GroupStart) E[static_cast<size_t>(Put)] = std::move(Survivor);
    ++Put;
    GroupStart = GroupEnd + 1;
  }
  // The survivors were listed in forward order, so the reverse puts them from the last survivor
  // back.
  std::reverse(WithSubData.begin() + static_cast<std::ptrdiff_t>(SubDataFrom), WithSubData.end());
  // Removes the slots left over between the last survivor and Last; entries after Last only shift
  // down.
  E.erase(E.begin() + Put, E.begin() + Last + 1);
}

namespace {

// Merges inside every sub-document reachable from the queued items, nested ones
// included, without recursion on the call stack.
void ConcateSubDocuments(std::vector<TCustomRVItemInfo*>& Work,
                         void (*Concate)(TCustomRVData*, std::vector<TCustomRVItemInfo*>&)) {
  // Work is used as a stack. Each sub-document's merge pushes its own items that have
  // sub-documents, so nested levels get processed in turn.
  while (!Work.empty()) {
    TCustomRVItemInfo* Item = Work.back();
    Work.pop_back();
    // Store carries the iteration state from the rvdFirst call through the rvdNext calls.
    std::unique_ptr<TRVStoreSubRVData> Store;
    for (TCustomRVData* Sub = Item->GetSubRVData(Store, rvdFirst); Sub;
         Sub = Item->GetSubRVData(Store, rvdNext))
      Concate(Sub, Work);
  }
}

}  // namespace

void TCustomRVData::MassSimpleConcate(int First, int Last) {
  std::vector<TCustomRVItemInfo*> Work;
  // Only First..Last merges at this level; every sub-document found among its survivors merges in
  // full.
  ConcateRange(First, Last, Work);
  ConcateSubDocuments(Work, [](TCustomRVData* D, std::vector<TCustomRVItemInfo*>& W) {
    D->ConcateRange(0, D->GetItemCount() - 1, W);
  });
}

void TCustomRVData::SimpleConcateSubitems(int ItemNo) {
  // Merges only inside the item's sub-documents; the item itself is not merged with its
  // neighbours.
  if (ItemNo < 0 || ItemNo >= GetItemCount() || !HasSubData(GetItem(ItemNo))) return;
  std::vector<TCustomRVItemInfo*> Work{GetItem(ItemNo)};
  ConcateSubDocuments(Work, [](TCustomRVData* D, std::vector<TCustomRVItemInfo*>& W) {
    D->ConcateRange(0, D->GetItemCount() - 1, W);
  });
}

// ---- Clearing --------------------------------------------------------------------------

void TCustomRVData::FreeCheckpoint(TCustomRVItemInfo* Item) {
  TRVCPInfo* CP = Item->Checkpoint.get();
  if (!CP) return;
  // The head is moved only when CP really is the head, so a checkpoint that was never linked
  // doesn't change the list.
  if (CP->Prev)
    CP->Prev->Next = CP->Next;
  else if (FirstCheckpoint == CP)
    FirstCheckpoint = CP->Next;
  if (CP->Next)
    CP->Next->Prev = CP->Prev;
  else if (LastCheckpoint == CP)
    LastCheckpoint = CP->Prev;
  --CheckpointCount;
  Item->Checkpoint.reset();
}

void TCustomRVData::InternalFreeItem(std::unique_ptr<TCustomRVItemInfo> Item, bool Clearing) {
  if (!Item) return;
  // Markers are removed first, then the checkpoint is unlinked, then the item is deleted.
  DeleteMarkerFromList(Item.get(), Clearing);
  FreeCheckpoint(Item.get());
  Item.reset();
}

void TCustomRVData::FreeItem(int ItemNo, bool Clearing) {
  TRVItemList::TEntry& E = Items.Entries()[ItemNo];
  if (!E.Item) return;
  // The rviaDestroying action sees the item and its text before it is freed. The entry stays in
  // the list with a null item for the caller to erase.
  ItemAction(rviaDestroying, E.Item.get(), E.Text, this);
  InternalFreeItem(std::move(E.Item), Clearing);
}

void TCustomRVData::DeleteItems(int First, int Count) {
  // Nothing happens when items are shared or the range is invalid. An overlong Count is trimmed:
  // First 5 with Count 10 over 8 items frees 3.
  if (ShareItems() || First < 0 || First >= GetItemCount() || Count <= 0) return;
  Count = std::min(Count, GetItemCount() - First);
  for (int i = First; i < First + Count; ++i) FreeItem(i, false);
  auto& E = Items.Entries();
  E.erase(E.begin() + First, E.begin() + First + Count);
}

void TCustomRVData::Clear() {
  // rvstClearing stays set while items are freed, so code called from the freeing can tell it
  // apart from a normal delete.
  State.Include(rvstClearing).Exclude(rvstFirstParaAborted).Exclude(rvstLastParaAborted);
  if (!ShareItems()) {
    for (int i = 0; i < GetItemCount(); ++i) FreeItem(i, true);
    Items.Entries().clear();
  }
  // The checkpoint state is reset even when ShareItems keeps the items.
  PendingCheckpoint.reset();
  FirstCheckpoint = nullptr;
  LastCheckpoint = nullptr;
  CheckpointCount = 0;
  State.Exclude(rvstClearing);
}

// ---- Loading ---------------------------------------------------------------------------

int TCustomRVData::LoadRTFFromStream(TRVByteSource& Stream) {
  TRVRTFReaderPropertiesIntf* Properties = GetRTFProperties();
  // Without RTF properties, nothing is read and the assertion code is returned.
  if (!Properties) return RVRTFImportAssertion;
  int OldCount = GetItemCount();
  int Result;
  try {
    Result = Properties->ReadFromStream(Stream, this);
  } catch (...) {
    // Any exception becomes RVRTFImportException; items read before it stay and are still merged.
    Result = RVRTFImportException;
  }
  // Starting at OldCount - 1 lets the last existing item merge with the first imported one; on an
  // empty document, ConcateRange clamps -1 to 0.
  MassSimpleConcate(OldCount - 1, GetItemCount() - 1);
  return Result;
}

void TCustomRVData::ReadHyperlink(const std::string& Target, const std::string& Extras,
                                  TRVLoadFormat DocFormat, int& StyleNo, int32_t& ItemTag,
                                  TRVRawByteString& ItemName) {
  TCustomRVData* Root = GetAbsoluteRootData();
  // On a root, this base version leaves StyleNo, ItemTag and ItemName as they came in.
  if (Root != this) Root->ReadHyperlink(Target, Extras, DocFormat, StyleNo, ItemTag, ItemName);
}

// ---- Hooks without handlers ------------------------------------------------------------

std::string TCustomRVData::GetExtraHTMLCode(TRVHTMLSaveArea /*Area*/, bool /*CSSVersion*/) {
  return {};
}

std::string TCustomRVData::GetParaHTMLCode(TCustomRVData* /*RVData*/, int /*ItemNo*/,
                                           bool /*ParaStart*/, bool /*CSSVersion*/) {
  return {};
}

bool TCustomRVData::SaveItemToFile(const std::string& /*Path*/, TCustomRVData* /*RVData*/,
                                   int /*ItemNo*/, TRVSaveFormat /*SaveFormat*/, bool /*Unicode*/,
                                   TRVRawByteString& /*OutStr*/) {
  // false tells the caller that nothing was saved.
  return false;
}

void TCustomRVData::HTMLSaveImage(TCustomRVData* /*RVData*/, int /*ItemNo*/,
                                  const std::string& /*Path*/, TColor /*BackgroundColor*/,
                                  std::string& /*Location*/, bool& DoDefault) {
  // DoDefault = true lets the caller save the image its own way.
  DoDefault = true;
}

void TCustomRVData::SaveImage2(TGraphic* /*Graphic*/, TRVSaveFormat /*SaveFormat*/,
                               const std::string& /*Path*/, const std::string& /*ImagePrefix*/,
                               int& /*ImageSaveNo*/, std::string& /*Location*/, bool& DoDefault) {
  DoDefault = true;
}

std::string TCustomRVData::SaveComponentToFile(const std::string& /*Path*/, TRVControl* /*Control*/,
                                               TRVSaveFormat /*SaveFormat*/) {
  return {};
}

std::string TCustomRVData::GetURL(int /*id*/) {
  return {};
}

// ---- List markers ----------------------------------------------------------------------

TRVMarkerList* TCustomRVData::GetMarkers(bool AllowCreate) {
  TCustomRVData* Root = GetAbsoluteRootData();
  // On a root this base version returns nullptr whatever AllowCreate is.
  return Root != this ? Root->GetMarkers(AllowCreate) : nullptr;
}
