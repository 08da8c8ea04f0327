// Tables in HTML: the table tag's attributes and CSS, rows, cells with spans, sizes and
// border CSS, cell contents through the body pass, nested tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "html_writer_fixture.h"
#include "model/RVTable.h"

using namespace html_writer_test;

namespace {

// The writer ends every line it emits with this pair of characters.
const std::string CRLF = "\r\n";

// Adds a table of Rows x Cols whose cell (r, c) holds the text "rc" (empty cells keep
// their fresh item when Fill is false) and answers it.
TRVTableItemInfo* AddTable(TCustomRVData* D, int Rows, int Cols, bool Fill = true) {
  // Unlike a bare table, this one is added to D, which owns it; the raw pointer stays valid for as
  // long as the page lives.
  auto T = std::make_unique<TRVTableItemInfo>(Rows, Cols, D);
  if (Fill)
    for (int r = 0; r < Rows; r++)
      for (int c = 0; c < Cols; c++) {
        TRVTableCellData* Cell = T->GetCells(r, c);
        Cell->Clear();
        AddText(Cell, std::to_string(r) + std::to_string(c), 0);
      }
  TRVTableItemInfo* Raw = T.get();
  D->AddItem("", std::move(T));
  return Raw;
}

// The body pass of a cell holding one paragraph of text style 0.
std::string CellText(const std::string& Text) {
  // A cell's content starts on a new line with the fixture's paragraph and span tags, and closes
  // the paragraph before the line break.
  return CRLF + PTag() + Span() + Text + "</span></p>" + CRLF;
}

// Each table opens a div with the fixture's paragraph style on a new line.
std::string TableDiv() {
  return CRLF + "<div style=\"" + kP + "\">";
}

// The table tag alone: the first line the table writes.
std::string TableTag(Page& P) {
  // The cut runs from the first "<table" to the next line break, so for nested tables it is the
  // outer tag. If either is missing, the whole body is answered so a failure shows the full
  // output.
  const std::string Body = P.Body();
  const size_t Start = Body.find("<table");
  const size_t End = Body.find(CRLF, Start);
  if (Start == std::string::npos || End == std::string::npos) return Body;
  return Body.substr(Start, End - Start);
}

}  // namespace

// A 1 x 2 table with default values except a one-pixel black cell border of style
// colour: the border attribute with the border-width style, padding 1, spacing 2, the
// window colour as background; each cell carries the default cell CSS.
TEST(TableHTML, WorkedExample) {
  Page P;
  TRVTableItemInfo* T = AddTable(P.D(), 1, 2);
  T->CellBorderWidth = 1;
  T->CellBorderStyle = rvtbColor;
  T->CellBorderColor = clBlack;
  // Both cells get the same tag because neither has border colours of its own.
  const std::string TD = "<td style=\"{border-width : 1px; border-color: #000000;}\">";
  EXPECT_EQ(P.Body(), TableDiv() +
                          "<table border=1 style=\"{border-width : 0px}\" cellpadding=1 "
                          "cellspacing=2 style=\"{background-color: #ffffff;}\">" +
                          CRLF + "<tr valign=top>" + CRLF + TD + CellText("00") + "</td>" + CRLF +
                          TD + CellText("01") + "</td>" + CRLF + "</tr>" + CRLF + "</table>" +
                          CRLF + "</div>" + CRLF);
}

