// The table item, its grid of rows and cell slots, and cells as documents.
//
// The grid is a list of rows, each a list of slots owning a cell or nothing. A cell at
// (r, c) with RowSpan R and ColSpan C covers rows r .. r+R-1 and columns c .. c+C-1;
// the other slots of that rectangle are empty. Every slot is a cell or covered by
// exactly one cell.
#include "model/RVTable.h"

#include <algorithm>
#include <utility>

#include "model/RVClasses.h"
#include "model/RVError.h"
#include "model/RVStyle.h"

namespace {

constexpr const char* kBadIndex = "Invalid row or column index";
constexpr const char* kBadMerge = "Parameters for cell merging are not correct";

// Scales a size by Part / Whole, truncating toward zero.
int32_t Scale(int32_t Value, int Part, int Whole) {
  if (Whole == 0) return Value;
  return static_cast<int32_t>(static_cast<int64_t>(Value) * Part / Whole);
}

}  // namespace

// ---- TRVTableCellData ---------------------------------------------------------------------

TRVTableCellData::TRVTableCellData(TRVTableRow* ARow) : Row(ARow) {
  AddNL("", 0, 0);
}

// Items are freed with the list; the table's document is not asked from here, as it
// may already be gone when a scratch table of a failed load is freed.
TRVTableCellData::~TRVTableCellData() = default;

// One item: with CheckStyles false, data unless it is a text item with empty text;
// with CheckStyles true, no data only in the state of a fresh cell (actual text style
// 0, paragraph style 0, empty text).
bool TRVTableCellData::HasData(bool CheckStyles) {
  const int Count = GetItemCount();
  if (Count == 0) return false;
  if (Count > 1) return true;
  const TCustomRVItemInfo* Item = GetItem(0);
  const bool EmptyText = GetItemText(0).empty();
  if (!CheckStyles) return !(Item->StyleNo >= 0 && EmptyText);
  return !(GetActualStyle(Item) == 0 && Item->ParaNo == 0 && EmptyText);
}

void TRVTableCellData::AssignAttributesFrom(const TRVTableCellData& Source, bool IncludeSize,
                                            int ColDivider, int RowDivider) {
  Color = Source.Color;
  BorderColor = Source.BorderColor;
  BorderLightColor = Source.BorderLightColor;
  VisibleBorders = Source.VisibleBorders;
  VAlign = Source.VAlign;
  BackgroundStyle = Source.BackgroundStyle;
  BackgroundImageFileName = Source.BackgroundImageFileName;
  Hint = Source.Hint;
  if (IncludeSize) {
    BestWidth = ColDivider != 0 ? Source.BestWidth / ColDivider : Source.BestWidth;
    BestHeight = RowDivider != 0 ? Source.BestHeight / RowDivider : Source.BestHeight;
  }
}

TRVCellVAlign TRVTableCellData::GetRealVAlign() const {
  if (VAlign != rvcVDefault) return VAlign;
  if (Row != nullptr && Row->VAlign != rvcVDefault) return Row->VAlign;
  return rvcMiddle;
}

TRVTableItemInfo* TRVTableCellData::GetTable() const {
  return Row != nullptr && Row->Rows != nullptr ? Row->Rows->Table : nullptr;
}

bool TRVTableCellData::GetParentInfo(int& ParentItemNo, int& CellRow, int& CellCol) const {
  ParentItemNo = -1;
  CellRow = CellCol = -1;
  TRVTableItemInfo* Table = GetTable();
  if (Table == nullptr) return false;
  Table->GetCellPosition(this, CellRow, CellCol);
  ParentItemNo = Table->GetMyItemNo();
  return CellRow >= 0;
}

TCustomRVData* TRVTableCellData::GetParentData() const {
  return Row != nullptr && Row->Rows != nullptr ? Row->Rows->MainRVData : nullptr;
}

TRVOptions TRVTableCellData::GetOptions() {
  return TCustomRVData::GetOptions().Exclude(rvoClientTextWidth);
}

TRVFlags TRVTableCellData::GetFlags() const {
  return Row != nullptr ? Row->GetFlags() : TRVFlags{};
}

TColor TRVTableCellData::GetColor() {
  TRVTableItemInfo* Table = GetTable();
  return Table != nullptr ? Table->GetCellColor(this) : Color;
}

TRVMarkerList* TRVTableCellData::GetMarkers(bool AllowCreate) {
  TRVTableItemInfo* Table = GetTable();
  if (Table == nullptr || Table->GetMyItemNo() < 0) return nullptr;
  return TCustomRVData::GetMarkers(AllowCreate);
}

