// Tables in the model: the grid of cells, spans and merges, inserting and deleting rows
// and columns, combined widths, cell colours, cells as documents, cell enumeration.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/CRVData.h"
#include "model/RVClasses.h"
#include "model/RVError.h"
#include "model/RVStyle.h"
#include "model/RVTable.h"
#include "model/RichDoc.h"

namespace {

// Host owns a style and a document and points the document at the style. Style is declared before
// Doc, so it is built first and outlives the document that refers to it.
struct Host {
  TRVStyle Style;
  TRichDoc Doc;
  Host() { Doc.Style = &Style; }
  // Every table in these tests is created against this main document data as its parent.
  TCustomRVData* D() { return Doc.RVData(); }
};

// A table whose cell (r, c) holds the text "rc" (fresh cells stay untouched when Fill
// is false).
std::unique_ptr<TRVTableItemInfo> Grid(TCustomRVData* D, int Rows, int Cols, bool Fill = true) {
  // The table is built against D but not added to it, so GetMyItemNo stays -1 until AddItem is
  // called. Clear drops the empty item each fresh cell starts with, then one text item is added;
  // cell (1, 2), for example, holds "12".
  auto T = std::make_unique<TRVTableItemInfo>(Rows, Cols, D);
  if (Fill)
    for (int r = 0; r < Rows; r++)
      for (int c = 0; c < Cols; c++) {
        TRVTableCellData* Cell = T->GetCells(r, c);
        Cell->Clear();
        Cell->AddNL(std::to_string(r) + std::to_string(c), 0, 0);
      }
  return T;
}

// Item texts are joined with "|", so a cell holding three items reads "00|01|11" and a document
// without items gives "".
std::string Texts(TCustomRVData* D) {
  std::string S;
  for (int i = 0; i < D->GetItemCount(); i++) S += (i ? "|" : "") + D->GetItemText(i);
  return S;
}

// The grid as a picture: "#" for a cell with spans 1, "R,C" for a spanning cell, "." for
// an empty slot; rows separated by "/".
std::string Shape(const TRVTableItemInfo& T) {
  // Each row is walked by its own Count, so rows are drawn as stored. GetCells answers null for a
  // slot covered by a spanning cell. Spans print as RowSpan,ColSpan, so a 2x3 grid with a 2x2
  // merge at the top left reads "2,2 . #/. . #".
  std::string S;
  for (int r = 0; r < T.Rows.Count(); r++) {
    if (r) S += "/";
    for (int c = 0; c < T.Rows[r]->Count(); c++) {
      const TRVTableCellData* Cell = T.GetCells(r, c);
      if (c) S += " ";
      if (Cell == nullptr)
        S += ".";
      else if (Cell->RowSpan == 1 && Cell->ColSpan == 1)
        S += "#";
      else
        S += std::to_string(Cell->RowSpan) + "," + std::to_string(Cell->ColSpan);
    }
  }
  return S;
}

}  // namespace

// Each of the six fresh cells holds exactly one empty item (style 0, paragraph 0) that counts as
// no data in either HasData mode, and each points back to its table.
TEST(TableGrid, NewTableHasFreshCellsWithOneEmptyItem) {
  Host H;
  TRVTableItemInfo T(2, 3, H.D());
  EXPECT_EQ(T.StyleNo, ItemStyleTable);
  ASSERT_EQ(T.Rows.Count(), 2);
  EXPECT_EQ(T.Rows.GetColCount(), 3);
  EXPECT_EQ(Shape(T), "# # #/# # #");
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 3; c++) {
      TRVTableCellData* Cell = T.GetCells(r, c);
      ASSERT_EQ(Cell->GetItemCount(), 1);
      EXPECT_EQ(Cell->GetItem(0)->StyleNo, 0);
      EXPECT_EQ(Cell->GetItem(0)->ParaNo, 0);
      EXPECT_EQ(Cell->GetItemText(0), "");
      EXPECT_FALSE(Cell->HasData(true));
      EXPECT_FALSE(Cell->HasData(false));
      EXPECT_EQ(Cell->GetTable(), &T);
    }
  // Defaults of a new table.
  EXPECT_TRUE(T.TableState.Has(rvtsJustCreated));
  EXPECT_EQ(T.CellPadding, 1);
  EXPECT_EQ(T.CellHSpacing, 2);
  EXPECT_EQ(T.Color, clWindow);
  EXPECT_EQ(T.BorderStyle, rvtbRaised);
  EXPECT_EQ(T.CellBorderStyle, rvtbLowered);
  EXPECT_EQ(T.Rows[0]->VAlign, rvcTop);
  EXPECT_EQ(T.GetCells(0, 0)->VAlign, rvcVDefault);

  // A 0 x 0 table is allowed: it has no rows and its column count is 0.
  TRVTableItemInfo Empty(0, 0, H.D());
  EXPECT_TRUE(Empty.Rows.Empty());
  EXPECT_EQ(Empty.Rows.GetColCount(), 0);
}

