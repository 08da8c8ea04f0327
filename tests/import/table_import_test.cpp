// Tables built by the RTF import: grids from the rows' cell edges, merges, row
// geometry turned into table properties, nesting, content outside rows, limits.
// Expected lengths are at 96 pixels per inch (one pixel is 15 twips).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "import/ImportHost.h"
#include "import/RVRTFProps.h"
#include "model/CRVData.h"
#include "model/RVRVData.h"
#include "model/RVStyle.h"
#include "model/RVTable.h"
#include "model/RichDoc.h"
#include "platform/Limits.h"

namespace {

struct Host : ImportHost {
  bool Load(const std::string& Body) {
    return LoadRTF(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
        "\\f0\\fs20 " +
        Body + "}");
  }
  // The first table item of the document.
  TRVTableItemInfo* Table() {
    for (int i = 0; i < Count(); i++)
      if (auto* T = dynamic_cast<TRVTableItemInfo*>(Data().GetItem(i))) return T;
    return nullptr;
  }
};

// The texts of a document's items, "|"-separated; a table shows as "[table]".
std::string Texts(TCustomRVData* D) {
  std::string S;
  for (int i = 0; i < D->GetItemCount(); i++) {
    if (i) S += "|";
    S += D->GetItem(i)->StyleNo == ItemStyleTable ? "[table]" : D->GetItemText(i);
  }
  return S;
}

// The grid: the texts of each cell, "." for an empty slot, spans after a colon.
std::string Grid(const TRVTableItemInfo& T) {
  std::string S;
  for (int r = 0; r < T.Rows.Count(); r++) {
    if (r) S += " / ";
    for (int c = 0; c < T.Rows[r]->Count(); c++) {
      if (c) S += " ";
      const TRVTableCellData* Cell = T.GetCells(r, c);
      if (Cell == nullptr) {
        S += ".";
        continue;
      }
      S += "'" + Texts(const_cast<TRVTableCellData*>(Cell)) + "'";
      if (Cell->RowSpan != 1 || Cell->ColSpan != 1)
        S += ":" + std::to_string(Cell->RowSpan) + "x" + std::to_string(Cell->ColSpan);
    }
  }
  return S;
}

std::vector<int> Widths(const TRVTableItemInfo& T) {
  std::vector<int> W;
  for (int r = 0; r < T.Rows.Count(); r++)
    for (int c = 0; c < T.Rows[r]->Count(); c++)
      if (const TRVTableCellData* Cell = T.GetCells(r, c)) W.push_back(Cell->BestWidth);
  return W;
}

const std::string kRow2 = "\\trowd\\cellx1440\\cellx2880\\pard\\intbl ";

}  // namespace

TEST(ImportTable, TwoByTwoWithoutGeometry) {
  Host H;
  ASSERT_TRUE(
      H.Load(kRow2 + "A\\cell B\\cell\\row" + kRow2 + "C\\cell D\\cell\\row\\pard after\\par"));
  ASSERT_EQ(H.Count(), 2);
  EXPECT_EQ(Texts(&H.Data()), "[table]|after");
  TRVTableItemInfo* T = H.Table();
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(Grid(*T), "'A' 'B' / 'C' 'D'");
  EXPECT_EQ(Widths(*T), (std::vector<int>{96, 96, 96, 96}));
  EXPECT_EQ(T->CellPadding, 0);
  EXPECT_EQ(T->CellHSpacing, -1);
  EXPECT_EQ(T->CellVSpacing, -1);
  EXPECT_EQ(T->BorderWidth, 0);
  EXPECT_EQ(T->BorderHSpacing, 0);
  EXPECT_EQ(T->BorderVSpacing, 0);
  EXPECT_EQ(T->BorderStyle, rvtbColor);
  EXPECT_EQ(T->CellBorderStyle, rvtbColor);
  EXPECT_EQ(T->BestWidth, 0);
  EXPECT_EQ(T->Color, clNone);
  EXPECT_EQ(T->ParaNo, 0);
  EXPECT_TRUE(T->TableState.Has(rvtsInserted));
  EXPECT_FALSE(T->TableState.Has(rvtsJustCreated));
  const TRVTableCellData* A = T->GetCells(0, 0);
  EXPECT_EQ(A->VAlign, rvcTop);
  EXPECT_FALSE(A->VisibleBorders.Left || A->VisibleBorders.Top || A->VisibleBorders.Right ||
               A->VisibleBorders.Bottom);
  EXPECT_EQ(A->BorderColor, clNone);
  EXPECT_EQ(A->GetParentData(), &H.Data());
  // The item after the table starts a paragraph.
  EXPECT_FALSE(H.Data().GetItem(1)->GetSameAsPrev());
}

