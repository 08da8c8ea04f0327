// Table construction: the reader's table events become table items.
//
// RTF defines every row on its own, by the row's left edge and each cell's right edge.
// The builder keeps one grid per table whose columns are the intervals between all
// edges seen so far; a row edge at most RV_TableGridEps twips left of a grid edge is
// taken as that edge. A row's content collects in a one-row scratch table and moves
// into the grid when the row ends. Row geometry is summed over the rows and becomes
// table properties when the table ends.
#include "rtf/RVRTFTables.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "import/RVRTFProps.h"
#include "model/RVError.h"
#include "model/RVTable.h"
#include "platform/Limits.h"
#include "platform/Platform.h"

// How far left of a grid edge, in twips, a row's edge is still taken as that edge.
constexpr int32_t RV_TableGridEps = 1;

namespace {

constexpr TRVRTFSide kSides[4] = {rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom};

bool HasLine(const TRVRTFParaBorder& Border, TRVRTFSide Side) {
  const TRVRTFBorderSide* S = Border.FindSide(Side);
  return S != nullptr && S->LineType != rtf_brdr_None;
}

const TRVRTFBorderSide* LineSide(const TRVRTFParaBorder& Border, TRVRTFSide Side) {
  return HasLine(Border, Side) ? Border.FindSide(Side) : nullptr;
}

// The first colour from the left side, else the top; the second from the right side,
// else the bottom; none where no side has a line.
void SideColours(const TRVRTFParaBorder& Border, TColor& C1, TColor& C2) {
  C1 = C2 = clNone;
  if (const TRVRTFBorderSide* S = LineSide(Border, rtf_side_Left))
    C1 = S->SideColor;
  else if (const TRVRTFBorderSide* S2 = LineSide(Border, rtf_side_Top))
    C1 = S2->SideColor;
  if (const TRVRTFBorderSide* S = LineSide(Border, rtf_side_Right))
    C2 = S->SideColor;
  else if (const TRVRTFBorderSide* S2 = LineSide(Border, rtf_side_Bottom))
    C2 = S2->SideColor;
}

int32_t RoundPx(double Value) {
  const int64_t R = RoundHalfEven(Value);
  return static_cast<int32_t>(std::clamp<int64_t>(R, INT32_MIN, INT32_MAX));
}

// The first edge at or right of X, or the edge count.
int FindEdge(const std::vector<int32_t>& Edges, int32_t X) {
  for (size_t j = 0; j < Edges.size(); j++)
    if (Edges[j] >= X) return static_cast<int>(j);
  return static_cast<int>(Edges.size());
}

int ColCount(const TRVTableItemInfo& T) {
  return T.Rows.GetColCount();
}

// The cell of a slot, none for an empty slot or a slot outside the grid.
TRVTableCellData* CellAt(const TRVTableItemInfo& T, int Row, int Col) {
  if (Row < 0 || Row >= T.Rows.Count() || Col < 0 || Col >= T.Rows[Row]->Count()) return nullptr;
  return T.GetCells(Row, Col);
}

// Grid merges of the import: remaining cells allowed, widths left as they are.
void Merge(TRVTableItemInfo& T, int TopRow, int LeftCol, int ColSpan, int RowSpan) {
  T.Rows.MergeCells(TopRow, LeftCol, ColSpan, RowSpan, true, false);
}

TRVAlignment RowAlignmentToPara(TRVRTFAlignment A) {
  switch (A) {
    case rtf_al_Right:
      return rvaRight;
    case rtf_al_Center:
      return rvaCenter;
    case rtf_al_Justify:
      return rvaJustify;
    default:
      return rvaLeft;
  }
}

}  // namespace

// Everything one row end does to the innermost table.
class TRVRTFTableRowBuilder {
 public:
  TRVRTFTableRowBuilder(TRVRTFReaderProperties& AProps, TTableInfo& AInfo, TRVRTFRowProperties& ARp)
      : P(AProps), I(AInfo), T(*AInfo.Table), Rp(ARp), K(AProps.TwipsToPixels) {}

  void Run();