// HasData(false) ignores an empty text item whatever its paragraph style. HasData(true) also
// counts an empty item whose paragraph is not 0. Any non-empty text or non-text item counts in
// both modes.
TEST(TableGrid, HasDataLooksAtStylesOnlyWhenAsked) {
  Host H;
  TRVTableItemInfo T(1, 1, H.D());
  TRVTableCellData* Cell = T.GetCells(0, 0);
  Cell->Clear();
  EXPECT_FALSE(Cell->HasData(false));
  Cell->AddNL("", 0, 1);  // empty text in another paragraph style
  EXPECT_FALSE(Cell->HasData(false));
  EXPECT_TRUE(Cell->HasData(true));
  Cell->Clear();
  Cell->AddNL("x", 0, 0);
  EXPECT_TRUE(Cell->HasData(true));
  // Adding an empty item after "x" keeps the answer true, because every item of the cell is
  // considered.
  Cell->AddNL("", 0, 0);
  EXPECT_TRUE(Cell->HasData(false));
  Cell->Clear();
  Cell->AddBreak();  // one non-text item
  EXPECT_TRUE(Cell->HasData(false));
  EXPECT_TRUE(Cell->HasData(true));
}

// The arguments run top row, left column, column count, row count. Covered cells hand their items
// to the top-left cell in row order: 00 and 01 from row 0, nothing from the emptied cell 10, then
// 11.
TEST(TableGrid, MergeMovesContentInRowOrderAndEmptiesCoveredSlots) {
  Host H;
  auto T = Grid(H.D(), 2, 3);
  T->GetCells(1, 0)->Clear();
  T->GetCells(1, 0)->AddNL("", 0, 0);  // an empty cell adds nothing
  EXPECT_TRUE(T->Rows.MergeCells(0, 0, 2, 2, true, false));
  EXPECT_EQ(Shape(*T), "2,2 . #/. . #");
  EXPECT_EQ(Texts(T->GetCells(0, 0)), "00|01|11");
  int mr, mc;
  // For a covered slot GetMainCell answers the owning cell and its coordinates. For a plain cell
  // it answers the cell itself, and for a row outside the grid it answers null with a row of -1.
  EXPECT_EQ(T->Rows.GetMainCell(1, 1, mr, mc), T->GetCells(0, 0));
  EXPECT_EQ(mr, 0);
  EXPECT_EQ(mc, 0);
  EXPECT_EQ(T->Rows.GetMainCell(1, 2, mr, mc), T->GetCells(1, 2));
  EXPECT_EQ(mr, 1);
  EXPECT_EQ(mc, 2);
  EXPECT_EQ(T->Rows.GetMainCell(2, 0, mr, mc), nullptr);
  EXPECT_EQ(mr, -1);
}

