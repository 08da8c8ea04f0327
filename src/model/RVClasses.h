// The item factory: makes an item object for a StyleNo, and the registry through
// which other units (tables) add item kinds.
#pragma once

#include <memory>

#include "RVItem.h"

// Makes an item of one class for a document (the class's plain constructor).
using TRVItemClass = std::unique_ptr<TCustomRVItemInfo> (*)(TCustomRVData* RVData);

// The class of text items (TRVTextItemInfo unless an application replaces it).
extern TRVItemClass RichDocTextItemClass;

// The plain constructor of an item class, as a TRVItemClass.
template <typename T>
std::unique_ptr<TCustomRVItemInfo> RVMakeItem(TCustomRVData* RVData) {
  return std::make_unique<T>(RVData);
}

// For 0 and above an item of RichDocTextItemClass; for the built-in kinds (-1, -3,
// -4, -5, -6, -10, -11, -12) their class; for other negative values the registered
// class, or none. StyleNo is then set to the given value.
std::unique_ptr<TCustomRVItemInfo> CreateRichDocItem(int StyleNo, TCustomRVData* RVData);

// Adds an item kind; only StyleNo below -9. Registering a value again with the same
// class is accepted; another class, or a value of -9 and above, raises ERichDocError.
void RegisterRichDocItemClass(int StyleNo, TRVItemClass ItemClass);
