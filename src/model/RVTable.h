// Tables: one item of a document (TRVTableItemInfo, StyleNo -60) holding a grid of
// cells, each cell a document of its own (TRVTableCellData). A merged cell keeps
// RowSpan and ColSpan and the slots it covers hold no cell.
//
// Units: RVTable.cpp (grid, cells, table item), RVTableHTML.cpp (the table in HTML).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/CRVData.h"
#include "model/RVItem.h"
#include "model/RVParaStyle.h"
#include "platform/RVTypes.h"

class TRVTableItemInfo;
class TRVTableRows;
class TRVTableRow;

// A requested width: 0 = not specified, N > 0 = N pixels, -N = N percent.
using TRVHTMLLength = int32_t;

enum TRVTableState : uint8_t {
  rvtsInserted,  // the table is an item of a document
  rvtsEditMode,
  rvtsModified,
  rvtsFormatInplace,
  rvtsVerticalDraggedRule,
  rvtsDRChangeTableWidth,
  rvtsJustCreated,  // until a loader or the first insertion registers the cells' markers
  rvtsInplaceIsReformatting,
  rvtsSelExists
};
using TRVTableStates = TRVSet<TRVTableState>;

enum TRVTableBorderStyle : uint8_t {
  rvtbRaised,
  rvtbLowered,
  rvtbColor,
  rvtbRaisedColor,
  rvtbLoweredColor
};

enum TRVTableOption : uint8_t {
  rvtoEditing,
  rvtoRowSizing,
  rvtoColSizing,
  rvtoRowSelect,
  rvtoColSelect,
  rvtoNoCellSelect,
  rvtoRTFSaveCellPixelBestWidth,
  rvtoRTFAllowAutofit,
  rvtoHideGridLines,
  rvtoOverlappingCorners,
  rvtoCellBelowBorders,
  rvtoIgnoreContentWidth,
  rvtoIgnoreContentHeight
};
using TRVTableOptions = TRVSet<TRVTableOption>;

enum TRVTablePrintOption : uint8_t { rvtoHalftoneBorders, rvtoRowsSplit, rvtoWhiteBackground };
using TRVTablePrintOptions = TRVSet<TRVTablePrintOption>;

enum TRVCellVAlign : uint8_t { rvcTop, rvcMiddle, rvcBottom, rvcVDefault };

enum TRVItemBackgroundStyle : uint8_t { rvbsColor, rvbsStretched, rvbsTiled, rvbsCentered };

// Where an enumeration of a table's cells stands (GetSubRVData).
class TRVTableStoreSubRVData : public TRVStoreSubRVData {
 public:
  TRVTableStoreSubRVData(int ARow, int ACol) : Row(ARow), Col(ACol) {}
  int Row;
  int Col;
};

// ---- Cell ---------------------------------------------------------------------------------

class TRVTableCellData : public TCustomRVData {
 public:
  // A fresh cell: initial values and one empty text item of style 0, paragraph 0.
  explicit TRVTableCellData(TRVTableRow* ARow);
  ~TRVTableCellData() override;

  TRVTableRow* Row;       // the row that holds the cell
  TColor Color = clNone;  // no colour: the table's
  TRVCellVAlign VAlign = rvcVDefault;
  TRVHTMLLength BestWidth = 0;
  int32_t BestHeight = 0;  // pixels, 0 = automatic
  int32_t RowSpan = 1;
  int32_t ColSpan = 1;
  TRVBooleanRect VisibleBorders{true};
  // Background pictures are never given to cells by the import; only the style and
  // the file name are kept.
  TRVItemBackgroundStyle BackgroundStyle = rvbsColor;
  TColor BorderColor = clNone;       // no colour: the table's
  TColor BorderLightColor = clNone;  // no colour: the table's
  std::string BackgroundImageFileName;
  std::string Hint;

  // False without items; true with two or more; for one item see the class comment
  // in RVTable.cpp.
  bool HasData(bool CheckStyles);
  void AssignAttributesFrom(const TRVTableCellData& Source, bool IncludeSize, int ColDivider,
                            int RowDivider);
  TRVCellVAlign GetRealVAlign() const;
  // The table that holds the cell; none when it is detached.
  TRVTableItemInfo* GetTable() const;
  // Where the cell stands in its table's document: the table's item number (-1 when
  // the table is not an item there) and the cell's slot. False for a detached cell.
  bool GetParentInfo(int& ParentItemNo, int& CellRow, int& CellCol) const;

  void SetBestWidth(TRVHTMLLength Value) { BestWidth = Value; }
  void SetBestHeight(int32_t Value) { BestHeight = Value; }
  void SetColor(TColor Value) { Color = Value; }

  // ---- As a document ----
  TCustomRVData* GetParentData() const override;
  TRVOptions GetOptions() override;
  TRVFlags GetFlags() const override;
  // The table's GetCellColor for this cell.
  TColor GetColor() override;
  // None while the table is not an item of its document.
  TRVMarkerList* GetMarkers(bool AllowCreate) override;
  // The table and its item number in the parent document (-1 and none while the table
  // is not an item there).
  void GetParentItemInfo(int& ParentItemNo, TCustomRVItemInfo*& ParentInfo) override;
  bool SupportsPageBreaks() const { return false; }
};

