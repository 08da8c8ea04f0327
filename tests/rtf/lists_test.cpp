// Paragraph numbering (\pn, \pnseclvl), list tables, list override tables and the
// paragraph references to them, as the owner reads them from the reader.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Limits.h"
#include "rtf/RVRTF.h"
#include "rtf/RVRTFLists.h"

namespace {

using TMarkerSnapshot = std::optional<TRVRTFMarkerProperties>;

struct Parsed {
  TRVRTFErrorCode Code = rtf_ec_OK;
  std::unique_ptr<TRVRTFReader> Reader = std::make_unique<TRVRTFReader>();
  std::vector<std::string> Texts;
  // The paragraph's marker at each text event and at each marker update.
  std::vector<TMarkerSnapshot> AtText;
  std::vector<TMarkerSnapshot> AtUpdate;
  // The paragraph's list reference at each text event: "ls/ilvl".
  std::vector<std::string> ListRefs;
};

TMarkerSnapshot MarkerOf(const TRVRTFReader& r) {
  const TRVRTFMarkerProperties* m = r.RTFState.ParaProperties.FindMarkerProps();
  return m ? TMarkerSnapshot(*m) : std::nullopt;
}

Parsed Parse(const std::string& rtf, bool markerUpdates = false) {
  Parsed p;
  TRVRTFReader& reader = *p.Reader;
  reader.DefCodePage = 1252;
  reader.OnNewText = [&p](TRVRTFReader* r, const TRVRawByteString& text, TRVRTFPosition) {
    p.Texts.push_back(text);
    p.AtText.push_back(MarkerOf(*r));
    const TRVRTFParaProperties& pp = r->RTFState.ParaProperties;
    p.ListRefs.push_back(std::to_string(pp.ListOverrideIndex) + "/" +
                         std::to_string(pp.ListLevelNo));
  };
  if (markerUpdates)
    reader.OnUpdateMarker = [&p](TRVRTFReader* r) { p.AtUpdate.push_back(MarkerOf(*r)); };
  TMemoryStream s(rtf);
  p.Code = reader.ReadFromStream(s);
  reader.OnNewText = nullptr;
  reader.OnUpdateMarker = nullptr;
  return p;
}

const char* kFonts = "{\\fonttbl{\\f0 Times;}{\\f2 Symbol;}{\\f5 Arial;}}";
const char* kColors = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

TEST(ParagraphNumbering, PnGroupBecomesTheParagraphMarker) {
  Parsed p = Parse(
      "{\\rtf1\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360\\pnhang{\\pntxta .}}"
      "{\\pntext 1.\\tab}x\\par\\pard y\\par}");
  ASSERT_EQ(p.Code, rtf_ec_OK);
  ASSERT_EQ(p.Texts, (std::vector<std::string>{"x", "y"}));  // \pntext is skipped
  ASSERT_TRUE(p.AtText[0].has_value());
  const TRVRTFMarkerProperties& m = *p.AtText[0];
  EXPECT_EQ(m.PNLevel, 10);
  EXPECT_EQ(m.NumberType, rtf_pn_Decimal);
  EXPECT_EQ(m.StartAt, 1);
  EXPECT_EQ(m.NumberIndentTw, 360);
  EXPECT_TRUE(m.HangingIndent);
  EXPECT_EQ(m.SuffixText, ".");
  EXPECT_EQ(m.PrefixText, "");
  EXPECT_FALSE(p.AtText[1].has_value());  // \pard removes the marker
}

TEST(ParagraphNumbering, PnWords) {
  Parsed p = Parse(std::string("{\\rtf1") + kFonts + kColors +
                   "\\pard{\\*\\pn\\pnlvl5\\pnucrm\\pnb\\pni\\pnuld\\pnstrike\\pnqc\\pnsp120"
                   "\\pnhang0\\pncf2\\pnf2\\pnfs19{\\pntxtb (}{\\pntxta )}}x\\par"
                   "\\pard{\\*\\pn\\pnlvlblt\\pnlcltr\\pnul\\pnulnone\\pnqr\\pncf9\\pnf7}y\\par}");
  ASSERT_EQ(p.Code, rtf_ec_OK);
  ASSERT_EQ(p.AtText.size(), 2u);
  ASSERT_TRUE(p.AtText[0] && p.AtText[1]);
  const TRVRTFMarkerProperties& a = *p.AtText[0];
  EXPECT_EQ(a.PNLevel, 5);
  EXPECT_EQ(a.NumberType, rtf_pn_UpperRoman);
  EXPECT_EQ(a.NumberStyles, (TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut}));
  EXPECT_EQ(a.NumberAlignment, rtf_al_Center);
  EXPECT_EQ(a.NumberSpaceTw, 120);
  EXPECT_TRUE(a.HangingIndent);  // the parameter of \pnhang is not read
  EXPECT_EQ(a.NumberColor, 0xFF0000u);
  EXPECT_EQ(a.NumberFontIndex, 1);
  EXPECT_EQ(a.NumberFontSize, 10);  // 9.5 points to the even neighbour
  EXPECT_EQ(a.ExplicitProps, (TRVRTFMarkerProps{rtfmp_Color, rtfmp_FontIndex, rtfmp_Size}));
  EXPECT_EQ(a.PrefixText, "(");
  EXPECT_EQ(a.SuffixText, ")");

