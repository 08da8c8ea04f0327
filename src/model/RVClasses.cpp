#include "RVClasses.h"

#include <map>

#include "RVError.h"
#include "RVMarker.h"
#include "RVTable.h"

TRVItemClass RichDocTextItemClass = &RVMakeItem<TRVTextItemInfo>;

namespace {

// Item kinds added by other units. Made on first use so that units registering during
// start-up find it whatever the order of initialisation. Tables are there from the
// start: a static registration in a library unit that nothing else refers to would be
// dropped by the linker.
std::map<int, TRVItemClass>& Registry() {
  static std::map<int, TRVItemClass> registry{{ItemStyleTable, &RVMakeItem<TRVTableItemInfo>}};
  return registry;
}

}  // namespace

std::unique_ptr<TCustomRVItemInfo> CreateRichDocItem(int StyleNo, TCustomRVData* RVData) {
  std::unique_ptr<TCustomRVItemInfo> Item;
  if (StyleNo >= 0) {
    Item = RichDocTextItemClass(RVData);
  } else {
    switch (StyleNo) {
      case ItemStyleTab:
        Item = std::make_unique<TRVTabItemInfo>(RVData);
        break;
      case ItemStyleHotPicture:
        Item = std::make_unique<TRVHotGraphicItemInfo>(RVData);
        break;
      case ItemStyleBullet:
        Item = std::make_unique<TRVBulletItemInfo>(RVData);
        break;
      case ItemStyleControl:
        Item = std::make_unique<TRVControlItemInfo>(RVData);
        break;
      case ItemStyleHotspot:
        Item = std::make_unique<TRVHotspotItemInfo>(RVData);
        break;
      case ItemStylePicture:
        Item = std::make_unique<TRVGraphicItemInfo>(RVData);
        break;
      case ItemStyleBreak:
        Item = std::make_unique<TRVBreakItemInfo>(RVData);
        break;
      case ItemStyleListMarker:
        Item = std::make_unique<TRVMarkerItemInfo>(RVData);
        break;
      default: {
        auto It = Registry().find(StyleNo);
        if (It == Registry().end()) return nullptr;
        Item = It->second(RVData);
      }
    }
  }
  if (Item) Item->StyleNo = StyleNo;
  return Item;
}

void RegisterRichDocItemClass(int StyleNo, TRVItemClass ItemClass) {
  if (StyleNo < -9) {
    auto [It, Inserted] = Registry().emplace(StyleNo, ItemClass);
    if (Inserted || It->second == ItemClass) return;
  }
  throw ERichDocError("Can't register RichDoc item type - this StyleNo is already registered");
}