TEST(ImportTable, GridFromEdgesOfAllRows) {
  struct Case {
    const char* Name;
    std::string Rtf;
    std::string Grid;
    std::vector<int> Widths;
  } Cases[] = {
      {"a wide first row spans the columns of a later row",
       "\\trowd\\cellx2880\\pard\\intbl A\\cell\\row" + kRow2 + "C\\cell D\\cell\\row",
       "'A':1x2 . / 'C' 'D'",
       {192, 96, 96}},
      {"an edge 1 twip left of a grid edge is that edge",
       kRow2 +
           "A\\cell B\\cell\\row\\trowd\\cellx1439\\cellx2880\\pard\\intbl C\\cell D\\cell\\row",
       "'A' 'B' / 'C' 'D'",
       {96, 96, 96, 96}},
      {"an edge 1 twip right makes a column",
       kRow2 +
           "A\\cell B\\cell\\row\\trowd\\cellx1441\\cellx2880\\pard\\intbl C\\cell D\\cell\\row",
       "'A' 'B':1x2 . / 'C':1x2 . 'D'",
       {96, 96, 96, 96}},
      {"an edge 2 twips left makes a column",
       kRow2 +
           "A\\cell B\\cell\\row\\trowd\\cellx1438\\cellx2880\\pard\\intbl C\\cell D\\cell\\row",
       "'A':1x2 . 'B' / 'C' 'D':1x2 .",
       {96, 96, 96, 96}},
      {"a later row that starts further right gets a blank lead-in",
       kRow2 + "A\\cell B\\cell\\row\\trowd\\trleft1440\\cellx2880\\pard\\intbl C\\cell\\row",
       "'A' 'B' / '' 'C'",
       {96, 96, 0, 96}},
      {"a later row that starts left of the table",
       "\\trowd\\trleft1440\\cellx2880\\pard\\intbl A\\cell\\row" + kRow2 + "C\\cell D\\cell\\row",
       "'' 'A' / 'C' 'D'",
       {0, 96, 96, 96}},
      {"a later row wider than the table",
       kRow2 + "A\\cell B\\cell\\row\\trowd\\cellx1440\\cellx2880\\cellx4320\\pard\\intbl C\\cell "
               "D\\cell E\\cell\\row",
       "'A' 'B' '' / 'C' 'D' 'E'",
       {96, 96, 0, 96, 96, 96}},
  };
  for (const Case& C : Cases) {
    Host H;
    ASSERT_TRUE(H.Load(C.Rtf)) << C.Name;
    TRVTableItemInfo* T = H.Table();
    ASSERT_NE(T, nullptr) << C.Name;
    EXPECT_EQ(Grid(*T), C.Grid) << C.Name;
    EXPECT_EQ(Widths(*T), C.Widths) << C.Name;
  }
}