// Each refused merge returns false and leaves both the shape and the texts of the cells as they
// were.
TEST(TableGrid, RefusedAndEmptyMergesChangeNothing) {
  Host H;
  auto T = Grid(H.D(), 2, 3);
  EXPECT_TRUE(T->Rows.MergeCells(0, 1, 2, 1, true, false));
  ASSERT_EQ(Shape(*T), "# 1,2 ./# # #");
  // The rectangle would cut the cell over columns 1 and 2.
  EXPECT_FALSE(T->Rows.MergeCells(0, 0, 2, 2, true, false));
  // From an empty slot.
  EXPECT_FALSE(T->Rows.MergeCells(0, 2, 1, 2, true, false));
  // Spans 1 and 1.
  EXPECT_FALSE(T->Rows.MergeCells(1, 1, 1, 1, true, false));
  // A cell already as large.
  EXPECT_FALSE(T->Rows.MergeCells(0, 1, 2, 1, true, false));
  EXPECT_EQ(Shape(*T), "# 1,2 ./# # #");
  EXPECT_EQ(Texts(T->GetCells(0, 0)), "00");
  EXPECT_EQ(Texts(T->GetCells(1, 1)), "11");
  // A rectangle whose top-left slot is covered from above.
  EXPECT_TRUE(T->Rows.MergeCells(0, 0, 1, 2, true, false));
  EXPECT_FALSE(T->Rows.MergeCells(1, 0, 2, 1, true, false));
  EXPECT_EQ(Shape(*T), "2,1 1,2 ./. # #");
}

TEST(TableGrid, MergeClampsToTheGridAndRejectsEmptyRanges) {
  Host H;
  auto T = Grid(H.D(), 2, 3);
  // A column count of 10 from column 1 of 3 is clamped to 2, so 11 and 12 are merged.
  EXPECT_TRUE(T->Rows.MergeCells(1, 1, 10, 1, true, false));
  EXPECT_EQ(Shape(*T), "# # #/# 1,2 .");
  EXPECT_EQ(Texts(T->GetCells(1, 1)), "11|12");
  // Clamped to nothing in one direction but asking for more in the other.
  EXPECT_THROW(T->Rows.MergeCells(0, 3, 1, 2, true, false), ERichDocError);
  EXPECT_FALSE(T->Rows.MergeCells(2, 0, 2, 1, true, false));  // below the grid: nothing
  // The thrown error carries this exact message.
  try {
    T->Rows.MergeCells(0, 5, 1, 2, true, false);
  } catch (const ERichDocError& E) {
    EXPECT_STREQ(E.what(), "Parameters for cell merging are not correct");
  }
}

// With AllowMergeRC false, a merge that would leave some row or column without a cell of its own
// is refused. With true, the same 2x2 merge leaves row 1 and column 1 made only of covered slots.
TEST(TableGrid, MergeWithoutAllowMergeRCKeepsRowsAndColumnsWithCells) {
  Host H;
  auto T = Grid(H.D(), 2, 2);
  EXPECT_TRUE(T->Rows.MergeCells(0, 0, 1, 2, false, false));
  // Merging the other column as well would leave row 1 without any cell.
  EXPECT_FALSE(T->Rows.MergeCells(0, 1, 1, 2, false, false));
  EXPECT_EQ(Shape(*T), "2,1 #/. #");
  auto U = Grid(H.D(), 2, 2);
  EXPECT_FALSE(U->Rows.MergeCells(0, 0, 2, 2, false, false));
  EXPECT_EQ(Shape(*U), "# #/# #");
  EXPECT_TRUE(U->Rows.MergeCells(0, 0, 2, 2, true, false));
  EXPECT_EQ(Shape(*U), "2,2 ./. .");
}

// Each step finds the cell that owns the slot above row r and extends its row count to reach row
// r. For r = 2, GetMainCell(1, 0) answers (0, 0), giving 2 - 0 + 1 = 3 rows; for r = 3 it gives 4.
TEST(TableGrid, GrowingACellDownwardsOneRowAtATime) {
  Host H;
  auto T = Grid(H.D(), 4, 2);
  for (int r = 1; r < 4; r++) {
    int mr, mc;
    ASSERT_NE(T->Rows.GetMainCell(r - 1, 0, mr, mc), nullptr);
    EXPECT_TRUE(T->Rows.MergeCells(mr, mc, 1, r - mr + 1, true, false));
  }
  EXPECT_EQ(Shape(*T), "4,1 #/. #/. #/. #");
  EXPECT_EQ(Texts(T->GetCells(0, 0)), "00|10|20|30");
}

