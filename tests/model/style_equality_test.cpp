// Equality of text and paragraph styles under property masks, and the searches built on it.
#include <gtest/gtest.h>

#include <functional>

#include "model/RVStyle.h"

namespace {

struct FontCase {
  const char* What;
  TRVFontInfoProperty Property;
  std::function<void(TFontInfo&)> Change;
};

const FontCase kFontCases[] = {
    {"font name", rvfiFontName, [](TFontInfo& f) { f.FontName = "Tahoma"; }},
    {"size", rvfiSize, [](TFontInfo& f) { f.Size = 11; }},
    {"charset", rvfiCharset, [](TFontInfo& f) { f.Charset = 204; }},
    {"unicode", rvfiUnicode, [](TFontInfo& f) { f.Unicode = true; }},
    {"bold", rvfiBold, [](TFontInfo& f) { f.Style.Include(fsBold); }},
    {"italic", rvfiItalic, [](TFontInfo& f) { f.Style.Include(fsItalic); }},
    {"underline", rvfiUnderline, [](TFontInfo& f) { f.Style.Include(fsUnderline); }},
    {"strike-out", rvfiStrikeout, [](TFontInfo& f) { f.Style.Include(fsStrikeOut); }},
    {"overline", rvfiOverline, [](TFontInfo& f) { f.StyleEx.Include(rvfsOverline); }},
    {"all caps", rvfiAllCaps, [](TFontInfo& f) { f.StyleEx.Include(rvfsAllCaps); }},
    {"vshift", rvfiVShift, [](TFontInfo& f) { f.VShift = 45; }},
    {"color", rvfiColor, [](TFontInfo& f) { f.Color = 0; }},
    {"back color", rvfiBackColor, [](TFontInfo& f) { f.BackColor = 0xFFFFFF; }},
    {"jump", rvfiJump, [](TFontInfo& f) { f.Jump = true; }},
    {"next style", rvfiNextStyleNo, [](TFontInfo& f) { f.NextStyleNo = 0; }},
    {"protection", rvfiProtection, [](TFontInfo& f) { f.Protection.Include(rvprDeleteProtect); }},
    {"char scale", rvfiCharScale, [](TFontInfo& f) { f.CharScale = 90; }},
    {"base style", rvfiBaseStyleNo, [](TFontInfo& f) { f.BaseStyleNo = 0; }},
    {"bidi", rvfiBiDiMode, [](TFontInfo& f) { f.BiDiMode = rvbdLeftToRight; }},
    {"char spacing", rvfiCharSpacing, [](TFontInfo& f) { f.CharSpacing = -1; }},
    {"html code", rvfiHTMLCode, [](TFontInfo& f) { f.Options.Include(rvteoHTMLCode); }},
    {"rtf code", rvfiRTFCode, [](TFontInfo& f) { f.Options.Include(rvteoRTFCode); }},
};

}  // namespace

TEST(TextStyleEquality, EachPropertyCountsUnlessItsMaskBitIgnoresIt) {
  for (const FontCase& c : kFontCases) {
    SCOPED_TRACE(c.What);
    TFontInfo a, b;
    c.Change(b);
    EXPECT_FALSE(a.IsEqual(b, {}));
    EXPECT_FALSE(b.IsEqual(a, {}));
    EXPECT_TRUE(a.IsEqual(b, {c.Property}));
    EXPECT_TRUE(b.IsEqual(a, {c.Property}));
    // Ignoring every other property does not hide the difference.
    EXPECT_FALSE(a.IsEqual(b, RVAllFontInfoProperties - TRVFontInfoProperties{c.Property}));
  }
}