 private:
  // Counts new cell slots against the load's limit.
  void CountSlots(int64_t Slots) {
    P.TableCellSlots += Slots;
    if (P.TableCellSlots > static_cast<int64_t>(kMaxTableCellSlots))
      throw ERichDocError("Too many table cells");
  }
  // A column insert goes over every slot of the grid; the widening that follows it
  // (SpanNewColumn) visits at most as many.
  void InsertCols(int Index, int Count) {
    CountSlots(static_cast<int64_t>(Count) * T.Rows.Count());
    P.TableGridWork += (static_cast<int64_t>(ColCount(T)) + Count) * T.Rows.Count();
    if (P.TableGridWork > static_cast<int64_t>(kMaxTableGridWork))
      throw ERichDocError("Too much table grid work");
    T.InsertCols(Index, Count, -1, true);
  }
  void BlankCell(int Row, int Col);
  void SpanNewColumn(int Col);
  void SetupCell(TRVTableCellData& Cell, const TRVRTFCellProperties& D, int First, int End);
  // Moves the content of scratch cell Index into Cell (nothing when the row had fewer
  // cell ends than definitions).
  void MoveContent(TRVTableCellData& Cell, int Index);
  void PlaceFirstRow();
  void PlaceLaterRow();

  TRVRTFReaderProperties& P;
  TTableInfo& I;
  TRVTableItemInfo& T;
  TRVRTFRowProperties& Rp;
  double K;
  int RI = 0;
};

void TRVRTFTableRowBuilder::BlankCell(int Row, int Col) {
  TRVTableCellData* Cell = CellAt(T, Row, Col);
  if (Cell == nullptr) return;
  Cell->VisibleBorders.SetAll(false);
  Cell->Clear();
  Cell->AddNL("", P.GetEmptyStyleNo(), P.GetEmptyParaNo(rvaLeft));
}

// After a column was inserted at Col: in the rows before this one, the cell that
// covered the column now at Col + 1 is widened over both halves.
void TRVRTFTableRowBuilder::SpanNewColumn(int Col) {
  for (int r = 0; r < RI; r++)
    if (TRVTableCellData* Cell = CellAt(T, r, Col)) Cell->Clear();
  for (int r = 0; r < RI; r++) {
    TRVTableCellData* Left = CellAt(T, r, Col);
    const TRVTableCellData* Right = CellAt(T, r, Col + 1);
    if (Left == nullptr || Right == nullptr) continue;
    Left->AssignAttributesFrom(*Right, true, 1, 1);
    Merge(T, r, Col, Right->ColSpan + 1, Right->RowSpan);
  }
}

void TRVRTFTableRowBuilder::SetupCell(TRVTableCellData& Cell, const TRVRTFCellProperties& D,
                                      int First, int End) {
  Cell.SetColor(D.BackgroundColor);
  if (Rp.HasExactSizes)
    Cell.SetBestHeight(D.PreferredHeight);
  else if (Rp.RowHeightTw > 0)
    Cell.SetBestHeight(RoundPx(Rp.RowHeightTw * K));
  for (TRVRTFSide Side : kSides)
    if (const TRVRTFBorderSide* S = LineSide(D.Border, Side)) {
      I.CellBorderCount++;
      I.CellBorderWidthSumTw += S->LineWidthTw;
    }
  Cell.VisibleBorders.SetValues(HasLine(D.Border, rtf_side_Left), HasLine(D.Border, rtf_side_Top),
                                HasLine(D.Border, rtf_side_Right),
                                HasLine(D.Border, rtf_side_Bottom));
  TColor C1, C2;
  SideColours(D.Border, C1, C2);
  Cell.BorderColor = C1;
  Cell.BorderLightColor = C2;
  I.CellBordersSameColour = I.CellBordersSameColour && (C1 == C2 || C1 == clNone || C2 == clNone);
  if (Rp.HasExactSizes) {
    Cell.SetBestWidth(D.PreferredWidth);
  } else {
    I.HasCellWidths = I.HasCellWidths || D.PreferredWidth != 0;
    if (I.HasCellWidths) {
      Cell.SetBestWidth(D.PreferredWidth > 0 ? RoundPx(D.PreferredWidth * K)
                                             : D.PreferredWidth / 50);
    } else {
      const int Last = static_cast<int>(I.ColumnEdges.size()) - 1;
      const int64_t Width = static_cast<int64_t>(I.ColumnEdges[std::clamp(End, 0, Last)]) -
                            I.ColumnEdges[std::clamp(First, 0, Last)];
      Cell.SetBestWidth(RoundPx(static_cast<double>(Width) * K));
    }
  }
  switch (D.VerticalAlign) {
    case rtf_val_Top:
      Cell.VAlign = rvcTop;
      break;
    case rtf_val_Bottom:
      Cell.VAlign = rvcBottom;
      break;
    case rtf_val_Center:
      Cell.VAlign = rvcMiddle;
      break;
  }
}