  const TRVRTFMarkerProperties& b = *p.AtText[1];
  EXPECT_EQ(b.PNLevel, 11);
  EXPECT_EQ(b.NumberType, rtf_pn_LowerLetter);
  EXPECT_TRUE(b.NumberStyles.Empty());
  EXPECT_EQ(b.NumberAlignment, rtf_al_Right);
  // A colour out of range is not taken but still counts as given; an unknown font
  // falls back to the first font.
  EXPECT_EQ(b.NumberColor, clWindowText);
  EXPECT_EQ(b.NumberFontIndex, 0);
  EXPECT_EQ(b.ExplicitProps, (TRVRTFMarkerProps{rtfmp_Color, rtfmp_FontIndex}));
}

// Before every paragraph end the marker takes the text's formatting, except what the
// \pn group gave explicitly; underline never follows the text.
TEST(ParagraphNumbering, UpdateMarkerFollowsTheTextExceptExplicitProps) {
  Parsed p = Parse(std::string("{\\rtf1") + kFonts + kColors +
                       "\\pard{\\*\\pn\\pnlvlblt\\pnf2\\pnfs20{\\pntxtb\\'B7}}"
                       "\\f5\\fs30\\b\\i\\ul\\strike\\cf1 x\\par}",
                   true);
  ASSERT_EQ(p.Code, rtf_ec_OK);
  // Updates: before the paragraph end (marker present), after it, at the closing
  // brace and at the end of the parse.
  ASSERT_GE(p.AtUpdate.size(), 1u);
  ASSERT_TRUE(p.AtUpdate[0].has_value());
  const TRVRTFMarkerProperties& m = *p.AtUpdate[0];
  EXPECT_EQ(m.NumberFontIndex, 1);  // \pnf2 kept over \f5
  EXPECT_EQ(m.NumberFontSize, 10);  // \pnfs20 kept over \fs30
  EXPECT_EQ(m.NumberColor, 0x0000FFu);
  EXPECT_EQ(m.NumberStyles, (TFontStyles{fsBold, fsItalic, fsStrikeOut}));
  EXPECT_EQ(m.PrefixText, "\xB7");

  // Without explicit words everything but underline comes from the text.
  Parsed q = Parse(std::string("{\\rtf1") + kFonts + kColors +
                       "\\pard{\\*\\pn\\pnlvlblt\\pnul}\\f5\\fs30\\cf2 x\\par}",
                   true);
  ASSERT_TRUE(q.AtUpdate.size() >= 1 && q.AtUpdate[0]);
  EXPECT_EQ(q.AtUpdate[0]->NumberFontIndex, 2);
  EXPECT_EQ(q.AtUpdate[0]->NumberFontSize, 15);
  EXPECT_EQ(q.AtUpdate[0]->NumberColor, 0xFF0000u);
  EXPECT_EQ(q.AtUpdate[0]->NumberStyles, (TFontStyles{fsUnderline}));
}