TEST(ImportTable, MergeMarks) {
  struct Case {
    const char* Name;
    std::string Rtf;
    std::string Grid;
    std::vector<int> Widths;
  } Cases[] = {
      {"\\clmgf and \\clmrg in the first row",
       "\\trowd\\clmgf\\cellx1440\\clmrg\\cellx2880\\pard\\intbl A\\cell B\\cell\\row",
       "'A':1x2 .",
       {96}},
      {"\\clmrg on the first cell is ignored",
       "\\trowd\\clmrg\\cellx1440\\cellx2880\\pard\\intbl A\\cell B\\cell\\row",
       "'A' 'B'",
       {96, 96}},
      {"\\clvmrg below a cell",
       kRow2 + "A\\cell B\\cell\\row\\trowd\\cellx1440\\clvmrg\\cellx2880\\pard\\intbl C\\cell "
               "D\\cell\\row",
       "'A' 'B':2x1 / 'C' .",
       {96, 96, 96}},
      {"\\clvmgf alone and \\clvmrg in the first row change nothing",
       "\\trowd\\clvmgf\\cellx1440\\clvmrg\\cellx2880\\pard\\intbl A\\cell B\\cell\\row",
       "'A' 'B'",
       {96, 96}},
      {"\\clvmrg over three rows",
       "\\trowd\\clvmgf\\cellx1440\\cellx2880\\pard\\intbl A\\cell B\\cell\\row"
       "\\trowd\\clvmrg\\cellx1440\\cellx2880\\pard\\intbl C\\cell D\\cell\\row"
       "\\trowd\\clvmrg\\cellx1440\\cellx2880\\pard\\intbl E\\cell F\\cell\\row",
       "'A':3x1 'B' / . 'D' / . 'F'",
       {96, 96, 96, 96}},
      {"\\clmgf in a later row takes the next cell's edge",
       kRow2 +
           "A\\cell B\\cell\\row\\trowd\\clmgf\\cellx1440\\clmrg\\cellx2880\\pard\\intbl C\\cell "
           "D\\cell\\row",
       "'A' 'B' / 'C':1x2 .",
       {96, 96, 96}},
      {"\\clmgf on the last definition of a later row keeps its own edge",
       kRow2 + "A\\cell B\\cell\\row\\trowd\\cellx1440\\clmgf\\cellx2880\\pard\\intbl C\\cell "
               "D\\cell\\row",
       "'A' 'B' / 'C' 'D'",
       {96, 96, 96, 96}},
  };
  for (const Case& C : Cases) {
    Host H;
    ASSERT_TRUE(H.Load(C.Rtf)) << C.Name;
    TRVTableItemInfo* T = H.Table();
    ASSERT_NE(T, nullptr) << C.Name;
    EXPECT_EQ(Grid(*T), C.Grid) << C.Name;
    EXPECT_EQ(Widths(*T), C.Widths) << C.Name;
  }
}

