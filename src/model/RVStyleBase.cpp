/*
 * Lower-cases code page 1252 text and compares it without regard to case, and keeps style
 * collections in order. Each style records the collection that owns it and its index there.
 * AddItem, InsertItem and Delete keep each index equal to the style's position in FItems by
 * renumbering from the point of change.
 */
#include "model/RVStyleBase.h"

#include <utility>

namespace {
char LowerCp1252(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // 'A'..'Z' and the upper-case Latin-1 range move up by 0x20 to their lower-case forms, so 'A'
  // (0x41) becomes 'a' (0x61); every other byte comes back unchanged.
  if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
    return static_cast<char>(u + 0x20);
  return c;
}
}  // namespace

char RV_AnsiLowerChar(char C) {
  return LowerCp1252(C);
}

std::string RV_AnsiLowerCase(const std::string& S) {
  std::string r(S);
  for (char& c : r) c = LowerCp1252(c);
  return r;
}

bool RV_AnsiSameText(const std::string& A, const std::string& B) {
  // Strings of different lengths are unequal at once; otherwise the bytes are compared one by one
  // after lowering.
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); i++)
    if (LowerCp1252(A[i]) != LowerCp1252(B[i])) return false;
  return true;
}

void TCustomRVInfo::Assign(const TCustomRVInfo& Source) {
  // Assigning a style to itself does nothing.
  if (&Source == this) return;
  BaseStyleNo = Source.BaseStyleNo;
  StyleName = Source.StyleName;
  Standard = Source.Standard;
  StyleTemplateId = Source.StyleTemplateId;
}

void TCustomRVInfos::Renumber(int From) {
  // Styles before From keep their indices.
  for (int i = From; i < Count(); i++) FItems[i]->FIndex = i;
}

TCustomRVInfo& TCustomRVInfos::AddItem(std::unique_ptr<TCustomRVInfo> Item) {
  Item->FCollection = this;
  // The count before the push is the slot the style will occupy.
  Item->FIndex = Count();
  FItems.push_back(std::move(Item));
  return *FItems.back();
}

TCustomRVInfo& TCustomRVInfos::InsertItem(int Index, std::unique_ptr<TCustomRVInfo> Item) {
  // Index equal to Count is accepted and appends.
  if (Index < 0 || Index > Count()) throw ERichDocError("List index out of bounds");
  Item->FCollection = this;
  // The reference is taken before the move, which leaves Item empty.
  TCustomRVInfo& r = *Item;
  FItems.insert(FItems.begin() + Index, std::move(Item));
  // The new style and every style after it get their new positions.
  Renumber(Index);
  return r;
}

void TCustomRVInfos::ThrowBadIndex() {
  throw ERichDocError("List index out of bounds");
}

void TCustomRVInfos::Delete(int Index) {
  if (!IsValidIndex(Index)) throw ERichDocError("List index out of bounds");
  FItems.erase(FItems.begin() + Index);
  // The styles after the removed one move down by one index.
  Renumber(Index);
}

void TCustomRVInfos::Clear() {
  FItems.clear();
}