// The table-level MergeCells adds up the best widths of the merged cells, 100 + 50 = 150.
// Rows.MergeCells keeps only the top-left cell's 100.
TEST(TableGrid, TableMergeCombinesWidths) {
  Host H;
  auto T = Grid(H.D(), 1, 3);
  T->GetCells(0, 0)->BestWidth = 100;
  T->GetCells(0, 1)->BestWidth = 50;
  T->MergeCells(0, 0, 2, 1, true);
  EXPECT_EQ(T->GetCells(0, 0)->BestWidth, 150);
  // Through the rows the width stays.
  auto U = Grid(H.D(), 1, 3);
  U->GetCells(0, 0)->BestWidth = 100;
  U->GetCells(0, 1)->BestWidth = 50;
  U->Rows.MergeCells(0, 0, 2, 1, true, false);
  EXPECT_EQ(U->GetCells(0, 0)->BestWidth, 100);
}

// Negative best widths are percentages, positive ones are pixels, and 0 means no width. Widths are
// combined within each row, then the rows are compared. In the first case row 0 gives 150 pixels
// and row 1 gives -30 percent, and the percentage wins.
TEST(TableGrid, BestWidthOfRanges) {
  Host H;
  struct Case {
    std::vector<std::vector<int>> Widths;
    int Expected;
  } Cases[] = {
      {{{100, 50}, {-30, 0}}, -30},  // a percentage wins over pixels
      {{{100, 50}, {120, 0}}, 150},  // the largest pixel sum wins
      {{{-30, 0}, {-40, 0}}, -40},   // the larger percentage wins
      {{{100, -20}, {0, 0}}, -20},   // a percentage replaces a pixel sum in a row
      {{{-20, -10}, {0, 0}}, -30},   // percentages add up in a row
      {{{-20, 100}, {0, 0}}, -20},   // pixels do not add to a percentage
      {{{0, 0}, {0, 0}}, 0},         // no widths
  };
  // Each case uses a fresh unfilled table, so the best widths are the only thing that differs. The
  // message prints the widths of a failing case.
  for (const Case& C : Cases) {
    auto T = Grid(H.D(), 2, 2, false);
    for (int r = 0; r < 2; r++)
      for (int c = 0; c < 2; c++) T->GetCells(r, c)->BestWidth = C.Widths[r][c];
    EXPECT_EQ(T->Rows.GetBestWidth(0, 0, 2, 2), C.Expected)
        << C.Widths[0][0] << " " << C.Widths[0][1] << " / " << C.Widths[1][0];
  }
}

// InsertRows takes the index, the count and a row to copy attributes from, or -1 for none.
// Appending after the last row leaves the 2,1 cell alone. Inserting two rows at 1, inside its
// span, grows it from 2 rows to 4.
TEST(TableGrid, InsertRowsStretchesOnlyCellsAcrossTheLine) {
  Host H;
  auto T = Grid(H.D(), 2, 2);
  ASSERT_TRUE(T->Rows.MergeCells(0, 0, 1, 2, true, false));
  // Appending: the spanning cell is not stretched.
  T->InsertRows(2, 1, -1, false);
  EXPECT_EQ(Shape(*T), "2,1 #/. #/# #");
  EXPECT_FALSE(T->GetCells(2, 0)->HasData(true));
  // Inside the span: the cell grows over the new row.
  T->InsertRows(1, 2, -1, false);
  EXPECT_EQ(Shape(*T), "4,1 #/. #/. #/. #/# #");
  // Copying attributes from a row.
  T->GetCells(4, 1)->Color = clRed;
  T->GetCells(4, 1)->BestHeight = 30;
  // The new row 5 takes the colour and best height of row 4's cell but none of its content.
  T->InsertRows(5, 1, 4, false);
  EXPECT_EQ(T->GetCells(5, 1)->Color, clRed);
  EXPECT_EQ(T->GetCells(5, 1)->BestHeight, 30);
  EXPECT_FALSE(T->GetCells(5, 1)->HasData(true));

  // The table has six rows here. Index 6 would append, so 7 throws; -1 throws as an index, and
  // source row 6 is out of range. A source of -2 throws with the message checked below.
  EXPECT_THROW(T->InsertRows(7, 1, -1, false), ERichDocError);
  EXPECT_THROW(T->InsertRows(-1, 1, -1, false), ERichDocError);
  EXPECT_THROW(T->InsertRows(0, 1, 6, false), ERichDocError);
  try {
    T->InsertRows(0, 1, -2, false);
  } catch (const ERichDocError& E) {
    EXPECT_STREQ(E.what(), "Invalid row or column index");
  }
}

