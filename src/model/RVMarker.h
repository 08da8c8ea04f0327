// List markers: the item that starts a list paragraph, the marker list of a document
// tree and the numbering computed over it, and the list tags markers write into a page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/RVItem.h"
#include "model/RVListStyle.h"

class TRVMarkerList;

// Level Level of list style ListNo (its last level when Level is beyond the levels);
// none for a negative ListNo, a ListNo beyond the list styles or a style without levels.
TRVListLevel* RVGetLevelInfo(const TRVStyle* RVStyle, int ListNo, int Level);

// The number text of n in a list type: decimal, bijective base-26 letters, Roman
// numerals ("?" for n <= 0); empty for the types without numbers.
std::string RVGetMarkerNumberText(int n, TRVListType ListType);

// Fills a marker format string: "%s" takes the next argument, "%N:s" argument N (the
// next "%s" then takes N + 1), "%%" is a percent sign. Arguments beyond Args are empty.
// A placeholder of another kind is kept as written.
std::string RVFormatMarkerString(const std::string& Format, const std::vector<std::string>& Args);

// The list marker item (StyleNo ItemStyleListMarker): names a list style and a level;
// its number (Counter) and text (DisplayString) come from the marker list.
class TRVMarkerItemInfo : public TRVRectItemInfo {
 public:
  // The item factory's constructor: Counter 1, not in a list, starts a paragraph.
  explicit TRVMarkerItemInfo(TCustomRVData* RVData);
  TRVMarkerItemInfo(TCustomRVData* RVData, int ListNo, int Level, int StartFrom, bool Reset);
  ~TRVMarkerItemInfo() override;

  // Display sizes; filled only by formatting.
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Descent = 0;
  int32_t OverhangLeft = 0;
  int32_t IndexInList = -1;  // cached position in the marker list
  int32_t ListNo = 0;        // list style; negative: no list
  int32_t Level = 0;         // 0 = outermost
  int32_t Counter = 1;
  bool Reset = false;  // numbering restarts here at StartFrom
  int32_t StartFrom = 0;
  std::string DisplayString;
  bool NoHTMLImageSize = false;

  // The level of the marker's list; none without a list (see RVGetLevelInfo).
  TRVListLevel* GetLevelInfo(const TRVStyle* RVStyle) const;
  // Level Level of the marker's list, without the negative-list test.
  TRVListLevel* GetLevelInfoEx(const TRVStyle* RVStyle, int Level) const;
  // Position in List (-1 without a list or when absent); refreshes IndexInList.
  int GetIndexInList(TRVMarkerList* List);
  // The marker list this marker is registered in, or none.
  TRVMarkerList* GetList() const { return FList; }
  // Sets DisplayString for the marker at Index of List.
  void CalcDisplayString(const TRVStyle* RVStyle, TRVMarkerList* List, int Index);

  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const override;
  // ListNo, Level, StartFrom, Reset and NoHTMLImageSize (not Counter or the text).
  void Assign(const TCustomRVItemInfo& Source) override;
  bool SetExtraIntProperty(TRVExtraItemProperty Prop, int32_t Value) override;
  bool GetExtraIntProperty(TRVExtraItemProperty Prop, int32_t& Value) const override;

  // ---- HTML (RVMarkerHTML.cpp) ----
  // Nothing: the list elements carry the numbers (markers as text are not supported).
  void SaveToHTML(TRVOutputStream& Stream, TCustomRVData* RVData, int ItemNo,
                  const TRVRawByteString& Text, const std::string& Path,
                  const std::string& ImagesPrefix, int& ImageSaveNo, TColor CurrentFileColor,
                  TRVSaveOptions SaveOptions, bool UseCSS, TRVHTMLBullets* Bullets) override;
  // Closes the list elements of this marker's list from OldLevelNo down to NewLevelNo
  // and opens them up to NewLevelNo (-1: none open); a line end when the level changed.
  void HTMLOpenOrCloseTags(TRVOutputStream& Stream, int OldLevelNo, int NewLevelNo,
                           const TRVStyle* RVStyle, bool UseCSS) const;
  // Adjusts the open list elements for this marker, given the marker whose list item
  // was open before (or none).
  void SaveHTMLSpecial(TRVOutputStream& Stream, const TRVMarkerItemInfo* Prev,
                       const TRVStyle* RVStyle, bool UseCSS) const;
  // The extra style attribute of the marker's li element, or empty.
  std::string GetLICSS(TCustomRVData* RVData, int ItemNo, const std::string& Path,
                       const std::string& ImagesPrefix, int& ImageSaveNo, TColor CurrentFileColor,
                       TRVSaveOptions Options, TRVHTMLBullets* Bullets) const;

 private:
  friend class TRVMarkerList;
  TRVMarkerList* FList = nullptr;  // the list this marker is registered in
  // Index in FList of the parent marker (-1: none); see TRVMarkerList::ParentCacheValid.
  int FParentIndex = -1;
};

// The markers of a document tree in document order. Refers to the markers; never owns
// them. A marker freed while registered leaves the list on its own.
class TRVMarkerList {
 public:
  TRVMarkerList() = default;
  ~TRVMarkerList();
  TRVMarkerList(const TRVMarkerList&) = delete;
  TRVMarkerList& operator=(const TRVMarkerList&) = delete;

  int Count() const { return static_cast<int>(Items.size()); }
  TRVMarkerItemInfo* Get(int Index) const { return Items[static_cast<size_t>(Index)]; }
  // Index of Marker, -1 when absent.
  int IndexOf(const TRVMarkerItemInfo* Marker) const;
  // Inserts Marker right after Previous (first when Previous is none or absent);
  // answers the new index.
  int InsertAfter(TRVMarkerItemInfo* Marker, TRVMarkerItemInfo* Previous);
  // Removes the marker at Index (no renumbering).
  void Delete(int Index);
  // Counters and texts of the markers of the list of the marker at StartIndex, from
  // there to the end.
  void RecalcCounters(int StartIndex, const TRVStyle* RVStyle);
  void RecalcDisplayStrings(const TRVStyle* RVStyle);
  // The nearest marker before Index of the same list style as Marker (the marker at
  // Index when Marker is none) and a smaller level; continues in PrevMarkerList.
  bool FindParentMarker(int Index, const TRVMarkerItemInfo* Marker, TRVMarkerList*& ParentList,
                        int& ParentIndex);

  TRVMarkerList* PrevMarkerList = nullptr;  // a list that logically precedes this one

  // Index of the parent of the marker at Index within this list (the nearest marker
  // before it of the same list style and a smaller level), -1 when there is none here.
  int ParentIndexInList(int Index) const;

 private:
  std::vector<TRVMarkerItemInfo*> Items;
  // The markers below this index have a valid FParentIndex. A long run of sub-items
  // under one parent would otherwise make every display string search back to the
  // parent; markers change only at or after the index a renumbering starts from.
  int ParentCacheValid = 0;
  void UpdateParentCache(int From);
};
