// List construction by the RTF import: list styles and markers from paragraph numbering
// and from list tables. Lengths at 96 pixels per inch (one pixel is 15 twips).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "import/ImportHost.h"
#include "import/RVRTFProps.h"
#include "model/CRVData.h"
#include "model/RVMarker.h"
#include "model/RVStyle.h"
#include "model/RichDoc.h"

namespace {

struct Host : ImportHost {
  bool Load(const std::string& Rtf) { return LoadRTF(Rtf); }
  // The markers of the document, in order.
  std::vector<TRVMarkerItemInfo*> Markers() {
    std::vector<TRVMarkerItemInfo*> out;
    for (int i = 0; i < Data().GetItemCount(); ++i)
      if (auto* M = dynamic_cast<TRVMarkerItemInfo*>(Data().GetItem(i))) out.push_back(M);
    return out;
  }
  int Lists() const { return Style.ListStyles.Count(); }
  TRVListLevel& Level(int List, int L) { return Style.ListStyles[List].Levels[L]; }
};

const char* kFonts =
    "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset0 Times New Roman;}"
    "{\\f2\\fnil\\fcharset2 sYMBOL;}}";

std::string Doc(const std::string& Body) {
  return std::string("{\\rtf1\\ansi\\ansicpg1252\\deff0") + kFonts + "\\f0\\fs20 " + Body + "}";
}

const std::string kDecimalPn = "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}";

// ---- Paragraph numbering ---------------------------------------------------------------

TEST(ListImportPN, RunOfNumberedParagraphsSharesOneListStyle) {
  Host H;
  ASSERT_TRUE(H.Load(Doc("\\pard" + kDecimalPn + " a\\par\\pard" + kDecimalPn + " b\\par\\pard" +
                         kDecimalPn + " c\\par")));
  ASSERT_EQ(H.Lists(), 1);
  ASSERT_EQ(H.Style.ListStyles[0].Levels.Count(), 1);
  EXPECT_FALSE(H.Style.ListStyles[0].Standard);
  EXPECT_EQ(H.Level(0, 0).ListType, rvlstDecimal);
  EXPECT_EQ(H.Level(0, 0).FormatString, "%s.");
  const auto M = H.Markers();
  ASSERT_EQ(M.size(), 3u);
  const bool resets[] = {true, false, false};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(M[i]->ListNo, 0);
    EXPECT_EQ(M[i]->Level, 0);
    EXPECT_EQ(M[i]->StartFrom, 1);
    EXPECT_EQ(M[i]->Reset, resets[i]) << i;
    EXPECT_EQ(M[i]->Counter, static_cast<int>(i) + 1);
    EXPECT_EQ(M[i]->DisplayString, std::to_string(i + 1) + ".");
  }
  // The marker starts the paragraph; the text continues it.
  EXPECT_TRUE(H.Data().IsParaStart(0));
  EXPECT_EQ(H.Data().GetItem(0), M[0]);
  EXPECT_TRUE(H.Data().GetItem(1)->GetSameAsPrev());
}

TEST(ListImportPN, PlainParagraphRestartsTheRunWithTheSameStyle) {
  Host H;
  ASSERT_TRUE(H.Load(Doc("\\pard" + kDecimalPn + " a\\par\\pard" + kDecimalPn +
                         " b\\par\\pard plain\\par\\pard" + kDecimalPn + " c\\par")));
  EXPECT_EQ(H.Lists(), 1);
  const auto M = H.Markers();
  ASSERT_EQ(M.size(), 3u);
  EXPECT_TRUE(M[2]->Reset);
  EXPECT_EQ(M[2]->ListNo, 0);
  EXPECT_EQ(M[2]->Counter, 1);
}