// Each case builds a fresh page holding a 1x1 table, runs its setup and compares only the table
// tag. The default window colour is written as #ffffff.
TEST(TableHTML, TableTagAttributes) {
  struct Case {
    const char* Name;
    void (*Setup)(TRVTableItemInfo&);
    std::string Tag;
  } Cases[] = {
      {"defaults", [](TRVTableItemInfo&) {},
       "<table border=0 cellpadding=1 cellspacing=2 style=\"{background-color: #ffffff;}\">"},
      {"percent width",
       [](TRVTableItemInfo& T) {
         T.BestWidth = -50;
         T.Color = clNone;
       },
       "<table width=\"50%\" border=0 cellpadding=1 cellspacing=2>"},
      {"pixel width",
       [](TRVTableItemInfo& T) {
         T.BestWidth = 300;
         T.Color = clNone;
       },
       "<table width=300 border=0 cellpadding=1 cellspacing=2>"},
      {"spacing rounds halves to even",
       [](TRVTableItemInfo& T) {
         T.CellHSpacing = 3;
         T.Color = clNone;
       },
       "<table border=0 cellpadding=1 cellspacing=2>"},
      {"spacing 3.5",
       [](TRVTableItemInfo& T) {
         // With horizontal spacing 3 and vertical spacing 4, cellspacing is written as 4.
         T.CellHSpacing = 3;
         T.CellVSpacing = 4;
         T.Color = clNone;
         T.CellPadding = 0;
       },
       "<table border=0 cellpadding=0 cellspacing=4>"},
      {"negative spacing collapses",
       [](TRVTableItemInfo& T) {
         // Negative spacing is written as it is, and the colour border style adds border-collapse.
         T.CellHSpacing = T.CellVSpacing = -1;
         T.Color = clNone;
         T.BorderStyle = rvtbColor;
       },
       "<table border=0 cellpadding=1 cellspacing=-1 style=\"{border-color: #000000; "
       "border-collapse: collapse;}\">"},
      {"lowered",
       [](TRVTableItemInfo& T) {
         T.BorderStyle = rvtbLowered;
         T.Color = clNone;
       },
       "<table border=0 cellpadding=1 cellspacing=2 style=\"{border-style: inset;}\">"},
      {"raised colours and hidden sides",
       [](TRVTableItemInfo& T) {
         // Border colours are listed top, right, bottom, left. The raised style puts the light
         // colour on top and left; the lowered one below swaps them. The value 0x0000FF is written
         // as #ff0000, and each hidden side adds "none".
         T.BorderStyle = rvtbRaisedColor;
         T.BorderColor = 0x0000FF;
         T.BorderLightColor = 0x00FF00;
         T.BorderWidth = 2;
         T.VisibleBorders.Left = T.VisibleBorders.Top = false;
         T.Color = 0xFF0000;
       },
       "<table border=2 cellpadding=1 cellspacing=2 style=\"{border-color: #00ff00 #ff0000 "
       "#ff0000 #00ff00; border-style: solid; background-color: #0000ff; border-top: none; "
       "border-left: none;}\">"},
      {"lowered colours",
       [](TRVTableItemInfo& T) {
         T.BorderStyle = rvtbLoweredColor;
         T.BorderColor = 0x0000FF;
         T.BorderLightColor = 0x00FF00;
         T.Color = clNone;
       },
       "<table border=0 cellpadding=1 cellspacing=2 style=\"{border-color: #ff0000 #00ff00 "
       "#00ff00 #ff0000; border-style: solid;}\">"},
  };
  for (const Case& C : Cases) {
    Page P;
    TRVTableItemInfo* T = AddTable(P.D(), 1, 1);
    C.Setup(*T);
    EXPECT_EQ(TableTag(P), C.Tag) << C.Name;
  }
}