TEST(TableGrid, InsertColsStretchesCellsAcrossTheLine) {
  Host H;
  auto T = Grid(H.D(), 2, 2);
  ASSERT_TRUE(T->Rows.MergeCells(0, 0, 2, 1, true, false));
  // Column 1 lies inside the 1,2 cell of row 0, so that cell stretches to span 3 columns.
  T->InsertCols(1, 1, -1, false);
  EXPECT_EQ(Shape(*T), "1,3 . ./# # #");
  T->InsertCols(3, 2, -1, false);  // at the end: nothing stretched
  EXPECT_EQ(Shape(*T), "1,3 . . # #/# # # # #");
  T->GetCells(1, 0)->BestWidth = 90;
  // The new column copies column 0's attributes, so row 1's new cell gets width 90. Row 0's cell
  // spans the insert point and grows to 4 columns.
  T->InsertCols(1, 1, 0, false);  // copies column 0; row 0 is stretched again
  EXPECT_EQ(Shape(*T), "1,4 . . . # #/# # # # # #");
  EXPECT_EQ(T->GetCells(1, 1)->BestWidth, 90);
  // There are six columns now, so index 7 throws.
  EXPECT_THROW(T->InsertCols(7, 1, -1, false), ERichDocError);
}

TEST(TableGrid, DeleteRowsSplitsAndShrinksSpanningCells) {
  Host H;
  auto T = Grid(H.D(), 4, 2);
  ASSERT_TRUE(T->Rows.MergeCells(0, 0, 1, 3, true, false));  // rows 0..2, column 0
  ASSERT_TRUE(T->Rows.MergeCells(1, 1, 1, 3, true, false));  // rows 1..3, column 1
  // The cell over rows 0..2 shrinks to 2 rows. The cell starting in the deleted row 1 survives at
  // the row below it, which is now row 1, also with 2 rows.
  T->DeleteRows(1, 1, false);
  EXPECT_EQ(Shape(*T), "2,1 #/. 2,1/# .");
  // The cell starting in the deleted row survives below it, empty.
  auto U = Grid(H.D(), 3, 1);
  ASSERT_TRUE(U->Rows.MergeCells(0, 0, 1, 3, true, false));
  U->GetCells(0, 0)->BestHeight = 90;
  // With the last argument true, best height is scaled by the rows left: 90 * 2 / 3 = 60. The
  // items of the deleted top row go with it.
  U->DeleteRows(0, 1, true);
  EXPECT_EQ(Shape(*U), "2,1/.");
  EXPECT_EQ(U->GetCells(0, 0)->BestHeight, 60);
  EXPECT_FALSE(U->GetCells(0, 0)->HasData(true));
  // U has two rows left, so row index 2 throws.
  EXPECT_THROW(U->DeleteRows(2, 1, false), ERichDocError);
}