void TRVRTFTableRowBuilder::MoveContent(TRVTableCellData& Cell, int Index) {
  Cell.Clear();
  if (TRVTableCellData* Scratch = CellAt(*I.RowTable, 0, Index)) Cell.DrainFrom(*Scratch);
}

// In the first row definition i lands in column i; a cell merged into its left
// neighbour loses its content.
void TRVRTFTableRowBuilder::PlaceFirstRow() {
  const int Count = Rp.CellList.Count();
  for (int i = 0; i < Count; i++) {
    const TRVRTFCellProperties& D = *Rp.CellList.Get(i);
    if (D.MergeAcross == rtf_cm_Merged && i > 0) {
      int mr, mc;
      if (T.Rows.GetMainCell(0, i - 1, mr, mc) != nullptr) Merge(T, mr, mc, i - mc + 1, 1);
    }
    if (TRVTableCellData* Cell = CellAt(T, 0, i)) {
      SetupCell(*Cell, D, i, i + 1);
      MoveContent(*Cell, i);
    }
  }
}

void TRVRTFTableRowBuilder::PlaceLaterRow() {
  std::vector<int32_t>& E = I.ColumnEdges;
  auto EdgeCount = [&] { return static_cast<int>(E.size()); };
  const int32_t L = Rp.RowLeftTw;
  const int j = FindEdge(E, L);
  int cur;
  if (j == 0 && std::abs(static_cast<int64_t>(E[0]) - L) <= RV_TableGridEps) {
    cur = 0;
  } else if (j == 0) {
    // The row starts left of the table: a new first column, one blank cell above.
    E.insert(E.begin(), L);
    InsertCols(0, 1);
    if (TRVTableCellData* Cell = CellAt(T, RI, 0)) {
      Cell->Clear();
      if (const TRVTableCellData* Next = CellAt(T, RI, 1))
        Cell->AssignAttributesFrom(*Next, true, 1, 1);
    }
    Merge(T, 0, 0, 1, RI);
    BlankCell(0, 0);
    cur = 0;
  } else if (j == EdgeCount()) {
    // The row starts right of every edge: a blank lead-in over the whole table.
    E.push_back(L);
    InsertCols(j - 1, 2);
    Merge(T, 0, j, 1, RI);
    BlankCell(0, j);
    SpanNewColumn(j - 1);
    Merge(T, RI, 0, j, 1);
    BlankCell(RI, 0);
    if (TRVTableCellData* Cell = CellAt(T, RI, 0))
      Cell->BestWidth =
          RoundPx((static_cast<double>(E[j]) - E[0] - 2.0 * static_cast<double>(Rp.CellGapTw)) * K);
    cur = j;
  } else {
    if (std::abs(static_cast<int64_t>(E[j]) - L) > RV_TableGridEps) {
      E.insert(E.begin() + j, L);
      std::sort(E.begin(), E.end());
      InsertCols(j - 1, 1);
      BlankCell(RI, j - 1);
      SpanNewColumn(j - 1);
    }
    Merge(T, RI, 0, j, 1);
    BlankCell(RI, 0);
    cur = j;
  }

  const int Count = Rp.CellList.Count();
  for (int i = 0; i < Count; i++) {
    const TRVRTFCellProperties& D = *Rp.CellList.Get(i);
    int32_t b = D.RightEdgeTw;
    if (D.MergeAcross == rtf_cm_First) {
      // The right edge of a merge's first cell comes from the next definition; the
      // last definition has none and keeps its own.
      const int32_t Next = i + 1 < Count ? Rp.CellList.Get(i + 1)->RightEdgeTw : b;
      b = EdgeCount() - 1 > cur ? std::min(E[cur + 1], Next) : Next;
    }
    int e = FindEdge(E, b);
    if (e == EdgeCount()) {
      InsertCols(e - 1, 1);
      E.push_back(b);
      Merge(T, 0, e - 1, 1, RI);
      BlankCell(0, e - 1);
    } else if (e > 0 && std::abs(static_cast<int64_t>(E[e]) - b) > RV_TableGridEps) {
      E.insert(E.begin() + e, b);
      std::sort(E.begin(), E.end());
      InsertCols(e - 1, 1);
      SpanNewColumn(e - 1);
    }
    // An edge left of the table's first edge is taken as that edge (e = 0).
    Merge(T, RI, cur, e - cur, 1);
    if (cur > 0 && D.MergeAcross == rtf_cm_Merged) {
      int mr, mc;
      if (T.Rows.GetMainCell(RI, cur - 1, mr, mc) != nullptr) Merge(T, mr, mc, e - mc, RI - mr + 1);
    }
    if (D.MergeDown == rtf_cm_Merged) {
      int mr, mc;
      if (TRVTableCellData* Main = T.Rows.GetMainCell(RI - 1, cur, mr, mc))
        Merge(T, mr, mc, std::max(e - mc, static_cast<int>(Main->ColSpan)), RI - mr + 1);
    }
    if (TRVTableCellData* Cell = CellAt(T, RI, cur)) {
      SetupCell(*Cell, D, cur, e);
      MoveContent(*Cell, i);
    }
    cur = e;
  }
  for (int c = std::max(cur, 0); c < ColCount(T); c++) BlankCell(RI, c);
}

