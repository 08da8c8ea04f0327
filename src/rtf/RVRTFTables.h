// Row and cell definitions of RTF tables as the reader keeps them: the current row's
// geometry, borders, padding and spacing, and one record per cell defined by \cellx.
// The owner reads them through RTFState.GetRowProps() when a row ends.
//
// A row's definition is copied into every group opened inside the table, so the cell
// list shares its cells between copies and copies a cell only when a word changes it:
// opening a group costs the same whatever the number of cells.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rtf/RVRTFTypes.h"

enum TRVRTFCellMerge : uint8_t { rtf_cm_None, rtf_cm_First, rtf_cm_Merged };

enum TRVRTFVAlign : uint8_t { rtf_val_Top, rtf_val_Bottom, rtf_val_Center };

// One cell of the row definition; the cell words before a \cellx describe it.
class TRVRTFCellProperties {
 public:
  TRVRTFCellProperties() = default;
  // Every field but WidthInPercent to its reset value.
  void Reset();
  // Copies every field but WidthInPercent.
  void Assign(const TRVRTFCellProperties& Source);
  // Blends the shading into the background colour (run by the row's Finalize).
  void Finalize();

  TRVRTFCellMerge MergeAcross = rtf_cm_None;  // \clmgf \clmrg
  TRVRTFCellMerge MergeDown = rtf_cm_None;    // \clvmgf \clvmrg
  // \clftsWidth2; false in a new cell and in every copy, kept by Reset. Read it
  // through TRVRTFCellPropsList::IsWidthInPercent: a copied list clears it there
  // without touching the cells it shares.
  bool WidthInPercent = false;
  int32_t PreferredWidth = 0;                // \clwWidth, \richdoccbw; negative: 1/50 percent
  TColor BackgroundColor = clNone;           // \clcbpat
  TRVRTFVAlign VerticalAlign = rtf_val_Top;  // \clvertalt \clvertalb \clvertalc
  TRVRTFParaBorder Border;                   // border words after \clbrdrX
  TRVRTFSide ActiveSide = rtf_side_Left;     // \clbrdrl \clbrdrt \clbrdrr \clbrdrb
  int32_t RightEdgeTw = 0;                   // \cellx
  TColor PatternColor = 0;                   // \clcfpat
  int32_t ShadingAmount = 0;                 // \clshdng, 1/100 percent
  int32_t PreferredHeight = 0;               // \richdoccbh
};

// The cells of a row definition, in \cellx order. Copies share cells until changed:
// the cells form a stack of shared nodes (words only ever change, add or drop the last
// cell), so copying a list, and changing its last cell, costs the same for any row.
class TRVRTFCellPropsList {
 public:
  TRVRTFCellPropsList() = default;
  int Count() const { return Top ? Top->Count : 0; }
  const TRVRTFCellProperties* Get(int Index) const;
  // The cell, made private to this list first, for a change (0 <= Index < Count()).
  TRVRTFCellProperties* GetForChange(int Index);
  // Every cell, in order, made private to this list first, for a change.
  const std::vector<TRVRTFCellProperties*>& GetAllForChange();
  // Appends a new reset cell and answers it.
  TRVRTFCellProperties* AddNew();
  // Replaces the content with copies of Source's cells (WidthInPercent cleared).
  void AssignItems(const TRVRTFCellPropsList& Source);
  // Every cell counts as WidthInPercent false, as in a copied list.
  void ClearWidthInPercent();
  void DeleteLast();
  void Clear();
  bool IsWidthInPercent(int Index) const;
  void SetWidthInPercent(int Index, bool Value);

 private:
  struct TNode {
    TNode(std::shared_ptr<TNode> prev, std::shared_ptr<TRVRTFCellProperties> cell, int count)
        : Prev(std::move(prev)), Cell(std::move(cell)), Count(count) {}
    // Frees a chain of nodes without one nested destructor call per cell.
    ~TNode();
    std::shared_ptr<TNode> Prev;
    std::shared_ptr<TRVRTFCellProperties> Cell;
    int Count;  // cells up to and including this one
  };
  std::shared_ptr<TNode> Top;
  // Cells below this index count as WidthInPercent false whatever they hold: copying
  // a list clears the flag of every cell without copying the cells.
  int FirstPercentFlag = 0;
  // The cells by index, rebuilt on the first read after a change.
  uint64_t Version = 0;
  mutable uint64_t CacheVersion = ~uint64_t{0};
  mutable std::vector<TRVRTFCellProperties*> Cache;
  const std::vector<TRVRTFCellProperties*>& Cells() const;
};

// The current row definition. Reset by \trowd; follows groups (Assign), except
// WidthInPercent and HeaderRow, which a closing group leaves as they are.
class TRVRTFRowProperties {
 public:
  TRVRTFRowProperties() { Reset(); }
  // \trowd: every field to its reset value, the border sides reset, one new open cell.
  void Reset();
  void Assign(const TRVRTFRowProperties& Source);
  // Run by \row: drops the open cell left by the last \cellx and finalizes the cells.
  void Finalize();

  // The last cell of CellList, or none when the list is empty.
  const TRVRTFCellProperties* GetLastCellProp() const;
  // The cell the cell words describe: the last one, made private for a change. A row
  // left without cells (\trowd\row) gets a new open cell first, as after \trowd.
  TRVRTFCellProperties* GetOpenCellForChange();

  int32_t GetPaddingTw(TRVRTFSide Side) const { return PaddingTw[Side & 3]; }
  bool GetUsePadding(TRVRTFSide Side) const { return UsePadding[Side & 3]; }
  int32_t GetSpacingTw(TRVRTFSide Side) const { return SpacingTw[Side & 3]; }
  bool GetUseSpacing(TRVRTFSide Side) const { return UseSpacing[Side & 3]; }

  bool WidthInPercent = false;            // \trftsWidth2; not restored by a closing group
  bool HeaderRow = false;                 // \trhdr; not restored by a closing group
  int32_t CellGapTw = 0;                  // \trgaph
  int32_t RowLeftTw = 0;                  // \trleft
  int32_t RowHeightTw = 0;                // \trrh
  int32_t PreferredWidth = 0;             // \trwWidth, \richdoctbw; negative: 1/50 percent
  TRVRTFParaBorder Border;                // border words after \trbrdrX
  TRVRTFSide ActiveSide = rtf_side_Left;  // \trbrdrl \trbrdrt \trbrdrr \trbrdrb
  TRVRTFCellPropsList CellList;
  bool CellsNeedFinalize = true;
  bool LastCellOpen = true;    // the last cell was appended by \cellx (or \trowd)
  bool HasExactSizes = false;  // \richdoccbw \richdoccbh \richdoctbw

  // Indexed by TRVRTFSide.
  int32_t PaddingTw[4] = {0, 0, 0, 0};                // \trpaddl \trpaddt \trpaddr \trpaddb
  bool UsePadding[4] = {false, false, false, false};  // \trpaddfX3
  int32_t SpacingTw[4] = {0, 0, 0, 0};                // \trspdl \trspdt \trspdr \trspdb
  bool UseSpacing[4] = {false, false, false, false};  // \trspdfX3
};