TEST(ListImportPN, BulletLevelIsLeftAlignedSymbolCharacter) {
  Host H;
  ASSERT_TRUE(
      H.Load(Doc("\\pard{\\*\\pn\\pnlvlblt\\pnf2\\pnqc\\pnindent360{\\pntxtb \\'B7}} a\\par")));
  ASSERT_EQ(H.Lists(), 1);
  const TRVListLevel& V = H.Level(0, 0);
  EXPECT_EQ(V.ListType, rvlstBullet);
  EXPECT_EQ(V.FormatString, "\xB7");
  EXPECT_EQ(V.MarkerAlignment, rvmaLeft);
  TRVListLevel& W = H.Level(0, 0);
  EXPECT_EQ(W.GetFont().Name, "sYMBOL");
}

TEST(ListImportPN, PrefixAndSuffixAndReuseOfAnEqualStyle) {
  Host H;
  const std::string Para =
      "\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxtb (}{\\pntxta )}} a\\par";
  ASSERT_TRUE(H.Load(Doc(Para)));
  ASSERT_EQ(H.Lists(), 1);
  EXPECT_EQ(H.Level(0, 0).FormatString, "(%s)");
  // A style whose level holds the indexed form is taken as well.
  H.Level(0, 0).FormatString = "(%0:s)";
  ASSERT_TRUE(H.Load(Doc(Para)));
  EXPECT_EQ(H.Lists(), 1);
  EXPECT_EQ(H.Markers().at(0)->ListNo, 0);
  // Another text size of the number makes another style.
  ASSERT_TRUE(H.Load(Doc("\\fs30" + Para)));
  EXPECT_EQ(H.Lists(), 2);
}

TEST(ListImportPN, EachLevelIsAListStyleOfOneLevel) {
  Host H;
  ASSERT_TRUE(
      H.Load(Doc("\\pard{\\*\\pn\\pnlvl1\\pndec\\pnstart1} a\\par"
                 "\\pard{\\*\\pn\\pnlvl2\\pnlcltr\\pnstart1} b\\par")));
  ASSERT_EQ(H.Lists(), 2);
  EXPECT_EQ(H.Level(1, 0).ListType, rvlstLowerAlpha);
  const auto M = H.Markers();
  ASSERT_EQ(M.size(), 2u);
  EXPECT_EQ(M[0]->ListNo, 0);
  EXPECT_EQ(M[1]->ListNo, 1);
  EXPECT_EQ(M[1]->Level, 0);
}

TEST(ListImportPN, IndentsByAlignment) {
  struct Case {
    const char* Align;
    int MarkerIndent;
  } cases[] = {{"", 24}, {"\\pnqr", 48}, {"\\pnqc", 36}};
  for (const Case& c : cases) {
    Host H;
    ASSERT_TRUE(
        H.Load(Doc(std::string("\\pard\\li720\\fi-360{\\*\\pn\\pnlvlbody\\pndec\\pnstart1") +
                   c.Align + "\\pnindent360\\pnhang} a\\par")));
    ASSERT_EQ(H.Lists(), 1);
    EXPECT_EQ(H.Level(0, 0).LeftIndent, 48) << c.Align;
    EXPECT_EQ(H.Level(0, 0).FirstIndent, 0) << c.Align;
    EXPECT_EQ(H.Level(0, 0).MarkerIndent, c.MarkerIndent) << c.Align;
  }
}

TEST(ListImportPN, MarkerWithoutResolvableListStaysWithoutList) {
  Host H;
  // Without a font table the number's font is none of its entries: no list, the
  // paragraph is kept.
  ASSERT_TRUE(H.Load("{\\rtf1\\ansi\\pard{\\*\\pn\\pnlvlbody\\pndec} a\\par}"));
  const auto M = H.Markers();
  ASSERT_EQ(M.size(), 1u);
  EXPECT_EQ(M[0]->ListNo, -1);
  EXPECT_EQ(H.Lists(), 0);
  // Other settings make no markers at all.
  H.Props->ParaStyleMode = rvrsUseClosest;
  ASSERT_TRUE(H.Load(Doc("\\pard" + kDecimalPn + " a\\par")));
  EXPECT_TRUE(H.Markers().empty());
}

// ---- List tables -----------------------------------------------------------------------