void TRVTableCellData::GetParentItemInfo(int& ParentItemNo, TCustomRVItemInfo*& ParentInfo) {
  ParentItemNo = -1;
  ParentInfo = nullptr;
  TRVTableItemInfo* Table = GetTable();
  if (Table == nullptr) return;
  ParentItemNo = Table->GetMyItemNo();
  if (ParentItemNo >= 0) ParentInfo = Table;
}

// ---- TRVTableRow --------------------------------------------------------------------------

TRVTableCellData* TRVTableRow::Add() {
  return Insert(Count());
}

TRVTableCellData* TRVTableRow::Insert(int Index) {
  auto Cell = std::make_unique<TRVTableCellData>(this);
  TRVTableCellData* Raw = Cell.get();
  Slots.insert(Slots.begin() + Index, std::move(Cell));
  return Raw;
}

void TRVTableRow::InsertEmpty(int Index) {
  Slots.insert(Slots.begin() + Index, nullptr);
}

void TRVTableRow::InsertPointer(int Index, std::unique_ptr<TRVTableCellData> Cell) {
  if (Cell) Cell->Row = this;
  Slots.insert(Slots.begin() + Index, std::move(Cell));
}

void TRVTableRow::Put(int Index, std::unique_ptr<TRVTableCellData> Cell) {
  if (Cell) Cell->Row = this;
  Slots[Index] = std::move(Cell);
}

std::unique_ptr<TRVTableCellData> TRVTableRow::Extract(int Index) {
  return std::move(Slots[Index]);
}

void TRVTableRow::Delete(int Index, int Count) {
  Slots.erase(Slots.begin() + Index, Slots.begin() + Index + Count);
}

// ---- TRVTableRows -------------------------------------------------------------------------

TRVTableRows::TRVTableRows(int nRows, int nCols, TCustomRVData* AMainRVData,
                           TRVTableItemInfo* ATable)
    : MainRVData(AMainRVData), Table(ATable) {
  Reset(nRows, nCols);
}

void TRVTableRows::Reset(int nRows, int nCols) {
  List.clear();
  for (int r = 0; r < nRows; r++) Add(nCols);
}

TRVTableRow* TRVTableRows::Add(int nCols) {
  return Insert(Count(), nCols);
}

TRVTableRow* TRVTableRows::Insert(int Index, int nCols) {
  auto Row = std::make_unique<TRVTableRow>(this);
  TRVTableRow* Raw = Row.get();
  List.insert(List.begin() + Index, std::move(Row));
  for (int c = 0; c < nCols; c++) Raw->Add();
  return Raw;
}

// The answer for a column is remembered: the cell found last time is checked first, so
// asking row after row down a tall merged cell costs the same for every row. A
// remembered position is only a guess: it counts when the slot there holds a cell that
// covers the asked slot (the covering cell is unique), whatever changed in between.
TRVTableCellData* TRVTableRows::GetMainCell(int Row, int Col, int& MainRow, int& MainCol) const {
  MainRow = MainCol = -1;
  if (Row < 0 || Row >= Count() || Col < 0 || Col >= List[Row]->Count()) return nullptr;
  if (TRVTableCellData* Cell = List[Row]->Get(Col)) {
    MainRow = Row;
    MainCol = Col;
    return Cell;
  }
  auto Covers = [&](int r, int c) -> TRVTableCellData* {
    if (r < 0 || r > Row || c < 0 || c > Col || c >= List[r]->Count()) return nullptr;
    TRVTableCellData* Cell = List[r]->Get(c);
    if (Cell != nullptr && Col - c < Cell->ColSpan && Row - r < Cell->RowSpan) return Cell;
    return nullptr;
  };
  if (static_cast<size_t>(Col) < MainCellHint.size()) {
    const auto [hr, hc] = MainCellHint[Col];
    if (TRVTableCellData* Cell = Covers(hr, hc)) {
      MainRow = hr;
      MainCol = hc;
      return Cell;
    }
  }
  for (int r = Row; r >= 0; r--) {
    const TRVTableRow& R = *List[r];
    int c = std::min(Col, R.Count() - 1);
    while (c > 0 && R.Get(c) == nullptr) c--;
    if (TRVTableCellData* Cell = Covers(r, c)) {
      MainRow = r;
      MainCol = c;
      if (MainCellHint.size() <= static_cast<size_t>(Col)) MainCellHint.resize(Col + 1, {-1, -1});
      MainCellHint[Col] = {r, c};
      return Cell;
    }
  }
  return nullptr;
}