TEST(ImportTable, RowGeometryBecomesTableProperties) {
  {
    Host H;  // heading rows up to the marked one
    ASSERT_TRUE(H.Load(kRow2 + "A\\cell B\\cell\\row" + kRow2 + "C\\cell D\\cell\\row" +
                       "\\trowd\\trhdr\\cellx1440\\cellx2880\\pard\\intbl E\\cell F\\cell\\row"));
    EXPECT_EQ(H.Table()->HeadingRowCount, 3);
    ASSERT_TRUE(H.Load("\\trowd\\trhdr\\cellx1440\\pard\\intbl A\\cell\\row"));
    EXPECT_EQ(H.Table()->HeadingRowCount, 1);
  }
  {
    Host H;  // percent width
    ASSERT_TRUE(H.Load("\\trowd\\trftsWidth2\\trwWidth5000\\cellx1440\\pard\\intbl A\\cell\\row"));
    EXPECT_EQ(H.Table()->BestWidth, -100);
  }
  {
    Host H;  // twips width less the average row border
    const std::string B = "\\brdrs\\brdrw15";
    ASSERT_TRUE(H.Load("\\trowd\\trwWidth7200\\trbrdrl" + B + "\\trbrdrt" + B + "\\trbrdrr" + B +
                       "\\trbrdrb" + B + "\\cellx1440\\pard\\intbl A\\cell\\row"));
    TRVTableItemInfo* T = H.Table();
    EXPECT_EQ(T->BestWidth, 479);
    EXPECT_EQ(T->BorderWidth, 1);  // Round(15/15)
    EXPECT_TRUE(T->VisibleBorders.Bottom);
  }
  {
    Host H;  // padding: every cell wider than 8 pixels loses 8
    const std::string Row =
        "\\trowd\\trpaddl108\\trpaddr108\\trpaddfl3\\trpaddfr3\\cellx1440"
        "\\cellx1500\\pard\\intbl A\\cell B\\cell\\row";
    ASSERT_TRUE(H.Load(Row + Row));
    TRVTableItemInfo* T = H.Table();
    EXPECT_EQ(T->CellPadding, 4);
    EXPECT_EQ(Widths(*T), (std::vector<int>{88, 4, 88, 4}));
  }
  {
    Host H;  // left and right spacing
    ASSERT_TRUE(
        H.Load("\\trowd\\trspdl20\\trspdr20\\trspdfl3\\trspdfr3\\cellx1440\\pard\\intbl "
               "A\\cell\\row"));
    TRVTableItemInfo* T = H.Table();
    EXPECT_EQ(T->CellHSpacing, 3);
    EXPECT_EQ(T->BorderHSpacing, 3);
    EXPECT_EQ(T->CellVSpacing, -1);
    EXPECT_EQ(T->BorderVSpacing, -1);
  }
  {
    Host H;  // top and bottom spacing over three rows
    const std::string Row =
        "\\trowd\\trspdt30\\trspdb60\\trspdft3\\trspdfb3\\cellx1440\\pard\\intbl "
        "A\\cell\\row";
    ASSERT_TRUE(H.Load(Row + Row + Row));
    TRVTableItemInfo* T = H.Table();
    EXPECT_EQ(T->CellVSpacing, 6);    // (30 + 60 + 30 + 60) / 15 / 2
    EXPECT_EQ(T->BorderVSpacing, 6);  // (30 + 60) / 15
    EXPECT_EQ(T->CellHSpacing, -1);
  }
  for (auto [Width, Expected] : {std::pair{5, 1}, std::pair{4, 0}, std::pair{30, 2}}) {
    Host H;  // cell borders: a thin line stays visible from 5 twips on
    const std::string B = "\\brdrs\\brdrw" + std::to_string(Width);
    ASSERT_TRUE(H.Load("\\trowd\\clbrdrl" + B + "\\clbrdrt" + B + "\\clbrdrr" + B + "\\clbrdrb" +
                       B + "\\cellx1440\\pard\\intbl A\\cell\\row"));
    TRVTableItemInfo* T = H.Table();
    EXPECT_EQ(T->CellBorderWidth, Expected) << Width;
    EXPECT_TRUE(T->GetCells(0, 0)->VisibleBorders.Left);
  }
}

TEST(ImportTable, CellProperties) {
  Host H;
  ASSERT_TRUE(
      H.Load("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
             "\\trowd\\trrh600\\clcbpat1\\clvertalc\\clbrdrl\\brdrs\\brdrcf2\\clbrdrr"
             "\\brdrs\\brdrcf1\\cellx1440\\clvertalb\\clwWidth3000\\clftsWidth3"
             "\\cellx2880\\clftsWidth2\\clwWidth2500\\cellx4320\\pard\\intbl "
             "A\\cell B\\cell C\\cell\\row"));
  TRVTableItemInfo* T = H.Table();
  ASSERT_NE(T, nullptr);
  const TRVTableCellData* A = T->GetCells(0, 0);
  EXPECT_EQ(A->Color, 0x0000FFu);
  EXPECT_EQ(A->VAlign, rvcMiddle);
  EXPECT_EQ(A->BestHeight, 40);
  EXPECT_EQ(A->BorderColor, 0xFF0000u);       // left side
  EXPECT_EQ(A->BorderLightColor, 0x0000FFu);  // right side
  EXPECT_TRUE(A->VisibleBorders.Left);
  EXPECT_FALSE(A->VisibleBorders.Top);
  // Two colours on one cell: the cell borders keep the lowered-colour style.
  EXPECT_EQ(T->CellBorderStyle, rvtbLoweredColor);
  EXPECT_EQ(T->GetCells(0, 1)->VAlign, rvcBottom);
  // Once a cell has a preferred width, widths come from preferences: none before it.
  EXPECT_EQ(Widths(*T), (std::vector<int>{96, 200, -50}));
}