void TRVRTFTableRowBuilder::Run() {
  RI = P.RowIndex;
  // 1. A row of fresh cells.
  CountSlots(ColCount(T));
  T.InsertRows(T.Rows.Count(), 1, -1, true);
  // 2. Spare columns. A row with more cell definitions than cell ends still gets a
  // slot for each definition.
  const int Wanted = std::max(ColCount(*I.RowTable), Rp.CellList.Count() + 1);
  if (ColCount(T) < Wanted) {
    const int Old = ColCount(T);
    const int n = Wanted - Old + 1;
    InsertCols(Old, n);
    if (RI > 1) {
      T.MergeCells(0, Old, n, T.Rows.Count(), true);
      BlankCell(0, Old);
    }
  }
  // 3. Heading rows.
  if (Rp.HeaderRow) T.SetHeadingRowCount(T.Rows.Count());
  // 4-9. Spacing.
  if (Rp.GetUseSpacing(rtf_side_Top)) {
    if (RI == 0) {
      I.TopSpacingTw = Rp.GetSpacingTw(rtf_side_Top);
      T.VisibleBorders.Top = HasLine(Rp.Border, rtf_side_Top);
      T.VisibleBorders.Left = HasLine(Rp.Border, rtf_side_Left);
      T.VisibleBorders.Right = HasLine(Rp.Border, rtf_side_Right);
    } else {
      I.VSpacingSumTw += Rp.GetSpacingTw(rtf_side_Top);
    }
  }
  T.VisibleBorders.Bottom = HasLine(Rp.Border, rtf_side_Bottom);
  I.VSpacingSumTw += I.BottomSpacingTw;
  auto Positive = [&](TRVRTFSide S) { return Rp.GetUseSpacing(S) && Rp.GetSpacingTw(S) > 0; };
  I.UseHSpacing = I.UseHSpacing || Positive(rtf_side_Left) || Positive(rtf_side_Right);
  I.UseVSpacing = I.UseVSpacing || Positive(rtf_side_Top) || Positive(rtf_side_Bottom);
  for (TRVRTFSide S : kSides)
    if (Rp.GetSpacingTw(S) < 0) Rp.UseSpacing[S] = false;
  if (Rp.GetUseSpacing(rtf_side_Bottom)) I.BottomSpacingTw = Rp.GetSpacingTw(rtf_side_Bottom);
  for (TRVRTFSide S : {rtf_side_Left, rtf_side_Right}) {
    if (Rp.GetUseSpacing(S))
      I.HSpacingSumTw += Rp.GetSpacingTw(S);
    else if (Rp.GetUsePadding(S))
      I.HSpacingSumTw += static_cast<int64_t>(Rp.CellGapTw) - Rp.GetPaddingTw(S);
    else
      I.HSpacingSumTw += Rp.CellGapTw;
  }
  // 11. Row borders and padding.
  for (TRVRTFSide S : kSides) {
    if (const TRVRTFBorderSide* B = LineSide(Rp.Border, S)) {
      I.TableBorderWidthSumTw += B->LineWidthTw;
      I.TableBorderCount++;
    }
    if (Rp.GetUsePadding(S)) I.PaddingSumTw += Rp.GetPaddingTw(S);
    I.PaddingCount++;
  }
  // 12. Width: a percentage never replaces twips and twips never replace a percentage.
  if (Rp.HasExactSizes) {
    I.TableWidth = Rp.PreferredWidth;
    I.ExactSizes = true;
  } else {
    const int32_t W = I.TableWidth, Pw = Rp.PreferredWidth;
    if ((W <= 0 && W > Pw) || (W >= 0 && W < Pw)) I.TableWidth = Pw;
  }
  // 13. Row border colours.
  TColor C1, C2;
  SideColours(Rp.Border, C1, C2);
  if (C1 != clNone) T.SetBorderLightColor(C1);
  if (C2 != clNone) T.SetBorderColor(C2);
  // 14-15. Edges and cells.
  if (RI == 0) {
    I.ColumnEdges.clear();
    I.ColumnEdges.push_back(Rp.RowLeftTw);
    for (int i = 0; i < Rp.CellList.Count(); i++)
      I.ColumnEdges.push_back(Rp.CellList.Get(i)->RightEdgeTw);
    PlaceFirstRow();
  } else {
    PlaceLaterRow();
  }
}