bool TRVTableRows::StartMergeCells(int TopRow, int LeftCol, int& ColSpan, int& RowSpan) const {
  RowSpan = std::min(RowSpan, Count() - TopRow);
  const int RowSlots = TopRow >= 0 && TopRow < Count() ? List[TopRow]->Count() : 0;
  ColSpan = std::min(ColSpan, RowSlots - LeftCol);
  if (ColSpan <= 1 && RowSpan <= 1) return false;
  if (ColSpan <= 0 || RowSpan <= 0 || TopRow < 0 || LeftCol < 0) throw ERichDocError(kBadMerge);
  const TRVTableCellData* Cell = List[TopRow]->Get(LeftCol);
  if (Cell == nullptr) return false;
  return !(Cell->RowSpan >= RowSpan && Cell->ColSpan >= ColSpan);
}

// Every slot of the rectangle must belong to a cell lying wholly inside it, and at
// least one cell besides the top-left one must be there. Without AllowMergeRC the
// merge must also not leave a row or column made only of empty slots.
//
// The rows that the top-left cell covers over the whole width are not scanned again:
// growing a cell downwards one row at a time stays linear in the rows it gains.
bool TRVTableRows::CanMergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan,
                                 bool AllowMergeRC) const {
  const int Bottom = TopRow + RowSpan, Right = LeftCol + ColSpan;
  const TRVTableCellData* TopLeft = List[TopRow]->Get(LeftCol);
  if (TopLeft == nullptr) return false;
  if (TopRow + TopLeft->RowSpan > Bottom || LeftCol + TopLeft->ColSpan > Right) return false;
  int FirstRow = TopRow;
  int FirstRowStart = LeftCol + TopLeft->ColSpan;
  if (TopLeft->ColSpan == ColSpan) {
    FirstRow = TopRow + TopLeft->RowSpan;
    FirstRowStart = LeftCol;
  }
  bool Other = false;
  for (int r = FirstRow; r < Bottom; r++) {
    const TRVTableRow& R = *List[r];
    int c = r == FirstRow ? FirstRowStart : LeftCol;
    // Slots of the top-left cell in its rows.
    if (r < TopRow + TopLeft->RowSpan && c == LeftCol) c = LeftCol + TopLeft->ColSpan;
    while (c < Right) {
      const TRVTableCellData* Cell = R.Get(c);
      if (Cell != nullptr) {
        if (r + Cell->RowSpan > Bottom || c + Cell->ColSpan > Right) return false;
        Other = true;
        c += Cell->ColSpan;
        continue;
      }
      // A covered slot: its cell must start inside the rectangle. Only slots of the
      // top row and the left column can be covered from outside.
      if (r == TopRow || c == LeftCol) {
        int mr, mc;
        if (GetMainCell(r, c, mr, mc) == nullptr || mr < TopRow || mc < LeftCol) return false;
      }
      c++;
    }
  }
  if (!Other) return false;
  if (!AllowMergeRC) {
    for (int r = TopRow + 1; r < Bottom; r++) {
      bool AllEmpty = true;
      for (int c = 0; c < List[r]->Count() && AllEmpty; c++)
        if ((c < LeftCol || c >= Right) && List[r]->Get(c) != nullptr) AllEmpty = false;
      if (AllEmpty) return false;
    }
    for (int c = LeftCol + 1; c < Right; c++) {
      bool AllEmpty = true;
      for (int r = 0; r < Count() && AllEmpty; r++)
        if ((r < TopRow || r >= Bottom) && List[r]->Get(c) != nullptr) AllEmpty = false;
      if (AllEmpty) return false;
    }
  }
  return true;
}

bool TRVTableRows::MergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool AllowMergeRC,
                              bool ChangeBestWidth) {
  if (!StartMergeCells(TopRow, LeftCol, ColSpan, RowSpan)) return false;
  // A refused merge is signalled by the platform's warning beep, which this
  // platform does not have.
  if (!CanMergeCells(TopRow, LeftCol, ColSpan, RowSpan, AllowMergeRC)) return false;
  TRVTableCellData* TopLeft = List[TopRow]->Get(LeftCol);
  if (ChangeBestWidth) TopLeft->BestWidth = GetBestWidth(TopRow, LeftCol, ColSpan, RowSpan);
  const int Bottom = TopRow + RowSpan, Right = LeftCol + ColSpan;
  // The slots the top-left cell already covers are empty; skip them.
  const int TLBottom = TopRow + TopLeft->RowSpan, TLRight = LeftCol + TopLeft->ColSpan;
  for (int r = (TopLeft->ColSpan == ColSpan ? TLBottom : TopRow); r < Bottom; r++) {
    TRVTableRow& R = *List[r];
    for (int c = (r < TLBottom ? TLRight : LeftCol); c < Right; c++) {
      TRVTableCellData* Cell = R.Get(c);
      if (Cell == nullptr) continue;
      if (Cell->HasData(false)) TopLeft->DrainFrom(*Cell);
      R.Free(c);
    }
  }
  TopLeft->RowSpan = RowSpan;
  TopLeft->ColSpan = ColSpan;
  return true;
}