// StyleName and Standard take no part even with an empty mask, and FontName is matched without
// regard to letter case, so a mixed-case spelling of the default name still matches.
TEST(TextStyleEquality, NameStandardAndLetterCaseOfTheFontDoNotCount) {
  TFontInfo a, b;
  b.StyleName = "Another name";
  b.Standard = false;
  EXPECT_TRUE(a.IsEqual(b, {}));
  b.FontName = "aRIAL";
  EXPECT_TRUE(a.IsEqual(b, {}));
  // Letters of the system code page compare without case too: É (0xC9) and é (0xE9).
  a.FontName =
      "\xC9"
      "cole";
  // Each name is split into two literals because a hex escape takes in every hex digit after it:
  // written as one literal, the escape would also take the following c or C.
  b.FontName =
      "\xE9"
      "COLE";
  EXPECT_TRUE(a.IsEqual(b, {}));
  // The unaccented e is not a case partner of É, so the names now differ.
  b.FontName = "ecole";
  EXPECT_FALSE(a.IsEqual(b, {}));
}

// Hover colours and the jump cursor are ignored while neither style is a link, even with an empty
// mask that would otherwise compare everything.
TEST(TextStyleEquality, HoverColoursAndCursorCountOnlyForLinks) {
  TFontInfo a, b;
  b.HoverColor = 0x00FF00;
  b.HoverBackColor = 0xFF0000;
  b.JumpCursor = 5;
  EXPECT_TRUE(a.IsEqual(b, {}));

  a.Jump = b.Jump = true;
  // Once both styles are links, each of the three fields counts on its own: ignoring any two of
  // them still leaves the third to make the styles unequal.
  EXPECT_FALSE(a.IsEqual(b, {}));
  EXPECT_TRUE(a.IsEqual(b, {rvfiHoverColor, rvfiHoverBackColor, rvfiJumpCursor}));
  EXPECT_FALSE(a.IsEqual(b, {rvfiHoverColor, rvfiHoverBackColor}));
  EXPECT_FALSE(a.IsEqual(b, {rvfiHoverColor, rvfiJumpCursor}));
  EXPECT_FALSE(a.IsEqual(b, {rvfiHoverBackColor, rvfiJumpCursor}));

  // The link flag of the style asked decides, when the flag itself is ignored.
  b.Jump = false;
  // From a, which is a link, b's hover colours and cursor count and differ. From b, which is not a
  // link, they are skipped, so the same pair compares unequal one way and equal the other.
  EXPECT_FALSE(a.IsEqual(b, {rvfiJump}));
  EXPECT_TRUE(b.IsEqual(a, {rvfiJump}));
}

// StyleTemplateId and ModifiedProperties have no mask bit. Even with every property bit set, a
// difference in either one makes the styles unequal.
TEST(TextStyleEquality, TemplateFieldsAlwaysCountBetweenFullTextStyles) {
  TFontInfo a, b;
  b.StyleTemplateId = 3;
  EXPECT_FALSE(a.IsEqual(b, RVAllFontInfoProperties));
  b.StyleTemplateId = -1;
  b.ModifiedProperties = {rvfiColor};
  EXPECT_FALSE(a.IsEqual(b, RVAllFontInfoProperties));
  // Against a plain text style they are not compared, nor Unicode.
  TCustomRVFontInfo plain;
  // b still holds ModifiedProperties and now also has Unicode set, yet it equals a plain
  // TCustomRVFontInfo. This shows those fields take part only between two full TFontInfo styles.
  b.Unicode = true;
  EXPECT_TRUE(b.IsEqual(plain, {}));
}

// The search tries the base index first and returns it when it matches. Otherwise it returns the
// lowest matching index, or -1 when no style matches.
TEST(TextStyleSearch, FindsTheBaseStyleFirstThenAscending) {
  TRVStyle s;
  TFontInfo pattern;
  // A default pattern equals style 0 under every property, so the base index answers at once.
  EXPECT_EQ(s.TextStyles.FindSuchStyle(0, pattern, RVAllFontInfoProperties), 0);
  pattern.Style = {fsBold};
  pattern.Color = 0x800000;
  // Bold together with this colour matches only style 2 of the default sheet, so the scan passes
  // over the bold style 1, whose colour differs.
  EXPECT_EQ(s.TextStyles.FindSuchStyle(0, pattern, RVAllFontInfoProperties), 2);
  // Only bold has to match: the base style wins when it is bold, else the first bold one.
  EXPECT_EQ(s.TextStyles.FindSuchStyle(2, pattern, {rvfiBold}), 2);
  // Base 0 is not bold, so the scan from index 0 returns style 1, the first bold style.
  EXPECT_EQ(s.TextStyles.FindSuchStyle(0, pattern, {rvfiBold}), 1);
  pattern.Size = 99;
  // No default style has size 99, so no index matches and the result is -1.
  EXPECT_EQ(s.TextStyles.FindSuchStyle(0, pattern, RVAllFontInfoProperties), -1);
}

