// CSS declarations of text and paragraph styles, as the writer puts them into inline
// style attributes (no base style, one line) and as class rules (differences from a base).
#include <gtest/gtest.h>

#include <functional>

#include "model/RVStyle.h"

namespace {

// Runs a font style's CSS writer into a fresh output stream and returns what it wrote. With no
// base style every declaration is written; with a base, only those that differ from it.
std::string TextCSS(const TCustomRVFontInfo& f, const TCustomRVFontInfo* base = nullptr,
                    bool multiline = false, bool utf8 = false) {
  // A new stream per call, so each result holds one style's declarations only.
  TRVOutputStream s;
  f.SaveCSSToStream(s, base, multiline, utf8);
  return s.Data();
}

// The flags come in a different order than SaveCSSToStream takes them (base, multiline, left
// alignment, left indents), so callers that only need the left flags can leave multiline at its
// default.
std::string ParaCSS(const TCustomRVParaInfo& p, const TCustomRVParaInfo* base = nullptr,
                    bool ignoreLeftAlignment = false, bool ignoreLeftIndents = false,
                    bool multiline = false) {
  TRVOutputStream s;
  p.SaveCSSToStream(s, base, multiline, ignoreLeftAlignment, ignoreLeftIndents);
  return s.Data();
}

// The opening declarations of a default TFontInfo, 10pt Arial in regular style; each case adds
// colour, background and decoration to it.
const std::string kHead =
    " font-size: 10pt; font-family: 'Arial'; font-style: normal;"
    " font-weight: normal;";

// One text case: a label for SCOPED_TRACE, a change applied to a default TFontInfo, and the exact
// CSS expected.
struct TextCase {
  const char* What;
  std::function<void(TFontInfo&)> Change;
  std::string Expected;
};

}  // namespace

