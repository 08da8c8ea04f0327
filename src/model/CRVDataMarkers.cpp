// Registration of list markers in the marker list of the top document.
//
// Only list markers take part. The marker list, its numbering and the search for
// the previous marker come with the marker item class, which completes the marker
// branches below; until then a marker stays unregistered (Counter 1, no text).
#include "CRVData.h"

void TCustomRVData::AddMarkerInList(int ItemNo) {
  if (ItemNo < 0 || ItemNo >= GetItemCount()) return;
  if (GetItemStyle(ItemNo) != ItemStyleListMarker) return;
}

void TCustomRVData::DeleteMarkerFromList(TCustomRVItemInfo* Item, bool /*Clearing*/) {
  if (!Item || Item->StyleNo != ItemStyleListMarker) return;
}
