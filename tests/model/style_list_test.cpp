// List styles: level defaults, marker fonts, numbering queries and list comparison.
#include <gtest/gtest.h>

#include "model/RVStyle.h"

// A new TRVListInfo has no levels, and each level added starts as a bullet level. The display name
// is the type name followed by LeftIndent/MarkerIndent/FirstIndent, giving 0/0/10 here.
TEST(ListLevel, NewLevelIsABulletLevel) {
  TRVListInfo list;
  EXPECT_EQ(list.StyleName, "List Style");
  EXPECT_EQ(list.Levels.Count(), 0);
  EXPECT_FALSE(list.OneLevelPreview);
  TRVListLevel& l = list.Levels.Add();
  EXPECT_EQ(l.ListType, rvlstBullet);
  EXPECT_EQ(l.FormatString, "\xB7");
  EXPECT_TRUE(l.FormatStringW.empty());
  EXPECT_EQ(l.FirstIndent, 10);
  EXPECT_EQ(l.LeftIndent, 0);
  EXPECT_EQ(l.MarkerIndent, 0);
  EXPECT_EQ(l.MarkerAlignment, rvmaLeft);
  EXPECT_EQ(l.StartFrom, 1);
  EXPECT_EQ(l.ImageIndex, 0);
  EXPECT_EQ(l.Options, (TRVListLevelOptions{rvloContinuous, rvloLevelReset}));
  EXPECT_FALSE(l.HasNumbering());
  EXPECT_TRUE(l.UsesFont());
  // A bullet level uses a font, but the font object does not exist until GetFont is first called.
  EXPECT_FALSE(l.HasFontObject());
  EXPECT_EQ(l.GetIndex(), 0);
  EXPECT_EQ(l.GetDisplayName(), "rvlstBullet 0/0/10");
}

// Every numbered type has variable width except rvlstImageListCounter. The picture and image-list
// types, counter included, use no font.
TEST(ListLevel, QueriesByListType) {
  struct Case {
    TRVListType Type;
    bool Numbering, VariableWidth, UsesFont;
  };
  const Case cases[] = {
      {rvlstBullet, false, false, true},           {rvlstPicture, false, false, false},
      {rvlstImageList, false, false, false},       {rvlstDecimal, true, true, true},
      {rvlstLowerAlpha, true, true, true},         {rvlstUpperAlpha, true, true, true},
      {rvlstLowerRoman, true, true, true},         {rvlstUpperRoman, true, true, true},
      {rvlstImageListCounter, true, false, false}, {rvlstUnicodeBullet, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Type));
    TRVListLevel l;
    l.ListType = c.Type;
    EXPECT_EQ(l.HasNumbering(), c.Numbering);
    EXPECT_EQ(l.HasVariableWidth(), c.VariableWidth);
    EXPECT_EQ(l.UsesFont(), c.UsesFont);
  }
}

TEST(ListLevel, FontIsMadeOnFirstRequestAsDefaultArialEight) {
  TRVListLevel a, b;
  // GetFont creates the font on first call; the later check shows that each call after that
  // returns the same object.
  TRVMarkerFont& f = b.GetFont();
  EXPECT_TRUE(b.HasFontObject());
  EXPECT_EQ(f.Name, "Arial");
  EXPECT_EQ(f.Size, 8);
  EXPECT_EQ(f.Color, 0x80000008u);
  EXPECT_EQ(f.Charset, 1);
  EXPECT_TRUE(f.Style.Empty());
  EXPECT_TRUE(f.IsDefault());
  EXPECT_EQ(&b.GetFont(), &f);
  // A level without a font object and one with the default font are equal.
  EXPECT_TRUE(a.IsSimpleEqual(b));
  EXPECT_TRUE(b.IsSimpleEqual(a));

  // IsDefault matches the name without regard to case, so "ARIAL" still counts as default.
  f.Name = "ARIAL";
  EXPECT_TRUE(f.IsDefault());
  // Bold makes b's font non-default, so it no longer equals a, which has no font object.
  f.Style = {fsBold};
  EXPECT_FALSE(f.IsDefault());
  EXPECT_FALSE(a.IsSimpleEqual(b));
  // Calling GetFont creates a's font. The case-insensitive name match also holds in the level
  // comparison.
  a.GetFont().Style = {fsBold};
  a.GetFont().Name = "arial";
  EXPECT_TRUE(a.IsSimpleEqual(b));
  // The charset counts in the comparison.
  a.GetFont().Charset = 2;
  EXPECT_FALSE(a.IsSimpleEqual(b));

  // SetFont(nullptr) removes the font object, putting the level back in the state where GetFont
  // would create a new one.
  b.SetFont(nullptr);
  EXPECT_FALSE(b.HasFontObject());
}