TEST(ImportTable, RowAlignmentGivesTheTablesParagraph) {
  Host H;
  ASSERT_TRUE(H.Load("\\trowd\\cellx1440\\pard\\intbl A\\cell\\trqc\\row"));
  TRVTableItemInfo* T = H.Table();
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(H.Style.ParaStyles[T->ParaNo].Alignment, rvaCenter);
  ASSERT_TRUE(H.Load("\\trowd\\trqc\\cellx1440\\pard\\intbl A\\cell\\row"));
  EXPECT_EQ(H.Style.ParaStyles[H.Table()->ParaNo].Alignment, rvaLeft);
}

TEST(ImportTable, ContentOutsideRows) {
  struct Case {
    const char* Name;
    std::string Rtf;
    std::string Items;
  } Cases[] = {
      {"a table paragraph without cell or row end", "\\pard\\intbl A\\par\\pard B\\par", "A|B"},
      {"text after the last row end moves behind the table",
       kRow2 + "A\\cell B\\cell\\row\\pard\\intbl X\\par Y\\par\\pard after\\par",
       "[table]|X|Y|after"},
      {"only the first scratch cell's content moves",
       kRow2 + "A\\cell B\\cell\\row\\pard\\intbl X\\cell Y\\par\\pard after\\par",
       "[table]|X|after"},
      {"cell ends beyond the definitions are dropped",
       "\\trowd\\cellx1440\\pard\\intbl A\\cell B\\cell C\\cell\\row\\pard after\\par",
       "[table]|after"},
  };
  for (const Case& C : Cases) {
    Host H;
    ASSERT_TRUE(H.Load(C.Rtf)) << C.Name;
    EXPECT_EQ(Texts(&H.Data()), C.Items) << C.Name;
    for (int i = 0; i < H.Count(); i++)
      EXPECT_FALSE(H.Data().GetItem(i)->GetSameAsPrev()) << C.Name << " item " << i;
  }
}

// A row with more cell definitions than cell ends keeps its cells (empty) instead of
// failing the whole document.
TEST(ImportTable, MoreDefinitionsThanCellEnds) {
  Host H;
  ASSERT_TRUE(
      H.Load("\\trowd\\cellx1000\\cellx2000\\cellx3000\\cellx4000\\pard\\intbl "
             "A\\cell\\row" +
             std::string("\\trowd\\cellx1000\\cellx2000\\pard\\intbl B\\cell C\\cell\\row")));
  TRVTableItemInfo* T = H.Table();
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(Grid(*T), "'A' '' '' '' / 'B' 'C' '' ''");
}

TEST(ImportTable, EmptyCellKeepsItsParagraphAlignment) {
  Host H;
  ASSERT_TRUE(
      H.Load("\\trowd\\cellx1440\\cellx2880\\pard\\intbl\\qc\\cell\\pard\\intbl B\\cell\\row"));
  TRVTableItemInfo* T = H.Table();
  ASSERT_NE(T, nullptr);
  const TRVTableCellData* Empty = T->GetCells(0, 0);
  ASSERT_EQ(Empty->GetItemCount(), 1);
  EXPECT_EQ(Empty->GetItemText(0), "");
  EXPECT_EQ(H.Style.ParaStyles[Empty->GetItem(0)->ParaNo].Alignment, rvaCenter);
}