namespace {

// One row per paragraph-style property: a label for failure traces, the mask bit that should hide
// the difference, and a change that makes one default TParaInfo differ from another in that
// property alone.
struct ParaCase {
  const char* What;
  TRVParaInfoProperty Property;
  std::function<void(TParaInfo&)> Change;
};

// The test below needs each change to differ from the TParaInfo default. If a default ever equals
// the value set here, the unmasked comparison for that row fails.
const ParaCase kParaCases[] = {
    {"first indent", rvpiFirstIndent, [](TParaInfo& p) { p.FirstIndent = -3; }},
    {"left indent", rvpiLeftIndent, [](TParaInfo& p) { p.LeftIndent = 3; }},
    {"right indent", rvpiRightIndent, [](TParaInfo& p) { p.RightIndent = 3; }},
    {"space before", rvpiSpaceBefore, [](TParaInfo& p) { p.SpaceBefore = 3; }},
    {"space after", rvpiSpaceAfter, [](TParaInfo& p) { p.SpaceAfter = 3; }},
    {"alignment", rvpiAlignment, [](TParaInfo& p) { p.Alignment = rvaJustify; }},
    {"next para", rvpiNextParaNo, [](TParaInfo& p) { p.NextParaNo = 0; }},
    {"def style", rvpiDefStyleNo, [](TParaInfo& p) { p.DefStyleNo = 0; }},
    {"line spacing", rvpiLineSpacing, [](TParaInfo& p) { p.LineSpacing = 150; }},
    {"line spacing type", rvpiLineSpacingType,
     [](TParaInfo& p) { p.LineSpacingType = rvlsSpaceBetween; }},
    {"background colour", rvpiBackground_Color, [](TParaInfo& p) { p.Background.Color = 0; }},
    {"background left", rvpiBackground_BO_Left,
     [](TParaInfo& p) { p.Background.BorderOffsets.Left = 1; }},
    {"background top", rvpiBackground_BO_Top,
     [](TParaInfo& p) { p.Background.BorderOffsets.Top = 1; }},
    {"background right", rvpiBackground_BO_Right,
     [](TParaInfo& p) { p.Background.BorderOffsets.Right = 1; }},
    {"background bottom", rvpiBackground_BO_Bottom,
     [](TParaInfo& p) { p.Background.BorderOffsets.Bottom = 1; }},
    {"border colour", rvpiBorder_Color, [](TParaInfo& p) { p.Border.Color = 0; }},
    {"border style", rvpiBorder_Style, [](TParaInfo& p) { p.Border.Style = rvbSingle; }},
    // Compared even though neither border has a line.
    {"border width", rvpiBorder_Width, [](TParaInfo& p) { p.Border.Width = 2; }},
    {"border internal width", rvpiBorder_InternalWidth,
     [](TParaInfo& p) { p.Border.InternalWidth = 2; }},
    {"border offset left", rvpiBorder_BO_Left,
     [](TParaInfo& p) { p.Border.BorderOffsets.Left = 1; }},
    {"border offset top", rvpiBorder_BO_Top, [](TParaInfo& p) { p.Border.BorderOffsets.Top = 1; }},
    {"border offset right", rvpiBorder_BO_Right,
     [](TParaInfo& p) { p.Border.BorderOffsets.Right = 1; }},
    {"border offset bottom", rvpiBorder_BO_Bottom,
     [](TParaInfo& p) { p.Border.BorderOffsets.Bottom = 1; }},
    {"left side visible", rvpiBorder_Vis_Left,
     [](TParaInfo& p) { p.Border.VisibleBorders.Left = false; }},
    {"top side visible", rvpiBorder_Vis_Top,
     [](TParaInfo& p) { p.Border.VisibleBorders.Top = false; }},
    {"right side visible", rvpiBorder_Vis_Right,
     [](TParaInfo& p) { p.Border.VisibleBorders.Right = false; }},
    {"bottom side visible", rvpiBorder_Vis_Bottom,
     [](TParaInfo& p) { p.Border.VisibleBorders.Bottom = false; }},
    {"no wrap", rvpiNoWrap, [](TParaInfo& p) { p.Options.Include(rvpaoNoWrap); }},
    {"read only", rvpiReadOnly, [](TParaInfo& p) { p.Options.Include(rvpaoReadOnly); }},
    {"style protect", rvpiStyleProtect, [](TParaInfo& p) { p.Options.Include(rvpaoStyleProtect); }},
    {"no returns", rvpiDoNotWantReturns,
     [](TParaInfo& p) { p.Options.Include(rvpaoDoNotWantReturns); }},
    {"keep lines", rvpiKeepLinesTogether,
     [](TParaInfo& p) { p.Options.Include(rvpaoKeepLinesTogether); }},
    {"keep with next", rvpiKeepWithNext,
     [](TParaInfo& p) { p.Options.Include(rvpaoKeepWithNext); }},
    {"tabs", rvpiTabs, [](TParaInfo& p) { p.Tabs.Add().SetPosition(10); }},
    {"bidi", rvpiBiDiMode, [](TParaInfo& p) { p.BiDiMode = rvbdRightToLeft; }},
};

}  // namespace

