// List markers: registration in the top document's marker list, counters, display
// strings, number texts, removal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/CRVData.h"
#include "model/RVClasses.h"
#include "model/RVMarker.h"
#include "model/RVStyle.h"
#include "model/RichDoc.h"

namespace {

struct Doc {
  TRVStyle Style;
  TRichDoc Host;
  Doc() { Host.Style = &Style; }
  TCustomRVData& D() { return *Host.RVData(); }

  // A list style whose levels have the given types and format strings.
  int AddList(const std::vector<std::pair<TRVListType, std::string>>& Levels,
              bool LevelReset = true) {
    TRVListInfo& L = Style.ListStyles.Add();
    for (const auto& [Type, Format] : Levels) {
      TRVListLevel& V = L.Levels.Add();
      V.ListType = Type;
      V.FormatString = Format;
      if (!LevelReset) V.Options.Exclude(rvloLevelReset);
    }
    return Style.ListStyles.Count() - 1;
  }
  // A list paragraph: a registered marker and one text item.
  TRVMarkerItemInfo* Para(int ListNo, int Level, int StartFrom = 1, bool Reset = false) {
    auto M = std::make_unique<TRVMarkerItemInfo>(&D(), ListNo, Level, StartFrom, Reset);
    TRVMarkerItemInfo* Raw = M.get();
    D().AddItem("", std::move(M));
    D().AddMarkerInList(D().GetItemCount() - 1);
    D().AddNL("x", 0, -1);
    return Raw;
  }
  std::vector<int> Counters(const std::vector<TRVMarkerItemInfo*>& Ms) {
    std::vector<int> C;
    for (auto* M : Ms) C.push_back(M->Counter);
    return C;
  }
};

TEST(MarkerItem, KindFlagsAndFactory) {
  Doc d;
  TRVMarkerItemInfo M(&d.D(), 2, 1, 5, true);
  EXPECT_EQ(M.StyleNo, ItemStyleListMarker);
  EXPECT_EQ(M.Counter, 1);
  EXPECT_EQ(M.IndexInList, -1);
  EXPECT_FALSE(M.GetSameAsPrev());
  EXPECT_TRUE(M.GetBoolValue(rvbpCanSaveUnicode));
  EXPECT_TRUE(M.GetBoolValueEx(rvbpActualPrintSize, &d.Style));
  EXPECT_TRUE(M.SetExtraIntProperty(rvepNoHTMLImageSize, 7));
  int32_t v = 0;
  EXPECT_TRUE(M.GetExtraIntProperty(rvepNoHTMLImageSize, v));
  EXPECT_EQ(v, 1);

  auto Made = CreateRichDocItem(ItemStyleListMarker, &d.D());
  auto* Copy = dynamic_cast<TRVMarkerItemInfo*>(Made.get());
  ASSERT_NE(Copy, nullptr);
  M.Counter = 9;
  Copy->Assign(M);
  EXPECT_EQ(Copy->ListNo, 2);
  EXPECT_EQ(Copy->Level, 1);
  EXPECT_EQ(Copy->StartFrom, 5);
  EXPECT_TRUE(Copy->Reset);
  EXPECT_TRUE(Copy->NoHTMLImageSize);
  EXPECT_EQ(Copy->Counter, 1);  // the number is computed, not copied
}

TEST(MarkerItem, LevelInfoLimitsTheLevel) {
  Doc d;
  const int L = d.AddList({{rvlstDecimal, "%s."}, {rvlstLowerAlpha, "%1:s)"}});
  TRVMarkerItemInfo M(&d.D(), L, 5, 1, false);
  EXPECT_EQ(M.GetLevelInfo(&d.Style), &d.Style.ListStyles[L].Levels[1]);
  M.ListNo = -1;
  EXPECT_EQ(M.GetLevelInfo(&d.Style), nullptr);
  EXPECT_EQ(RVGetLevelInfo(&d.Style, L + 1, 0), nullptr);  // no such list style
}

TEST(MarkerNumbering, ConsecutiveMarkersCount) {
  Doc d;
  const int L = d.AddList({{rvlstDecimal, "%0:s."}});
  auto* a = d.Para(L, 0);
  auto* b = d.Para(L, 0);
  auto* c = d.Para(L, 0);
  EXPECT_EQ(d.Counters({a, b, c}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a->DisplayString, "1.");
  EXPECT_EQ(b->DisplayString, "2.");
  EXPECT_EQ(c->DisplayString, "3.");
}

TEST(MarkerNumbering, NestedLevelsRestartUnderANewParent) {
  Doc d;
  const int L = d.AddList({{rvlstDecimal, "%0:s."}, {rvlstDecimal, "%0:s.%1:s"}});
  auto* a = d.Para(L, 0);
  auto* b = d.Para(L, 1);
  auto* c = d.Para(L, 1);
  auto* e = d.Para(L, 0);
  auto* f = d.Para(L, 1);
  EXPECT_EQ(d.Counters({a, b, c, e, f}), (std::vector<int>{1, 1, 2, 2, 1}));
  EXPECT_EQ(b->DisplayString, "1.1");
  EXPECT_EQ(c->DisplayString, "1.2");
  EXPECT_EQ(f->DisplayString, "2.1");
}

TEST(MarkerNumbering, WithoutLevelResetASubLevelContinues) {
  Doc d;
  const int L = d.AddList({{rvlstDecimal, "%0:s."}, {rvlstDecimal, "%0:s.%1:s"}}, false);
  d.Para(L, 0);
  d.Para(L, 1);
  d.Para(L, 1);
  d.Para(L, 0);
  auto* f = d.Para(L, 1);
  EXPECT_EQ(f->Counter, 3);
  EXPECT_EQ(f->DisplayString, "2.3");
}

TEST(MarkerNumbering, OtherListsAndDeeperLevelsAndRestarts) {
  Doc d;
  const int L0 = d.AddList({{rvlstDecimal, "%s"}, {rvlstDecimal, "%1:s"}});
  const int L1 = d.AddList({{rvlstUpperRoman, "%s"}});
  auto* a = d.Para(L0, 0);
  auto* x = d.Para(L1, 0);
  auto* b = d.Para(L0, 0);
  EXPECT_EQ(d.Counters({a, x, b}), (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(x->DisplayString, "I");

  // A level-0 marker whose only predecessors are deeper counts as the second item.
  Doc e;
  const int M0 = e.AddList({{rvlstDecimal, "%s"}, {rvlstDecimal, "%1:s"}});
  e.Para(M0, 1);
  e.Para(M0, 1);
  EXPECT_EQ(e.Para(M0, 0)->Counter, 2);

  // A restart gives StartFrom, and the next marker of the level follows it.
  Doc f;
  const int N = f.AddList({{rvlstDecimal, "%s"}});
  f.Para(N, 0);
  auto* r = f.Para(N, 0, 5, true);
  auto* s = f.Para(N, 0);
  EXPECT_EQ(f.Counters({r, s}), (std::vector<int>{5, 6}));
}

TEST(MarkerNumbering, MarkerWithoutListIsNotNumbered) {
  Doc d;
  const int L = d.AddList({{rvlstDecimal, "%s"}});
  auto* a = d.Para(L, 0);
  auto* none = d.Para(-1, -1);
  auto* b = d.Para(L, 0);
  EXPECT_EQ(none->Counter, 1);
  EXPECT_EQ(none->DisplayString, "");
  EXPECT_EQ(d.Counters({a, b}), (std::vector<int>{1, 2}));
}

TEST(MarkerNumbering, DisplayStringsOfEveryType) {
  Doc d;
  // Legal numbering writes the outer roman level as decimal; the level between a
  // marker and its parent shows its StartFrom.
  const int L = d.AddList({{rvlstUpperRoman, "%0:s"},
                           {rvlstLowerAlpha, "%1:s"},
                           {rvlstDecimal, "%0:s.%1:s.%2:s"},
                           {rvlstBullet, "\xB7"},
                           {rvlstUnicodeBullet, "x"}});
  d.Style.ListStyles[L].Levels[2].Options.Include(rvloLegalStyleNumbering);
  d.Style.ListStyles[L].Levels[1].StartFrom = 3;
  d.Para(L, 0);
  auto* second = d.Para(L, 0);
  auto* deep = d.Para(L, 2);
  auto* bullet = d.Para(L, 3);
  auto* wide = d.Para(L, 4);
  EXPECT_EQ(second->DisplayString, "II");
  EXPECT_EQ(deep->DisplayString, "2.c.1");
  EXPECT_EQ(bullet->DisplayString, "\xB7");
  EXPECT_EQ(wide->DisplayString, "");
}

TEST(MarkerNumbering, NumberTexts) {
  struct Case {
    int N;
    TRVListType Type;
    const char* Text;
  } cases[] = {
      {28, rvlstLowerAlpha, "ab"},        {26, rvlstUpperAlpha, "Z"},
      {27, rvlstUpperAlpha, "AA"},        {0, rvlstLowerAlpha, ""},
      {1994, rvlstUpperRoman, "MCMXCIV"}, {4, rvlstLowerRoman, "iv"},
      {0, rvlstUpperRoman, "?"},          {-3, rvlstLowerRoman, "?"},
      {3000, rvlstUpperRoman, "MMM"},     {-2, rvlstDecimal, "-2"},
      {7, rvlstImageListCounter, "7"},    {7, rvlstBullet, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RVGetMarkerNumberText(c.N, c.Type), c.Text) << c.N << " type " << int(c.Type);
}

TEST(MarkerNumbering, FormatStrings) {
  const std::vector<std::string> args{"1", "2", "3"};
  EXPECT_EQ(RVFormatMarkerString("%s.", args), "1.");
  EXPECT_EQ(RVFormatMarkerString("%0:s.%1:s", args), "1.2");
  EXPECT_EQ(RVFormatMarkerString("%1:s-%s", args), "2-3");  // "%s" follows the last index
  EXPECT_EQ(RVFormatMarkerString("(%s)", args), "(1)");
  EXPECT_EQ(RVFormatMarkerString("%9:s|", args), "|");  // an unset level is empty
  // Percent signs of list text that are no text placeholder stay as written.
  EXPECT_EQ(RVFormatMarkerString("%d %% 5%", args), "%d % 5%");
  EXPECT_EQ(RVFormatMarkerString("%3s|%-3s|", args), "  1|2  |");
}

TEST(MarkerList, RegistrationFollowsDocumentOrder) {
  Doc d;
  const int L = d.AddList({{rvlstDecimal, "%s"}});
  auto* a = d.Para(L, 0);
  auto* b = d.Para(L, 0);
  // A marker inserted in front of the others takes its place in the list.
  auto M = std::make_unique<TRVMarkerItemInfo>(&d.D(), L, 0, 1, false);
  TRVMarkerItemInfo* first = M.get();
  d.D().Items.Insert(0, "", std::move(M));
  d.D().AddMarkerInList(0);
  d.D().AddMarkerInList(0);  // a second registration changes nothing
  TRVMarkerList* List = d.D().GetMarkers(false);
  ASSERT_NE(List, nullptr);
  ASSERT_EQ(List->Count(), 3);
  EXPECT_EQ(List->Get(0), first);
  // Renumbering runs from the new marker on.
  EXPECT_EQ(d.Counters({first, a, b}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(d.D().FindPreviousMarker(d.D().GetItemCount() - 1), b);
  EXPECT_EQ(d.D().FindPreviousMarker(-1), nullptr);

  int ListNo = -1, Level = -1, StartFrom = -1;
  bool Reset = true;
  // The text item of the third paragraph belongs to marker b.
  EXPECT_EQ(d.D().GetListMarkerInfo(d.D().GetItemCount() - 1, ListNo, Level, StartFrom, Reset),
            d.D().GetItemNo(b));
  EXPECT_EQ(ListNo, L);
  EXPECT_FALSE(Reset);
}

TEST(MarkerList, ParentsFollowInsertionsAndRemovals) {
  Doc d;
  const int L = d.AddList({{rvlstDecimal, "%0:s"}, {rvlstDecimal, "%0:s.%1:s"}});
  const int Other = d.AddList({{rvlstDecimal, "%s"}});
  auto* a = d.Para(L, 0);
  for (int i = 0; i < 50; ++i) d.Para(Other, 0);
  auto* b = d.Para(L, 1);
  auto* c = d.Para(L, 1);
  EXPECT_EQ(c->DisplayString, "1.2");
  // A new level-0 marker in front: a becomes the second item, b and c its children.
  auto M = std::make_unique<TRVMarkerItemInfo>(&d.D(), L, 0, 1, false);
  d.D().Items.Insert(0, "", std::move(M));
  d.D().AddMarkerInList(0);
  EXPECT_EQ(a->DisplayString, "2");
  EXPECT_EQ(c->DisplayString, "2.2");
  // Without a, b and c hang under the first marker again.
  d.D().DeleteItems(d.D().GetItemNo(a), 1);
  EXPECT_EQ(b->DisplayString, "1.1");
  EXPECT_EQ(c->DisplayString, "1.2");
}

TEST(MarkerList, RemovalRenumbersClearingDropsTheList) {
  Doc d;
  const int L = d.AddList({{rvlstDecimal, "%s"}});
  const int Other = d.AddList({{rvlstDecimal, "%s"}});
  d.Para(L, 0);
  auto* b = d.Para(L, 0);
  d.Para(Other, 0);
  auto* c = d.Para(L, 0);
  EXPECT_EQ(c->Counter, 3);
  // Removing b renumbers the markers of its list that follow, even behind another list.
  const int bNo = d.D().GetItemNo(b);
  d.D().DeleteItems(bNo, 1);
  EXPECT_EQ(c->Counter, 2);
  EXPECT_EQ(d.D().GetMarkers(false)->Count(), 3);

  d.Host.Clear();
  EXPECT_EQ(d.D().GetMarkers(false), nullptr);
  // The next registration makes a new list.
  auto* e = d.Para(L, 0);
  EXPECT_EQ(e->Counter, 1);
  ASSERT_NE(d.D().GetMarkers(false), nullptr);
  EXPECT_EQ(d.D().GetMarkers(false)->Count(), 1);
}

TEST(MarkerList, LastRemovalDestroysTheList) {
  Doc d;
  const int L = d.AddList({{rvlstDecimal, "%s"}});
  auto* a = d.Para(L, 0);
  d.D().DeleteItems(d.D().GetItemNo(a), 1);
  EXPECT_EQ(d.D().GetMarkers(false), nullptr);
}

TEST(MarkerList, ParentSearchContinuesInThePreviousList) {
  Doc d;
  const int L = d.AddList({{rvlstDecimal, "%s"}, {rvlstDecimal, "%0:s.%1:s"}});
  TRVMarkerItemInfo p(&d.D(), L, 0, 1, false), q(&d.D(), L, 1, 1, false);
  TRVMarkerList Before, After;
  Before.InsertAfter(&p, nullptr);
  After.InsertAfter(&q, nullptr);
  After.PrevMarkerList = &Before;
  TRVMarkerList* PL = nullptr;
  int PI = -1;
  ASSERT_TRUE(After.FindParentMarker(0, nullptr, PL, PI));
  EXPECT_EQ(PL, &Before);
  EXPECT_EQ(PI, 0);
  EXPECT_FALSE(Before.FindParentMarker(0, nullptr, PL, PI));
  EXPECT_EQ(PI, -1);
}

}  // namespace