TEST(TextStyleCSS, AllDeclarationsWithoutBaseStyle) {
  const TextCase cases[] = {
      {"plain Arial 10", [](TFontInfo&) {},
       kHead + " color: #000000; background-color: transparent; text-decoration: none;"},
      {"bold italic underline strike-out",
       [](TFontInfo& f) {
         // All four basic styles: italic and bold go to their own declarations, while underline
         // and strike-out share text-decoration, in that order.
         f.Style = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
       },
       " font-size: 10pt; font-family: 'Arial'; font-style: italic; font-weight: bold;"
       " color: #000000; background-color: transparent;"
       " text-decoration: underline line-through;"},
      {"overline after the other lines",
       [](TFontInfo& f) {
         // Overline sits in StyleEx, not Style, yet it joins the same text-decoration value and
         // comes after underline.
         f.Style = {fsUnderline};
         f.StyleEx = {rvfsOverline};
       },
       kHead + " color: #000000; background-color: transparent;"
               " text-decoration: underline overline;"},
      {"overline alone", [](TFontInfo& f) { f.StyleEx = {rvfsOverline}; },
       kHead + " color: #000000; background-color: transparent; text-decoration: overline;"},
      {"size and face",
       [](TFontInfo& f) {
         // Size is written in points and the face in single quotes, so a name with spaces stays
         // one value.
         f.Size = 24;
         f.FontName = "Times New Roman";
       },
       " font-size: 24pt; font-family: 'Times New Roman'; font-style: normal;"
       " font-weight: normal; color: #000000; background-color: transparent;"
       " text-decoration: none;"},
      // A face name is document text: nothing in it may end the string or the attribute.
      {"face with quotes", [](TFontInfo& f) { f.FontName = "A\" b='c"; },
       " font-size: 10pt; font-family: 'A\\22  b=\\27 c'; font-style: normal;"
       " font-weight: normal; color: #000000; background-color: transparent;"
       " text-decoration: none;"},
      {"Symbol font", [](TFontInfo& f) { f.FontName = "sYmBoL"; },
       " font-size: 10pt; font-family: 'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial';"
       " font-style: normal; font-weight: normal; color: #000000;"
       " background-color: transparent; text-decoration: none;"},
      {"red text is #ff0000", [](TFontInfo& f) { f.Color = 0x0000FF; },
       kHead + " color: #ff0000; background-color: transparent; text-decoration: none;"},
      {"bytes reordered to red green blue", [](TFontInfo& f) { f.Color = 0x123456; },
       kHead + " color: #563412; background-color: transparent; text-decoration: none;"},
      {"system highlight colour", [](TFontInfo& f) { f.Color = 0x8000000D; },
       kHead + " color: #0078d7; background-color: transparent; text-decoration: none;"},
      {"no text colour gives an empty value", [](TFontInfo& f) { f.Color = clNone; },
       kHead + " color: ; background-color: transparent; text-decoration: none;"},
      {"background colour", [](TFontInfo& f) { f.BackColor = 0x00FFFF; },
       kHead + " color: #000000; background-color: #ffff00; text-decoration: none;"},
      {"system tooltip background", [](TFontInfo& f) { f.BackColor = 0x80000018; },
       kHead + " color: #000000; background-color: #ffffe1; text-decoration: none;"},
      {"superscript", [](TFontInfo& f) { f.VShift = 33; },
       kHead + " color: #000000; background-color: transparent; vertical-align: super;"
               " text-decoration: none;"},
      {"subscript", [](TFontInfo& f) { f.VShift = -33; },
       kHead + " color: #000000; background-color: transparent; vertical-align: sub;"
               " text-decoration: none;"},
      {"letter spacing", [](TFontInfo& f) { f.CharSpacing = 2; },
       kHead + " color: #000000; letter-spacing: 2px; background-color: transparent;"
               " text-decoration: none;"},
      {"negative letter spacing", [](TFontInfo& f) { f.CharSpacing = -1; },
       kHead + " color: #000000; letter-spacing: -1px; background-color: transparent;"
               " text-decoration: none;"},
      {"all caps", [](TFontInfo& f) { f.StyleEx = {rvfsAllCaps}; },
       kHead + " color: #000000; text-transform: uppercase; background-color: transparent;"
               " text-decoration: none;"},
      {"everything at once",
       [](TFontInfo& f) {
         // Checks the full order of declarations: size, family, style, weight, color,
         // letter-spacing, text-transform, background-color, vertical-align, text-decoration.
         // Colour 0x008000 reads the same either way round, and VShift 45 becomes super.
         f.Size = 7;
         f.Style = {fsBold, fsUnderline};
         f.StyleEx = {rvfsAllCaps};
         f.Color = 0x008000;
         f.BackColor = 0xFFFFFF;
         f.CharSpacing = 1;
         f.VShift = 45;
       },
       " font-size: 7pt; font-family: 'Arial'; font-style: normal; font-weight: bold;"
       " color: #008000; letter-spacing: 1px; text-transform: uppercase;"
       " background-color: #ffffff; vertical-align: super; text-decoration: underline;"},
      {"link style of a fresh sheet looks like other text",
       [](TFontInfo& f) {
         // Link flag and hover colour change nothing in a style's own declarations when there is
         // no base.
         f.Jump = true;
         f.HoverColor = 0x0000FF;
       },
       kHead + " color: #000000; background-color: transparent; text-decoration: none;"},
  };
  // Each case starts from a default TFontInfo, so only the case's own change shows in the output.
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.What);
    TFontInfo f;
    c.Change(f);
    EXPECT_EQ(TextCSS(f), c.Expected);
  }
}

// In multiline form each declaration is followed by CR LF, and the transparent background of a
// default style is left out altogether.
TEST(TextStyleCSS, MultilineEndsEachDeclarationAndDropsTransparentBackground) {
  TFontInfo f;
  EXPECT_EQ(TextCSS(f, nullptr, true),
            " font-size: 10pt;\r\n font-family: 'Arial';\r\n font-style: normal;\r\n"
            " font-weight: normal;\r\n color: #000000;\r\n text-decoration: none;\r\n");
  // A black background (0) is a real colour, so it is written even in multiline form.
  f.BackColor = 0;
  EXPECT_EQ(TextCSS(f, nullptr, true),
            " font-size: 10pt;\r\n font-family: 'Arial';\r\n font-style: normal;\r\n"
            " font-weight: normal;\r\n color: #000000;\r\n background-color: #000000;\r\n"
            " text-decoration: none;\r\n");
}

