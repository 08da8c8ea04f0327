// A fresh style sheet, its default styles, the invalid styles answered for bad style
// numbers, and the collections' bookkeeping.
#include <gtest/gtest.h>

#include <climits>

#include "model/RVStyle.h"

// A fresh sheet holds six text styles, two paragraph styles and no list styles, together with
// these sheet-wide colours, cursors and tab settings.
TEST(StyleSheet, FreshSheetHasTheDefaultCollectionsAndSettings) {
  TRVStyle s;
  EXPECT_EQ(s.TextStyles.Count(), 6);
  EXPECT_EQ(s.ParaStyles.Count(), 2);
  EXPECT_EQ(s.ListStyles.Count(), 0);
  EXPECT_EQ(s.Color, 0x80000005u);
  EXPECT_EQ(s.HoverColor, 0x1FFFFFFFu);
  EXPECT_EQ(s.SelColor, 0x8000000Du);
  EXPECT_EQ(s.SelTextColor, 0x8000000Eu);
  EXPECT_EQ(s.CheckpointColor, 0x008000u);
  EXPECT_EQ(s.CheckpointEvColor, 0x00FF00u);
  EXPECT_EQ(s.PageBreakColor, 0x80000010u);
  EXPECT_EQ(s.SoftPageBreakColor, 0x8000000Fu);
  EXPECT_EQ(s.LiveSpellingColor, 0x0000FFu);
  EXPECT_EQ(s.JumpCursor, 101);
  EXPECT_EQ(s.LineSelectCursor, 106);
  EXPECT_EQ(s.SpacesInTab, 0);
  EXPECT_EQ(s.DefTabWidth, 48);
  EXPECT_EQ(s.DefCodePage, 0);
  EXPECT_EQ(s.DefUnicodeStyle, -1);
  EXPECT_EQ(s.SelectionMode, rvsmWord);
  EXPECT_EQ(s.SelectionStyle, rvssItems);
}

// Style 0 is checked field by field, so later tests can describe the other defaults as differences
// from it.
TEST(StyleSheet, TextStyleZeroIsPlainArialTen) {
  TRVStyle s;
  const TFontInfo& f = s.TextStyles[0];
  EXPECT_EQ(f.StyleName, "Normal text");
  EXPECT_EQ(f.FontName, "Arial");
  EXPECT_EQ(f.Size, 10);
  EXPECT_EQ(f.Color, 0x80000008u);
  EXPECT_EQ(f.BackColor, 0x1FFFFFFFu);
  EXPECT_EQ(f.HoverColor, 0x1FFFFFFFu);
  EXPECT_EQ(f.HoverBackColor, 0x1FFFFFFFu);
  EXPECT_EQ(f.Charset, 1);
  EXPECT_TRUE(f.Style.Empty());
  EXPECT_TRUE(f.StyleEx.Empty());
  EXPECT_TRUE(f.Protection.Empty());
  EXPECT_TRUE(f.Options.Empty());
  EXPECT_EQ(f.VShift, 0);
  EXPECT_EQ(f.CharScale, 100);
  EXPECT_EQ(f.CharSpacing, 0);
  EXPECT_EQ(f.BiDiMode, rvbdUnspecified);
  EXPECT_FALSE(f.Jump);
  EXPECT_EQ(f.JumpCursor, 101);
  EXPECT_FALSE(f.Unicode);
  EXPECT_EQ(f.NextStyleNo, -1);
  EXPECT_TRUE(f.Standard);
  EXPECT_EQ(f.BaseStyleNo, -1);
  EXPECT_EQ(f.StyleTemplateId, -1);
  EXPECT_EQ(f.GetIndex(), 0);
}