TEST(TableGrid, DeleteColsSplitsAndShrinksSpanningCells) {
  Host H;
  auto T = Grid(H.D(), 2, 4);
  ASSERT_TRUE(T->Rows.MergeCells(0, 0, 3, 1, true, false));
  ASSERT_TRUE(T->Rows.MergeCells(1, 1, 3, 1, true, false));
  T->GetCells(1, 1)->BestWidth = 90;
  // Row 0's cell over columns 0..2 shrinks to 2 columns. Row 1's cell starting at column 1 stays
  // at column 1 with 2 columns, and its width is scaled to 90 * 2 / 3 = 60.
  T->DeleteCols(1, 1, true);
  EXPECT_EQ(Shape(*T), "1,2 . #/# 1,2 .");
  EXPECT_EQ(T->GetCells(1, 1)->BestWidth, 60);
  TRVTableItemInfo Empty(0, 0, H.D());
  // A table without columns ignores the deletion. T has three columns left, so index 3 throws.
  Empty.DeleteCols(0, 1, false);  // nothing to delete, no error
  EXPECT_THROW(T->DeleteCols(3, 1, false), ERichDocError);
}

TEST(TableGrid, DeleteEmptyRowsShrinksTheCellsThatCoveredThem) {
  Host H;
  auto T = Grid(H.D(), 4, 2);
  ASSERT_TRUE(T->Rows.MergeCells(1, 0, 1, 3, true, false));
  ASSERT_TRUE(T->Rows.MergeCells(1, 1, 1, 3, true, false));
  ASSERT_EQ(Shape(*T), "# #/3,1 3,1/. ./. .");
  // Rows 2 and 3 hold only covered slots, so both are removed and the two 3,1 cells shrink to 1,1.
  T->DeleteEmptyRows();
  EXPECT_EQ(Shape(*T), "# #/# #");
  auto U = Grid(H.D(), 3, 2);
  ASSERT_TRUE(U->Rows.MergeCells(0, 0, 2, 3, true, false));
  // The merge covers the whole 2-wide, 3-tall grid. Rows 1 and 2 are removed, and the cell keeps 2
  // columns with 1 row.
  U->DeleteEmptyRows();
  EXPECT_EQ(Shape(*U), "1,2 .");
  // An empty row with rows after it: each cell over it loses that one row, once.
  auto V = Grid(H.D(), 3, 2);
  ASSERT_TRUE(V->Rows.MergeCells(0, 0, 1, 3, true, false));
  ASSERT_TRUE(V->Rows.MergeCells(0, 1, 1, 2, true, false));
  ASSERT_EQ(Shape(*V), "3,1 2,1/. ./. #");
  // Only row 1 is empty. The 3,1 cell drops to 2 rows and the 2,1 cell to 1 row. Row 2 stays
  // because (2, 1) holds a cell.
  V->DeleteEmptyRows();
  EXPECT_EQ(Shape(*V), "2,1 #/. #");
  int MainRow = -1, MainCol = -1;
  // The covered slot still resolves to the top-left cell after the deletion.
  EXPECT_EQ(V->Rows.GetMainCell(1, 0, MainRow, MainCol), V->GetCells(0, 0));
}

// GetCellColor takes the first colour that is set: the cell's own, then the table's, then the
// background of the table's paragraph style, then the document's. clNone counts as unset at the
// table level.
TEST(TableGrid, CellColourFallsBackToTableParagraphAndDocument) {
  Host H;
  H.Doc.Color = 0x123456;
  TRVTableItemInfo T(1, 1, H.D());
  TRVTableCellData* Cell = T.GetCells(0, 0);
  T.Color = clNone;
  EXPECT_EQ(T.GetCellColor(Cell), 0x123456u);
  EXPECT_EQ(Cell->GetColor(), 0x123456u);
  // A new paragraph style is added, and the table points at it through ParaNo so its background is
  // used while the table colour is clNone.
  H.Style.ParaStyles.Add();
  const int Para = H.Style.ParaStyles.Count() - 1;
  H.Style.ParaStyles[Para].Background.Color = 0x00FF00;
  T.ParaNo = Para;
  EXPECT_EQ(T.GetCellColor(Cell), 0x00FF00u);
  T.Color = 0x0000FF;
  EXPECT_EQ(T.GetCellColor(Cell), 0x0000FFu);
  Cell->Color = 0xFF0000;
  EXPECT_EQ(T.GetCellColor(Cell), 0xFF0000u);
}