// Within a row: pixels add up while the sum is not a percentage, a percentage replaces
// pixels and adds to a percentage, 0 is skipped. Across rows: a percentage beats
// pixels, the larger percentage and the larger pixel sum win.
TRVHTMLLength TRVTableRows::GetBestWidth(int TopRow, int LeftCol, int ColSpan, int RowSpan) const {
  int64_t Result = 0;
  for (int r = std::max(TopRow, 0); r < std::min(TopRow + RowSpan, Count()); r++) {
    const TRVTableRow& R = *List[r];
    int64_t Sum = 0;
    for (int c = std::max(LeftCol, 0); c < std::min(LeftCol + ColSpan, R.Count()); c++) {
      const TRVTableCellData* Cell = R.Get(c);
      if (Cell == nullptr || Cell->BestWidth == 0) continue;
      if (Cell->BestWidth > 0) {
        if (Sum >= 0) Sum += Cell->BestWidth;
      } else if (Sum > 0) {
        Sum = Cell->BestWidth;
      } else {
        Sum += Cell->BestWidth;
      }
    }
    if (Sum < 0) {
      if (Result >= 0 || Sum < Result) Result = Sum;
    } else if (Sum > 0 && Result >= 0 && Sum > Result) {
      Result = Sum;
    }
  }
  return static_cast<TRVHTMLLength>(std::clamp<int64_t>(Result, INT32_MIN, INT32_MAX));
}

bool TRVTableRows::IsEmptyRows(int TopRow, int RowCount) const {
  for (int r = TopRow; r < TopRow + RowCount; r++)
    for (int c = 0; c < List[r]->Count(); c++)
      if (List[r]->Get(c) != nullptr) return false;
  return true;
}

// Deleting an empty row one at a time from the bottom takes one row from each cell that
// covered it; all empty rows are taken out in one pass with the same result. An empty
// row starts no cell, so taking it out of the list is all that is left once the spans
// are shrunk.
bool TRVTableRows::DeleteEmptyRows() {
  const int RowCount = Count();
  std::vector<int> EmptyBefore(static_cast<size_t>(RowCount) + 1, 0);
  for (int r = 0; r < RowCount; r++)
    EmptyBefore[r + 1] = EmptyBefore[r] + (IsEmptyRows(r, 1) ? 1 : 0);
  if (EmptyBefore[RowCount] == 0) return false;
  for (int r = 0; r < RowCount; r++)
    for (int c = 0; c < List[r]->Count(); c++)
      if (TRVTableCellData* Cell = List[r]->Get(c)) {
        const int End = std::min(r + Cell->RowSpan, RowCount);
        Cell->RowSpan -= EmptyBefore[End] - EmptyBefore[r];
      }
  int Kept = 0;
  for (int r = 0; r < RowCount; r++)
    if (EmptyBefore[r + 1] == EmptyBefore[r]) List[Kept++] = std::move(List[r]);
  List.resize(static_cast<size_t>(Kept));
  MainCellHint.clear();
  return true;
}

bool TRVTableRows::IsEmptyCols(int LeftCol, int ColCount) const {
  for (int r = 0; r < Count(); r++)
    for (int c = LeftCol; c < LeftCol + ColCount; c++)
      if (List[r]->Get(c) != nullptr) return false;
  return true;
}

void TRVTableRows::InsertRows(int Index, int RowCount, int CopyIndex) {
  if (Index < 0 || Index > Count() || CopyIndex < -1 || CopyIndex >= Count())
    throw ERichDocError(kBadIndex);
  if (RowCount <= 0) return;
  const int ColCount = GetColCount();
  std::vector<bool> Stretched(static_cast<size_t>(ColCount), false);
  if (Index < Count()) {
    for (int r = 0; r < Index; r++)
      for (int c = 0; c < ColCount; c++) {
        TRVTableCellData* Cell = List[r]->Get(c);
        if (Cell == nullptr || r + Cell->RowSpan <= Index) continue;
        Cell->RowSpan += RowCount;
        for (int k = c; k < std::min(c + Cell->ColSpan, ColCount); k++) Stretched[k] = true;
      }
  }
  for (int k = 0; k < RowCount; k++) Insert(Index + k, ColCount);
  const int Source = CopyIndex < 0 ? -1 : (CopyIndex < Index ? CopyIndex : CopyIndex + RowCount);
  for (int k = 0; k < RowCount; k++) {
    TRVTableRow& R = *List[Index + k];
    for (int c = 0; c < ColCount; c++) {
      if (Stretched[c]) {
        R.Free(c);
        continue;
      }
      if (Source < 0) continue;
      const TRVTableCellData* From = List[Source]->Get(c);
      if (From == nullptr || R.Get(c) == nullptr) continue;
      R.Get(c)->AssignAttributesFrom(*From, true, 1, From->RowSpan);
      if (From->ColSpan > 1) {
        R.Get(c)->ColSpan = From->ColSpan;
        for (int e = c + 1; e < std::min(c + From->ColSpan, ColCount); e++) R.Free(e);
        c += From->ColSpan - 1;
      }
    }
  }
}