// This follows the text-style table test. An empty mask sees the change in both directions, the
// row's own bit hides it, and the mask of all other bits still sees it. The masked checks run from
// a only.
TEST(ParagraphStyleEquality, EachPropertyCountsUnlessItsMaskBitIgnoresIt) {
  for (const ParaCase& c : kParaCases) {
    // The row label is attached to any failure in this iteration, naming the property at fault.
    SCOPED_TRACE(c.What);
    TParaInfo a, b;
    c.Change(b);
    EXPECT_FALSE(a.IsEqual(b, {}));
    EXPECT_FALSE(b.IsEqual(a, {}));
    EXPECT_TRUE(a.IsEqual(b, {c.Property}));
    EXPECT_FALSE(a.IsEqual(b, RVAllParaInfoProperties - TRVParaInfoProperties{c.Property}));
  }
}

TEST(ParagraphStyleEquality, NameStandardDoNotCountTemplateFieldsAlwaysDo) {
  TParaInfo a, b;
  b.StyleName = "Other";
  b.Standard = false;
  EXPECT_TRUE(a.IsEqual(b, {}));
  // StyleTemplateId has no mask bit, so it still counts when every property is ignored.
  b.StyleTemplateId = 1;
  EXPECT_FALSE(a.IsEqual(b, RVAllParaInfoProperties));
  b.StyleTemplateId = -1;
  // Each of ModifiedProperties2 and ModifiedProperties1 counts on its own. The first is cleared
  // before the second is set, so each check sees exactly one difference.
  b.ModifiedProperties2 = {rvpiTabs};
  EXPECT_FALSE(a.IsEqual(b, RVAllParaInfoProperties));
  b.ModifiedProperties2 = {};
  b.ModifiedProperties1 = {rvpiAlignment};
  EXPECT_FALSE(a.IsEqual(b, RVAllParaInfoProperties));
  // Against a plain paragraph style the editing fields take no part.
  TCustomRVParaInfo plain;
  // b still carries ModifiedProperties1 and now a NextParaNo, yet it equals a plain
  // TCustomRVParaInfo under an empty mask.
  b.NextParaNo = 3;
  EXPECT_TRUE(b.IsEqual(plain, {}));
}