// Before insertion a cell already answers the table's document as parent and root, and that
// document's style. The document's rvoClientTextWidth does not reach the cell's options, while
// rvoAllowSelection is set.
TEST(TableGrid, CellsAreDocumentsOfTheTablesDocument) {
  Host H;
  H.Doc.Options.Include(rvoClientTextWidth);
  auto Owned = Grid(H.D(), 1, 2);
  TRVTableItemInfo* T = Owned.get();
  TRVTableCellData* Cell = T->GetCells(0, 1);
  EXPECT_EQ(Cell->GetParentData(), H.D());
  EXPECT_EQ(Cell->GetAbsoluteRootData(), H.D());
  EXPECT_EQ(Cell->GetRVStyle(), &H.Style);
  EXPECT_FALSE(Cell->GetOptions().Has(rvoClientTextWidth));
  EXPECT_TRUE(Cell->GetOptions().Has(rvoAllowSelection));
  // The item number stays -1 until insertion, yet GetParentInfo still succeeds, giving item -1
  // with the cell's row and column.
  EXPECT_EQ(T->GetMyItemNo(), -1);
  EXPECT_EQ(Cell->GetMarkers(true), nullptr);  // the table is not in its document yet
  int Item, Row, Col;
  EXPECT_TRUE(Cell->GetParentInfo(Item, Row, Col));
  EXPECT_EQ(Item, -1);
  EXPECT_EQ(Row, 0);
  EXPECT_EQ(Col, 1);

  // BeforeLoading clears the just-created state.
  T->BeforeLoading(rvlfRTF);
  EXPECT_FALSE(T->TableState.Has(rvtsJustCreated));
  H.D()->AddNL("before", 0, 0);
  // AddItem takes ownership and T stays usable through the raw pointer. Placed after the "before"
  // item, the table becomes item 1 and is marked inserted.
  H.D()->AddItem("", std::move(Owned));
  EXPECT_TRUE(T->TableState.Has(rvtsInserted));
  EXPECT_EQ(T->GetMyItemNo(), 1);
  EXPECT_TRUE(Cell->GetParentInfo(Item, Row, Col));
  EXPECT_EQ(Item, 1);
  TCustomRVItemInfo* Parent = nullptr;
  Cell->GetParentItemInfo(Item, Parent);
  EXPECT_EQ(Item, 1);
  EXPECT_EQ(Parent, T);
  // Setters mark an inserted table modified.
  EXPECT_FALSE(T->TableState.Has(rvtsModified));
  // Setting the padding of a table that is already inserted marks it modified.
  T->SetCellPadding(3);
  EXPECT_TRUE(T->TableState.Has(rvtsModified));
  // A table is a full-width item that writes no p element of its own.
  EXPECT_TRUE(T->GetBoolValue(rvbpFullWidth));
  EXPECT_TRUE(T->GetBoolValue(rvbpNoHTML_P));
  EXPECT_TRUE(T->GetBoolValue(rvbpHasSubRVData));
  EXPECT_FALSE(T->GetBoolValueEx(rvbpPrintToBMP, &H.Style));
  EXPECT_FALSE(T->GetSameAsPrev());
}

TEST(TableGrid, InsertingGivesEmptyCellsAnItem) {
  Host H;
  // The table is made without parent data. On AddItem it takes the document as MainRVData, and its
  // cleared cell gets an item back and reaches the style.
  auto T = std::make_unique<TRVTableItemInfo>(1, 2, nullptr);
  T->GetCells(0, 0)->Clear();
  TRVTableItemInfo* Raw = T.get();
  H.D()->AddItem("", std::move(T));
  EXPECT_EQ(Raw->Rows.MainRVData, H.D());
  EXPECT_EQ(Raw->GetCells(0, 0)->GetItemCount(), 1);
  EXPECT_EQ(Raw->GetCells(0, 0)->GetRVStyle(), &H.Style);
}