// With the UTF-8 flag the single byte 0xE9 in the face name becomes the two bytes C3 A9; without
// it the byte is copied as it is.
TEST(TextStyleCSS, Utf8ConvertsTheFontNameFromTheSystemCodePage) {
  TFontInfo f;
  f.FontName = "Caf\xE9";
  EXPECT_EQ(TextCSS(f, nullptr, false, true),
            " font-size: 10pt; font-family: 'Caf\xC3\xA9'; font-style: normal;"
            " font-weight: normal; color: #000000; background-color: transparent;"
            " text-decoration: none;");
  // Only the family declaration is checked here, since the rest matches the line above.
  EXPECT_NE(TextCSS(f).find("font-family: 'Caf\xE9';"), std::string::npos);
}

// With a default base, each case should write only the declarations its change touches, in the
// usual order.
TEST(TextStyleCSS, WithABaseStyleOnlyDifferencesAreWritten) {
  const TextCase cases[] = {
      {"same as the base", [](TFontInfo&) {}, ""},
      {"font name differs only in case", [](TFontInfo& f) { f.FontName = "ARIAL"; }, ""},
      {"size and weight",
       [](TFontInfo& f) {
         f.Size = 12;
         f.Style = {fsBold};
       },
       " font-size: 12pt; font-weight: bold;"},
      {"face", [](TFontInfo& f) { f.FontName = "Verdana"; }, " font-family: 'Verdana';"},
      {"italic", [](TFontInfo& f) { f.Style = {fsItalic}; }, " font-style: italic;"},
      {"colour", [](TFontInfo& f) { f.Color = 0xFF0000; }, " color: #0000ff;"},
      {"spacing", [](TFontInfo& f) { f.CharSpacing = 3; }, " letter-spacing: 3px;"},
      {"background back to none", [](TFontInfo& f) { f.BackColor = 0x00FF00; },
       " background-color: #00ff00;"},
      {"lowered", [](TFontInfo& f) { f.VShift = -10; }, " vertical-align: sub;"},
      {"lowered more is no change", [](TFontInfo& f) { f.VShift = -1; }, " vertical-align: sub;"},
      {"underlined", [](TFontInfo& f) { f.Style = {fsUnderline}; }, " text-decoration: underline;"},
      {"capitals", [](TFontInfo& f) { f.StyleEx = {rvfsAllCaps}; }, " text-transform: uppercase;"},
      {"link without lines repeats none", [](TFontInfo& f) { f.Jump = true; },
       " text-decoration: none;"},
  };
  // A fresh default base and style per case, so a change never leaks into the next case.
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.What);
    TFontInfo base, f;
    c.Change(f);
    EXPECT_EQ(TextCSS(f, &base), c.Expected);
  }
}

// When the base has an attribute the style lacks, the style must write the neutral value to undo
// it.
TEST(TextStyleCSS, WithABaseStyleThatHasTheAttributeItIsSwitchedOff) {
  TFontInfo base, f;
  base.StyleEx = {rvfsAllCaps};
  base.CharSpacing = 2;
  base.BackColor = 0x00FF00;
  base.Style = {fsUnderline, fsBold};
  // Base with caps, spacing 2, a green background and underlined bold text gives five undoing
  // declarations: weight normal, spacing 0px, transform none, background transparent and
  // decoration none.
  EXPECT_EQ(TextCSS(f, &base),
            " font-weight: normal; letter-spacing: 0px; text-transform: none;"
            " background-color: transparent; text-decoration: none;");
  // A raised base: this style's text goes back to the base line.
  TFontInfo raised;
  // Against a raised base (VShift 20) a default style writes baseline, while a lowered one (-20)
  // writes sub.
  raised.VShift = 20;
  TFontInfo lowered;
  lowered.VShift = -20;
  EXPECT_EQ(TextCSS(TFontInfo(), &raised), " vertical-align: baseline;");
  EXPECT_EQ(TextCSS(lowered, &raised), " vertical-align: sub;");
}

namespace {

// One paragraph case, built the same way as TextCase: label, change to a default TParaInfo,
// expected CSS.
struct ParaCase {
  const char* What;
  std::function<void(TParaInfo&)> Change;
  std::string Expected;
};

// Output of a default TParaInfo: left alignment, zero first indent, and four zero values each for
// padding and margin in top right bottom left order.
const std::string kDefaultPara =
    " text-align: left; text-indent: 0px; padding: 0px 0px 0px 0px; margin: 0px 0px 0px 0px;";

// Gives a single black 1px border with the same offset on all four sides; the offset becomes
// padding and is taken off each margin.
void SingleBlackBorder(TParaInfo& p, int offset) {
  p.Border.Style = rvbSingle;
  p.Border.Color = 0;
  p.Border.Width = 1;
  p.Border.BorderOffsets.SetAll(offset);
}

}  // namespace

