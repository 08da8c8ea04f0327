// Table events as the reader announces them in step with the text: starts, cell and
// row ends, ends, nesting by \itap, and the row definition seen at each row end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Limits.h"
#include "rtf/RVRTFTables.h"
#include "rtf/ReaderTranscript.h"

namespace {

// The right edges of the current row's cells.
std::string RowCells(const TRVRTFReader& r) {
  const TRVRTFRowProperties* row = r.RTFState.FindRowProps();
  if (!row) return "norow";
  std::string s = "cells=";
  for (int i = 0; i < row->CellList.Count(); i++) {
    if (i) s += ',';
    s += std::to_string(row->CellList.Get(i)->RightEdgeTw);
  }
  return s;
}

// The transcript, with the row's cells appended to every row end.
std::string TableTranscript(const std::string& rtf, TReaderTranscriptOptions options = {}) {
  TReaderTranscript t(std::move(options));
  t.Attach(t.Reader);
  auto recordEvent = t.Reader.OnTable;
  t.Reader.OnTable = [&t, recordEvent](TRVRTFReader* r, TRVRTFTableEventKind k) {
    recordEvent(r, k);
    if (k == rvf_tbl_RowEnd) t.Lines.back() += " " + RowCells(*r);
  };
  TMemoryStream stream(rtf);
  TRVRTFErrorCode code = t.Reader.ReadFromStream(stream);
  std::string out;
  for (const auto& l : t.Lines) out += l + "\n";
  return out + "result " + ErrorCodeName(code) + "\n";
}

struct EventCase {
  const char* name;
  const char* rtf;
  const char* expected;
};

class TableEvents : public testing::TestWithParam<EventCase> {};

TEST_P(TableEvents, Sequence) {
  EXPECT_EQ(TableTranscript(GetParam().rtf), GetParam().expected) << GetParam().rtf;
}

INSTANTIATE_TEST_SUITE_P(
    Reader, TableEvents,
    testing::Values(
        EventCase{"SimpleTable",
                  "{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell\\row"
                  "\\pard after\\par}",
                  "table TableStart\n"
                  "text NewPara \"A\"\n"
                  "table CellEnd\n"
                  "text NewPara \"B\"\n"
                  "table CellEnd\n"
                  "table RowEnd cells=1000,2000\n"
                  "table TableEnd\n"
                  "text NewPara \"after\"\n"
                  "result rtf_ec_OK\n"},
        // A row ends in its table although the group that set \intbl has closed.
        EventCase{"RowAfterIntblGroupClosed",
                  "{\\rtf1{\\trowd\\cellx1000\\cellx2000 {\\pard\\intbl A\\cell}{\\pard\\intbl "
                  "B\\cell}\\row}\\pard after\\par}",
                  "table TableStart\n"
                  "text NewPara \"A\"\n"
                  "table CellEnd\n"
                  "text NewPara \"B\"\n"
                  "table CellEnd\n"
                  "table RowEnd cells=1000,2000\n"
                  "table TableEnd\n"
                  "text NewPara \"after\"\n"
                  "result rtf_ec_OK\n"},
        // A \trowd without cells after the row's cells leaves their definition; a
        // \trowd with cells at the end of the row gives the definition.
        EventCase{"TrowdBeforeRow",
                  "{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell\\trowd\\row"
                  "\\intbl B\\cell\\trowd\\cellx500\\row}",
                  "table TableStart\n"
                  "text NewPara \"A\"\n"
                  "table CellEnd\n"
                  "table RowEnd cells=1000,2000\n"
                  "text NewPara \"B\"\n"
                  "table CellEnd\n"
                  "table RowEnd cells=500\n"
                  "table TableEnd\n"
                  "result rtf_ec_OK\n"},
        // A row that never had a definition: one cell definition per cell, an inch each.
        EventCase{"RowWithoutDefinitions", "{\\rtf1\\pard\\intbl A\\cell B\\cell\\row}",
                  "table TableStart\n"
                  "text NewPara \"A\"\n"
                  "table CellEnd\n"
                  "text NewPara \"B\"\n"
                  "table CellEnd\n"
                  "table RowEnd cells=1440,2880\n"
                  "table TableEnd\n"
                  "result rtf_ec_OK\n"},
        // The open cell appended by the last \cellx is dropped at the row end.
        EventCase{"ThreeCells",
                  "{\\rtf1\\trowd\\cellx100\\cellx200\\cellx300\\pard\\intbl a\\cell b\\cell "
                  "c\\cell\\row}",
                  "table TableStart\n"
                  "text NewPara \"a\"\n"
                  "table CellEnd\n"
                  "text NewPara \"b\"\n"
                  "table CellEnd\n"
                  "text NewPara \"c\"\n"
                  "table CellEnd\n"
                  "table RowEnd cells=100,200,300\n"
                  "table TableEnd\n"
                  "result rtf_ec_OK\n"},
        // Two row groups with nothing outside the table between them form one table.
        EventCase{"TwoRowsOneTable",
                  "{\\rtf1\\trowd\\cellx1000\\pard\\intbl A\\cell\\row"
                  "\\pard\\intbl\\trowd\\cellx1500 B\\cell\\row\\pard x}",
                  "table TableStart\n"
                  "text NewPara \"A\"\n"
                  "table CellEnd\n"
                  "table RowEnd cells=1000\n"
                  "text NewPara \"B\"\n"
                  "table CellEnd\n"
                  "table RowEnd cells=1500\n"
                  "table TableEnd\n"
                  "text NewPara \"x\"\n"
                  "result rtf_ec_OK\n"},
        // A nested row inside \nesttableprops; the outer row definition comes back when
        // that group closes.
        EventCase{"NestedTable",
                  "{\\rtf1\\trowd\\cellx3000\\pard\\intbl A\\par"
                  "\\pard\\intbl\\itap2 N\\nestcell{\\*\\nesttableprops\\trowd\\cellx500\\nestrow}"
                  "{\\nonesttables\\par}\\pard\\intbl B\\cell\\row\\pard after\\par}",
                  "table TableStart\n"
                  "text NewPara \"A\"\n"
                  "table TableStart\n"
                  "text NewPara \"N\"\n"
                  "table CellEnd\n"
                  "table RowEnd cells=500\n"
                  "table TableEnd\n"
                  "text NewPara \"B\"\n"
                  "table CellEnd\n"
                  "table RowEnd cells=3000\n"
                  "table TableEnd\n"
                  "text NewPara \"after\"\n"
                  "result rtf_ec_OK\n"},
        // \itap2 straight from outside a table opens both levels at once.
        EventCase{"ItapFromOutside", "{\\rtf1\\pard\\intbl\\itap2 X\\nestcell\\nestrow\\pard Y}",
                  "table TableStart\n"
                  "table TableStart\n"
                  "text NewPara \"X\"\n"
                  "table CellEnd\n"
                  "table RowEnd cells=1440\n"
                  "table TableEnd\n"
                  "table TableEnd\n"
                  "text NewPara \"Y\"\n"
                  "result rtf_ec_OK\n"},
        // \itap sets the table mark only for a depth above 0.
        EventCase{"ItapZeroIsNoTable", "{\\rtf1\\pard\\itap0 X\\par}",
                  "text NewPara \"X\"\n"
                  "result rtf_ec_OK\n"},
        // \absnoovrlp keeps the table open while its paragraph's text is output.
        EventCase{"KeepTableOpen",
                  "{\\rtf1\\trowd\\cellx1000\\pard\\intbl A\\cell\\row"
                  "\\pard\\absnoovrlp x\\par\\pard y\\par}",
                  "table TableStart\n"
                  "text NewPara \"A\"\n"
                  "table CellEnd\n"
                  "table RowEnd cells=1000\n"
                  "text NewPara \"x\"\n"
                  "table TableEnd\n"
                  "text NewPara \"y\"\n"
                  "result rtf_ec_OK\n"},
        // The closing brace delivers the last cell text; the table ends after it.
        EventCase{"DocumentEndsInTable", "{\\rtf1\\trowd\\cellx1000\\pard\\intbl A}",
                  "table TableStart\n"
                  "text NewPara \"A\"\n"
                  "table TableEnd\n"
                  "result rtf_ec_OK\n"},
        // An empty cell opens the table by itself and delivers no text.
        EventCase{"EmptyCell",
                  "{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl\\cell B\\cell\\row}",
                  "table TableStart\n"
                  "table CellEnd\n"
                  "text NewPara \"B\"\n"
                  "table CellEnd\n"
                  "table RowEnd cells=1000,2000\n"
                  "table TableEnd\n"
                  "result rtf_ec_OK\n"},
        // A row definition that never got a \cellx still ends rows, with a cell an inch
        // wide for its cell; cell words after it describe that cell instead of failing.
        EventCase{"RowWithoutCells",
                  "{\\rtf1\\trowd\\pard\\intbl A\\cell\\row\\clbrdrl\\brdrs\\clcbpat1"
                  "\\cellx700 B\\cell\\row}",
                  "table TableStart\n"
                  "text NewPara \"A\"\n"
                  "table CellEnd\n"
                  "table RowEnd cells=1440\n"
                  "text NewPara \"B\"\n"
                  "table CellEnd\n"
                  "table RowEnd cells=700\n"
                  "table TableEnd\n"
                  "result rtf_ec_OK\n"}),
    [](const testing::TestParamInfo<EventCase>& p) { return std::string(p.param.name); });

// Marker updates come before every table event, so the owner's list state is current
// when a cell or a table changes.
TEST(TableEventsMarkers, UpdateMarkerBeforeEveryTableEvent) {
  TReaderTranscriptOptions o;
  o.Markers = true;
  EXPECT_EQ(Transcript("{\\rtf1\\trowd\\cellx1000\\pard\\intbl A\\cell\\row\\pard B\\par}", o),
            "marker\n"
            "table TableStart\n"
            "text NewPara \"A\"\n"
            "marker\n"
            "table CellEnd\n"
            "marker\n"
            "table RowEnd\n"
            "marker\n"
            "table TableEnd\n"
            "marker\n"
            "text NewPara \"B\"\n"
            "marker\n"
            "marker\n"
            "marker\n"
            "result rtf_ec_OK\n");
}

// A character formatting change flushes without ending the table: with nothing output
// after the table, its end comes only with the end of the parse.
TEST(TableEventsMarkers, FormattingAloneDoesNotEndTable) {
  TReaderTranscriptOptions o;
  o.Markers = true;
  EXPECT_EQ(Transcript("{\\rtf1\\trowd\\cellx1000\\pard\\intbl A\\cell\\row\\pard\\b\\i0\\cf0}", o),
            "marker\n"
            "table TableStart\n"
            "text NewPara \"A\"\n"
            "marker\n"
            "table CellEnd\n"
            "marker\n"
            "table RowEnd\n"
            "marker\n"
            "marker\n"
            "table TableEnd\n"
            "result rtf_ec_OK\n");
}

TEST(TableEventsLevel, TableLevelFollowsTheEvents) {
  TReaderTranscript t;
  std::string levels;
  t.Attach(t.Reader);
  t.Reader.OnTable = [&levels](TRVRTFReader* r, TRVRTFTableEventKind k) {
    static const char* names[] = {"S", "E", "R", "C"};
    levels += std::string(names[k]) + std::to_string(r->TableLevel) + " ";
  };
  TMemoryStream s(
      std::string("{\\rtf1\\pard\\intbl\\itap2 X\\nestcell\\pard\\intbl Y\\cell"
                  "\\pard Z}"));
  ASSERT_EQ(t.Reader.ReadFromStream(s), rtf_ec_OK);
  // Starts and ends are announced before TableLevel takes the new depth.
  EXPECT_EQ(levels, "S0 S0 C2 E2 C1 E1 ");
  EXPECT_EQ(t.Reader.TableLevel, 0);
}

// Hostile depths: a negative depth is no table, a huge one stops at the limit and the
// end of the parse closes every level that was opened.
TEST(TableEventsLevel, DepthIsBounded) {
  int starts = 0, ends = 0;
  TRVRTFReader reader;
  reader.OnTable = [&](TRVRTFReader*, TRVRTFTableEventKind k) {
    if (k == rvf_tbl_TableStart) starts++;
    if (k == rvf_tbl_TableEnd) ends++;
  };
  TMemoryStream negative(std::string("{\\rtf1\\pard\\intbl\\itap-3 X\\par Y}"));
  EXPECT_EQ(reader.ReadFromStream(negative), rtf_ec_OK);
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(ends, 0);

  TMemoryStream huge(std::string("{\\rtf1\\pard\\intbl\\itap2000000000 X\\par Y}"));
  EXPECT_EQ(reader.ReadFromStream(huge), rtf_ec_OK);
  EXPECT_EQ(starts, kMaxTableNesting);
  EXPECT_EQ(ends, kMaxTableNesting);
}

// Tables nested past the limit are no tables: their cell ends end paragraphs of the
// innermost table kept and their row ends are nothing, so a deep document cannot give
// that table one row per level.
TEST(TableEventsLevel, TablesPastTheLimitAreParagraphs) {
  std::string events;
  std::vector<std::string> texts;
  TRVRTFReader reader;
  reader.OnTable = [&](TRVRTFReader* r, TRVRTFTableEventKind k) {
    if (k == rvf_tbl_CellEnd) events += "C" + std::to_string(r->TableLevel) + " ";
    if (k == rvf_tbl_RowEnd) events += "R" + std::to_string(r->TableLevel) + " ";
  };
  reader.OnNewText = [&](TRVRTFReader*, const TRVRawByteString& text, TRVRTFPosition p) {
    texts.push_back(text + (p == rtf_ts_NewPara ? "/new" : "/cont"));
  };
  const std::string deeper = std::to_string(kMaxTableNesting + 6);
  const std::string last = std::to_string(kMaxTableNesting);
  TMemoryStream s("{\\rtf1\\pard\\intbl\\itap" + deeper +
                  " X\\nestcell Y\\nestcell"
                  "{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}"
                  "\\pard\\intbl\\itap" +
                  last +
                  " Z\\nestcell"
                  "{\\*\\nesttableprops\\trowd\\cellx200\\nestrow}\\pard after\\par}");
  ASSERT_EQ(reader.ReadFromStream(s), rtf_ec_OK);
  EXPECT_EQ(events, "C" + last + " R" + last + " ");
  EXPECT_EQ(texts, (std::vector<std::string>{"X/new", "Y/new", "Z/new", "after/new"}));
}

// \trql/\trqr/\trqc count only within the table: a table start forgets them, so a row
// definition written before the first cell text is not seen unless it is repeated.
TEST(TableEventsRowAlignment, SeenOnlyWhenGivenInsideTheTable) {
  struct Case {
    const char* rtf;
    bool set;
    TRVRTFAlignment align;
  } cases[] = {
      {"{\\rtf1\\trowd\\trqc\\cellx1000\\pard\\intbl A\\cell\\row}", false, rtf_al_Center},
      {"{\\rtf1\\trowd\\trqc\\cellx1000\\pard\\intbl A\\cell{\\trowd\\trqr\\cellx1000\\row}}", true,
       rtf_al_Right},
      {"{\\rtf1\\pard\\intbl A\\trql\\cell\\row}", true, rtf_al_Left},
  };
  for (const Case& c : cases) {
    TRVRTFReader reader;
    bool set = false;
    TRVRTFAlignment align = rtf_al_Justify;
    reader.OnTable = [&](TRVRTFReader* r, TRVRTFTableEventKind k) {
      if (k != rvf_tbl_RowEnd) return;
      set = r->RowAlignmentSet;
      align = r->RowAlignment;
    };
    TMemoryStream s{std::string(c.rtf)};
    ASSERT_EQ(reader.ReadFromStream(s), rtf_ec_OK) << c.rtf;
    EXPECT_EQ(set, c.set) << c.rtf;
    if (c.set) {
      EXPECT_EQ(align, c.align) << c.rtf;
    }
  }
}

}  // namespace