TEST(TableGrid, FactoryMakesTablesAndRegistrationIsStable) {
  Host H;
  // The factory makes a 1x1 table for ItemStyleTable. Registering the same maker again is
  // accepted, while a different class for that style throws.
  std::unique_ptr<TCustomRVItemInfo> Item = CreateRichDocItem(ItemStyleTable, H.D());
  auto* T = dynamic_cast<TRVTableItemInfo*>(Item.get());
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(T->StyleNo, ItemStyleTable);
  EXPECT_EQ(Shape(*T), "#");
  EXPECT_NO_THROW(RegisterRichDocItemClass(ItemStyleTable, &RVMakeItem<TRVTableItemInfo>));
  EXPECT_THROW(RegisterRichDocItemClass(ItemStyleTable, &RVMakeItem<TRVBreakItemInfo>),
               ERichDocError);
}

TEST(TableGrid, SubDocumentsInReadingOrderSkippingCoveredSlots) {
  Host H;
  auto T = Grid(H.D(), 3, 3);
  // The cell at (0, 1) spans 2 columns and 2 rows, covering (0, 2), (1, 1) and (1, 2). Enumeration
  // skips covered slots in both directions. Store keeps the position between calls, so it is reset
  // before starting again from the last cell.
  ASSERT_TRUE(T->Rows.MergeCells(0, 1, 2, 2, true, false));
  std::vector<std::string> Order;
  std::unique_ptr<TRVStoreSubRVData> Store;
  for (TCustomRVData* D = T->GetSubRVData(Store, rvdFirst); D; D = T->GetSubRVData(Store, rvdNext))
    Order.push_back(D->GetItemText(0));
  EXPECT_EQ(Order, (std::vector<std::string>{"00", "01", "10", "20", "21", "22"}));
  std::vector<std::string> Back;
  Store.reset();
  for (TCustomRVData* D = T->GetSubRVData(Store, rvdLast); D; D = T->GetSubRVData(Store, rvdPrev))
    Back.push_back(D->GetItemText(0));
  EXPECT_EQ(Back, (std::vector<std::string>{"22", "21", "20", "10", "01", "00"}));

  // A table without cells answers none instead of reading a missing cell.
  TRVTableItemInfo Empty(0, 0, H.D());
  Store.reset();
  EXPECT_EQ(Empty.GetSubRVData(Store, rvdFirst), nullptr);
  EXPECT_EQ(Empty.GetSubRVData(Store, rvdLast), nullptr);
}

TEST(TableGrid, AssignAttributesAndVerticalAlignment) {
  Host H;
  TRVTableItemInfo T(1, 2, H.D());
  TRVTableCellData* A = T.GetCells(0, 0);
  TRVTableCellData* B = T.GetCells(0, 1);
  A->Color = clRed;
  A->BorderColor = 0x111111;
  A->VisibleBorders.SetAll(false);
  A->BestWidth = 101;
  A->BestHeight = -7;
  A->Hint = "h";
  A->VAlign = rvcBottom;
  // The last two arguments divide the best sizes: 101 / 2 = 50, and -7 / 2 = -3. Colour, border
  // colour, visible sides, hint and vertical alignment are copied as they are.
  B->AssignAttributesFrom(*A, true, 2, 2);
  EXPECT_EQ(B->Color, clRed);
  EXPECT_EQ(B->BorderColor, 0x111111u);
  EXPECT_FALSE(B->VisibleBorders.Top);
  EXPECT_EQ(B->BestWidth, 50);
  EXPECT_EQ(B->BestHeight, -3);  // truncated toward zero
  EXPECT_EQ(B->Hint, "h");
  // GetRealVAlign answers the cell's own alignment unless it is rvcVDefault; then it answers the
  // row's. When the row is default too, the answer is rvcMiddle.
  EXPECT_EQ(B->GetRealVAlign(), rvcBottom);
  B->VAlign = rvcVDefault;
  EXPECT_EQ(B->GetRealVAlign(), rvcTop);  // the row's
  T.Rows[0]->VAlign = rvcVDefault;
  EXPECT_EQ(B->GetRealVAlign(), rvcMiddle);
}