// Only these three fields are listed per style. IsEqual with an empty mask checks every other
// field against a default TFontInfo. Name and Standard are the exceptions, since IsEqual skips
// them and they are checked directly.
TEST(StyleSheet, DefaultTextStylesDifferFromStyleZeroOnlyAsListed) {
  struct Case {
    const char* Name;
    TFontStyles Style;
    TColor Color;
    bool Jump;
  };
  const Case cases[] = {
      {"Normal text", {}, 0x80000008, false},    {"Heading", {fsBold}, 0xFF0000, false},
      {"Subheading", {fsBold}, 0x800000, false}, {"Keywords", {fsItalic}, 0x000080, false},
      {"Jump 1", {fsUnderline}, 0x008000, true}, {"Jump 2", {fsUnderline}, 0x008000, true}};
  TRVStyle s;
  // The bound 6 matches both the table and the number of default styles.
  for (int i = 0; i < 6; i++) {
    SCOPED_TRACE(i);
    const TFontInfo& f = s.TextStyles[i];
    EXPECT_EQ(f.StyleName, cases[i].Name);
    EXPECT_EQ(f.Style, cases[i].Style);
    EXPECT_EQ(f.Color, cases[i].Color);
    EXPECT_EQ(f.Jump, cases[i].Jump);
    // Everything else is as in style 0.
    TFontInfo pattern;
    pattern.Style = cases[i].Style;
    pattern.Color = cases[i].Color;
    pattern.Jump = cases[i].Jump;
    EXPECT_TRUE(f.IsEqual(pattern, {}));
  }
}

// ResetTextStyles rebuilds the six defaults. The link styles 4 and 5 take the sheet's current
// JumpCursor, while style 0 keeps its own 101.
TEST(StyleSheet, LinkStylesTakeTheSheetsCursorWhenReset) {
  TRVStyle s;
  s.JumpCursor = 120;
  s.ResetTextStyles();
  EXPECT_EQ(s.TextStyles.Count(), 6);
  EXPECT_EQ(s.TextStyles[4].JumpCursor, 120);
  EXPECT_EQ(s.TextStyles[5].JumpCursor, 120);
  EXPECT_EQ(s.TextStyles[0].JumpCursor, 101);
}

TEST(StyleSheet, DefaultParagraphStyles) {
  TRVStyle s;
  const TParaInfo& p = s.ParaStyles[0];
  EXPECT_EQ(p.StyleName, "Paragraph Style");
  EXPECT_EQ(p.Alignment, rvaLeft);
  EXPECT_EQ(p.FirstIndent, 0);
  EXPECT_EQ(p.LeftIndent, 0);
  EXPECT_EQ(p.RightIndent, 0);
  EXPECT_EQ(p.SpaceBefore, 0);
  EXPECT_EQ(p.SpaceAfter, 0);
  EXPECT_EQ(p.LineSpacing, 100);
  EXPECT_EQ(p.LineSpacingType, rvlsPercent);
  EXPECT_EQ(p.Border.Style, rvbNone);
  EXPECT_EQ(p.Border.Color, 0x80000008u);
  EXPECT_EQ(p.Border.Width, 1);
  EXPECT_EQ(p.Border.InternalWidth, 1);
  // All four border sides are visible, and the border offsets are all zero.
  EXPECT_TRUE(p.Border.VisibleBorders.IsAllEqual(true));
  EXPECT_TRUE(p.Border.BorderOffsets.IsEqual(TRVRect()));
  EXPECT_EQ(p.Background.Color, 0x1FFFFFFFu);
  EXPECT_TRUE(p.Options.Empty());
  EXPECT_EQ(p.Tabs.Count(), 0);
  EXPECT_EQ(p.NextParaNo, -1);
  EXPECT_EQ(p.DefStyleNo, -1);
  EXPECT_TRUE(p.Standard);

  const TParaInfo& c = s.ParaStyles[1];
  EXPECT_EQ(c.StyleName, "Centered");
  EXPECT_EQ(c.Alignment, rvaCenter);
  TParaInfo centred;
  centred.Alignment = rvaCenter;
  // Apart from its name and alignment, the centred style equals a default TParaInfo.
  EXPECT_TRUE(c.IsEqual(centred, {}));
}