void TRVTableRows::InsertCols(int Index, int ColCountToAdd, int CopyIndex) {
  const int ColCount = GetColCount();
  if (Index < 0 || Index > ColCount || CopyIndex < -1 || CopyIndex >= ColCount)
    throw ERichDocError(kBadIndex);
  if (ColCountToAdd <= 0) return;
  std::vector<bool> Stretched(static_cast<size_t>(Count()), false);
  if (Index < ColCount) {
    for (int r = 0; r < Count(); r++)
      for (int c = 0; c < Index; c++) {
        TRVTableCellData* Cell = List[r]->Get(c);
        if (Cell == nullptr || c + Cell->ColSpan <= Index) continue;
        Cell->ColSpan += ColCountToAdd;
        for (int k = r; k < std::min(r + Cell->RowSpan, Count()); k++) Stretched[k] = true;
      }
  }
  const int Source =
      CopyIndex < 0 ? -1 : (CopyIndex < Index ? CopyIndex : CopyIndex + ColCountToAdd);
  for (int r = 0; r < Count(); r++) {
    TRVTableRow& R = *List[r];
    for (int k = 0; k < ColCountToAdd; k++) {
      if (Stretched[r])
        R.InsertEmpty(Index + k);
      else
        R.Insert(Index + k);
    }
  }
  if (Source < 0) return;
  for (int r = 0; r < Count(); r++) {
    if (Stretched[r]) continue;
    const TRVTableCellData* From = List[r]->Get(Source);
    if (From == nullptr) continue;
    for (int k = 0; k < ColCountToAdd; k++) {
      TRVTableCellData* Cell = List[r]->Get(Index + k);
      if (Cell == nullptr) continue;
      Cell->AssignAttributesFrom(*From, true, From->ColSpan, 1);
      if (From->RowSpan > 1) {
        Cell->RowSpan = From->RowSpan;
        for (int e = r + 1; e < std::min(r + From->RowSpan, Count()); e++) List[e]->Free(Index + k);
      }
    }
  }
}

void TRVTableRows::DeleteRows(int Index, int RowCount, bool DecreaseHeight) {
  if (Index < 0 || Index >= Count() || RowCount < 0) throw ERichDocError(kBadIndex);
  RowCount = std::min(RowCount, Count() - Index);
  if (RowCount == 0) return;
  const int End = Index + RowCount;
  const int ColCount = GetColCount();
  // Cells starting inside the range and reaching below it: the part below survives
  // as a new cell.
  for (int r = Index; r < End; r++)
    for (int c = 0; c < ColCount; c++) {
      const TRVTableCellData* Cell = List[r]->Get(c);
      if (Cell == nullptr || r + Cell->RowSpan <= End) continue;
      const int Below = r + Cell->RowSpan - End;
      auto Split = std::make_unique<TRVTableCellData>(List[End].get());
      Split->AssignAttributesFrom(*Cell, true, 1, 1);
      Split->ColSpan = Cell->ColSpan;
      Split->RowSpan = Below;
      if (DecreaseHeight) Split->BestHeight = Scale(Cell->BestHeight, Below, Cell->RowSpan);
      List[End]->Put(c, std::move(Split));
    }
  // Cells starting above the range and reaching into it.
  for (int r = 0; r < Index; r++)
    for (int c = 0; c < ColCount; c++) {
      TRVTableCellData* Cell = List[r]->Get(c);
      if (Cell == nullptr || r + Cell->RowSpan <= Index) continue;
      const int NewSpan = r + Cell->RowSpan > End ? Cell->RowSpan - RowCount : Index - r;
      if (DecreaseHeight) Cell->BestHeight = Scale(Cell->BestHeight, NewSpan, Cell->RowSpan);
      Cell->RowSpan = NewSpan;
    }
  List.erase(List.begin() + Index, List.begin() + End);
}