TEST(TableHTML, CellAttributesAndBorderCSS) {
  struct Case {
    const char* Name;
    void (*Setup)(TRVTableItemInfo&, TRVTableCellData&);
    std::string TD;
  } Cases[] = {
      {"plain", [](TRVTableItemInfo&, TRVTableCellData&) {}, "<td>"},
      {"sizes and alignment",
       [](TRVTableItemInfo&, TRVTableCellData& C) {
         C.BestWidth = -25;
         C.BestHeight = 40;
         C.VAlign = rvcMiddle;
       },
       "<td width=\"25%\" height=40 valign=middle>"},
      {"own background", [](TRVTableItemInfo&, TRVTableCellData& C) { C.Color = 0x0000FF; },
       "<td style=\"{background-color: #ff0000;}\">"},
      {"same background as the table",
       [](TRVTableItemInfo& T, TRVTableCellData& C) { C.Color = T.Color = 0x0000FF; }, "<td>"},
      {"hidden sides count only with cell borders",
       [](TRVTableItemInfo& T, TRVTableCellData& C) {
         // Hidden sides are written only when cells have a border width; the next case shows that
         // without one they add nothing.
         C.VisibleBorders.SetAll(false);
         T.CellBorderWidth = 2;
         T.CellBorderStyle = rvtbRaised;
       },
       "<td style=\"{border-width : 2px; border-style: outset; border-top: none; "
       "border-right: none; border-bottom: none; border-left: none;}\">"},
      {"hidden sides without cell borders",
       [](TRVTableItemInfo&, TRVTableCellData& C) { C.VisibleBorders.SetAll(false); }, "<td>"},
      {"own border colours",
       [](TRVTableItemInfo& T, TRVTableCellData& C) {
         // In raised colour style the top and left take the light colour and the right and bottom
         // take the cell's own BorderColor.
         T.CellBorderWidth = 1;
         T.BorderWidth = 1;
         T.CellBorderStyle = rvtbRaisedColor;
         C.BorderColor = 0x0000FF;
       },
       "<td style=\"{border-color : #ffffff #ff0000 #ff0000 #ffffff; border-style: solid;}\">"},
      {"one-pixel cells in a thicker table",
       [](TRVTableItemInfo& T, TRVTableCellData&) {
         // With one-pixel cells in a three-pixel table, only the border style is written.
         T.CellBorderWidth = 1;
         T.BorderWidth = 3;
         T.CellBorderStyle = rvtbLowered;
       },
       "<td style=\"{border-style: inset;}\">"},
      {"lowered colours like the table's raised ones add nothing",
       [](TRVTableItemInfo& T, TRVTableCellData&) {
         T.CellBorderWidth = 1;
         T.BorderWidth = 1;
         T.BorderStyle = rvtbRaisedColor;
         T.CellBorderStyle = rvtbLoweredColor;
         T.CellBorderColor = T.BorderColor;
         T.CellBorderLightColor = T.BorderLightColor;
       },
       "<td>"},
  };
  // The table colour is cleared before the setup so only the cell's own settings shape the first
  // td tag.
  for (const Case& C : Cases) {
    Page P;
    TRVTableItemInfo* T = AddTable(P.D(), 1, 1);
    T->Color = clNone;
    C.Setup(*T, *T->GetCells(0, 0));
    const std::string Body = P.Body();
    const size_t Start = Body.find("<td");
    ASSERT_NE(Start, std::string::npos) << C.Name;
    EXPECT_EQ(Body.substr(Start, Body.find('>', Start) + 1 - Start), C.TD) << C.Name;
  }
}

// Neighbouring cells with border colours of their own, the same or not, each get theirs.
TEST(TableHTML, CellsWithOwnBorderColoursInARow) {
  Page P;
  TRVTableItemInfo* T = AddTable(P.D(), 1, 5);
  T->Color = clNone;
  T->CellBorderWidth = 1;
  T->BorderWidth = 1;
  T->CellBorderStyle = rvtbRaisedColor;
  T->GetCells(0, 0)->BorderColor = 0x0000FF;
  T->GetCells(0, 1)->BorderColor = 0x0000FF;
  T->GetCells(0, 2)->BorderColor = 0x0000FF;
  T->GetCells(0, 2)->BorderLightColor = 0xFF0000;
  T->GetCells(0, 3)->BorderColor = 0x00FF00;
  // Equal colours on neighbours are each written in full. The cell with its own light colour
  // changes the top and left, and the fifth cell, with no colours of its own, still gets the
  // border-color list.
  auto TD = [](const std::string& Colours) {
    return "<td style=\"{border-color : " + Colours + "; border-style: solid;}\">";
  };
  const std::string Expected[] = {
      TD("#ffffff #ff0000 #ff0000 #ffffff"), TD("#ffffff #ff0000 #ff0000 #ffffff"),
      TD("#0000ff #ff0000 #ff0000 #0000ff"), TD("#ffffff #00ff00 #00ff00 #ffffff"),
      TD("#ffffff #000000 #000000 #ffffff")};
  const std::string Body = P.Body();
  size_t At = 0;
  for (const std::string& E : Expected) {
    At = Body.find("<td", At);
    ASSERT_NE(At, std::string::npos) << E;
    EXPECT_EQ(Body.substr(At, Body.find('>', At) + 1 - At), E);
    // The search resumes one past the last match; after five cells no further td may follow.
    ++At;
  }
  EXPECT_EQ(Body.find("<td", At), std::string::npos);
}