// \u in the number's text: a Symbol font keeps the glyph byte of U+F0xx; other fonts get
// the character in the code page, and the fallback bytes are skipped either way.
TEST(ParagraphNumbering, UnicodeInNumberText) {
  struct Case {
    const char* pn;
    const char* prefix;
  } cases[] = {
      {"\\pnf2{\\pntxtb\\u-3913 ?}", "\xB7"},
      {"\\pnf0{\\pntxtb\\u-3913 ?}", "?"},
      {"{\\pntxtb\\u-3913 ?}", "?"},  // no \pnf: no font to test
      {"\\pnf0{\\pntxtb\\u8226 ?}", "\x95"},
      {"\\pnf2{\\pntxtb\\u8226 ?}", "\x95"},    // outside U+F000..U+F0FF
      {"\\pnf0{\\pntxtb\\uc0\\u8226 x}", "x"},  // no fallback bytes: nothing is added
  };
  for (const Case& c : cases) {
    Parsed p =
        Parse(std::string("{\\rtf1") + kFonts + "\\pard{\\*\\pn\\pnlvlblt" + c.pn + "}t\\par}");
    ASSERT_EQ(p.Code, rtf_ec_OK) << c.pn;
    ASSERT_TRUE(p.AtText.size() == 1 && p.AtText[0]) << c.pn;
    EXPECT_EQ(p.AtText[0]->PrefixText, c.prefix) << c.pn;
  }
}

TEST(ParagraphNumbering, SectionDefaults) {
  // A level outside 1..11 refuses the document at the first word of the group.
  EXPECT_EQ(Parse("{\\rtf1{\\*\\pnseclvl0\\pnucrm}x}").Code, rtf_ec_Exception);
  EXPECT_EQ(Parse("{\\rtf1{\\*\\pnseclvl12\\pnstart2}x}").Code, rtf_ec_Exception);
  EXPECT_EQ(Parse("{\\rtf1{\\*\\pnseclvl12}x}").Code, rtf_ec_OK);

  // The defaults last only as long as their group: \pnlvl outside it copies nothing.
  Parsed p = Parse(
      "{\\rtf1{\\*\\pnseclvl3\\pnlcltr\\pnstart4\\pnindent720\\pnhang{\\pntxta )}}"
      "\\pard{\\*\\pn\\pnlvl3}x\\par}");
  ASSERT_EQ(p.Code, rtf_ec_OK);
  ASSERT_TRUE(p.AtText.size() == 1 && p.AtText[0]);
  EXPECT_EQ(p.AtText[0]->PNLevel, 3);
  EXPECT_EQ(p.AtText[0]->NumberType, rtf_pn_Default);
  EXPECT_EQ(p.AtText[0]->StartAt, 0);
  EXPECT_EQ(p.AtText[0]->SuffixText, "");
  EXPECT_EQ(p.Texts, (std::vector<std::string>{"x"}));
}

// A \pn group that closes into another destination, or text groups in odd places,
// must not leave the reader writing into a marker that is gone.
TEST(ParagraphNumbering, OddNestingIsHarmless) {
  for (const char* rtf : {
           "{\\rtf1\\pard{\\*\\pn{\\pntxta{\\*\\pn\\pnlvl3}x}}y\\par}",
           "{\\rtf1\\pard{\\pntxta x}y\\par}",
           "{\\rtf1\\pard{\\*\\pn{\\pntxta a{\\pntxtb b}}}y\\par}",
       }) {
    Parsed p = Parse(rtf);
    EXPECT_EQ(p.Code, rtf_ec_OK) << rtf;
    EXPECT_EQ(p.Texts, (std::vector<std::string>{"y"})) << rtf;
  }
}