TEST(ParagraphStyleCSS, AllDeclarationsWithoutBaseStyle) {
  const ParaCase cases[] = {
      {"defaults", [](TParaInfo&) {}, kDefaultPara},
      {"hanging indent inside a single border",
       [](TParaInfo& p) {
         // Left indent 24 with first indent -24 is a hanging indent, written as text-indent -24px.
         // The 2px offset pads each side and is taken from the margins: 0 - 2 = -2 on top, right
         // and bottom, and 24 - 2 = 22 on the left.
         p.LeftIndent = 24;
         p.FirstIndent = -24;
         SingleBlackBorder(p, 2);
       },
       " text-align: left; text-indent: -24px; border-color: #000000; border-style: solid;"
       " border-width: 1px; padding: 2px 2px 2px 2px; margin: -2px -2px -2px 22px;"},
      {"right", [](TParaInfo& p) { p.Alignment = rvaRight; },
       " text-align: right; text-indent: 0px; padding: 0px 0px 0px 0px;"
       " margin: 0px 0px 0px 0px;"},
      {"center", [](TParaInfo& p) { p.Alignment = rvaCenter; },
       " text-align: center; text-indent: 0px; padding: 0px 0px 0px 0px;"
       " margin: 0px 0px 0px 0px;"},
      {"justify", [](TParaInfo& p) { p.Alignment = rvaJustify; },
       " text-align: justify; text-indent: 0px; padding: 0px 0px 0px 0px;"
       " margin: 0px 0px 0px 0px;"},
      {"indents and spacing go to the margin in top right bottom left order",
       [](TParaInfo& p) {
         // Each spacing goes to its own margin side: SpaceBefore is top (4), RightIndent right
         // (6), SpaceAfter bottom (8), LeftIndent left (10). FirstIndent becomes text-indent 12px.
         p.SpaceBefore = 4;
         p.RightIndent = 6;
         p.SpaceAfter = 8;
         p.LeftIndent = 10;
         p.FirstIndent = 12;
       },
       " text-align: left; text-indent: 12px; padding: 0px 0px 0px 0px;"
       " margin: 4px 6px 8px 10px;"},
      {"double line spacing", [](TParaInfo& p) { p.LineSpacing = 200; },
       " text-align: left; text-indent: 0px; line-height: 2.00; padding: 0px 0px 0px 0px;"
       " margin: 0px 0px 0px 0px;"},
      {"115 percent", [](TParaInfo& p) { p.LineSpacing = 115; },
       " text-align: left; text-indent: 0px; line-height: 1.15; padding: 0px 0px 0px 0px;"
       " margin: 0px 0px 0px 0px;"},
      {"105 percent keeps the leading zero", [](TParaInfo& p) { p.LineSpacing = 105; },
       " text-align: left; text-indent: 0px; line-height: 1.05; padding: 0px 0px 0px 0px;"
       " margin: 0px 0px 0px 0px;"},
      {"below single spacing", [](TParaInfo& p) { p.LineSpacing = 80; },
       " text-align: left; text-indent: 0px; line-height: 0.80; padding: 0px 0px 0px 0px;"
       " margin: 0px 0px 0px 0px;"},
      {"negative spacing keeps one sign", [](TParaInfo& p) { p.LineSpacing = -150; },
       " text-align: left; text-indent: 0px; line-height: -1.50; padding: 0px 0px 0px 0px;"
       " margin: 0px 0px 0px 0px;"},
      {"space between lines writes nothing",
       [](TParaInfo& p) {
         // With the space-between type a LineSpacing of 200 writes no line-height at all, unlike
         // the percent cases above.
         p.LineSpacingType = rvlsSpaceBetween;
         p.LineSpacing = 200;
       },
       kDefaultPara},
      {"page and wrap options",
       [](TParaInfo& p) {
         // NoWrap, KeepLinesTogether and KeepWithNext each add a declaration after line-height
         // (150 gives 1.50); ReadOnly adds none.
         p.Options = {rvpaoNoWrap, rvpaoKeepLinesTogether, rvpaoKeepWithNext, rvpaoReadOnly};
         p.LineSpacing = 150;
       },
       " text-align: left; text-indent: 0px; line-height: 1.50; white-space: nowrap;"
       " page-break-inside: avoid; page-break-after: avoid; padding: 0px 0px 0px 0px;"
       " margin: 0px 0px 0px 0px;"},
      {"keep with next alone", [](TParaInfo& p) { p.Options = {rvpaoKeepWithNext}; },
       " text-align: left; text-indent: 0px; page-break-after: avoid;"
       " padding: 0px 0px 0px 0px; margin: 0px 0px 0px 0px;"},
      {"double border",
       [](TParaInfo& p) {
         // Every border style other than single is written as double. Width 2 with internal width
         // 1 gives 3px here, and colour 0x0000FF, low byte red, gives #ff0000.
         p.Border.Style = rvbDouble;
         p.Border.Width = 2;
         p.Border.InternalWidth = 1;
         p.Border.Color = 0x0000FF;
       },
       " text-align: left; text-indent: 0px; border-color: #ff0000; border-style: double;"
       " border-width: 3px; padding: 0px 0px 0px 0px; margin: 0px 0px 0px 0px;"},
      {"triple border in the window-text colour",
       [](TParaInfo& p) {
         // Same widths as the double case (2 and 1) but a triple border totals 4px. No colour is
         // set, and the result is #000000.
         p.Border.Style = rvbTriple;
         p.Border.Width = 2;
         p.Border.InternalWidth = 1;
       },
       " text-align: left; text-indent: 0px; border-color: #000000; border-style: double;"
       " border-width: 4px; padding: 0px 0px 0px 0px; margin: 0px 0px 0px 0px;"},
      {"thick inside border",
       [](TParaInfo& p) {
         // Width 3 and internal width 1 total 5px for this style. The colour 0x80000010 is
         // resolved to #a0a0a0 rather than written as its own bytes.
         p.Border.Style = rvbThickInside;
         p.Border.Width = 3;
         p.Border.InternalWidth = 1;
         p.Border.Color = 0x80000010;
       },
       " text-align: left; text-indent: 0px; border-color: #a0a0a0; border-style: double;"
       " border-width: 5px; padding: 0px 0px 0px 0px; margin: 0px 0px 0px 0px;"},
      {"thick outside border",
       [](TParaInfo& p) {
         // Width 1 and internal width 2 total 3px; white is written as #ffffff.
         p.Border.Style = rvbThickOutside;
         p.Border.Width = 1;
         p.Border.InternalWidth = 2;
         p.Border.Color = 0xFFFFFF;
       },
       " text-align: left; text-indent: 0px; border-color: #ffffff; border-style: double;"
       " border-width: 3px; padding: 0px 0px 0px 0px; margin: 0px 0px 0px 0px;"},
      {"hidden sides in the order top right bottom left",
       [](TParaInfo& p) {
         // Only the third flag is true, and the output hides top, bottom and left, so right is the
         // side left visible. Hidden sides are written in top, bottom, left order.
         SingleBlackBorder(p, 0);
         p.Border.VisibleBorders.SetValues(false, false, true, false);
       },
       " text-align: left; text-indent: 0px; border-color: #000000; border-style: solid;"
       " border-width: 1px; border-top: none; border-bottom: none; border-left: none;"
       " padding: 0px 0px 0px 0px; margin: 0px 0px 0px 0px;"},
      {"border without colour is not drawn and its offsets do not pad",
       [](TParaInfo& p) {
         // With no border colour the border is dropped, along with its 5px offsets: padding stays
         // 0 and the left margin is the full LeftIndent of 5.
         SingleBlackBorder(p, 5);
         p.Border.Color = clNone;
         p.LeftIndent = 5;
       },
       " text-align: left; text-indent: 0px; padding: 0px 0px 0px 0px;"
       " margin: 0px 0px 0px 5px;"},
      {"border offsets each side",
       [](TParaInfo& p) {
         // Padding takes the offsets 1, 2, 3, 4 in top right bottom left order, and each margin
         // loses its side's offset: 10 - 1 = 9, 20 - 2 = 18, 30 - 3 = 27, 40 - 4 = 36.
         SingleBlackBorder(p, 0);
         p.Border.BorderOffsets.Top = 1;
         p.Border.BorderOffsets.Right = 2;
         p.Border.BorderOffsets.Bottom = 3;
         p.Border.BorderOffsets.Left = 4;
         p.SpaceBefore = 10;
         p.RightIndent = 20;
         p.SpaceAfter = 30;
         p.LeftIndent = 40;
       },
       " text-align: left; text-indent: 0px; border-color: #000000; border-style: solid;"
       " border-width: 1px; padding: 1px 2px 3px 4px; margin: 9px 18px 27px 36px;"},
      {"background widens the padding",
       [](TParaInfo& p) {
         // A coloured background pads by its own offsets without any border: top 3, right 5,
         // bottom 6, left 4, with the same numbers taken off the zero margins.
         p.Background.Color = 0x00FF00;
         p.Background.BorderOffsets.Top = 3;
         p.Background.BorderOffsets.Left = 4;
         p.Background.BorderOffsets.Right = 5;
         p.Background.BorderOffsets.Bottom = 6;
       },
       " text-align: left; text-indent: 0px; background: #00ff00;"
       " padding: 3px 5px 6px 4px; margin: -3px -5px -6px -4px;"},
      {"background and border: the larger offset per side",
       [](TParaInfo& p) {
         // Border offsets are 2 on every side and background offsets 1 on top, 4 on bottom. The
         // larger one wins per side: top 2, right 2, bottom 4, left 2. The system colour
         // 0x80000005 is written as #ffffff.
         SingleBlackBorder(p, 2);
         p.Background.Color = 0x80000005;
         p.Background.BorderOffsets.Top = 1;
         p.Background.BorderOffsets.Bottom = 4;
       },
       " text-align: left; text-indent: 0px; border-color: #000000; border-style: solid;"
       " border-width: 1px; background: #ffffff; padding: 2px 2px 4px 2px;"
       " margin: -2px -2px -4px -2px;"},
      {"background offsets without a background colour are ignored",
       [](TParaInfo& p) { p.Background.BorderOffsets.SetAll(7); }, kDefaultPara},
  };
  // Each case uses a fresh TParaInfo and no base, so all declarations are expected.
  for (const ParaCase& c : cases) {
    SCOPED_TRACE(c.What);
    TParaInfo p;
    c.Change(p);
    EXPECT_EQ(ParaCSS(p), c.Expected);
  }
}