// A break pending when a table starts goes to the table; one left at the end of a
// cell goes to the first item after the table; text after a break inside a cell takes it.
TEST(ImportTable, PageBreaksAroundTables) {
  Host H;
  ASSERT_TRUE(
      H.Load("x\\par\\page " + kRow2 + "A\\page B\\cell C\\page\\cell\\row\\pard after\\par"));
  ASSERT_EQ(Texts(&H.Data()), "x|[table]|after");
  EXPECT_TRUE(H.Data().GetItem(1)->GetPageBreakBefore());
  EXPECT_TRUE(H.Data().GetItem(2)->GetPageBreakBefore());
  TRVTableCellData* First = H.Table()->GetCells(0, 0);
  ASSERT_EQ(Texts(First), "A|B");
  EXPECT_FALSE(First->GetItem(0)->GetPageBreakBefore());
  EXPECT_TRUE(First->GetItem(1)->GetPageBreakBefore());
  EXPECT_FALSE(H.Table()->GetCells(0, 1)->GetItem(0)->GetPageBreakBefore());
}

TEST(ImportTable, IgnoreTablesKeepsTheParagraphs) {
  Host H;
  H.Props->IgnoreTables = true;
  ASSERT_TRUE(H.Load(kRow2 + "A\\cell B\\cell\\row\\pard after\\par"));
  EXPECT_EQ(H.Table(), nullptr);
  EXPECT_EQ(Texts(&H.Data()), "A|B|after");
}

TEST(ImportTable, NestedTableLandsInItsCell) {
  Host H;
  ASSERT_TRUE(
      H.Load("\\trowd\\cellx3000\\pard\\intbl A\\par\\pard\\intbl\\itap2 N\\nestcell"
             "{\\*\\nesttableprops\\trowd\\cellx500\\nestrow}{\\nonesttables\\par}"
             "\\pard\\intbl B\\cell\\row\\pard after\\par"));
  ASSERT_EQ(Texts(&H.Data()), "[table]|after");
  TRVTableItemInfo* T = H.Table();
  ASSERT_EQ(T->Rows.Count(), 1);
  TRVTableCellData* Cell = T->GetCells(0, 0);
  EXPECT_EQ(Texts(Cell), "A|[table]|B");
  auto* Inner = dynamic_cast<TRVTableItemInfo*>(Cell->GetItem(1));
  ASSERT_NE(Inner, nullptr);
  EXPECT_EQ(Grid(*Inner), "'N'");
  EXPECT_EQ(Inner->Rows.MainRVData, Cell);
  EXPECT_EQ(Inner->GetCells(0, 0)->GetRVStyle(), &H.Style);
  EXPECT_EQ(Inner->GetCells(0, 0)->BestWidth, 33);  // Round(500 / 15)
}

namespace {

// Tables nested Depth deep, level d holding the text "Ld" and the next level.
std::string NestedTables(int Depth) {
  std::string S = "\\trowd\\cellx9000 ";
  for (int d = 1; d <= Depth; d++)
    S += "\\pard\\intbl\\itap" + std::to_string(d) + " L" + std::to_string(d) + "\\par ";
  for (int d = Depth; d >= 2; d--)
    S += "\\pard\\intbl\\itap" + std::to_string(d) +
         " \\nestcell{\\*\\nesttableprops\\trowd\\cellx" + std::to_string(100 * d) +
         "\\nestrow}{\\nonesttables\\par}";
  return S + "\\pard\\intbl\\itap1 \\cell\\row\\pard after\\par";
}

}  // namespace

// The deepest nesting the reader announces: every level becomes a table in the cell
// of the level above, and the page writer walks down all of them.
TEST(ImportTable, SixtyFourNestedTables) {
  Host H;
  ASSERT_TRUE(H.Load(NestedTables(kMaxTableNesting)));
  ASSERT_EQ(Texts(&H.Data()), "[table]|after");
  TRVTableItemInfo* T = H.Table();
  int Depth = 0;
  while (T != nullptr) {
    Depth++;
    TRVTableCellData* Cell = T->GetCells(0, 0);
    ASSERT_GE(Cell->GetItemCount(), 1);
    EXPECT_EQ(Cell->GetItemText(0), "L" + std::to_string(Depth));
    T = Cell->GetItemCount() > 1 ? dynamic_cast<TRVTableItemInfo*>(Cell->GetItem(1)) : nullptr;
  }
  EXPECT_EQ(Depth, kMaxTableNesting);

  TRVOutputStream Out;
  ASSERT_TRUE(H.Doc.SaveHTMLToStreamEx(Out, "", "", "", "", "", "", {rvsoInlineCSS}));
  const std::string Page = Out.Data();
  size_t Tables = 0;
  for (size_t p = Page.find("<table"); p != std::string::npos; p = Page.find("<table", p + 1))
    Tables++;
  EXPECT_EQ(Tables, static_cast<size_t>(kMaxTableNesting));
  EXPECT_NE(Page.find("L64"), std::string::npos);

  // Deeper \itap is read at the deepest level; a paragraph that never ends a cell
  // comes out of all levels as a paragraph.
  ASSERT_TRUE(H.Load("\\pard\\intbl\\itap2000000000 X\\par\\pard Y\\par"));
  EXPECT_EQ(Texts(&H.Data()), "X|Y");
}