const char* kListTables =
    "{\\*\\listtable"
    "{\\list\\listtemplateid1\\listsimple"
    "{\\listlevel\\levelnfc23\\leveljc0\\levelfollow0\\levelstartat1\\levelindent0"
    "\\levelspace0{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f2\\fi-360\\li720"
    "\\jclisttab\\tx720}"
    "{\\listname ;}\\listid100}"
    "{\\list{\\listlevel\\levelnfc0\\levelstartat5\\leveljc2\\levelfollow1\\levelold"
    "\\levellegal\\levelnorestart{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fs19\\b"
    "\\ul\\cf1}"
    "{\\listlevel\\levelnfc255\\leveljc7{\\leveltext\\'03\\'00.\\'01;}}\\listid200}}"
    "{\\*\\listoverridetable"
    "{\\listoverride\\listid200\\listoverridecount1{\\lfolevel\\listoverridestartat"
    "\\levelstartat5}{\\lfolevel\\listoverridestartat}\\ls1}"
    "{\\listoverride\\listid999\\listoverridecount0\\ls2}}";

TEST(ListTable, ListsAndLevelsAsRead) {
  Parsed p = Parse(std::string("{\\rtf1") + kFonts + kColors + kListTables + "}");
  ASSERT_EQ(p.Code, rtf_ec_OK);
  const TRVRTFListTable97& lists = *p.Reader->ListTable;
  ASSERT_EQ(lists.Count(), 2);

  const TRVRTFList97& first = *lists.Get(0);
  EXPECT_EQ(first.ListId, 100);
  EXPECT_TRUE(first.IsSimple);
  EXPECT_EQ(first.ListTitle, ";");
  ASSERT_EQ(first.Count(), 1);
  const TRVRTFListLevel97& bullet = *first.Get(0);
  EXPECT_EQ(bullet.NumberType, rtf_pn_Bullet);
  EXPECT_EQ(bullet.NumberAlignment, rtf_al_Left);
  EXPECT_EQ(bullet.FollowChar, rtf_lf_Tab);
  EXPECT_EQ(bullet.StartAt, 1);
  // The length byte 1 keeps one character of text; the 16-bit text starts with the
  // glyph character of that byte, whose large value keeps everything.
  EXPECT_EQ(bullet.LevelTextAnsi, std::string("\x01?", 2));
  EXPECT_EQ(bullet.LevelTextWide, (std::u16string{u'\u263A', u'\uF0B7', u';'}));
  EXPECT_EQ(bullet.LevelNumberPositions, ";");
  EXPECT_EQ(bullet.NumberFontIndex, 1);
  EXPECT_EQ(bullet.LevelFirstIndentTw, -360);
  EXPECT_EQ(bullet.LevelLeftIndentTw, 720);
  EXPECT_EQ(bullet.LevelTabTw, 720);
  EXPECT_FALSE(bullet.SizeGiven);

  const TRVRTFList97& second = *lists.Get(1);
  EXPECT_EQ(second.ListId, 200);
  EXPECT_FALSE(second.IsSimple);
  ASSERT_EQ(second.Count(), 2);
  const TRVRTFListLevel97& dec = *second.Get(0);
  EXPECT_EQ(dec.NumberType, rtf_pn_Decimal);
  EXPECT_EQ(dec.StartAt, 5);
  EXPECT_EQ(dec.NumberAlignment, rtf_al_Right);
  EXPECT_EQ(dec.FollowChar, rtf_lf_Space);
  EXPECT_TRUE(dec.OldStyleLevel);
  EXPECT_TRUE(dec.LegalNumbering);
  EXPECT_TRUE(dec.NoRestartNumbering);
  EXPECT_EQ(dec.LevelTextAnsi, std::string("\x02\x00.", 3));
  EXPECT_TRUE(dec.LevelTextWide.empty());
  EXPECT_EQ(dec.LevelNumberPositions, "\x01;");
  EXPECT_EQ(dec.NumberFontSize, 10);
  EXPECT_TRUE(dec.SizeGiven);
  EXPECT_EQ(dec.NumberStyles, (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(dec.NumberColor, 0x0000FFu);
  EXPECT_TRUE(dec.ExplicitProps.Empty());

  const TRVRTFListLevel97& next = *second.Get(1);
  EXPECT_EQ(next.NumberType, rtf_pn_Decimal);
  EXPECT_EQ(next.NumberAlignment, rtf_al_Left);  // \leveljc7 leaves it
  EXPECT_EQ(next.LevelTextAnsi, std::string("\x03\x00.\x01", 4));

  EXPECT_EQ(lists.FindList(200), 1);
  EXPECT_EQ(lists.FindList(5), -1);
}

TEST(ListTable, NumberTypes) {
  struct Case {
    int nfc;
    TRVRTFParaListType type;
  } cases[] = {{0, rtf_pn_Decimal},     {1, rtf_pn_UpperRoman},  {2, rtf_pn_LowerRoman},
               {3, rtf_pn_UpperLetter}, {4, rtf_pn_LowerLetter}, {22, rtf_pn_Decimal},
               {23, rtf_pn_Bullet},     {255, rtf_pn_Decimal}};
  for (const Case& c : cases) {
    Parsed p = Parse("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc" + std::to_string(c.nfc) +
                     "}}}}");
    ASSERT_EQ(p.Code, rtf_ec_OK);
    ASSERT_EQ(p.Reader->ListTable->Count(), 1);
    ASSERT_EQ(p.Reader->ListTable->Get(0)->Count(), 1);
    EXPECT_EQ(p.Reader->ListTable->Get(0)->Get(0)->NumberType, c.type) << c.nfc;
  }
}

TEST(ListTable, OverridesLinkToListsAndRestart) {
  Parsed p = Parse(std::string("{\\rtf1") + kListTables + "}");
  ASSERT_EQ(p.Code, rtf_ec_OK);
  const TRVRTFListOverrideTable97& los = *p.Reader->ListOverrideTable;
  ASSERT_EQ(los.Count(), 2);
  const TRVRTFListOverride97& a = *los.Get(0);
  EXPECT_EQ(a.ListTableIndex, 1);
  EXPECT_EQ(a.OverrideNumber, 1);
  EXPECT_EQ(a.OverrideCount, 1);
  ASSERT_EQ(a.Count(), 2);
  EXPECT_TRUE(a.Get(0)->RestartGiven);
  EXPECT_EQ(a.Get(0)->RestartValue, 5);
  EXPECT_TRUE(a.Get(1)->RestartGiven);
  EXPECT_EQ(a.Get(1)->RestartValue, 1);
  const TRVRTFListOverride97& b = *los.Get(1);
  EXPECT_EQ(b.ListTableIndex, -1);  // \listid999 names no list
  EXPECT_EQ(b.OverrideNumber, 2);
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(los.FindListOverride(2), 1);
  EXPECT_EQ(los.FindListOverride(3), -1);

  // The list table must come first: read the other way round, nothing links.
  Parsed q = Parse(
      "{\\rtf1{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
      "{\\*\\listtable{\\list\\listid7}}}");
  ASSERT_EQ(q.Reader->ListOverrideTable->Count(), 1);
  EXPECT_EQ(q.Reader->ListOverrideTable->Get(0)->ListTableIndex, -1);
}

// A list or override that gets a second identifier is found only by the later one; a
// repeated identifier finds the first holder.
TEST(ListTable, LookupByChangedAndRepeatedIdentifiers) {
  Parsed p = Parse(
      "{\\rtf1{\\*\\listtable{\\list\\listid5\\listid6}{\\list\\listid6}{\\list\\listid5}"
      "{\\list}}{\\*\\listoverridetable{\\listoverride\\ls1\\ls2}{\\listoverride\\ls1}"
      "{\\listoverride\\ls2\\listid5}}}");
  ASSERT_EQ(p.Code, rtf_ec_OK);
  const TRVRTFListTable97& lists = *p.Reader->ListTable;
  EXPECT_EQ(lists.FindList(6), 0);
  EXPECT_EQ(lists.FindList(5), 2);
  EXPECT_EQ(lists.FindList(0), 3);
  EXPECT_EQ(lists.FindList(7), -1);
  const TRVRTFListOverrideTable97& los = *p.Reader->ListOverrideTable;
  EXPECT_EQ(los.FindListOverride(2), 0);
  EXPECT_EQ(los.FindListOverride(1), 1);
  EXPECT_EQ(los.Get(2)->ListTableIndex, 2);

  // Copies made for the reader's records answer the same.
  TRVRTFListTable97 copy;
  copy.Assign(lists);
  EXPECT_EQ(copy.FindList(5), 2);
  EXPECT_EQ(copy.FindList(6), 0);
}

TEST(ListTable, ParagraphReferences) {
  Parsed p = Parse(std::string("{\\rtf1\\pard\\ls1 a\\par") + kListTables +
                   "\\pard\\ls2\\ilvl1 b\\par\\pard\\ls1 c\\par\\pard\\ls3\\ilvl2 d\\par"
                   "\\pard e\\par}");
  ASSERT_EQ(p.Code, rtf_ec_OK);
  ASSERT_EQ(p.Texts, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(p.ListRefs, (std::vector<std::string>{"-1/0", "1/1", "0/0", "-1/2", "-1/0"}));
}

// RTF lists have nine levels: further \listlevel and \lfolevel groups are skipped and
// \ilvl names at most the ninth level.
TEST(ListTable, NineLevelsAtMost) {
  std::string levels, overrides;
  for (int i = 1; i <= 12; i++) {
    levels += "{\\listlevel\\levelstartat" + std::to_string(i) + "}";
    overrides += "{\\lfolevel\\listoverridestartat\\levelstartat" + std::to_string(i) + "}";
  }
  Parsed p = Parse("{\\rtf1{\\*\\listtable{\\list" + levels +
                   "\\listid7}}"
                   "{\\*\\listoverridetable{\\listoverride\\listid7" +
                   overrides +
                   "\\ls1}}\\pard\\ls1\\ilvl11 a\\par\\pard\\ls1\\ilvl8 b\\par"
                   "\\pard\\ls1\\ilvl2147483647 c\\par}");
  ASSERT_EQ(p.Code, rtf_ec_OK);
  const TRVRTFList97& list = *p.Reader->ListTable->Get(0);
  ASSERT_EQ(list.Count(), kMaxListLevels);
  EXPECT_EQ(list.Get(kMaxListLevels - 1)->StartAt, kMaxListLevels);
  EXPECT_EQ(list.ListId, 7);
  const TRVRTFListOverride97& o = *p.Reader->ListOverrideTable->Get(0);
  ASSERT_EQ(o.Count(), kMaxListLevels);
  EXPECT_EQ(o.Get(kMaxListLevels - 1)->RestartValue, kMaxListLevels);
  EXPECT_EQ(p.ListRefs, (std::vector<std::string>{"0/8", "0/8", "0/8"}));
}

// List destinations out of place make their group skipped; a \listname outside a list
// changes nothing; list tables inside list tables do not break the reader.
TEST(ListTable, MisplacedDestinations) {
  struct Case {
    const char* rtf;
    std::vector<std::string> texts;
  } cases[] = {
      {"{\\rtf1\\pard{\\list a}{\\listlevel b}{\\leveltext c}{\\listoverride d}"
       "{\\lfolevel e}x\\par}",
       {"x"}},
      {"{\\rtf1\\pard{\\listname abc}\\par}", {"abc"}},
      {"{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'01{\\*\\listtable}x;}"
       "{\\levelnumbers{\\*\\listtable}\\'01;}}}}\\pard y\\par}",
       {"y"}},
      {"{\\rtf1{\\*\\listoverridetable{\\listoverride{\\lfolevel{\\*\\listoverridetable}"
       "\\levelstartat3}\\ls4}}\\pard y\\par}",
       {"y"}},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.rtf);
    EXPECT_EQ(p.Code, rtf_ec_OK) << c.rtf;
    EXPECT_EQ(p.Texts, c.texts) << c.rtf;
  }
}

}  // namespace