// A list table of lists given as level groups, each list with \listidN (N = 100 + i),
// and one override \lsN+1 per list.
std::string ListTables(const std::vector<std::vector<std::string>>& Lists,
                       const std::string& OverrideLevels = "") {
  std::string s = "{\\*\\listtable";
  for (size_t i = 0; i < Lists.size(); ++i) {
    s += "{\\list\\listtemplateid1";
    for (const std::string& L : Lists[i]) s += "{\\listlevel" + L + "}";
    s += "\\listid" + std::to_string(100 + i) + "}";
  }
  s += "}{\\*\\listoverridetable";
  for (size_t i = 0; i < Lists.size(); ++i)
    s += "{\\listoverride\\listid" + std::to_string(100 + i) + "\\listoverridecount0" +
         (i == 0 ? OverrideLevels : "") + "\\ls" + std::to_string(i + 1) + "}";
  return s + "}";
}

const std::string kDecLevel =
    "\\levelnfc0\\leveljc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"
    "\\fi-360\\li720\\tx720";
const std::string kAlphaLevel =
    "\\levelnfc4\\leveljc0\\levelstartat1{\\leveltext\\'03\\'00.\\'01;}{\\levelnumbers\\'01\\'03;}"
    "\\fi-360\\li1440\\tx1440";

TEST(ListImport97, LevelsOfTheTableBecomeOneListStyle) {
  Host H;
  ASSERT_TRUE(H.Load(Doc(ListTables({{kDecLevel, kAlphaLevel}}) +
                         "\\pard\\ls1\\ilvl0\\li720\\fi-360 a\\par"
                         "\\pard\\ls1\\ilvl1\\li1440\\fi-360 b\\par"
                         "\\pard\\ls1\\ilvl1\\li1440\\fi-360 c\\par"
                         "\\pard\\ls1\\ilvl0\\li720\\fi-360 d\\par")));
  ASSERT_EQ(H.Lists(), 1);
  ASSERT_EQ(H.Style.ListStyles[0].Levels.Count(), 2);
  const TRVListLevel& V0 = H.Level(0, 0);
  EXPECT_EQ(V0.ListType, rvlstDecimal);
  EXPECT_EQ(V0.FormatString, "%s.");
  EXPECT_EQ(V0.LeftIndent, 48);
  EXPECT_EQ(V0.MarkerIndent, 24);
  EXPECT_EQ(V0.FirstIndent, 0);
  const TRVListLevel& V1 = H.Level(0, 1);
  EXPECT_EQ(V1.ListType, rvlstLowerAlpha);
  EXPECT_EQ(V1.FormatString, "%s.%1:s");
  const auto M = H.Markers();
  ASSERT_EQ(M.size(), 4u);
  const int levels[] = {0, 1, 1, 0}, counters[] = {1, 1, 2, 2};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(M[i]->ListNo, 0);
    EXPECT_EQ(M[i]->Level, levels[i]);
    EXPECT_EQ(M[i]->Counter, counters[i]) << i;
    EXPECT_FALSE(M[i]->Reset);
  }
  EXPECT_EQ(M[2]->DisplayString, "1.b");
}

TEST(ListImport97, FirstParagraphGivesIndentsAndSize) {
  Host H;
  ASSERT_TRUE(H.Load(Doc(ListTables({{kDecLevel, kAlphaLevel + "\\fs20"}}) +
                         "\\pard\\ls1\\ilvl0\\li1080\\fi-360\\fs30 a\\par"
                         "\\pard\\ls1\\ilvl1\\li1440\\fi-360\\fs30 b\\par"
                         "\\pard\\ls1\\ilvl0\\li2000\\fi-100\\fs40 c\\par")));
  const TRVListLevel& V0 = H.Level(0, 0);
  EXPECT_EQ(V0.MarkerIndent, 48);
  EXPECT_EQ(V0.LeftIndent, 72);
  EXPECT_EQ(V0.FirstIndent, 0);
  TRVListLevel& A = H.Level(0, 0);
  EXPECT_EQ(A.GetFont().Size, 15);  // from the text, once
  TRVListLevel& B = H.Level(0, 1);
  EXPECT_EQ(B.GetFont().Size, 10);  // given by the level
}