void TRVRTFReaderProperties::AssignRowProperties() {
  TRVRTFTableRowBuilder(*this, *TableStack.back(), *Reader->RTFState.GetRowProps()).Run();
}

namespace {

// Turns the sums over the rows into table properties and gives empty cells their
// empty paragraph.
void FinishTable(TTableInfo& I, double K, int EmptyStyleNo, int EmptyParaNo,
                 bool AutoHideGridLines) {
  TRVTableItemInfo& T = *I.Table;
  if (I.CellBordersSameColour) T.SetCellBorderStyle(rvtbColor);
  if (T.BorderColor == T.BorderLightColor) T.SetBorderStyle(rvtbColor);
  T.SetCellPadding(I.PaddingCount > 0 ? RoundPx(static_cast<double>(I.PaddingSumTw) * K /
                                                static_cast<double>(I.PaddingCount))
                                      : 0);
  for (int r = 0; r < T.Rows.Count(); r++)
    for (int c = 0; c < T.Rows[r]->Count(); c++) {
      TRVTableCellData* Cell = T.GetCells(r, c);
      if (Cell == nullptr) continue;
      if (!I.ExactSizes && 2 * static_cast<int64_t>(T.CellPadding) < Cell->BestWidth)
        Cell->BestWidth -= 2 * T.CellPadding;
      if (Cell->GetItemCount() == 0) Cell->AddNL("", EmptyStyleNo, EmptyParaNo);
    }
  const int RowCount = T.Rows.Count();
  if (I.UseVSpacing) {
    if (RowCount > 1)
      T.SetCellVSpacing(RoundPx(static_cast<double>(I.VSpacingSumTw) * K / (RowCount - 1)));
    T.SetBorderVSpacing(RoundPx(static_cast<double>(I.TopSpacingTw + I.BottomSpacingTw) * K));
  } else {
    T.SetCellVSpacing(-1);
    T.SetBorderVSpacing(-1);
  }
  if (I.UseHSpacing && RowCount > 0)
    T.SetCellHSpacing(RoundPx(static_cast<double>(I.HSpacingSumTw) * K / RowCount));
  else
    T.SetCellHSpacing(-1);
  T.SetBorderHSpacing(T.CellHSpacing);
  if (I.ExactSizes) {
    T.SetBestWidth(I.TableWidth);
  } else if (I.TableWidth > 0) {
    if (I.TableBorderCount > 0)
      T.SetBestWidth(RoundPx((I.TableWidth - static_cast<double>(I.TableBorderWidthSumTw) /
                                                 static_cast<double>(I.TableBorderCount)) *
                             K));
    else
      T.SetBestWidth(RoundPx(I.TableWidth * K));
  } else if (I.TableWidth < 0) {
    T.SetBestWidth(I.TableWidth / 50);
  }
  // An average below half a pixel still shows as a line when it is 5 twips or more.
  auto AverageWidth = [&](int64_t Sum, int64_t Count) {
    const int32_t W = RoundPx(static_cast<double>(Sum) * K / static_cast<double>(Count));
    if (W == 0 && RoundHalfEven(static_cast<double>(Sum) / static_cast<double>(Count)) >= 5)
      return 1;
    return static_cast<int>(W);
  };
  if (I.CellBorderCount > 0)
    T.SetCellBorderWidth(AverageWidth(I.CellBorderWidthSumTw, I.CellBorderCount));
  if (I.TableBorderCount > 0)
    T.SetBorderWidth(AverageWidth(I.TableBorderWidthSumTw, I.TableBorderCount));
  if (!I.UseVSpacing && !I.UseHSpacing && T.BorderWidth == T.CellBorderWidth) {
    T.SetBorderWidth(0);
    T.SetBorderHSpacing(0);
    T.SetBorderVSpacing(0);
  }
  if (AutoHideGridLines) T.Options.Include(rvtoHideGridLines);
}

}  // namespace