// Any number outside 0 to Count-1 answers one shared style object with index -1. It is not added
// to the collection, so Count stays 6.
TEST(StyleSheet, BadTextStyleNumbersAnswerOneUncountedWhiteOnRedStyle) {
  TRVStyle s;
  const TFontInfo& bad = s.TextStyles.GetItem(6);
  EXPECT_EQ(s.TextStyles.Count(), 6);
  EXPECT_EQ(bad.GetIndex(), -1);
  EXPECT_EQ(bad.FontName, "Arial");
  EXPECT_EQ(bad.Size, 10);
  EXPECT_EQ(bad.Color, 0xFFFFFFu);
  EXPECT_EQ(bad.BackColor, 0x0000FFu);
  EXPECT_EQ(bad.StyleName, "Normal text");  // copied from style 0
  // The extremes of int must land on the invalid style too, through GetItem and the index operator
  // alike.
  for (int n : {6, -1, 1000, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(&s.TextStyles.GetItem(n), &bad);
    EXPECT_EQ(&s.TextStyles[n], &bad);
  }
  // An in-range number answers the stored style itself.
  EXPECT_EQ(&s.TextStyles.GetItem(5), &s.TextStyles.Items(5));
}

TEST(StyleSheet, InvalidTextStyleCopiesStyleZeroAtFirstRequest) {
  TRVStyle s;
  // Style 0 is changed before the invalid style is first asked for, so the copy shows these
  // changes. Only the colours are then set apart.
  s.TextStyles[0].FontName = "Courier New";
  s.TextStyles[0].Size = 13;
  s.TextStyles[0].Style = {fsItalic};
  const TFontInfo& bad = s.TextStyles[-1];
  EXPECT_EQ(bad.FontName, "Courier New");
  EXPECT_EQ(bad.Size, 13);
  EXPECT_EQ(bad.Style, TFontStyles{fsItalic});
  EXPECT_EQ(bad.Color, 0xFFFFFFu);
  EXPECT_EQ(bad.BackColor, 0x0000FFu);

  // Without styles the invalid style has the initial values, still white on red.
  TRVStyle empty;
  // After Clear, even index 0 is out of range. The invalid style then has the initial values,
  // including "Font Style", the name a newly added style gets.
  empty.TextStyles.Clear();
  EXPECT_EQ(empty.TextStyles[0].FontName, "Arial");
  EXPECT_EQ(empty.TextStyles[0].StyleName, "Font Style");
  EXPECT_EQ(empty.TextStyles[0].Color, 0xFFFFFFu);
  EXPECT_EQ(empty.TextStyles[0].BackColor, 0x0000FFu);
}

TEST(StyleSheet, BadParagraphStyleNumbersAnswerARedFramedStyle) {
  TRVStyle s;
  s.ParaStyles[0].Alignment = rvaJustify;
  s.ParaStyles[0].FirstIndent = 7;
  // The invalid paragraph style copies style 0, including its alignment and first indent, then
  // sets its own spacing, side indents and border.
  const TParaInfo& bad = s.ParaStyles.GetItem(-1);
  EXPECT_EQ(s.ParaStyles.Count(), 2);
  EXPECT_EQ(&s.ParaStyles[2], &bad);
  EXPECT_EQ(&s.ParaStyles[INT_MAX], &bad);
  EXPECT_EQ(bad.Alignment, rvaJustify);  // from style 0
  EXPECT_EQ(bad.FirstIndent, 7);
  EXPECT_EQ(bad.SpaceBefore, 1);
  EXPECT_EQ(bad.SpaceAfter, 1);
  EXPECT_EQ(bad.LeftIndent, 1);
  EXPECT_EQ(bad.RightIndent, 1);
  EXPECT_EQ(bad.Border.Style, rvbSingle);
  EXPECT_EQ(bad.Border.Color, 0x0000FFu);
  EXPECT_EQ(bad.Border.Width, 2);
  TRVRect ones;
  ones.SetAll(1);
  EXPECT_TRUE(bad.Border.BorderOffsets.IsEqual(ones));
}

// Add appends a style at index Count, and AddTextStyle returns the new style's index. Deleting
// style 1 moves every later style down one place and renumbers its GetIndex.
TEST(StyleSheet, AddedStylesGetTheNextIndexAndDeletingShiftsLaterOnes) {
  TRVStyle s;
  TFontInfo& added = s.TextStyles.Add();
  EXPECT_EQ(added.GetIndex(), 6);
  EXPECT_EQ(added.StyleName, "Font Style");
  EXPECT_EQ(added.GetCollection(), &s.TextStyles);
  EXPECT_EQ(s.TextStyles.GetOwner(), &s);
  EXPECT_EQ(s.AddTextStyle(), 7);
  s.TextStyles[7].Size = 30;
  s.DeleteTextStyle(1);
  EXPECT_EQ(s.TextStyles.Count(), 7);
  EXPECT_EQ(s.TextStyles[1].StyleName, "Subheading");
  EXPECT_EQ(s.TextStyles[1].GetIndex(), 1);
  EXPECT_EQ(s.TextStyles[6].Size, 30);
  EXPECT_EQ(s.TextStyles[6].GetIndex(), 6);
  // Deleting out of range throws, while reading out of range answers the invalid style.
  EXPECT_THROW(s.DeleteTextStyle(7), ERichDocError);
  // Items throws on the empty list-style collection instead of answering an invalid style.
  EXPECT_THROW(s.ListStyles.Items(0), ERichDocError);
}

// The setters copy into the collection objects the sheet already owns. The copied styles report
// a's collection as theirs, and later changes to b do not reach them.
TEST(StyleSheet, CollectionSettersCopyStylesIntoTheExistingCollections) {
  TRVStyle a, b;
  b.TextStyles[0].FontName = "Tahoma";
  b.AddTextStyle();
  b.ParaStyles[1].LeftIndent = 40;
  b.ListStyles.Add().Levels.Add().StartFrom = 3;
  TFontInfos* before = &a.TextStyles;
  a.SetTextStyles(b.TextStyles);
  a.SetParaStyles(b.ParaStyles);
  a.SetListStyles(b.ListStyles);
  EXPECT_EQ(&a.TextStyles, before);
  EXPECT_EQ(a.TextStyles.Count(), 7);
  EXPECT_EQ(a.TextStyles[0].FontName, "Tahoma");
  EXPECT_EQ(a.TextStyles[0].GetCollection(), &a.TextStyles);
  EXPECT_EQ(a.ParaStyles[1].LeftIndent, 40);
  ASSERT_EQ(a.ListStyles.Count(), 1);
  EXPECT_EQ(a.ListStyles[0].Levels[0].StartFrom, 3);
  // The copies are independent.
  b.TextStyles[0].FontName = "Verdana";
  EXPECT_EQ(a.TextStyles[0].FontName, "Tahoma");
}

TEST(StyleSheet, SetItemAssignsToTheExistingStyle) {
  TRVStyle s;
  TFontInfo f;
  f.Size = 22;
  f.StyleName = "Big";
  TFontInfo* slot = &s.TextStyles[3];
  // SetItem assigns into the style already at the index, name included, so references to it stay
  // valid.
  s.TextStyles.SetItem(3, f);
  EXPECT_EQ(&s.TextStyles[3], slot);
  EXPECT_EQ(s.TextStyles[3].Size, 22);
  EXPECT_EQ(s.TextStyles[3].StyleName, "Big");
  // An out-of-range index changes nothing, and the collection does not grow.
  s.TextStyles.SetItem(99, f);  // nothing there to change
  EXPECT_EQ(s.TextStyles.Count(), 6);
}

TEST(StyleSheet, HoverSensitivity) {
  TRVStyle s;
  // The default style 0 has no hover colours and the sheet's HoverColor is unset, so style 0 is
  // not sensitive and its hover colour is clNone.
  EXPECT_FALSE(s.StyleHoverSensitive(0));
  EXPECT_EQ(s.GetHoverColor(0), clNone);

  // A hover background colour alone is enough to make a style sensitive.
  s.TextStyles[1].HoverBackColor = 0x00FFFF;
  EXPECT_TRUE(s.StyleHoverSensitive(1));

  s.TextStyles[2].HoverColor = 0x123456;
  EXPECT_EQ(s.GetHoverColor(2), 0x123456u);
  EXPECT_TRUE(s.StyleHoverSensitive(2));

  // The sheet's HoverColor becomes the fallback, making style 0 sensitive. Style 2 keeps its own
  // colour, and GetHoverColorByColor maps only clNone to the sheet colour.
  s.HoverColor = 0x0000FF;
  EXPECT_TRUE(s.StyleHoverSensitive(0));
  EXPECT_EQ(s.GetHoverColor(0), 0x0000FFu);
  EXPECT_EQ(s.GetHoverColor(2), 0x123456u);
  EXPECT_EQ(s.GetHoverColorByColor(clNone), 0x0000FFu);
  EXPECT_EQ(s.GetHoverColorByColor(0x00FF00), 0x00FF00u);

  int asked = -1;
  // The handler receives the sheet and the style number, and whatever it leaves in the flag is the
  // result.
  s.OnStyleHoverSensitive = [&](TRVStyle* sender, int styleNo, bool& sensitive) {
    EXPECT_EQ(sender, &s);
    asked = styleNo;
    sensitive = false;
  };
  // The handler's false overrides the sensitivity the sheet colour gave style 0.
  EXPECT_FALSE(s.StyleHoverSensitive(0));
  EXPECT_EQ(asked, 0);
}

TEST(StyleSheet, TextStyleAssignCopiesEveryField) {
  TFontInfo src;
  src.StyleName = "X";
  src.Standard = false;
  src.BaseStyleNo = 3;
  src.StyleTemplateId = 9;
  src.BiDiMode = rvbdRightToLeft;
  src.Jump = true;
  src.JumpCursor = 5;
  src.FontName = "Times New Roman";
  src.Size = 14;
  src.Color = 0x010203;
  src.BackColor = 0x040506;
  src.HoverColor = 0x070809;
  src.HoverBackColor = 0x0A0B0C;
  src.Style = {fsBold, fsStrikeOut};
  src.StyleEx = {rvfsOverline};
  src.VShift = -25;
  src.Charset = 238;
  src.Protection = {rvprSticking};
  src.Options = {rvteoHTMLCode};
  src.CharScale = 80;
  src.CharSpacing = 3;
  src.Unicode = true;
  src.NextStyleNo = 2;
  src.ModifiedProperties = {rvfiSize};

  TFontInfo dst;
  dst.Assign(src);
  // IsEqual skips StyleName and Standard, so these two are checked directly below.
  EXPECT_TRUE(dst.IsEqual(src, {}));
  EXPECT_TRUE(src.IsEqual(dst, {}));
  EXPECT_EQ(dst.StyleName, "X");
  EXPECT_FALSE(dst.Standard);

  // A plain text style takes the common fields only.
  TCustomRVFontInfo plain;
  plain.Assign(src);
  EXPECT_EQ(plain.FontName, "Times New Roman");
  EXPECT_EQ(plain.CharSpacing, 3);
  TFontInfo back;
  // Unicode is set beforehand so that a field left alone can be told apart from one copied.
  back.Unicode = true;
  back.Assign(plain);
  EXPECT_TRUE(back.Unicode);  // not touched by a plain source
  // Size comes through the plain style from src.
  EXPECT_EQ(back.Size, 14);
}

TEST(StyleSheet, ParagraphStyleAssignCopiesEveryField) {
  TParaInfo src;
  src.StyleName = "P";
  src.FirstIndent = -5;
  src.LeftIndent = 10;
  src.RightIndent = 11;
  src.SpaceBefore = 12;
  src.SpaceAfter = 13;
  src.LineSpacing = 150;
  src.LineSpacingType = rvlsSpaceBetween;
  src.Alignment = rvaRight;
  src.Border.Style = rvbDouble;
  src.Border.Color = 0x112233;
  src.Border.Width = 3;
  src.Border.InternalWidth = 2;
  src.Border.VisibleBorders.SetValues(true, false, true, false);
  src.Border.BorderOffsets.SetAll(4);
  src.Background.Color = 0x445566;
  src.Background.BorderOffsets.Top = 6;
  src.Options = {rvpaoKeepWithNext};
  src.BiDiMode = rvbdLeftToRight;
  // The stops are added out of order, and both src and its copy hold them sorted as 10, 30.
  src.Tabs.Add().SetPosition(30);
  src.Tabs.Add().SetPosition(10);
  src.NextParaNo = 1;
  src.DefStyleNo = 4;
  src.ModifiedProperties1 = {rvpiLeftIndent};
  src.ModifiedProperties2 = {rvpiTabs};

  TParaInfo dst;
  dst.Assign(src);
  EXPECT_TRUE(dst.IsEqual(src, {}));
  EXPECT_EQ(dst.StyleName, "P");
  ASSERT_EQ(dst.Tabs.Count(), 2);
  EXPECT_EQ(dst.Tabs[0].GetPosition(), 10);
  EXPECT_EQ(dst.Tabs[1].GetPosition(), 30);
  // The tab stops are the copy's own.
  src.Tabs[0].SetPosition(20);
  EXPECT_EQ(dst.Tabs[0].GetPosition(), 10);
}
