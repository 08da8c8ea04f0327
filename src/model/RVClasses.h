// The item factory: makes an item object for a StyleNo, and the registry through
// which other units (tables) add item kinds.
#pragma once

#include <memory>

#include "RVItem.h"

// Makes an item of one class for a document (the class's plain constructor).
using TRVItemClass = std::unique_ptr<TCustomRVItemInfo> (*)(TCustomRVData* RVData);

// The class of text items: TRVTextItemInfo. A constant, so that documents loading at the
// same time never share a setting one of them could change.
extern const TRVItemClass RichDocTextItemClass;

// The plain constructor of an item class, as a TRVItemClass.
template <typename T>
std::unique_ptr<TCustomRVItemInfo> RVMakeItem(TCustomRVData* RVData) {
  return std::make_unique<T>(RVData);
}

// For 0 and above an item of RichDocTextItemClass; for the built-in kinds (-1, -3,
// -4, -5, -6, -10, -11, -12, and tables, -60) their class; for other negative values the registered
// class, or none. StyleNo is then set to the given value.
std::unique_ptr<TCustomRVItemInfo> CreateRichDocItem(int StyleNo, TCustomRVData* RVData);

// Adds an item kind for every document of the process; only StyleNo below -9.
// Registering a value again with the same class (tables included) is accepted; another
// class, or a value of -9 and above, raises ERichDocError. Safe beside documents loading
// in other threads.
void RegisterRichDocItemClass(int StyleNo, TRVItemClass ItemClass);