namespace {

// True when D is one of the scratch cells of the table's current row.
bool IsScratchCell(const TTableInfo& Info, const TCustomRVData* D) {
  const TRVTableItemInfo& RowTable = *Info.RowTable;
  for (int c = 0; c < RowTable.Rows.GetColCount(); c++)
    if (RowTable.GetCells(0, c) == D) return true;
  return false;
}

}  // namespace

void TRVRTFReaderProperties::FreeTableStack() {
  // Innermost first: a scratch table refers to the cell of the enclosing one.
  while (!TableStack.empty()) TableStack.pop_back();
}

void TRVRTFReaderProperties::ReaderTable(TRVRTFReader* Sender, TRVRTFTableEventKind WhatHappens) {
  switch (WhatHappens) {
    case rvf_tbl_TableStart: {
      auto Info = std::make_unique<TTableInfo>();
      Info->Table = std::make_unique<TRVTableItemInfo>(0, 0, CurRVData);
      TRVTableItemInfo& T = *Info->Table;
      if (PageBreakPending && PageBreakRVData == CurRVData) {
        T.SetPageBreakBefore(true);
        PageBreakPending = false;
        PageBreakRVData = nullptr;
      }
      T.BeforeLoading(rvlfRTF);
      T.Color = clNone;
      T.BorderStyle = rvtbRaisedColor;
      T.CellBorderStyle = rvtbLoweredColor;
      T.CellBorderColor = T.BorderColor = T.BorderLightColor = T.CellBorderLightColor =
          clWindowText;
      TableCellSlots += 1;
      Info->RowTable = std::make_unique<TRVTableItemInfo>(1, 1, CurRVData);
      Info->RowTable->BeforeLoading(rvlfRTF);
      Info->SavedRowIndex = RowIndex;
      Info->SavedCellIndex = CellIndex;
      RowIndex = 0;
      CellIndex = 0;
      CurRVData = Info->RowTable->GetCells(0, 0);
      CurRVData->Clear();
      TableStack.push_back(std::move(Info));
      break;
    }
    case rvf_tbl_CellEnd: {
      if (TableStack.empty()) return;
      TRVTableItemInfo& RowTable = *TableStack.back()->RowTable;
      if (RowTable.GetCells(0, CellIndex)->GetItemCount() == 0) {
        NewReaderText(Sender, "", rtf_ts_NewPara);
        ReaderUpdateMarker(Sender);
      }
      CellIndex++;
      if (RowTable.Rows.GetColCount() == CellIndex) {
        TableCellSlots += 1;
        if (TableCellSlots > static_cast<int64_t>(kMaxTableCellSlots))
          throw ERichDocError("Too many table cells");
        RowTable.InsertCols(CellIndex, 1, -1, true);
      }
      CurRVData = RowTable.GetCells(0, CellIndex);
      CurRVData->Clear();
      break;
    }
    case rvf_tbl_RowEnd: {
      if (TableStack.empty()) return;
      TTableInfo& Info = *TableStack.back();
      // Cells beyond the row's definitions keep their content in the last defined cell.
      const int Defs = Sender->RTFState.GetRowProps()->CellList.Count();
      if (Defs > 0)
        for (int i = Defs; i < CellIndex; i++)
          Info.RowTable->GetCells(0, Defs - 1)->DrainFrom(*Info.RowTable->GetCells(0, i));
      AssignRowProperties();
      Info.RowClosed = true;
      RowIndex++;
      CellIndex = 0;
      // A break pending in a cell of the ended row waits in the next scratch cell
      // instead of in a freed one.
      const bool MoveBreak = PageBreakPending && IsScratchCell(Info, PageBreakRVData);
      Info.RowTable->Rows.Reset(1, 1);
      TableCellSlots += 1;
      CurRVData = Info.RowTable->GetCells(0, 0);
      CurRVData->Clear();
      if (MoveBreak) PageBreakRVData = CurRVData;
      break;
    }
    case rvf_tbl_TableEnd: {
      if (TableStack.empty()) return;
      TTableInfo& Info = *TableStack.back();
      TCustomRVData* Parent;
      if (TableStack.size() == 1) {
        Parent = CurHFType == rtf_hf_Header   ? HeaderRVData
                 : CurHFType == rtf_hf_Footer ? FooterRVData
                                              : TargetRVData;
      } else {
        Parent = TableStack[TableStack.size() - 2]->RowTable->GetCells(0, Info.SavedCellIndex);
      }
      FinishTable(Info, TwipsToPixels, GetEmptyStyleNo(), GetEmptyParaNo(rvaLeft),
                  AutoHideTableGridLines);
      // A break pending in the last cell goes to the first item after the table,
      // not to the table item.
      if (PageBreakPending &&
          (PageBreakRVData == CurRVData || IsScratchCell(Info, PageBreakRVData)))
        PageBreakRVData = Parent;
      const bool SavedPageBreakPending = PageBreakPending;
      TCustomRVData* const SavedPageBreakRVData = PageBreakRVData;
      PageBreakPending = false;
      PageBreakRVData = nullptr;
      CurRVData = Parent;
      RowIndex = Info.SavedRowIndex;
      CellIndex = Info.SavedCellIndex;

      std::unique_ptr<TRVTableItemInfo> T = std::move(Info.Table);
      const int Real = static_cast<int>(Info.ColumnEdges.size()) - 1;
      const int Spare = ColCount(*T) - Real;
      if (T->Rows.Count() > 0 && Real >= 0 && Spare > 0) T->DeleteCols(Real, Spare, false);
      T->ParaNo = GetEmptyParaNo(Reader->RowAlignmentSet ? RowAlignmentToPara(Reader->RowAlignment)
                                                         : rvaLeft);
      if (T->Rows.Count() > 0 && ColCount(*T) > 0) {
        T->DeleteEmptyRows();
        TRVRawByteString Text;
        InsertItem(Text, std::move(T), rtf_ts_NewPara);
      }
      T.reset();

      if (!Info.RowClosed) {
        // Content after the last row end (or a table without a finished row) moves
        // behind the table; the other scratch cells' content is dropped.
        TRVTableCellData* Leftovers = Info.RowTable->GetCells(0, 0);
        std::vector<TRVItemList::TEntry> Entries = std::move(Leftovers->Items.Entries());
        Leftovers->Items.Entries().clear();
        Leftovers->FirstCheckpoint = Leftovers->LastCheckpoint = nullptr;
        Leftovers->CheckpointCount = 0;
        MovingTableLeftovers = true;
        try {
          for (TRVItemList::TEntry& E : Entries) {
            if (!E.Item) continue;
            InsertItem(E.Text, std::move(E.Item), rtf_ts_NewPara);
          }
        } catch (...) {
          MovingTableLeftovers = false;
          LastMarkerItemNo = -1;
          throw;
        }
        MovingTableLeftovers = false;
        LastMarkerItemNo = -1;
      }
      TableStack.pop_back();
      PageBreakPending = SavedPageBreakPending;
      PageBreakRVData = SavedPageBreakRVData;
      break;
    }
  }
}
