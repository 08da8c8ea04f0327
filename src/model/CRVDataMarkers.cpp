// Registration of list markers in the marker list of the top document.
#include "CRVData.h"

// Only list markers take part; the marker list and its numbering come with the
// marker item class, which fills in the marker branches here.
void TCustomRVData::AddMarkerInList(int ItemNo) {
  if (ItemNo < 0 || ItemNo >= GetItemCount()) return;
  if (GetItemStyle(ItemNo) != ItemStyleListMarker) return;
  GetMarkers(true);
}

void TCustomRVData::DeleteMarkerFromList(TCustomRVItemInfo* Item, bool /*Clearing*/) {
  if (!Item || Item->StyleNo != ItemStyleListMarker) return;
  GetMarkers(false);
}