TEST(ListImport97, LevelFlagsAndBulletsAndEqualLists) {
  Host H;
  // A bullet written as a private-use character; the level gives its size.
  const std::string Bullet =
      "\\levelnfc23\\leveljc0\\levelstartat1{\\leveltext\\'01\\u-3913 ?}{\\levelnumbers;}"
      "\\fi-360\\li720\\fs24";
  const std::string Paras =
      "\\pard\\li720\\fi-360\\ls1 a\\par\\pard\\li720\\fi-360\\ls2 b\\par"
      "\\pard\\li720\\fi-360\\ls3 c\\par\\pard\\li720\\fi-360\\ls4 d\\par";
  ASSERT_TRUE(H.Load(Doc(
      ListTables(
          {{Bullet + "\\f2"}, {Bullet}, {Bullet}, {kDecLevel + "\\levelnorestart1\\levellegal1"}}) +
      Paras)));
  ASSERT_EQ(H.Lists(), 4);                         // equal lists of one table are never merged
  EXPECT_EQ(H.Level(0, 0).ListType, rvlstBullet);  // Symbol: its 8-bit character
  EXPECT_EQ(H.Level(0, 0).FormatString, "\xB7");
  EXPECT_EQ(H.Level(1, 0).ListType, rvlstUnicodeBullet);
  EXPECT_EQ(H.Level(1, 0).FormatStringW, u"\xF0B7");
  const TRVListLevel& D = H.Level(3, 0);
  EXPECT_FALSE(D.Options.Has(rvloLevelReset));
  EXPECT_TRUE(D.Options.Has(rvloLegalStyleNumbering));
  const auto M = H.Markers();
  ASSERT_EQ(M.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(M[i]->ListNo, i);

  // A later load finds each list again, one style per list.
  ASSERT_TRUE(H.Load(Doc(ListTables({{Bullet + "\\f2"}, {Bullet}, {Bullet}}) +
                         "\\pard\\li720\\fi-360\\ls3 c\\par")));
  EXPECT_EQ(H.Lists(), 4);
  EXPECT_EQ(H.Markers().at(0)->ListNo, 2);

  // The usual level text ends with ";" inside the wide text: a Unicode bullet of two
  // characters, whatever the font.
  Host J;
  ASSERT_TRUE(J.Load(
      Doc(ListTables({{"\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}\\f2"}}) + "\\pard\\ls1 a\\par")));
  EXPECT_EQ(J.Level(0, 0).ListType, rvlstUnicodeBullet);
  EXPECT_EQ(J.Level(0, 0).FormatStringW, u"\xF0B7;");
}

TEST(ListImport97, OverrideRestarts) {
  Host H;
  ASSERT_TRUE(H.Load(Doc(
      ListTables({{kDecLevel, kAlphaLevel}}, "{\\lfolevel\\listoverridestartat\\levelstartat5}") +
      "\\pard\\ls1\\ilvl0 a\\par\\pard\\ls1\\ilvl1 b\\par")));
  const auto M = H.Markers();
  ASSERT_EQ(M.size(), 2u);
  EXPECT_TRUE(M[0]->Reset);
  EXPECT_EQ(M[0]->StartFrom, 5);
  EXPECT_EQ(M[0]->Counter, 5);
  EXPECT_FALSE(M[1]->Reset);
  EXPECT_EQ(M[1]->StartFrom, 1);
}

TEST(ListImport97, BrokenReferencesFailTheLoad) {
  Host H;
  // The override names a list that the table does not have.
  EXPECT_FALSE(
      H.Load(Doc("{\\*\\listtable}{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
                 "\\pard\\ls1 a\\par")));
  // A level the list does not have.
  EXPECT_FALSE(H.Load(Doc(ListTables({{kDecLevel}}) + "\\pard\\ls1\\ilvl3 a\\par")));
  // An \ls that names no override is a plain paragraph.
  ASSERT_TRUE(H.Load(Doc(ListTables({{kDecLevel}}) + "\\pard\\ls9 a\\par")));
  EXPECT_TRUE(H.Markers().empty());
}

}  // namespace