// Every new cell edge adds a column to every row: row definitions with ever new edges
// would ask for rows x edges cells. Past the limit the document is refused, quickly.
TEST(ImportTable, CellSlotLimit) {
  std::string Rtf;
  const int Rows = 1500;
  for (int r = 0; r < Rows; r++)
    Rtf += "\\trowd\\cellx" + std::to_string(100 + 10 * r) + "\\pard\\intbl a\\cell\\row";
  Host H;
  const auto Start = std::chrono::steady_clock::now();
  EXPECT_FALSE(H.Load(Rtf));
  const double Seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  EXPECT_LT(Seconds, 60.0);
  // The same number of rows on a fixed grid is an ordinary table.
  std::string Plain;
  for (int r = 0; r < Rows; r++) Plain += "\\trowd\\cellx1000\\pard\\intbl a\\cell\\row";
  ASSERT_TRUE(H.Load(Plain));
  EXPECT_EQ(H.Table()->Rows.Count(), Rows);
}

// Each new edge right of the table adds a column, and adding a column goes over every
// slot of the grid. Below 4000 rows of one cell, K rows that each move the right edge
// further cost about sum over k = 1..K of (k + 3) x (4000 + k) slot visits: about 21.8
// million for K = 100, 48.3 million for K = 150, while both grids stay far below the slot
// cap (about 430 000 and 640 000 slots). The first loads; the second is refused.
TEST(ImportTable, GridWorkLimit) {
  static_assert(21'800'000 < kMaxTableGridWork && kMaxTableGridWork < 48'000'000);
  static_assert(700'000 < kMaxTableCellSlots);
  auto Shifting = [](int K) {
    std::string Rtf;
    for (int r = 0; r < 4000; r++) Rtf += "\\trowd\\cellx1000\\pard\\intbl a\\cell\\row";
    for (int k = 1; k <= K; k++)
      Rtf += "\\trowd\\cellx" + std::to_string(1000 + 10 * k) + "\\pard\\intbl b\\cell\\row";
    return Rtf;
  };
  Host H;
  ASSERT_TRUE(H.Load(Shifting(100)));
  TRVTableItemInfo* T = H.Table();
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(T->Rows.Count(), 4100);
  // Edges 0, 1000, 1010, ..., 2000.
  EXPECT_EQ(T->Rows.GetColCount(), 101);
  EXPECT_FALSE(H.Load(Shifting(150)));
}

// A cell merged downwards over many rows costs the same for every row.
TEST(ImportTable, TallVerticalMergeStaysLinear) {
  std::string Rtf = "\\trowd\\clvmgf\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row";
  const int Rows = 20000;
  for (int r = 1; r < Rows; r++)
    Rtf += "\\trowd\\clvmrg\\cellx1000\\cellx2000\\pard\\intbl\\cell c\\cell\\row";
  Host H;
  const auto Start = std::chrono::steady_clock::now();
  ASSERT_TRUE(H.Load(Rtf));
  const double Seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  TRVTableItemInfo* T = H.Table();
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(T->GetCells(0, 0)->RowSpan, Rows);
  EXPECT_EQ(T->Rows.Count(), Rows);
  EXPECT_LT(Seconds, 30.0);
}
