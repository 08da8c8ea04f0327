#include "RVClasses.h"

#include <map>
#include <mutex>
#include <shared_mutex>

#include "RVError.h"
#include "RVMarker.h"
#include "RVTable.h"

const TRVItemClass RichDocTextItemClass = &RVMakeItem<TRVTextItemInfo>;

namespace {

const TRVItemClass TableItemClass = &RVMakeItem<TRVTableItemInfo>;

// Item kinds added by an application, shared by every document of the process. Made on
// first use so that units registering during start-up find it whatever the order of
// initialisation. Tables are not in it: they are built in, so a conversion of the
// filter never reads it; the lock guards an application that registers while
// documents load in other threads.
struct TRegistry {
  std::shared_mutex Lock;
  std::map<int, TRVItemClass> Classes;
};

TRegistry& Registry() {
  static TRegistry registry;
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
      case ItemStyleTable:
        Item = TableItemClass(RVData);
        break;
      default: {
        TRVItemClass Class = nullptr;
        {
          TRegistry& R = Registry();
          std::shared_lock Reading(R.Lock);
          auto It = R.Classes.find(StyleNo);
          if (It != R.Classes.end()) Class = It->second;
        }
        if (!Class) return nullptr;
        Item = Class(RVData);
      }
    }
  }
  if (Item) Item->StyleNo = StyleNo;
  return Item;
}

void RegisterRichDocItemClass(int StyleNo, TRVItemClass ItemClass) {
  if (StyleNo == ItemStyleTable) {
    if (ItemClass == TableItemClass) return;
  } else if (StyleNo < -9) {
    TRegistry& R = Registry();
    std::unique_lock Writing(R.Lock);
    auto [It, Inserted] = R.Classes.emplace(StyleNo, ItemClass);
    if (Inserted || It->second == ItemClass) return;
  }
  throw ERichDocError("Can't register RichDoc item type - this StyleNo is already registered");
}