void TRVTableRows::DeleteCols(int Index, int ColCountToDelete, bool DecreaseWidth) {
  if (Empty()) return;
  const int ColCount = GetColCount();
  if (Index < 0 || Index >= ColCount || ColCountToDelete < 0) throw ERichDocError(kBadIndex);
  ColCountToDelete = std::min(ColCountToDelete, ColCount - Index);
  if (ColCountToDelete == 0) return;
  const int End = Index + ColCountToDelete;
  for (int r = 0; r < Count(); r++) {
    TRVTableRow& R = *List[r];
    // Cells starting inside the range and reaching right of it.
    for (int c = Index; c < End; c++) {
      const TRVTableCellData* Cell = R.Get(c);
      if (Cell == nullptr || c + Cell->ColSpan <= End) continue;
      const int Right = c + Cell->ColSpan - End;
      auto Split = std::make_unique<TRVTableCellData>(&R);
      Split->AssignAttributesFrom(*Cell, true, 1, 1);
      Split->RowSpan = Cell->RowSpan;
      Split->ColSpan = Right;
      if (DecreaseWidth) Split->BestWidth = Scale(Cell->BestWidth, Right, Cell->ColSpan);
      R.Put(End, std::move(Split));
    }
    // Cells starting left of the range and reaching into it.
    for (int c = 0; c < Index; c++) {
      TRVTableCellData* Cell = R.Get(c);
      if (Cell == nullptr || c + Cell->ColSpan <= Index) continue;
      const int NewSpan = c + Cell->ColSpan > End ? Cell->ColSpan - ColCountToDelete : Index - c;
      if (DecreaseWidth) Cell->BestWidth = Scale(Cell->BestWidth, NewSpan, Cell->ColSpan);
      Cell->ColSpan = NewSpan;
    }
  }
  for (int r = 0; r < Count(); r++) List[r]->Delete(Index, ColCountToDelete);
}

// ---- TRVTableItemInfo ---------------------------------------------------------------------

TRVTableItemInfo::TRVTableItemInfo(TCustomRVData* RVData) : TRVTableItemInfo(1, 1, RVData) {}

// Mouse cursors 104 and 105 are registered by the display; there is none here.
TRVTableItemInfo::TRVTableItemInfo(int nRows, int nCols, TCustomRVData* MainRVData)
    : TRVFullLineItemInfo(MainRVData), Rows(0, 0, MainRVData, this) {
  StyleNo = ItemStyleTable;
  Rows.Reset(nRows, nCols);
}

TRVTableItemInfo::~TRVTableItemInfo() = default;

void TRVTableItemInfo::SetCells(int Row, int Col, const TRVTableCellData& Value) {
  if (TRVTableCellData* Cell = GetCells(Row, Col)) {
    if (Cell == &Value) return;
    Cell->AssignAttributesFrom(Value, true, 1, 1);
    Cell->RowSpan = Value.RowSpan;
    Cell->ColSpan = Value.ColSpan;
    Changed();
  }
}

void TRVTableItemInfo::GetCellPosition(const TRVTableCellData* Cell, int& Row, int& Col) const {
  Row = Col = -1;
  if (Cell == nullptr) return;
  // The cell's own row first; its Row link is kept up to date by the grid.
  for (int r = 0; r < Rows.Count(); r++) {
    if (Cell->Row != nullptr && Rows[r] != Cell->Row) continue;
    for (int c = 0; c < Rows[r]->Count(); c++)
      if (Rows[r]->Get(c) == Cell) {
        Row = r;
        Col = c;
        return;
      }
  }
}

TColor TRVTableItemInfo::GetCellColor(const TRVTableCellData* Cell) {
  if (Cell != nullptr && Cell->Color != clNone) return Cell->Color;
  if (Color != clNone) return Color;
  TCustomRVData* D = Rows.MainRVData;
  if (D == nullptr) return Color;
  TRVStyle* Style = D->GetRVStyle();
  if (Style == nullptr) return Color;
  const TColor ParaColor = Style->ParaStyles.GetItem(ParaNo).Background.Color;
  if (ParaColor != clNone) return ParaColor;
  return D->GetColor();
}

int TRVTableItemInfo::GetMyItemNo() {
  TCustomRVData* D = Rows.MainRVData;
  if (D == nullptr) return -1;
  if (MyItemNo >= 0 && MyItemNo < D->GetItemCount() && D->GetItem(MyItemNo) == this)
    return MyItemNo;
  MyItemNo = D->GetItemNo(this);
  return MyItemNo;
}

void TRVTableItemInfo::Changed() {
  if (TableState.Has(rvtsInserted)) TableState.Include(rvtsModified);
}