// ---- Row ----------------------------------------------------------------------------------

class TRVTableRow {
 public:
  explicit TRVTableRow(TRVTableRows* ARows) : Rows(ARows) {}

  TRVTableRows* Rows;
  TRVCellVAlign VAlign = rvcTop;

  int Count() const { return static_cast<int>(Slots.size()); }
  // The cell of the slot, or none for an empty slot.
  TRVTableCellData* Get(int Index) const { return Slots[Index].get(); }
  // A fresh cell at the end / before Index.
  TRVTableCellData* Add();
  TRVTableCellData* Insert(int Index);
  // An empty slot before Index.
  void InsertEmpty(int Index);
  // Places an existing cell (or nothing) before Index / into slot Index, freeing what
  // the slot held; the cell's Row becomes this row.
  void InsertPointer(int Index, std::unique_ptr<TRVTableCellData> Cell);
  void Put(int Index, std::unique_ptr<TRVTableCellData> Cell);
  // Takes the cell out of its slot, leaving the slot empty.
  std::unique_ptr<TRVTableCellData> Extract(int Index);
  // Frees the cell of the slot (the slot stays, empty).
  void Free(int Index) { Slots[Index].reset(); }
  void Delete(int Index, int Count);
  TRVFlags GetFlags() const { return {rvflTrim, rvflMouseXYAlwaysCorrect, rvflCanUseCustomPPI}; }

 private:
  std::vector<std::unique_ptr<TRVTableCellData>> Slots;
};

// ---- Rows (the grid) ----------------------------------------------------------------------

class TRVTableRows {
 public:
  TRVTableRows(int nRows, int nCols, TCustomRVData* AMainRVData, TRVTableItemInfo* ATable);

  TCustomRVData* MainRVData;  // the document the table belongs to or is built for
  TRVTableItemInfo* Table;

  int Count() const { return static_cast<int>(List.size()); }
  TRVTableRow* Get(int Index) const { return List[Index].get(); }
  TRVTableRow* operator[](int Index) const { return List[Index].get(); }
  // Slot count of row 0, 0 without rows.
  int GetColCount() const { return List.empty() ? 0 : List[0]->Count(); }
  bool Empty() const { return List.empty() || List[0]->Count() == 0; }
  // Discards the grid and builds nRows rows of nCols fresh cells.
  void Reset(int nRows, int nCols);
  TRVTableRow* Add(int nCols);
  TRVTableRow* Insert(int Index, int nCols);

  // The cell covering slot (Row, Col) and its position; none (and -1, -1) when no
  // cell covers it.
  TRVTableCellData* GetMainCell(int Row, int Col, int& MainRow, int& MainCol) const;
  // Clamps the rectangle to the grid; false when nothing is to be merged.
  bool StartMergeCells(int TopRow, int LeftCol, int& ColSpan, int& RowSpan) const;
  // True when the rectangle may be merged (see MergeCells).
  bool CanMergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool AllowMergeRC) const;
  // Merges the rectangle into its top-left cell; true when merged. A refused merge
  // changes nothing.
  bool MergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool AllowMergeRC,
                  bool ChangeBestWidth);
  // The combined requested width of the cells of a range.
  TRVHTMLLength GetBestWidth(int TopRow, int LeftCol, int ColSpan, int RowSpan) const;
  bool IsEmptyRows(int TopRow, int Count) const;
  bool IsEmptyCols(int LeftCol, int Count) const;

  void InsertRows(int Index, int Count, int CopyIndex);
  void InsertCols(int Index, int Count, int CopyIndex);
  void DeleteRows(int Index, int Count, bool DecreaseHeight);
  void DeleteCols(int Index, int Count, bool DecreaseWidth);
  // Deletes every row whose slots are all empty, shrinking the cells that covered them;
  // false when there is none.
  bool DeleteEmptyRows();

 private:
  std::vector<std::unique_ptr<TRVTableRow>> List;
  // Per asked column, where GetMainCell found the covering cell last time.
  mutable std::vector<std::pair<int, int>> MainCellHint;
};

// ---- Table item ---------------------------------------------------------------------------

class TRVTableItemInfo : public TRVFullLineItemInfo {
 public:
  // A 1 x 1 table (the item factory's constructor).
  explicit TRVTableItemInfo(TCustomRVData* RVData);
  TRVTableItemInfo(int nRows, int nCols, TCustomRVData* MainRVData);
  ~TRVTableItemInfo() override;