// The left-indents flag drops text-indent and the left margin. The other margins are then written
// as separate margin-top, margin-right and margin-bottom declarations, not as the margin
// shorthand.
TEST(ParagraphStyleCSS, ListItemsLeaveOutTheLeftIndents) {
  TParaInfo p;
  p.SpaceBefore = 5;
  p.RightIndent = 3;
  p.SpaceAfter = 7;
  p.LeftIndent = 20;
  p.FirstIndent = -10;
  EXPECT_EQ(ParaCSS(p, nullptr, false, true),
            " text-align: left; padding: 0px 0px 0px 0px; margin-top: 5px; margin-right: 3px;"
            " margin-bottom: 7px;");
  // A 1px border offset still comes off the remaining margins: 5 - 1 = 4, 3 - 1 = 2, 7 - 1 = 6.
  SingleBlackBorder(p, 1);
  EXPECT_EQ(ParaCSS(p, nullptr, false, true),
            " text-align: left; border-color: #000000; border-style: solid; border-width: 1px;"
            " padding: 1px 1px 1px 1px; margin-top: 4px; margin-right: 2px;"
            " margin-bottom: 6px;");
}

// The left-alignment flag only omits text-align when it would say left; centre is still written.
TEST(ParagraphStyleCSS, IgnoreLeftAlignmentDropsOnlyLeftAlignment) {
  TParaInfo p;
  EXPECT_EQ(ParaCSS(p, nullptr, true),
            " text-indent: 0px; padding: 0px 0px 0px 0px; margin: 0px 0px 0px 0px;");
  p.Alignment = rvaCenter;
  EXPECT_EQ(
      ParaCSS(p, nullptr, true),
      " text-align: center;" + std::string(" text-indent: 0px;"
                                           " padding: 0px 0px 0px 0px; margin: 0px 0px 0px 0px;"));
}

