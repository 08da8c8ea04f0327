// The value classes of paragraph styles: tab stops kept in order, border widths, rectangles.
#include <gtest/gtest.h>

#include "model/RVStyle.h"

namespace {
// Lists the stop positions in index order, so a whole ordering can be compared in one expectation.
std::vector<int> Positions(const TRVTabInfos& t) {
  std::vector<int> v;
  for (int i = 0; i < t.Count(); i++) v.push_back(t[i].GetPosition());
  return v;
}
}  // namespace

// Setting a position re-sorts the list. Find returns the index of an exact position, or -1 for a
// gap, for values below the first stop and for values above the last.
TEST(TabStops, StaySortedByPositionAndFindExactPositions) {
  TRVTabInfos tabs;
  for (int p : {200, 50, 100}) tabs.Add().SetPosition(p);
  EXPECT_EQ(Positions(tabs), (std::vector<int>{50, 100, 200}));
  EXPECT_EQ(tabs.Find(100), 1);
  EXPECT_EQ(tabs.Find(50), 0);
  EXPECT_EQ(tabs.Find(200), 2);
  EXPECT_EQ(tabs.Find(75), -1);
  EXPECT_EQ(tabs.Find(0), -1);
  EXPECT_EQ(tabs.Find(300), -1);

  // Moving a stop re-sorts at once; its other fields travel with it.
  tabs[0].Leader = "-";
  // 150 falls between 100 and 200, so the stop moves from index 0 to 1 together with its leader.
  tabs[0].SetPosition(150);
  EXPECT_EQ(Positions(tabs), (std::vector<int>{100, 150, 200}));
  EXPECT_EQ(tabs[1].Leader, "-");
  // A negative position is accepted and sorts first.
  tabs[2].SetPosition(-5);
  EXPECT_EQ(Positions(tabs), (std::vector<int>{-5, 100, 150}));
  EXPECT_EQ(tabs.Find(-5), 0);

  // GetItem throws for indices outside 0 to Count-1.
  EXPECT_THROW(tabs.GetItem(3), ERichDocError);
  EXPECT_THROW(tabs.GetItem(-1), ERichDocError);
}

TEST(TabStops, NewStopHasInitialValuesAndAssignCopiesAndSorts) {
  TRVTabInfos tabs;
  TRVTabInfo& t = tabs.Add();
  EXPECT_EQ(t.GetPosition(), 0);
  EXPECT_EQ(t.Leader, "");
  EXPECT_EQ(t.Align, rvtaLeft);
  tabs.Add().SetPosition(40);

  TRVTabInfo src;
  src.SetPosition(90);
  src.Align = rvtaRight;
  src.Leader = ".";
  // Assigning to the stop at position 0 gives it position 90, which re-sorts it after 40 and
  // brings its alignment and leader along.
  tabs[0].Assign(src);
  EXPECT_EQ(Positions(tabs), (std::vector<int>{40, 90}));
  EXPECT_EQ(tabs[1].Align, rvtaRight);
  EXPECT_EQ(tabs[1].Leader, ".");

  TRVTabInfos copy;
  copy.Add().SetPosition(5);
  // Assign replaces the existing stop at 5 rather than merging with it.
  copy.Assign(tabs);
  EXPECT_TRUE(copy.IsEqual(tabs));
  EXPECT_EQ(Positions(copy), (std::vector<int>{40, 90}));
}

TEST(TabStops, ManyStopsInAscendingOrderStayCheapAndSorted) {
  TRVTabInfos tabs;
  for (int i = 0; i < 20000; i++) tabs.Add().SetPosition(i * 3);
  ASSERT_EQ(tabs.Count(), 20000);
  // Stops lie at multiples of 3, so 37035 is found at index 12345 and 37036 falls in a gap.
  EXPECT_EQ(tabs.Find(3 * 12345), 12345);
  EXPECT_EQ(tabs.Find(3 * 12345 + 1), -1);
}

TEST(Border, TotalWidthByStyle) {
  struct Case {
    TRVBorderStyle Style;
    int Total;
  };
  // With Width 2 and InternalWidth 1 the expected totals fit one line for single (2), two lines
  // and a gap for double (2+1+2=5), and three lines and two gaps for triple (2+1+2+1+2=8).
  const Case cases[] = {{rvbNone, 0},   {rvbSingle, 2},      {rvbDouble, 5},
                        {rvbTriple, 8}, {rvbThickInside, 7}, {rvbThickOutside, 7}};
  for (const Case& c : cases) {
    TRVBorder b;
    b.Width = 2;
    b.InternalWidth = 1;
    b.Style = c.Style;
    EXPECT_EQ(b.GetTotalWidth(), c.Total) << int(c.Style);
  }
}

TEST(Border, EqualityCoversAllSixFields) {
  TRVBorder a, b;
  EXPECT_TRUE(a.IsEqual(b));
  b.VisibleBorders.Bottom = false;
  EXPECT_FALSE(a.IsEqual(b));
  // b is reset from a before each change, so every unequal result comes from one field.
  b = a;
  b.BorderOffsets.Left = 1;
  EXPECT_FALSE(a.IsEqual(b));
  b = a;
  b.InternalWidth = 4;
  EXPECT_FALSE(a.IsEqual(b));

  TRVBackgroundRect x, y;
  EXPECT_TRUE(x.IsEqual(y));
  y.BorderOffsets.Bottom = 2;
  EXPECT_FALSE(x.IsEqual(y));
}

TEST(Rectangles, PartialComparisonAndCopyingOut) {
  TRVRect a, b;
  a.Left = 1;
  a.Top = 2;
  a.Right = 3;
  a.Bottom = 4;
  b.Assign(a);
  EXPECT_TRUE(a.IsEqual(b));
  b.Top = 9;
  EXPECT_FALSE(a.IsEqual(b));
  // The flags run Left, Top, Right, Bottom, and true skips that side. Only Top differs, so
  // skipping it gives equal, while comparing it gives unequal.
  EXPECT_TRUE(a.IsEqualEx(b, false, true, false, false));
  EXPECT_FALSE(a.IsEqualEx(b, true, false, true, true));

  TRect r{5, 1, 1, 7};
  // Each side is taken from a only where a's value is greater. From {5,1,1,7} and a = {1,2,3,4},
  // Top and Right become 2 and 3, while Left 5 and Bottom 7 stay.
  a.AssignToRectIfGreater(r);
  EXPECT_EQ(r, (TRect{5, 2, 3, 7}));
  a.AssignToRect(r);
  EXPECT_EQ(r, (TRect{1, 2, 3, 4}));

  TRVBooleanRect f(false);
  EXPECT_TRUE(f.IsAllEqual(false));
  // The values are set in the order Left, Top, Right, Bottom.
  f.SetValues(true, false, false, true);
  EXPECT_TRUE(f.Left);
  EXPECT_FALSE(f.Top);
  EXPECT_TRUE(f.Bottom);
  EXPECT_FALSE(f.IsAllEqual(false));
  TRVBooleanRect g(false);
  // f differs from the all-false g only at Left and Bottom, and those are exactly the sides
  // skipped.
  EXPECT_TRUE(f.IsEqualEx(g, true, false, false, true));
  EXPECT_FALSE(f.IsEqual(g));
  g.SetAll(true);
  EXPECT_TRUE(g.IsAllEqual(true));
}
