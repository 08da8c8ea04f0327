// The list markers of a document tree: registration in the marker list of the top
// document, removal, renumbering, and the search for the marker that precedes an item
// in document order (through table cells and up to the top document).
#include <algorithm>
#include <memory>
#include <vector>

#include "CRVData.h"
#include "RVMarker.h"

namespace {

TRVMarkerItemInfo* AsMarker(TCustomRVItemInfo* Item) {
  if (!Item || Item->StyleNo != ItemStyleListMarker) return nullptr;
  return dynamic_cast<TRVMarkerItemInfo*>(Item);
}

// The last marker of D at or before item From, looking into the sub-documents of
// items (last to first). Nested tables are walked with an explicit stack.
TRVMarkerItemInfo* FindMarkerBackward(TCustomRVData* D, int From) {
  struct TFrame {
    TCustomRVData* Data;  // scanning this document's items backward...
    int ItemNo;
    TCustomRVItemInfo* Owner;  // ...or the sub-documents of this item, last to first
    std::unique_ptr<TRVStoreSubRVData> Store;
    bool Started;
  };
  std::vector<TFrame> Stack;
  Stack.push_back({D, std::min(From, D->GetItemCount() - 1), nullptr, nullptr, false});
  while (!Stack.empty()) {
    TFrame& F = Stack.back();
    if (F.Owner) {
      TCustomRVData* Sub = F.Owner->GetSubRVData(F.Store, F.Started ? rvdPrev : rvdLast);
      F.Started = true;
      if (!Sub) {
        Stack.pop_back();
        continue;
      }
      Stack.push_back({Sub, Sub->GetItemCount() - 1, nullptr, nullptr, false});
      continue;
    }
    if (F.ItemNo < 0) {
      Stack.pop_back();
      continue;
    }
    TCustomRVItemInfo* Item = F.Data->GetItem(F.ItemNo--);
    if (TRVMarkerItemInfo* M = AsMarker(Item)) return M;
    if (Item->GetBoolValue(rvbpHasSubRVData)) Stack.push_back({nullptr, 0, Item, nullptr, false});
  }
  return nullptr;
}

}  // namespace

void TCustomRVData::GetParentItemInfo(int& ParentItemNo, TCustomRVItemInfo*& ParentInfo) {
  ParentItemNo = -1;
  ParentInfo = nullptr;
  TCustomRVData* Parent = GetParentData();
  if (!Parent) return;
  // From the end: a table whose cells register their markers was just added.
  for (int i = Parent->GetItemCount() - 1; i >= 0; --i) {
    TCustomRVItemInfo* Item = Parent->GetItem(i);
    if (!Item->GetBoolValue(rvbpHasSubRVData)) continue;
    std::unique_ptr<TRVStoreSubRVData> Store;
    for (TCustomRVData* Sub = Item->GetSubRVData(Store, rvdFirst); Sub;
         Sub = Item->GetSubRVData(Store, rvdNext))
      if (Sub == this) {
        ParentItemNo = i;
        ParentInfo = Item;
        return;
      }
  }
}

TRVMarkerItemInfo* TCustomRVData::FindPreviousMarker(int ItemNo) {
  TCustomRVData* D = this;
  int From = ItemNo;
  while (D) {
    if (TRVMarkerItemInfo* M = FindMarkerBackward(D, From)) return M;
    int ParentItemNo = -1;
    TCustomRVItemInfo* ParentItem = nullptr;
    D->GetParentItemInfo(ParentItemNo, ParentItem);
    TCustomRVData* Parent = D->GetParentData();
    if (!Parent || !ParentItem || ParentItemNo < 0) return nullptr;
    // The sibling sub-documents that come before D, nearest first.
    std::vector<TCustomRVData*> Before;
    std::unique_ptr<TRVStoreSubRVData> Store;
    for (TCustomRVData* Sub = ParentItem->GetSubRVData(Store, rvdFirst); Sub && Sub != D;
         Sub = ParentItem->GetSubRVData(Store, rvdNext))
      Before.push_back(Sub);
    for (auto It = Before.rbegin(); It != Before.rend(); ++It)
      if (TRVMarkerItemInfo* M = FindMarkerBackward(*It, (*It)->GetItemCount() - 1)) return M;
    D = Parent;
    From = ParentItemNo - 1;
  }
  return nullptr;
}

void TCustomRVData::AddMarkerInList(int ItemNo) {
  if (ItemNo < 0 || ItemNo >= GetItemCount()) return;
  // An item's own style number tells: one taken from its paragraph is never a marker's.
  if (GetItem(ItemNo)->StyleNo != ItemStyleListMarker) return;
  TRVMarkerItemInfo* M = AsMarker(GetItem(ItemNo));
  if (!M) return;
  TRVMarkerList* List = GetMarkers(true);
  if (!List || M->GetList() == List) return;
  TRVMarkerItemInfo* Previous = FindPreviousMarker(ItemNo - 1);
  const int Index = List->InsertAfter(M, Previous);
  List->RecalcCounters(Index, GetRVStyle());
}

void TCustomRVData::DeleteMarkerFromList(TCustomRVItemInfo* Item, bool Clearing) {
  TRVMarkerItemInfo* M = AsMarker(Item);
  if (!M) return;
  TRVMarkerList* List = M->GetList();
  if (!List) return;
  const int Index = M->GetIndexInList(List);
  const int ListNo = M->ListNo;
  List->Delete(Index);
  if (List->Count() == 0) {
    TCustomRVData* Root = GetAbsoluteRootData();
    if (Root->GetMarkers(false) == List) Root->DestroyMarkers();
    return;
  }
  if (Clearing) return;
  // Renumber the markers that followed, of the removed marker's list and of the
  // list that now stands at its place.
  for (int k = Index; k < List->Count(); ++k)
    if (List->Get(k)->ListNo == ListNo) {
      List->RecalcCounters(k, GetRVStyle());
      break;
    }
  if (Index < List->Count() && List->Get(Index)->ListNo != ListNo)
    List->RecalcCounters(Index, GetRVStyle());
}

void TCustomRVData::RecalcMarker(int ItemNo, bool AllowCreate) {
  if (ItemNo < 0 || ItemNo >= GetItemCount()) return;
  TRVMarkerItemInfo* M = AsMarker(GetItem(ItemNo));
  if (!M) return;
  TRVMarkerList* List = GetMarkers(AllowCreate);
  if (!List) return;
  const int Index = M->GetIndexInList(List);
  if (Index >= 0) List->RecalcCounters(Index, GetRVStyle());
}

int TCustomRVData::GetListMarkerInfo(int ItemNo, int& ListNo, int& Level, int& StartFrom,
                                     bool& Reset) {
  if (ItemNo < 0 || ItemNo >= GetItemCount()) return -1;
  const int First = GetFirstParaItem(ItemNo);
  const TRVMarkerItemInfo* M = AsMarker(GetItem(First));
  if (!M) return -1;
  ListNo = M->ListNo;
  Level = M->Level;
  StartFrom = M->StartFrom;
  Reset = M->Reset;
  return First;
}