// As for text styles, each paragraph declaration is followed by CR LF in multiline form.
TEST(ParagraphStyleCSS, MultilineEndsEachDeclaration) {
  TParaInfo p;
  EXPECT_EQ(ParaCSS(p, nullptr, false, false, true),
            " text-align: left;\r\n text-indent: 0px;\r\n padding: 0px 0px 0px 0px;\r\n"
            " margin: 0px 0px 0px 0px;\r\n");
}

// Index -1 of ParaStyles yields a style whose CSS is a solid red 2px border with 1px padding,
// while its margins stay at 0px.
TEST(ParagraphStyleCSS, InvalidStyleShowsItsRedFrame) {
  TRVStyle s;
  EXPECT_EQ(ParaCSS(s.ParaStyles[-1]),
            " text-align: left; text-indent: 0px; border-color: #ff0000; border-style: solid;"
            " border-width: 2px; padding: 1px 1px 1px 1px; margin: 0px 0px 0px 0px;");
}

// Unlike the other tables, each case changes the base as well as the paragraph before they are
// compared.
TEST(ParagraphStyleCSS, WithABaseStyleOnlyDifferencesAreWritten) {
  struct BaseCase {
    const char* What;
    std::function<void(TParaInfo&)> ChangeBase;
    std::function<void(TParaInfo&)> Change;
    std::string Expected;
  };
  // Cases cover values the paragraph turns off, values both share, and values that differ.
  const BaseCase cases[] = {
      {"same", [](TParaInfo&) {}, [](TParaInfo&) {}, ""},
      {"left alignment is written against a centred base",
       [](TParaInfo& b) { b.Alignment = rvaCenter; }, [](TParaInfo&) {}, " text-align: left;"},
      {"first indent", [](TParaInfo&) {}, [](TParaInfo& p) { p.FirstIndent = 8; },
       " text-indent: 8px;"},
      {"line spacings of the percent type", [](TParaInfo& b) { b.LineSpacing = 150; },
       [](TParaInfo&) {}, " line-height: 1.00;"},
      {"space-between against a spaced base", [](TParaInfo& b) { b.LineSpacing = 150; },
       [](TParaInfo& p) { p.LineSpacingType = rvlsSpaceBetween; }, " line-height: normal;"},
      {"space-between against a single-spaced base", [](TParaInfo&) {},
       [](TParaInfo& p) {
         // Space-between against a base of single percent spacing writes nothing, even with
         // LineSpacing 5.
         p.LineSpacingType = rvlsSpaceBetween;
         p.LineSpacing = 5;
       },
       ""},
      {"options switched off",
       [](TParaInfo& b) {
         // Options set in the base and clear in the paragraph are written with their neutral
         // values: normal, auto and auto.
         b.Options = {rvpaoNoWrap, rvpaoKeepLinesTogether, rvpaoKeepWithNext};
       },
       [](TParaInfo&) {}, " white-space: normal; page-break-inside: auto; page-break-after: auto;"},
      {"options on in both are repeated", [](TParaInfo& b) { b.Options = {rvpaoNoWrap}; },
       [](TParaInfo& p) { p.Options = {rvpaoNoWrap}; }, " white-space: nowrap;"},
      {"border removed", [](TParaInfo& b) { SingleBlackBorder(b, 3); }, [](TParaInfo&) {},
       // The base's margins lie outside its 3px padding: -3px on each side.
       " border: none; padding: 0px 0px 0px 0px; margin: 0px 0px 0px 0px;"},
      {"border of both is written again", [](TParaInfo& b) { SingleBlackBorder(b, 3); },
       [](TParaInfo& p) { SingleBlackBorder(p, 3); },
       " border-color: #000000; border-style: solid; border-width: 1px;"},
      {"background removed", [](TParaInfo& b) { b.Background.Color = 0xFF; }, [](TParaInfo&) {},
       " background: transparent;"},
      {"margin differs", [](TParaInfo&) {}, [](TParaInfo& p) { p.SpaceAfter = 2; },
       " margin: 0px 0px 2px 0px;"},
  };
  // A fresh base and paragraph per case; each case's two changes are applied before ParaCSS
  // compares them.
  for (const BaseCase& c : cases) {
    SCOPED_TRACE(c.What);
    TParaInfo base, p;
    c.ChangeBase(base);
    c.Change(p);
    EXPECT_EQ(ParaCSS(p, &base), c.Expected);
  }
}