// Both lists start as stops at 10 and 20. Each block changes one field of the second stop and
// restores it before the next block, so every failing comparison traces to a single field.
TEST(ParagraphStyleEquality, TabStopsCompareInOrderByPositionAlignmentAndLeader) {
  TParaInfo a, b;
  for (TParaInfo* p : {&a, &b}) {
    p->Tabs.Add().SetPosition(10);
    p->Tabs.Add().SetPosition(20);
  }
  EXPECT_TRUE(a.IsEqual(b, {}));
  b.Tabs[1].Leader = ".";
  EXPECT_FALSE(a.IsEqual(b, {}));
  b.Tabs[1].Leader = "";
  b.Tabs[1].Align = rvtaCenter;
  EXPECT_FALSE(a.IsEqual(b, {}));
  b.Tabs[1].Align = rvtaLeft;
  // Moving the stop to 21 keeps the order 10, 21, so only the position differs from a's 10, 20.
  b.Tabs[1].SetPosition(21);
  EXPECT_FALSE(a.IsEqual(b, {}));
}

// A fresh sheet holds two paragraph styles: the left-aligned style 0 and the centred style 1.
TEST(ParagraphStyleSearch, FreshSheetFindsDefaultAndCentredButNotJustified) {
  TRVStyle s;
  TParaInfo p;
  EXPECT_TRUE(s.ParaStyles[0].IsEqual(p, {}));
  EXPECT_EQ(s.ParaStyles.FindSuchStyle(0, p, RVAllParaInfoProperties), 0);
  p.Alignment = rvaCenter;
  EXPECT_EQ(s.ParaStyles.FindSuchStyle(0, p, RVAllParaInfoProperties), 1);
  p.Alignment = rvaJustify;
  // Neither default style is justified, so a full-mask search finds nothing.
  EXPECT_EQ(s.ParaStyles.FindSuchStyle(0, p, RVAllParaInfoProperties), -1);
  // Alignment outside the mapping: the base style answers first.
  EXPECT_EQ(s.ParaStyles.FindSuchStyle(
                0, p, RVAllParaInfoProperties - TRVParaInfoProperties{rvpiAlignment}),
            0);
  // With base 1, style 1 matches once alignment is ignored. It is returned before the scan would
  // reach style 0.
  EXPECT_EQ(s.ParaStyles.FindSuchStyle(
                1, p, RVAllParaInfoProperties - TRVParaInfoProperties{rvpiAlignment}),
            1);
}

TEST(ParagraphStyleSearch, OnlyStylesInTheCollectionAreAnswers) {
  TRVStyle s;
  // A pattern equal to the invalid style must not make a bad base index the answer.
  TParaInfo pattern;
  // ParaStyles[-1] is the style answered for bad numbers, and the pattern becomes a copy of it.
  pattern.Assign(s.ParaStyles[-1]);
  // Base 5 lies past the two styles, so it must not be returned. Neither real style matches the
  // invalid one's border and spacing, so the result is -1.
  EXPECT_EQ(s.ParaStyles.FindSuchStyle(5, pattern, RVAllParaInfoProperties), -1);
  s.ParaStyles.Clear();
  // After Clear, index 0 is out of range as well, so a search with base 0 returns -1.
  EXPECT_EQ(s.ParaStyles.FindSuchStyle(0, pattern, RVAllParaInfoProperties), -1);
  TParaInfo plain;
  // Even a default pattern has nothing to match in an empty collection.
  EXPECT_EQ(s.ParaStyles.FindSuchStyle(0, plain, RVAllParaInfoProperties), -1);
}

// The rows expect true for a percentage other than 100, both above (150) and below (80). For
// space-between they expect true only for a positive value, so 0 and -2 both give false.
TEST(ParagraphStyle, ExtraLineSpacing) {
  struct Case {
    TRVLineSpacingType Type;
    int Spacing;
    bool Extra;
  };
  const Case cases[] = {{rvlsPercent, 100, false},   {rvlsPercent, 150, true},
                        {rvlsPercent, 80, true},     {rvlsSpaceBetween, 0, false},
                        {rvlsSpaceBetween, 1, true}, {rvlsSpaceBetween, -2, false}};
  for (const Case& c : cases) {
    TParaInfo p;
    p.LineSpacingType = c.Type;
    p.LineSpacing = c.Spacing;
    // Type and spacing are streamed into the failure message to name the failing row.
    EXPECT_EQ(p.ExtraLineSpacing(), c.Extra) << c.Type << " " << c.Spacing;
  }
}