void TRVTableItemInfo::SetBestWidth(TRVHTMLLength Value) {
  BestWidth = Value;
  Changed();
}
void TRVTableItemInfo::SetColor(TColor Value) {
  Color = Value;
  Changed();
}
void TRVTableItemInfo::SetBorderWidth(int32_t Value) {
  BorderWidth = Value;
  Changed();
}
void TRVTableItemInfo::SetBorderColor(TColor Value) {
  BorderColor = Value;
  Changed();
}
void TRVTableItemInfo::SetBorderLightColor(TColor Value) {
  BorderLightColor = Value;
  Changed();
}
void TRVTableItemInfo::SetBorderStyle(TRVTableBorderStyle Value) {
  BorderStyle = Value;
  Changed();
}
void TRVTableItemInfo::SetBorderHSpacing(int32_t Value) {
  BorderHSpacing = Value;
  Changed();
}
void TRVTableItemInfo::SetBorderVSpacing(int32_t Value) {
  BorderVSpacing = Value;
  Changed();
}
void TRVTableItemInfo::SetCellBorderWidth(int32_t Value) {
  CellBorderWidth = Value;
  Changed();
}
void TRVTableItemInfo::SetCellBorderColorProp(TColor Value) {
  CellBorderColor = Value;
  Changed();
}
void TRVTableItemInfo::SetCellBorderLightColorProp(TColor Value) {
  CellBorderLightColor = Value;
  Changed();
}
void TRVTableItemInfo::SetCellBorderStyle(TRVTableBorderStyle Value) {
  CellBorderStyle = Value;
  Changed();
}
void TRVTableItemInfo::SetCellHSpacing(int32_t Value) {
  CellHSpacing = Value;
  Changed();
}
void TRVTableItemInfo::SetCellVSpacing(int32_t Value) {
  CellVSpacing = Value;
  Changed();
}
void TRVTableItemInfo::SetCellPadding(int32_t Value) {
  CellPadding = Value;
  Changed();
}
void TRVTableItemInfo::SetHeadingRowCount(int32_t Value) {
  HeadingRowCount = Value;
  Changed();
}
void TRVTableItemInfo::SetHRuleWidth(int32_t Value) {
  HRuleWidth = Value;
  Changed();
}
void TRVTableItemInfo::SetVRuleWidth(int32_t Value) {
  VRuleWidth = Value;
  Changed();
}
void TRVTableItemInfo::SetHRuleColor(TColor Value) {
  HRuleColor = Value;
  Changed();
}
void TRVTableItemInfo::SetVRuleColor(TColor Value) {
  VRuleColor = Value;
  Changed();
}

void TRVTableItemInfo::MergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan,
                                  bool AllowMergeRC) {
  Rows.MergeCells(TopRow, LeftCol, ColSpan, RowSpan, AllowMergeRC, true);
  Changed();
}

void TRVTableItemInfo::InsertRows(int Index, int Count, int CopyIndex, bool /*Select*/) {
  Rows.InsertRows(Index, Count, CopyIndex);
  Changed();
}

void TRVTableItemInfo::InsertCols(int Index, int Count, int CopyIndex, bool /*Select*/) {
  Rows.InsertCols(Index, Count, CopyIndex);
  Changed();
}

void TRVTableItemInfo::DeleteRows(int Index, int Count, bool DecreaseHeight) {
  Rows.DeleteRows(Index, Count, DecreaseHeight);
  Changed();
}

void TRVTableItemInfo::DeleteCols(int Index, int Count, bool DecreaseWidth) {
  Rows.DeleteCols(Index, Count, DecreaseWidth);
  Changed();
}

void TRVTableItemInfo::DeleteEmptyRows() {
  if (Rows.DeleteEmptyRows()) Changed();
}

void TRVTableItemInfo::DeleteEmptyCols() {
  for (int c = Rows.GetColCount() - 1; c >= 0; c--)
    if (Rows.IsEmptyCols(c, 1)) Rows.DeleteCols(c, 1, false);
  Changed();
}

bool TRVTableItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpDrawingChangesFont:
    case rvbpCanSaveUnicode:
    case rvbpAlwaysInText:
    case rvbpHasSubRVData:
    case rvbpNoHTML_P:
      return true;
    default:
      return TRVFullLineItemInfo::GetBoolValue(Prop);
  }
}

bool TRVTableItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const {
  if (Prop == rvbpPrintToBMP) return false;
  return TRVFullLineItemInfo::GetBoolValueEx(Prop, RVStyle);
}