TEST(ListLevel, AssignCopiesEveryFieldAndTheFont) {
  TRVListLevel src;
  src.ListType = rvlstUpperRoman;
  src.StartFrom = 4;
  src.ImageIndex = 2;
  src.FormatString = "%0:s.";
  src.FormatStringW = u"%0:s)";
  src.LeftIndent = 48;
  src.FirstIndent = -24;
  src.MarkerIndent = 12;
  src.MarkerAlignment = rvmaRight;
  src.Options = {rvloLegalStyleNumbering};
  src.GetFont().Name = "Wingdings";
  src.GetFont().Size = 12;
  TRVListLevel dst;
  dst.Assign(src);
  EXPECT_TRUE(dst.IsSimpleEqual(src));
  EXPECT_EQ(dst.GetFont().Name, "Wingdings");
  // The copy's font is a separate object with the same values.
  EXPECT_NE(&dst.GetFont(), &src.GetFont());
  EXPECT_EQ(dst.GetDisplayName(), "rvlstUpperRoman 48/12/-24");

  // Each field counts in the comparison.
  TRVListLevel other;
  other.Assign(src);
  // FormatStringW is compared separately from FormatString, so changing it alone makes the levels
  // unequal.
  other.FormatStringW = u"%0:s.";
  EXPECT_FALSE(other.IsSimpleEqual(src));
  other.Assign(src);
  other.MarkerIndent = 0;
  EXPECT_FALSE(other.IsSimpleEqual(src));
}

TEST(ListStyle, NumberingQueriesOverLevels) {
  TRVListInfo list;
  // An empty list counts as all numbered, since no level breaks the rule, yet it reports no
  // numbering and no variable width.
  EXPECT_TRUE(list.AllNumbered());
  EXPECT_FALSE(list.HasNumbering());
  EXPECT_FALSE(list.HasVariableWidth());
  list.Levels.Add().ListType = rvlstDecimal;
  EXPECT_TRUE(list.AllNumbered());
  EXPECT_TRUE(list.HasNumbering());
  EXPECT_TRUE(list.HasVariableWidth());
  list.Levels.Add();  // a bullet level
  // Adding a bullet level ends AllNumbered, while the decimal level still gives HasNumbering.
  EXPECT_FALSE(list.AllNumbered());
  EXPECT_TRUE(list.HasNumbering());
  // Insert(0) shifts the existing levels up one and renumbers them, so the third level now reports
  // index 2.
  TRVListLevel& ins = list.Levels.Insert(0);
  ins.ListType = rvlstImageListCounter;
  EXPECT_EQ(list.Levels[0].ListType, rvlstImageListCounter);
  EXPECT_EQ(list.Levels[1].ListType, rvlstDecimal);
  EXPECT_EQ(list.Levels[2].GetIndex(), 2);
  // GetItem throws for an index past the last level.
  EXPECT_THROW(list.Levels.GetItem(3), ERichDocError);
}

TEST(ListStyle, IdentifierIsDrawnOnceAndNeverZero) {
  TRVListInfo a, b;
  // A ListID of 0 means no identifier has been drawn yet. GetListID draws a positive one on first
  // call and returns it unchanged afterwards.
  EXPECT_EQ(a.ListID, 0);
  int id = a.GetListID();
  EXPECT_GT(id, 0);
  EXPECT_EQ(a.GetListID(), id);
  // Identifiers are compared only when asked for.
  b.GetListID();
  b.ListID = id + 1;
  // With the last argument true the differing identifiers are ignored. With false they make the
  // lists unequal.
  EXPECT_TRUE(a.IsSimpleEqual(b, false, true));
  EXPECT_FALSE(a.IsSimpleEqual(b, false, false));
}

TEST(ListStyle, IdentifiersAreDrawnPerStyleSheet) {
  // Each style sheet draws from its own source: two sheets give the same sequence,
  // whatever the other did before.
  TRVStyle first, second;
  TRVListInfo& a1 = first.ListStyles.Add();
  TRVListInfo& a2 = first.ListStyles.Add();
  const int id1 = a1.GetListID(), id2 = a2.GetListID();
  EXPECT_NE(id1, id2);
  TRVListInfo& b1 = second.ListStyles.Add();
  TRVListInfo& b2 = second.ListStyles.Add();
  // The second sheet's first two draws repeat the first sheet's values.
  EXPECT_EQ(b1.GetListID(), id1);
  EXPECT_EQ(b2.GetListID(), id2);
}

TEST(ListStyle, FindSuchStyleIgnoresIdentifiersAndAppendsACopy) {
  TRVStyle s;
  TRVListInfo pattern;
  pattern.Levels.Add().ListType = rvlstDecimal;
  pattern.Levels.Add();
  // With the second argument false a failed search only returns -1. With true it appends a copy of
  // the pattern and returns the copy's index.
  EXPECT_EQ(s.ListStyles.FindSuchStyle(pattern, false), -1);
  EXPECT_EQ(s.ListStyles.FindSuchStyle(pattern, true), 0);
  ASSERT_EQ(s.ListStyles.Count(), 1);
  // The appended copy is marked non-standard.
  EXPECT_FALSE(s.ListStyles[0].Standard);
  EXPECT_EQ(s.ListStyles[0].Levels.Count(), 2);
  pattern.ListID = 77;
  // A different ListID still matches the stored copy, since the search ignores identifiers.
  EXPECT_EQ(s.ListStyles.FindSuchStyle(pattern, true), 0);
  pattern.Levels[1].StartFrom = 2;
  // A changed StartFrom in one level breaks the match, so a second copy is appended at index 1.
  EXPECT_EQ(s.ListStyles.FindSuchStyle(pattern, true), 1);
  // The copy's levels are its own.
  pattern.Levels[0].LeftIndent = 99;
  EXPECT_EQ(s.ListStyles[1].Levels[0].LeftIndent, 0);
  pattern.OneLevelPreview = true;
  // OneLevelPreview counts in the comparison. Neither stored copy has it set, so nothing matches,
  // and with false nothing is appended.
  EXPECT_EQ(s.ListStyles.FindSuchStyle(pattern, false), -1);
}
