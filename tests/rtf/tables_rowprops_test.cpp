// Row and cell definitions as the owner reads them at a row end: cell words, widths,
// padding and spacing, borders, shading, exact sizes, and how groups copy and restore
// a row definition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Limits.h"
#include "rtf/RVRTF.h"
#include "rtf/RVRTFTables.h"

namespace {

// Snapshots of the row definition at every row end, and of the paragraph border.
struct RowEnds {
  TRVRTFErrorCode Code = rtf_ec_OK;
  std::vector<TRVRTFRowProperties> Rows;
  std::vector<TRVRTFParaBorder> ParaBorders;
};

RowEnds ReadRows(const std::string& rtf) {
  RowEnds out;
  TRVRTFReader reader;
  reader.OnTable = [&out](TRVRTFReader* r, TRVRTFTableEventKind k) {
    if (k != rvf_tbl_RowEnd) return;
    out.Rows.push_back(*r->RTFState.FindRowProps());
    const TRVRTFParaBorder* b = r->RTFState.ParaProperties.FindBorder();
    out.ParaBorders.push_back(b ? *b : TRVRTFParaBorder());
  };
  TMemoryStream s(rtf);
  out.Code = reader.ReadFromStream(s);
  return out;
}

// One row with the given definition words before "\cellx1000" and one cell of text.
RowEnds ReadOneCellRow(const std::string& words) {
  return ReadRows("{\\rtf1\\trowd" + words + "\\cellx1000\\pard\\intbl A\\cell\\row}");
}

const char* kColors =
    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue0;"
    "\\red255\\green255\\blue255;}";  // 1 red, 2 black, 3 white

TEST(RowDefinition, CellWordsDescribeTheCellOfTheirCellx) {
  RowEnds r = ReadRows(std::string("{\\rtf1") + kColors +
                       "\\trowd\\trgaph108\\trleft-108\\trrh300\\trhdr"
                       "\\clvmgf\\clvertalc\\clcbpat1\\cellx1000"
                       "\\clvmrg\\clmgf\\clmrg\\clvertalb\\clcbpat0\\cellx2000"
                       "\\clmrg\\cellx3000"
                       "\\pard\\intbl a\\cell b\\cell c\\cell\\row}");
  ASSERT_EQ(r.Code, rtf_ec_OK);
  ASSERT_EQ(r.Rows.size(), 1u);
  const TRVRTFRowProperties& row = r.Rows[0];
  EXPECT_EQ(row.CellGapTw, 108);
  EXPECT_EQ(row.RowLeftTw, -108);
  EXPECT_EQ(row.RowHeightTw, 300);
  EXPECT_TRUE(row.HeaderRow);
  ASSERT_EQ(row.CellList.Count(), 3);

  const TRVRTFCellProperties* c0 = row.CellList.Get(0);
  EXPECT_EQ(c0->RightEdgeTw, 1000);
  EXPECT_EQ(c0->MergeDown, rtf_cm_First);
  EXPECT_EQ(c0->MergeAcross, rtf_cm_None);
  EXPECT_EQ(c0->VerticalAlign, rtf_val_Center);
  EXPECT_EQ(c0->BackgroundColor, 0x0000FFu);

  const TRVRTFCellProperties* c1 = row.CellList.Get(1);
  EXPECT_EQ(c1->RightEdgeTw, 2000);
  EXPECT_EQ(c1->MergeDown, rtf_cm_Merged);
  EXPECT_EQ(c1->MergeAcross, rtf_cm_First);  // \clmrg cannot undo \clmgf
  EXPECT_EQ(c1->VerticalAlign, rtf_val_Bottom);
  EXPECT_EQ(c1->BackgroundColor, clNone);  // the automatic colour is no background

  const TRVRTFCellProperties* c2 = row.CellList.Get(2);
  EXPECT_EQ(c2->RightEdgeTw, 3000);
  EXPECT_EQ(c2->MergeAcross, rtf_cm_Merged);
  EXPECT_EQ(c2->VerticalAlign, rtf_val_Top);
  EXPECT_EQ(c2->BackgroundColor, clNone);
}

TEST(RowDefinition, PreferredWidths) {
  struct Case {
    const char* words;
    int32_t rowWidth;
    int32_t cellWidth;
  } cases[] = {
      {"\\trftsWidth2\\trwWidth5000", -5000, 0},
      {"\\trwWidth5000\\trftsWidth2", -5000, 0},
      {"\\trwWidth5000\\trftsWidth3", 5000, 0},
      {"\\trwWidth5000\\trftsWidth1", 0, 0},
      // The row's percent mark is not undone by a closing group.
      {"\\trftsWidth2{\\trgaph1}\\trwWidth5000", -5000, 0},
      {"\\clftsWidth2\\clwWidth2500", 0, -2500},
      {"\\clwWidth2500\\clftsWidth2", 0, -2500},
      {"\\clwWidth2500\\clftsWidth3", 0, 2500},
      {"\\clwWidth2500\\clftsWidth0", 0, 0},
      // A cell's percent mark does not survive the copy of the row at a group.
      {"\\clftsWidth2{\\clshdng1}\\clwWidth2500", 0, 2500},
      {"\\richdoctbw500", 500, 0},
  };
  for (const Case& c : cases) {
    RowEnds r = ReadOneCellRow(c.words);
    ASSERT_EQ(r.Rows.size(), 1u) << c.words;
    EXPECT_EQ(r.Rows[0].PreferredWidth, c.rowWidth) << c.words;
    ASSERT_EQ(r.Rows[0].CellList.Count(), 1) << c.words;
    EXPECT_EQ(r.Rows[0].CellList.Get(0)->PreferredWidth, c.cellWidth) << c.words;
  }
}

TEST(RowDefinition, ExactSizes) {
  RowEnds plain = ReadOneCellRow("\\trwWidth100\\clwWidth50");
  ASSERT_EQ(plain.Rows.size(), 1u);
  EXPECT_FALSE(plain.Rows[0].HasExactSizes);

  RowEnds exact = ReadOneCellRow("\\richdoctbw500\\richdoccbw100\\richdoccbh40");
  ASSERT_EQ(exact.Rows.size(), 1u);
  EXPECT_TRUE(exact.Rows[0].HasExactSizes);
  EXPECT_EQ(exact.Rows[0].PreferredWidth, 500);
  EXPECT_EQ(exact.Rows[0].CellList.Get(0)->PreferredWidth, 100);
  EXPECT_EQ(exact.Rows[0].CellList.Get(0)->PreferredHeight, 40);

  RowEnds cellOnly = ReadOneCellRow("\\richdoccbh40");
  EXPECT_TRUE(cellOnly.Rows[0].HasExactSizes);
}

TEST(RowDefinition, PaddingAndSpacingPerSide) {
  RowEnds r = ReadOneCellRow(
      "\\trpaddl10\\trpaddt20\\trpaddr30\\trpaddb40"
      "\\trpaddfl3\\trpaddft3\\trpaddfr0\\trpaddfb3"
      "\\trspdl1\\trspdt2\\trspdr3\\trspdb4\\trspdfl3\\trspdfr3\\trspdft1");
  ASSERT_EQ(r.Rows.size(), 1u);
  const TRVRTFRowProperties& row = r.Rows[0];
  EXPECT_EQ(row.GetPaddingTw(rtf_side_Left), 10);
  EXPECT_EQ(row.GetPaddingTw(rtf_side_Top), 20);
  EXPECT_EQ(row.GetPaddingTw(rtf_side_Right), 30);
  EXPECT_EQ(row.GetPaddingTw(rtf_side_Bottom), 40);
  EXPECT_TRUE(row.GetUsePadding(rtf_side_Left));
  EXPECT_TRUE(row.GetUsePadding(rtf_side_Top));
  EXPECT_FALSE(row.GetUsePadding(rtf_side_Right));
  EXPECT_TRUE(row.GetUsePadding(rtf_side_Bottom));
  EXPECT_EQ(row.GetSpacingTw(rtf_side_Left), 1);
  EXPECT_EQ(row.GetSpacingTw(rtf_side_Top), 2);
  EXPECT_EQ(row.GetSpacingTw(rtf_side_Right), 3);
  EXPECT_EQ(row.GetSpacingTw(rtf_side_Bottom), 4);
  EXPECT_TRUE(row.GetUseSpacing(rtf_side_Left));
  EXPECT_FALSE(row.GetUseSpacing(rtf_side_Top));  // only the unit 3 (twips) counts
  EXPECT_TRUE(row.GetUseSpacing(rtf_side_Right));
  EXPECT_FALSE(row.GetUseSpacing(rtf_side_Bottom));
}

// \trbrdrX and \clbrdrX direct the border words to the row's or the last cell's side;
// \brdrX goes back to the paragraph; \trowd resets the row's sides.
TEST(RowDefinition, BordersOfRowCellAndParagraph) {
  RowEnds r = ReadRows(std::string("{\\rtf1") + kColors +
                       "\\trowd\\trbrdrt\\brdrs\\brdrw10\\brdrcf1\\trbrdrl\\brdrdb"
                       "\\clbrdrb\\brdrdot\\brdrw15\\brdrcf1\\cellx1000"
                       "\\pard\\intbl\\brdrl\\brdrs\\brdrw5 A\\cell\\row"
                       "\\trowd\\cellx1000 B\\cell\\row}");
  ASSERT_EQ(r.Code, rtf_ec_OK);
  ASSERT_EQ(r.Rows.size(), 2u);
  const TRVRTFParaBorder& rowBorder = r.Rows[0].Border;
  ASSERT_NE(rowBorder.FindSide(rtf_side_Top), nullptr);
  EXPECT_EQ(rowBorder.FindSide(rtf_side_Top)->LineType, rtf_brdr_SingleThickness);
  EXPECT_EQ(rowBorder.FindSide(rtf_side_Top)->LineWidthTw, 10);
  EXPECT_EQ(rowBorder.FindSide(rtf_side_Top)->SideColor, 0x0000FFu);
  ASSERT_NE(rowBorder.FindSide(rtf_side_Left), nullptr);
  EXPECT_EQ(rowBorder.FindSide(rtf_side_Left)->LineType, rtf_brdr_Double);
  EXPECT_EQ(rowBorder.FindSide(rtf_side_Bottom), nullptr);

  const TRVRTFParaBorder& cellBorder = r.Rows[0].CellList.Get(0)->Border;
  ASSERT_NE(cellBorder.FindSide(rtf_side_Bottom), nullptr);
  EXPECT_EQ(cellBorder.FindSide(rtf_side_Bottom)->LineType, rtf_brdr_Dot);
  EXPECT_EQ(cellBorder.FindSide(rtf_side_Bottom)->LineWidthTw, 15);
  EXPECT_EQ(cellBorder.FindSide(rtf_side_Bottom)->SideColor, 0x0000FFu);
  EXPECT_EQ(cellBorder.FindSide(rtf_side_Top), nullptr);

  const TRVRTFBorderSide* para = r.ParaBorders[0].FindSide(rtf_side_Left);
  ASSERT_NE(para, nullptr);
  EXPECT_EQ(para->LineType, rtf_brdr_SingleThickness);
  EXPECT_EQ(para->LineWidthTw, 5);

  // The second \trowd reset the row's top side and started new cells.
  const TRVRTFBorderSide* top2 = r.Rows[1].Border.FindSide(rtf_side_Top);
  ASSERT_NE(top2, nullptr);
  EXPECT_EQ(top2->LineType, rtf_brdr_None);
  EXPECT_EQ(r.Rows[1].CellList.Get(0)->Border.FindSide(rtf_side_Bottom), nullptr);
}

// Shading blends the pattern colour into the background when the row ends.
TEST(RowDefinition, CellShadingBlendedAtRowEnd) {
  RowEnds r = ReadRows(std::string("{\\rtf1") + kColors +
                       "\\trowd\\clcfpat2\\clshdng5000\\cellx1000"
                       "\\clcbpat3\\clcfpat2\\clshdng2500\\cellx2000"
                       "\\clcbpat1\\cellx3000"
                       "\\pard\\intbl a\\cell b\\cell c\\cell\\row}");
  ASSERT_EQ(r.Rows.size(), 1u);
  const TRVRTFCellPropsList& cells = r.Rows[0].CellList;
  ASSERT_EQ(cells.Count(), 3);
  // No background counts as white: 255 * 5000 / 10000 = 127 per component.
  EXPECT_EQ(cells.Get(0)->BackgroundColor, 0x7F7F7Fu);
  EXPECT_EQ(cells.Get(0)->ShadingAmount, 0);
  // White with 25 % black: 255 * 7500 / 10000 = 191.
  EXPECT_EQ(cells.Get(1)->BackgroundColor, 0xBFBFBFu);
  EXPECT_EQ(cells.Get(2)->BackgroundColor, 0x0000FFu);
}

// A group opened in a row definition gets its own copy: words inside it change only
// the copy, and the row comes back as it was when the group closes, except for the
// header-row mark.
TEST(RowDefinition, GroupsCopyAndRestoreTheRow) {
  RowEnds r = ReadRows(std::string("{\\rtf1") + kColors +
                       "\\trowd\\clcbpat1\\cellx1000{\\clcbpat2\\cellx2000\\trgaph50\\trhdr}"
                       "\\cellx3000\\pard\\intbl a\\cell{b\\cell}\\row"
                       "{\\trowd\\cellx500\\row}\\pard\\intbl c\\cell\\row}");
  ASSERT_EQ(r.Code, rtf_ec_OK);
  ASSERT_EQ(r.Rows.size(), 3u);
  const TRVRTFRowProperties& row = r.Rows[0];
  ASSERT_EQ(row.CellList.Count(), 2);
  EXPECT_EQ(row.CellList.Get(0)->RightEdgeTw, 1000);
  EXPECT_EQ(row.CellList.Get(0)->BackgroundColor, 0x0000FFu);
  EXPECT_EQ(row.CellList.Get(1)->RightEdgeTw, 3000);
  EXPECT_EQ(row.CellList.Get(1)->BackgroundColor, clNone);
  EXPECT_EQ(row.CellGapTw, 0);
  EXPECT_TRUE(row.HeaderRow);

  // The row defined inside a group ends with its own cells ...
  ASSERT_EQ(r.Rows[1].CellList.Count(), 1);
  EXPECT_EQ(r.Rows[1].CellList.Get(0)->RightEdgeTw, 500);
  // ... and the definition outside it is untouched afterwards.
  ASSERT_EQ(r.Rows[2].CellList.Count(), 2);
  EXPECT_EQ(r.Rows[2].CellList.Get(1)->RightEdgeTw, 3000);
  EXPECT_EQ(r.Rows[2].CellList.Get(0)->BackgroundColor, 0x0000FFu);
}

// Many \cellx words stop adding cells at the limit; the last cell then takes the
// further right edges, so the row still reaches its full width.
TEST(RowDefinition, CellCountIsBounded) {
  std::string words;
  for (int i = 1; i <= kMaxRowCells + 500; i++) words += "\\cellx" + std::to_string(i * 10);
  RowEnds r = ReadRows("{\\rtf1\\trowd" + words + "\\pard\\intbl A\\cell\\row}");
  ASSERT_EQ(r.Code, rtf_ec_OK);
  ASSERT_EQ(r.Rows.size(), 1u);
  const TRVRTFCellPropsList& cells = r.Rows[0].CellList;
  ASSERT_EQ(cells.Count(), kMaxRowCells);
  EXPECT_EQ(cells.Get(kMaxRowCells - 2)->RightEdgeTw, (kMaxRowCells - 1) * 10);
  EXPECT_EQ(cells.Get(kMaxRowCells - 1)->RightEdgeTw, (kMaxRowCells + 500) * 10);
}

// The cell list shares cells between copies; a change through one list must never
// show in another.
TEST(CellPropsList, CopiesAreIndependent) {
  TRVRTFCellPropsList a;
  a.AddNew()->RightEdgeTw = 1;
  a.AddNew()->RightEdgeTw = 2;
  TRVRTFCellPropsList b;
  b.AssignItems(a);
  b.GetForChange(1)->RightEdgeTw = 20;
  b.AddNew()->RightEdgeTw = 3;
  a.GetForChange(0)->RightEdgeTw = 10;
  a.DeleteLast();
  ASSERT_EQ(a.Count(), 1);
  EXPECT_EQ(a.Get(0)->RightEdgeTw, 10);
  ASSERT_EQ(b.Count(), 3);
  EXPECT_EQ(b.Get(0)->RightEdgeTw, 1);
  EXPECT_EQ(b.Get(1)->RightEdgeTw, 20);
  EXPECT_EQ(b.Get(2)->RightEdgeTw, 3);
}

// Percent marks: cleared for every cell by a copy, also for cells that become the last
// one again when the open cell is dropped.
TEST(CellPropsList, PercentMarkClearedByCopy) {
  TRVRTFCellPropsList a;
  a.AddNew();
  a.SetWidthInPercent(0, true);
  a.AddNew();
  EXPECT_TRUE(a.IsWidthInPercent(0));
  EXPECT_FALSE(a.IsWidthInPercent(1));

  TRVRTFCellPropsList b;
  b.AssignItems(a);
  EXPECT_FALSE(b.IsWidthInPercent(0));
  b.DeleteLast();
  EXPECT_FALSE(b.IsWidthInPercent(0));
  b.SetWidthInPercent(0, true);
  EXPECT_TRUE(b.IsWidthInPercent(0));
  EXPECT_TRUE(a.IsWidthInPercent(0));  // the source keeps its own mark
  b.AddNew();
  EXPECT_FALSE(b.IsWidthInPercent(1));
}

}  // namespace
