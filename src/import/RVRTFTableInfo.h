// What the RTF import keeps about one open table while it builds it: the grid's
// column edges, the table and its one-row scratch table, and the row geometry summed
// over the rows, turned into table properties when the table ends (RVRTFTables.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/RVTable.h"

struct TTableInfo {
  // The grid's column edges in twips: column c lies between ColumnEdges[c] and
  // ColumnEdges[c + 1]. Grid columns beyond the last real one are spare.
  std::vector<int32_t> ColumnEdges;
  // RowIndex and CellIndex of the import when the table started.
  int SavedRowIndex = 0;
  int SavedCellIndex = 0;
  // The table being built; not yet an item of any document.
  std::unique_ptr<TRVTableItemInfo> Table;
  // One row whose cells receive the content of the current row, cell by cell.
  std::unique_ptr<TRVTableItemInfo> RowTable;
  // Sums over rows, twips. Kept in 64 bits: row words can carry any 32-bit value.
  int64_t TopSpacingTw = 0;     // top cell spacing of the first row
  int64_t BottomSpacingTw = 0;  // bottom cell spacing of the last row that used one
  int64_t VSpacingSumTw = 0;    // vertical spacings between rows
  int64_t HSpacingSumTw = 0;    // each row's left plus right spacing
  int64_t PaddingSumTw = 0;     // row paddings in use
  int64_t PaddingCount = 0;     // four per row
  // Preferred width: twips when positive, fiftieths of a percent when negative,
  // pixels when ExactSizes.
  int32_t TableWidth = 0;
  int64_t TableBorderWidthSumTw = 0;
  int64_t TableBorderCount = 0;  // row border sides that have a line
  int64_t CellBorderWidthSumTw = 0;
  int64_t CellBorderCount = 0;  // cell border sides that have a line
  bool UseHSpacing = false;     // some row had a positive left or right spacing in use
  bool UseVSpacing = false;     // some row had a positive top or bottom spacing in use
  bool HasCellWidths = false;   // some cell had a preferred width
  bool CellBordersSameColour = true;
  bool ExactSizes = false;  // some row carried exact pixel sizes
  // Set at every row end; cleared when an item lands in a scratch cell of the
  // innermost table (content after the last row end).
  bool RowClosed = false;
};