// The table is 2 rows by 3 columns of fresh cells. The first merge makes (0, 0) span 2 columns and
// the second makes (0, 2) span 2 rows. Each fresh cell writes only "<br>". Row 1 has the default
// alignment, so its tr carries no valign.
TEST(TableHTML, SpansFreshCellsAndEmptyParagraphs) {
  Page P;
  TRVTableItemInfo* T = AddTable(P.D(), 2, 3, false);
  T->Color = clNone;
  T->Rows[1]->VAlign = rvcVDefault;
  ASSERT_TRUE(T->Rows.MergeCells(0, 0, 2, 1, true, false));
  ASSERT_TRUE(T->Rows.MergeCells(0, 2, 1, 2, true, false));
  // An empty item of another paragraph style (1: centred) is content.
  TRVTableCellData* Cell = T->GetCells(1, 1);
  Cell->Clear();
  // The cleared cell gets an empty item in paragraph style 1, which is written as that paragraph
  // wrapping a "<br>".
  AddText(Cell, "", 0, At::NewPara, 1);
  const std::string P1 = PTag(
      " text-align: center; text-indent: 0px; padding: 0px 0px 0px 0px; "
      "margin: 0px 0px 0px 0px;");
  EXPECT_EQ(P.Body(), TableDiv() + "<table border=0 cellpadding=1 cellspacing=2>" + CRLF +
                          "<tr valign=top>" + CRLF + "<td colspan=2><br>" + CRLF + "</td>" + CRLF +
                          "<td rowspan=2><br>" + CRLF + "</td>" + CRLF + "</tr>" + CRLF + "<tr>" +
                          CRLF + "<td><br>" + CRLF + "</td>" + CRLF + "<td>" + CRLF + P1 + Span() +
                          "<br></span></p>" + CRLF + "</td>" + CRLF + "</tr>" + CRLF + "</table>" +
                          CRLF + "</div>" + CRLF);
}

TEST(TableHTML, TableWithoutRowsWritesOnlyItsTag) {
  Page P;
  // With no rows, the div holds only the table tag and its closing tag.
  TRVTableItemInfo* T = AddTable(P.D(), 0, 0);
  T->Color = clNone;
  EXPECT_EQ(P.Body(), TableDiv() + "<table border=0 cellpadding=1 cellspacing=2>" + CRLF +
                          "</table>" + CRLF + "</div>" + CRLF);
}

// A nested table is written by the cell's pass in its own div; the paragraph after a
// table closes the div.
TEST(TableHTML, NestedTablesAndTextAround) {
  Page P;
  AddText(P.D(), "a", 0);
  TRVTableItemInfo* Outer = AddTable(P.D(), 1, 1, false);
  Outer->Color = clNone;
  TRVTableCellData* Cell = Outer->GetCells(0, 0);
  Cell->Clear();
  // The inner table is added to the cell's data, so the cell's own pass writes it with its div.
  // The "x" paragraph follows in the same cell after that div closes.
  TRVTableItemInfo* Inner = AddTable(Cell, 1, 1);
  Inner->Color = clNone;
  AddText(Cell, "x", 0);
  AddText(P.D(), "b", 0);
  const std::string Tag = "<table border=0 cellpadding=1 cellspacing=2>";
  EXPECT_EQ(P.Body(), CRLF + PTag() + Span() + "a</span></p>" + CRLF + "<div style=\"" + kP +
                          "\">" + Tag + CRLF + "<tr valign=top>" + CRLF + "<td>" + TableDiv() +
                          Tag + CRLF + "<tr valign=top>" + CRLF + "<td>" + CellText("00") +
                          "</td>" + CRLF + "</tr>" + CRLF + "</table>" + CRLF + "</div>" + CRLF +
                          PTag() + Span() + "x</span></p>" + CRLF + "</td>" + CRLF + "</tr>" +
                          CRLF + "</table>" + CRLF + "</div>" + CRLF + PTag() + Span() +
                          "b</span></p>" + CRLF);
}

// Each cell's pass numbers its checkpoints from 0.
TEST(TableHTML, CheckpointsAreCountedPerCell) {
  // Each cell gets a checkpoint before its text. Both come out named 0, and no checkpoint 1 is
  // written.
  Page P;
  TRVTableItemInfo* T = AddTable(P.D(), 1, 2, false);
  T->Color = clNone;
  for (int c = 0; c < 2; c++) {
    TRVTableCellData* Cell = T->GetCells(0, c);
    Cell->Clear();
    Cell->AddNamedCheckpointExTag("", false, 0);
    AddText(Cell, "t", 0);
  }
  const std::string Body = P.Body();
  size_t First = Body.find("<a name=RichDocCheckpoint0></a>");
  ASSERT_NE(First, std::string::npos);
  EXPECT_NE(Body.find("<a name=RichDocCheckpoint0></a>", First + 1), std::string::npos);
  EXPECT_EQ(Body.find("RichDocCheckpoint1"), std::string::npos);
}