  TRVTableStates TableState{rvtsJustCreated};
  int32_t MyItemNo = -1;
  TRVTableRows Rows;
  int32_t CellVSpacing = 2;
  int32_t CellHSpacing = 2;
  int32_t CellPadding = 1;
  TRVHTMLLength BestWidth = 0;
  int32_t BorderWidth = 0;
  TColor BorderColor = clWindowText;
  TColor Color = clWindow;
  int32_t CellBorderWidth = 0;
  int32_t HRuleWidth = 0;
  int32_t VRuleWidth = 0;
  TColor HRuleColor = clWindowText;
  TColor CellBorderColor = clWindowText;
  TColor VRuleColor = clWindowText;
  TRVTableBorderStyle BorderStyle = rvtbRaised;
  TRVTableBorderStyle CellBorderStyle = rvtbLowered;
  int32_t BorderHSpacing = 2;
  int32_t BorderVSpacing = 2;
  bool HOutermostRule = false;
  bool VOutermostRule = false;
  TColor CellBorderLightColor = 0x80000014;
  TColor BorderLightColor = 0x80000014;
  TRVTableOptions Options{rvtoEditing, rvtoRowSizing, rvtoColSizing, rvtoRowSelect, rvtoColSelect};
  TRVTablePrintOptions PrintOptions{rvtoHalftoneBorders, rvtoRowsSplit};
  std::string TextRowSeparator = "\r\n";
  std::string TextColSeparator = "\r\n";
  int32_t HeadingRowCount = 0;
  // Background pictures are never given to tables by the import; only the style and
  // the file name are kept.
  TRVItemBackgroundStyle BackgroundStyle = rvbsColor;
  std::string BackgroundImageFileName;  // rvespImageFileName
  TRVBooleanRect VisibleBorders{true};

  // ---- Cells ----
  TRVTableCellData* GetCells(int Row, int Col) const { return Rows[Row]->Get(Col); }
  // Copies the attributes of Value into the existing cell of the slot; nothing for an
  // empty slot.
  void SetCells(int Row, int Col, const TRVTableCellData& Value);
  void GetCellPosition(const TRVTableCellData* Cell, int& Row, int& Col) const;
  TColor GetCellColor(const TRVTableCellData* Cell);
  // The table's index in its document, -1 when it is not there.
  int GetMyItemNo();

  // ---- Property setters (mark an inserted table modified) ----
  void SetBestWidth(TRVHTMLLength Value);
  void SetColor(TColor Value);
  void SetBorderWidth(int32_t Value);
  void SetBorderColor(TColor Value);
  void SetBorderLightColor(TColor Value);
  void SetBorderStyle(TRVTableBorderStyle Value);
  void SetBorderHSpacing(int32_t Value);
  void SetBorderVSpacing(int32_t Value);
  void SetCellBorderWidth(int32_t Value);
  void SetCellBorderColorProp(TColor Value);
  void SetCellBorderLightColorProp(TColor Value);
  void SetCellBorderStyle(TRVTableBorderStyle Value);
  void SetCellHSpacing(int32_t Value);
  void SetCellVSpacing(int32_t Value);
  void SetCellPadding(int32_t Value);
  void SetHeadingRowCount(int32_t Value);
  void SetHRuleWidth(int32_t Value);
  void SetVRuleWidth(int32_t Value);
  void SetHRuleColor(TColor Value);
  void SetVRuleColor(TColor Value);

  // ---- Grid operations ----
  void MergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool AllowMergeRC);
  void InsertRows(int Index, int Count, int CopyIndex, bool Select);
  void InsertCols(int Index, int Count, int CopyIndex, bool Select);
  void DeleteRows(int Index, int Count, bool DecreaseHeight);
  void DeleteCols(int Index, int Count, bool DecreaseWidth);
  void DeleteEmptyRows();
  void DeleteEmptyCols();

  // ---- Item operations ----
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const override;
  void Inserting(TCustomRVData* RVData, TRVRawByteString& Text, bool Safe) override;
  void Inserted(TCustomRVData* RVData, int ItemNo) override;
  void BeforeLoading(TRVLoadFormat Format) override;
  void AfterLoading(TRVLoadFormat Format) override;
  TCustomRVData* GetSubRVData(std::unique_ptr<TRVStoreSubRVData>& StoreState,
                              TRVSubRVDataPos Position) override;
  bool SetExtraStrProperty(TRVExtraItemStrProperty Prop, const std::string& Value) override;
  bool GetExtraStrProperty(TRVExtraItemStrProperty Prop, std::string& Value) const override;
  // The table in HTML (RVTableHTML.cpp).
  void SaveToHTML(TRVOutputStream& Stream, TCustomRVData* RVData, int ItemNo,
                  const TRVRawByteString& Text, const std::string& Path,
                  const std::string& ImagesPrefix, int& ImageSaveNo, TColor CurrentFileColor,
                  TRVSaveOptions SaveOptions, bool UseCSS, TRVHTMLBullets* Bullets) override;

 private:
  void Changed();
  // The cell border CSS of one cell, or the default one (Cell none).
  std::string GetCellBorderCSS(const TRVTableCellData* Cell, bool CSSMode) const;
};