void TRVTableItemInfo::Inserting(TCustomRVData* RVData, TRVRawByteString& Text, bool Safe) {
  Rows.MainRVData = RVData;
  TableState.Set(rvtsInserted, RVData != nullptr);
  for (int r = 0; r < Rows.Count(); r++) {
    TRVTableRow* Row = Rows[r];
    for (int c = 0; c < Row->Count(); c++) {
      TRVTableCellData* Cell = Row->Get(c);
      if (Cell == nullptr) continue;
      Cell->Row = Row;
      if (Cell->GetItemCount() == 0) Cell->AddNL("", 0, 0);
      for (int i = 0; i < Cell->GetItemCount(); i++)
        Cell->GetItem(i)->Inserting(Cell, Cell->Items.Str(i), Safe);
    }
  }
  TRVFullLineItemInfo::Inserting(RVData, Text, Safe);
}

void TRVTableItemInfo::Inserted(TCustomRVData* RVData, int ItemNo) {
  TRVFullLineItemInfo::Inserted(RVData, ItemNo);
  MyItemNo = ItemNo;
  if (!TableState.Has(rvtsJustCreated)) return;
  for (int r = 0; r < Rows.Count(); r++)
    for (int c = 0; c < Rows[r]->Count(); c++) {
      TRVTableCellData* Cell = Rows[r]->Get(c);
      if (Cell == nullptr) continue;
      for (int i = 0; i < Cell->GetItemCount(); i++) {
        Cell->AddMarkerInList(i);
        Cell->GetItem(i)->Inserted(Cell, i);
      }
    }
  TableState.Exclude(rvtsJustCreated);
}

void TRVTableItemInfo::BeforeLoading(TRVLoadFormat Format) {
  if (Format == rvlfRTF || Format == rvlfRVF || Format == rvlfOther)
    TableState.Exclude(rvtsJustCreated);
}

void TRVTableItemInfo::AfterLoading(TRVLoadFormat Format) {
  for (int r = 0; r < Rows.Count(); r++)
    for (int c = 0; c < Rows[r]->Count(); c++) {
      TRVTableCellData* Cell = Rows[r]->Get(c);
      if (Cell == nullptr) continue;
      for (int i = 0; i < Cell->GetItemCount(); i++) {
        Cell->AddMarkerInList(i);
        Cell->GetItem(i)->AfterLoading(Format);
      }
    }
}

// Cells in reading order, skipping empty slots. A table without cells has none to
// enumerate.
TCustomRVData* TRVTableItemInfo::GetSubRVData(std::unique_ptr<TRVStoreSubRVData>& StoreState,
                                              TRVSubRVDataPos Position) {
  const int RowCount = Rows.Count();
  auto* Store = dynamic_cast<TRVTableStoreSubRVData*>(StoreState.get());
  auto Answer = [&](int r, int c) -> TCustomRVData* {
    if (Store == nullptr) {
      StoreState = std::make_unique<TRVTableStoreSubRVData>(r, c);
    } else {
      Store->Row = r;
      Store->Col = c;
    }
    return Rows[r]->Get(c);
  };
  switch (Position) {
    case rvdFirst:
      for (int r = 0; r < RowCount; r++)
        for (int c = 0; c < Rows[r]->Count(); c++)
          if (Rows[r]->Get(c) != nullptr) return Answer(r, c);
      return nullptr;
    case rvdLast: {
      if (Rows.Empty()) return nullptr;
      int mr, mc;
      if (Rows.GetMainCell(RowCount - 1, Rows[RowCount - 1]->Count() - 1, mr, mc) == nullptr)
        return nullptr;
      return Answer(mr, mc);
    }
    case rvdNext: {
      if (Store == nullptr) return nullptr;
      int r = Store->Row, c = Store->Col + 1;
      for (; r < RowCount; r++, c = 0)
        for (; c < Rows[r]->Count(); c++)
          if (Rows[r]->Get(c) != nullptr) return Answer(r, c);
      return nullptr;
    }
    case rvdPrev: {
      if (Store == nullptr) return nullptr;
      int r = Store->Row, c = Store->Col - 1;
      for (; r >= 0; r--) {
        if (r != Store->Row) c = Rows[r]->Count() - 1;
        for (; c >= 0; c--)
          if (Rows[r]->Get(c) != nullptr) return Answer(r, c);
      }
      return nullptr;
    }
    default:
      // Cell choices above and below belong to editing.
      return nullptr;
  }
}

bool TRVTableItemInfo::SetExtraStrProperty(TRVExtraItemStrProperty Prop, const std::string& Value) {
  if (Prop == rvespImageFileName) {
    BackgroundImageFileName = Value;
    return true;
  }
  return TRVFullLineItemInfo::SetExtraStrProperty(Prop, Value);
}

bool TRVTableItemInfo::GetExtraStrProperty(TRVExtraItemStrProperty Prop, std::string& Value) const {
  if (Prop == rvespImageFileName) {
    Value = BackgroundImageFileName;
    return true;
  }
  return TRVFullLineItemInfo::GetExtraStrProperty(Prop, Value);
}
