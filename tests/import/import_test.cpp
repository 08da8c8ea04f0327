// The RTF import: RTF text in, items and styles of the document out. Expected values
// are at 96 pixels per inch (one pixel is 15 twips).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "import/ImportHost.h"
#include "import/RVRTFProps.h"
#include "model/CRVData.h"
#include "model/RVRVData.h"
#include "model/RVStyle.h"
#include "model/RichDoc.h"

namespace {

// Gives short accessors over the loaded document: the items by index, their text, and the text and
// paragraph styles that each item points at through StyleNo and ParaNo.
struct Host : ImportHost {
  bool Load(const std::string& Rtf) { return LoadRTF(Rtf); }
  const std::string& Text(int i) { return Data().GetItemText(i); }
  TCustomRVItemInfo& Item(int i) { return *Data().GetItem(i); }
  const TFontInfo& TextStyle(int i) { return Style.TextStyles.Items(i); }
  const TParaInfo& ParaStyle(int i) { return Style.ParaStyles.Items(i); }
  // StyleOf indexes the text styles with the item's StyleNo, so call it only on items whose
  // StyleNo is a text style. The corpus test checks StyleNo >= 0 before it does the same.
  const TFontInfo& StyleOf(int i) { return TextStyle(Item(i).StyleNo); }
  const TParaInfo& ParaOf(int i) { return ParaStyle(Item(i).ParaNo); }
  bool ParaStart(int i) { return Data().IsParaStart(i); }
};

// f0 is Arial with the default charset and f1 is a Cyrillic name of charset 204. f2 is Symbol of
// charset 2, f3 is an upper-case ARIAL without \fcharset, and f4 is a Central European name of
// charset 238. The tests below rely on each of these.
const char* kFonts =
    "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset204 Times New Roman Cyr;}"
    "{\\f2\\fnil\\fcharset2 Symbol;}{\\f3 ARIAL;}{\\f4\\fcharset238 Tahoma CE;}}";
// Entry 0 is the empty automatic colour, followed by 1 red, 2 blue, 3 white and 4 black. \cf1
// therefore reads as TColor 0x0000FF, with red in the low byte.
const char* kColors =
    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;"
    "\\red255\\green255\\blue255;\\red0\\green0\\blue0;}";

// Wraps a body in a complete document with code page 1252, default font 0 and both tables, so each
// test writes only the body.
std::string Doc(const std::string& Body) {
  return std::string("{\\rtf1\\ansi\\ansicpg1252\\deff0") + kFonts + kColors + Body + "}";
}

}  // namespace

// ---- Text styles
// ---------------------------------------------------------------------------------

TEST(ImportText, PlainArial10ReusesStyle0AndParagraph0) {
  Host H;
  // \fs counts half-points, so \fs20 is 10 points. Together with Arial this matches the sheet's
  // style 0, and nothing is added.
  ASSERT_TRUE(H.Load(Doc("\\f0\\fs20 Hello")));
  ASSERT_EQ(H.Count(), 1);
  EXPECT_EQ(H.Text(0), "Hello");
  EXPECT_EQ(H.Item(0).StyleNo, 0);
  EXPECT_EQ(H.Item(0).ParaNo, 0);
  EXPECT_TRUE(H.Item(0).ItemOptions.Empty());
  // A fresh sheet holds six text styles and two paragraph styles, so these counts show that no
  // style was added.
  EXPECT_EQ(H.Style.TextStyles.Count(), 6);
  EXPECT_EQ(H.Style.ParaStyles.Count(), 2);
}

TEST(ImportText, NewStylesAreAddedOnceAndReused) {
  Host H;
  // The 12-point default size, bold, and the heading style (bold blue Arial 10).
  ASSERT_TRUE(H.Load(Doc("\\f0\\fs20 a{\\b b}c{\\b d}\\par {\\b\\cf2 e}\\par\\fs24 f")));
  // Runs merge only when neighbouring items share a style. Alternating bold therefore gives four
  // items in the first paragraph, then one each for e and f.
  ASSERT_EQ(H.Count(), 6);
  EXPECT_EQ(H.Item(0).StyleNo, 0);
  EXPECT_EQ(H.Item(1).StyleNo, 6);
  EXPECT_EQ(H.Item(2).StyleNo, 0);
  EXPECT_EQ(H.Item(3).StyleNo, 6);
  EXPECT_EQ(H.Item(4).StyleNo, 1);  // "Heading": bold, 0xFF0000
  // f at \fs24, which is 12 points, is the second added style, index 7. The bold runs b and d
  // share index 6.
  EXPECT_EQ(H.Item(5).StyleNo, 7);
  ASSERT_EQ(H.Style.TextStyles.Count(), 8);
  const TFontInfo& Bold = H.TextStyle(6);
  EXPECT_EQ(Bold.FontName, "Arial");
  EXPECT_EQ(Bold.Size, 10);
  EXPECT_TRUE(Bold.Style == TFontStyles({fsBold}));
  EXPECT_EQ(Bold.Color, clWindowText);
  EXPECT_EQ(Bold.BackColor, clNone);
  EXPECT_EQ(Bold.Charset, 0);
  EXPECT_FALSE(Bold.Standard);
  EXPECT_FALSE(Bold.Jump);
  EXPECT_FALSE(Bold.Unicode);
  EXPECT_EQ(H.TextStyle(7).Size, 12);
  EXPECT_TRUE(H.TextStyle(7).Style.Empty());
}

TEST(ImportText, FontsCharsetsAndNameCase) {
  Host H;
  ASSERT_TRUE(H.Load(Doc("\\fs20\\f1 a\\par\\f3 b\\par\\f4 c")));
  ASSERT_EQ(H.Count(), 3);
  EXPECT_EQ(H.StyleOf(0).FontName, "Times New Roman");  // charset suffix stripped
  EXPECT_EQ(H.StyleOf(0).Charset, 204);
  // "ARIAL" with the default character set matches "Arial" of style 0.
  EXPECT_EQ(H.Item(1).StyleNo, 0);
  EXPECT_EQ(H.StyleOf(2).FontName, "Tahoma");
  EXPECT_EQ(H.StyleOf(2).Charset, 238);
}

TEST(ImportText, DefaultCharsetMatchesWhenTheCodePagesAgree) {
  // A Times style with charset 204 (code page 1251) exists; a Times run without
  // \fcharset is read in the document's code page and takes that style only when that
  // code page is 1251 too.
  struct Case {
    // The code-page control word placed after \ansi; the empty string and \mac give no \ansicpg.
    const char* CodePageWord;
    // The expected StyleNo of the second run: 6 means it reuses the style the first run added, and
    // 7 means a new style.
    int SecondStyle;
  };
  for (const Case& c :
       {Case{"\\ansicpg1251", 6}, Case{"\\ansicpg1252", 7}, Case{"", 7}, Case{"\\mac", 7}}) {
    SCOPED_TRACE(c.CodePageWord);
    Host H;
    ASSERT_TRUE(
        H.Load(std::string("{\\rtf1\\ansi") + c.CodePageWord +
               "{\\fonttbl{\\f0\\fcharset204 Times;}{\\f1 Times;}}\\fs20\\f0 a\\par\\f1 b}"));
    ASSERT_EQ(H.Count(), 2);
    // The charset-204 run always adds style 6, the first one after the six predefined styles.
    EXPECT_EQ(H.Item(0).StyleNo, 6);
    EXPECT_EQ(H.Item(1).StyleNo, c.SecondStyle);
  }
  // The other way round: a style of the default charset takes a run of charset 238
  // ("Tahoma CE" loses its suffix) only in a document of code page 1250.
  for (const Case& c : {Case{"\\ansicpg1250", 6}, Case{"\\ansicpg1252", 7}}) {
    SCOPED_TRACE(c.CodePageWord);
    Host H;
    ASSERT_TRUE(
        H.Load(std::string("{\\rtf1\\ansi") + c.CodePageWord +
               "{\\fonttbl{\\f0 Tahoma;}{\\f1\\fcharset238 Tahoma CE;}}\\fs20\\f0 a\\par\\f1 b}"));
    ASSERT_EQ(H.Count(), 2);
    EXPECT_EQ(H.Item(0).StyleNo, 6);
    EXPECT_EQ(H.Item(1).StyleNo, c.SecondStyle);
  }
}

TEST(ImportText, ColoursAndBackgrounds) {
  Host H;
  ASSERT_TRUE(
      H.Load(Doc("\\f0\\fs20{\\cf1 red}{\\chcbpat3 white}{\\highlight2 hl}{\\chcbpat0 auto}")));
  ASSERT_EQ(H.Count(), 4);
  EXPECT_EQ(H.StyleOf(0).Color, 0x0000FFu);
  EXPECT_EQ(H.StyleOf(0).BackColor, clNone);
  // \chcbpat3 takes colour entry 3, which is white.
  EXPECT_EQ(H.StyleOf(1).BackColor, 0xFFFFFFu);
  EXPECT_EQ(H.StyleOf(2).BackColor, 0xFF0000u);  // \highlight reads the colour table
  // The automatic colour as a background means none.
  EXPECT_EQ(H.Item(3).StyleNo, 0);
}

TEST(ImportText, SubAndSuperscriptHalveTheSize) {
  Host H;
  // Sizes are set per group: 12 points for both superscript runs and 13 for the subscript run,
  // before the halving.
  ASSERT_TRUE(H.Load(Doc("\\f0{\\fs24\\super a}{\\fs24\\super c}{\\fs26\\sub b}")));
  ASSERT_EQ(H.Count(), 2);  // the two superscript runs share one style and merge
  EXPECT_EQ(H.Text(0), "ac");
  EXPECT_EQ(H.StyleOf(0).Size, 6);
  EXPECT_EQ(H.StyleOf(0).VShift, 45);
  EXPECT_EQ(H.Text(1), "b");
  EXPECT_EQ(H.StyleOf(1).Size, 6);  // 6.5 to even
  EXPECT_EQ(H.StyleOf(1).VShift, -25);
}

TEST(ImportText, LanguageDoesNotSplitStylesButAllCapsAlwaysAddsOne) {
  Host H;
  // \lang changes between a and b, yet they still merge into one item "ab" of style 0. Each \caps
  // group adds a style of its own, 6 and 7, even though the two are equal.
  ASSERT_TRUE(H.Load(Doc("\\f0\\fs20\\lang1033 a\\lang1031 b\\par{\\caps c}{\\caps d}")));
  ASSERT_EQ(H.Count(), 3);
  EXPECT_EQ(H.Text(0), "ab");
  EXPECT_EQ(H.Item(0).StyleNo, 0);
  EXPECT_EQ(H.Item(1).StyleNo, 6);
  EXPECT_EQ(H.Item(2).StyleNo, 7);
  EXPECT_TRUE(H.TextStyle(6).StyleEx.Has(rvfsAllCaps));
  EXPECT_TRUE(H.TextStyle(7).StyleEx.Has(rvfsAllCaps));
}

TEST(ImportText, SpacingAndScale) {
  Host H;
  // \expndtw30 is 30 twips, which is 2 pixels at 15 twips each. \charscalex150 is kept as the
  // percentage 150.
  ASSERT_TRUE(H.Load(Doc("\\f0\\fs20\\expndtw30\\charscalex150 a")));
  ASSERT_EQ(H.Count(), 1);
  EXPECT_EQ(H.StyleOf(0).CharSpacing, 2);
  EXPECT_EQ(H.StyleOf(0).CharScale, 150);
}

TEST(ImportText, WithoutFontTableEverythingIsStyle0) {
  Host H;
  // Without a font table, the bold, colour 1 and 20-point run still gets style 0, and the second
  // paragraph does too. The count of six shows that nothing was added.
  ASSERT_TRUE(H.Load("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\b\\cf1\\fs40 bold\\par\\i x}"));
  ASSERT_EQ(H.Count(), 2);
  EXPECT_EQ(H.Item(0).StyleNo, 0);
  EXPECT_EQ(H.Item(1).StyleNo, 0);
  EXPECT_EQ(H.Style.TextStyles.Count(), 6);
}

// ---- Hidden text
// ----------------------------------------------------------------------------------

TEST(ImportText, HiddenTextIsDropped) {
  Host H;
  // \v marks hidden text. It is skipped, so a and b join into one item.
  ASSERT_TRUE(H.Load(Doc("\\f0\\fs20 a{\\v hidden}b")));
  ASSERT_EQ(H.Count(), 1);
  EXPECT_EQ(H.Text(0), "ab");
}

TEST(ImportText, HiddenTextAtParagraphStartKeepsTheParagraph) {
  Host H;
  // The hidden groups right after \par and after \line must not take over the start. b still
  // starts the centred paragraph, and c still carries the line-break option.
  ASSERT_TRUE(H.Load(Doc("\\f0\\fs20 a\\par\\qc{\\v hidden}b\\line{\\v h2}c")));
  ASSERT_EQ(H.Count(), 3);
  EXPECT_EQ(H.Text(0), "a");
  EXPECT_EQ(H.Text(1), "b");
  EXPECT_TRUE(H.ParaStart(1));
  EXPECT_EQ(H.ParaOf(1).Alignment, rvaCenter);
  EXPECT_EQ(H.Text(2), "c");
  EXPECT_TRUE(H.Item(2).ItemOptions.Has(rvioBR));
}

// ---- Unicode
// ---------------------------------------------------------------------------------------

TEST(ImportText, MixedUnicodeUsesTheFontsCodePage) {
  Host H;
  ASSERT_TRUE(H.Load(Doc("\\f0\\fs20 abc\\uc1\\u1087?def\\u233?\\par\\f1\\u1087?")));
  ASSERT_EQ(H.Count(), 4);
  EXPECT_EQ(H.Text(0), "abc");
  EXPECT_EQ(H.Item(0).StyleNo, 0);
  // U+043F is not in code page 1252: a Unicode item of a Unicode style.
  EXPECT_EQ(H.Text(1), std::string("\x3F\x04", 2));
  EXPECT_TRUE(H.Item(1).ItemOptions.Has(rvioUnicode));
  EXPECT_TRUE(H.StyleOf(1).Unicode);
  EXPECT_TRUE(H.Item(1).ItemOptions.Has(rvioSameAsPrev));
  // "def" and U+00E9 (in 1252) are 8-bit text of style 0 again.
  EXPECT_EQ(H.Text(2), "def\xE9");
  EXPECT_EQ(H.Item(2).StyleNo, 0);
  // In the Cyrillic font the same character is byte 0xEF of code page 1251.
  EXPECT_EQ(H.Text(3), "\xEF");
  EXPECT_FALSE(H.StyleOf(3).Unicode);
  EXPECT_EQ(H.StyleOf(3).Charset, 204);
}

TEST(ImportText, CodePageOfDefaultCharsetFontsComesFromAnsicpg) {
  const char* Fonts = "{\\fonttbl{\\f0 Arial;}}";
  {
    Host H;  // \ansicpg1252: the character converts
    // The only font has no \fcharset, so its code page comes from \ansicpg1252, where U+00E9 is
    // the byte E9.
    ASSERT_TRUE(H.Load(std::string("{\\rtf1\\ansicpg1252") + Fonts + "\\fs20\\u233?}"));
    ASSERT_EQ(H.Count(), 1);
    EXPECT_EQ(H.Text(0), "\xE9");
  }
  {
    Host H;  // no code page at all: the text stays Unicode
    // Without \ansicpg there is no code page to convert to. The character stays as two UTF-16LE
    // bytes in a Unicode style.
    ASSERT_TRUE(H.Load(std::string("{\\rtf1") + Fonts + "\\fs20\\u233?}"));
    ASSERT_EQ(H.Count(), 1);
    EXPECT_EQ(H.Text(0), std::string("\xE9\x00", 2));
    EXPECT_TRUE(H.StyleOf(0).Unicode);
  }
}

TEST(ImportText, SymbolFontAndSymbolField) {
  Host H;
  // A direct Symbol run at \fs20 and a SYMBOL field naming the same font with \s 10 (10 points)
  // both give byte B7 in one shared style. The Wingdings field gives character code 74 as the byte
  // "J" in a 14-point style of charset 2.
  ASSERT_TRUE(
      H.Load(Doc("\\f2\\fs20 \\'b7\\par\\f0 "
                 "{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10 }{\\fldrslt }}\\par "
                 "{\\field{\\*\\fldinst SYMBOL 74 \\\\f \"Wingdings\" \\\\s 14 }{\\fldrslt }}")));
  ASSERT_EQ(H.Count(), 3);
  EXPECT_EQ(H.Text(0), "\xB7");
  EXPECT_EQ(H.StyleOf(0).FontName, "Symbol");
  EXPECT_EQ(H.StyleOf(0).Charset, 2);
  EXPECT_EQ(H.Text(1), "\xB7");
  EXPECT_EQ(H.StyleOf(1).FontName, "Symbol");
  EXPECT_EQ(H.StyleOf(1).Charset, 2);
  EXPECT_EQ(H.StyleOf(1).Size, 10);
  EXPECT_EQ(H.Item(1).StyleNo, H.Item(0).StyleNo);
  EXPECT_EQ(H.Text(2), "J");
  EXPECT_EQ(H.StyleOf(2).FontName, "Wingdings");
  EXPECT_EQ(H.StyleOf(2).Charset, 2);
  EXPECT_EQ(H.StyleOf(2).Size, 14);
}

// ---- Tabs, breaks
// ---------------------------------------------------------------------------------

TEST(ImportText, TabsBecomeTabItemsOrSpaces) {
  {
    Host H;
    // Each tab becomes an item of its own with empty text. Its associated text style is that of
    // its run: 0 for the first tab and 6 for the bold one inside the group.
    ASSERT_TRUE(H.Load(Doc("\\f0\\fs20 a\\tab b{\\b\\tab}")));
    ASSERT_EQ(H.Count(), 4);
    EXPECT_EQ(H.Text(0), "a");
    EXPECT_EQ(H.Item(1).StyleNo, ItemStyleTab);
    EXPECT_EQ(H.Text(1), "");
    EXPECT_TRUE(H.Item(1).ItemOptions.Has(rvioSameAsPrev));
    EXPECT_EQ(H.Item(1).GetAssociatedTextStyleNo(), 0);
    EXPECT_EQ(H.Text(2), "b");
    EXPECT_EQ(H.Item(3).StyleNo, ItemStyleTab);
    EXPECT_EQ(H.Item(3).GetAssociatedTextStyleNo(), 6);
  }
  {
    Host H;
    // With SpacesInTab set to 2, the tab becomes two spaces and merges with its neighbours into
    // one text item.
    H.Style.SpacesInTab = 2;
    ASSERT_TRUE(H.Load(Doc("\\f0\\fs20 a\\tab b")));
    ASSERT_EQ(H.Count(), 1);
    EXPECT_EQ(H.Text(0), "a  b");
  }
}

TEST(ImportText, ParagraphsLinesAndEmptyParagraphs) {
  Host H;
  // \par\par makes an empty paragraph, which is an empty text item of style 0 that starts a
  // paragraph. \line makes c a new item in the same paragraph, marked with rvioBR.
  ASSERT_TRUE(H.Load(Doc("\\f0\\fs20 a\\par\\par b\\line c")));
  ASSERT_EQ(H.Count(), 4);
  EXPECT_EQ(H.Text(1), "");
  EXPECT_TRUE(H.ParaStart(1));
  EXPECT_EQ(H.Item(1).StyleNo, 0);
  EXPECT_TRUE(H.ParaStart(2));
  EXPECT_TRUE(H.Item(3).ItemOptions.Has(rvioBR));
  EXPECT_EQ(H.Item(3).ParaNo, H.Item(2).ParaNo);
}

TEST(ImportText, PageBreaks) {
  Host H;
  // Two \page words in a row give a single break, before b. A \page after \par puts the break on
  // d, whose \ql gives it left alignment.
  ASSERT_TRUE(H.Load(Doc("\\f0\\fs20\\qc a\\page\\page b c\\par\\page\\ql d")));
  ASSERT_EQ(H.Count(), 3);
  EXPECT_EQ(H.Text(0), "a");
  EXPECT_FALSE(H.Item(0).ItemOptions.Has(rvioPageBreakBefore));
  EXPECT_EQ(H.Text(1), "b c");
  EXPECT_TRUE(H.Item(1).ItemOptions.Has(rvioPageBreakBefore));
  EXPECT_FALSE(H.Item(1).ItemOptions.Has(rvioSameAsPrev));
  EXPECT_EQ(H.Item(1).ParaNo, H.Item(0).ParaNo);  // continues the paragraph's style
  EXPECT_EQ(H.Text(2), "d");
  EXPECT_TRUE(H.Item(2).ItemOptions.Has(rvioPageBreakBefore));
  EXPECT_EQ(H.ParaOf(2).Alignment, rvaLeft);
}

// ---- Paragraph styles
// -------------------------------------------------------------------------------

TEST(ImportPara, IndentsSpacingAlignmentAndFlags) {
  Host H;
  // Twips become pixels at 15 each: 1440 is 96, 720 is 48, -360 is -24, 240 is 16 and 120 is 8.
  ASSERT_TRUE(
      H.Load(Doc("\\f0\\fs20\\li1440\\ri720\\fi-360\\sb240\\sa120\\qc\\keep\\keepn a\\par "
                 "\\pard\\qc b\\par\\pard\\qj c\\par\\pard d")));
  ASSERT_EQ(H.Count(), 4);
  const TParaInfo& P = H.ParaOf(0);
  EXPECT_EQ(P.LeftIndent, 96);
  EXPECT_EQ(P.RightIndent, 48);
  EXPECT_EQ(P.FirstIndent, -24);
  EXPECT_EQ(P.SpaceBefore, 16);
  EXPECT_EQ(P.SpaceAfter, 8);
  EXPECT_EQ(P.Alignment, rvaCenter);
  EXPECT_TRUE(P.Options.Has(rvpaoKeepLinesTogether));
  EXPECT_TRUE(P.Options.Has(rvpaoKeepWithNext));
  EXPECT_FALSE(P.Standard);
  EXPECT_EQ(H.Item(1).ParaNo, 1);  // the predefined "Centered" style
  EXPECT_EQ(H.ParaOf(2).Alignment, rvaJustify);
  // \pard alone resets to the defaults, which match paragraph style 0.
  EXPECT_EQ(H.Item(3).ParaNo, 0);
  // Two styles are added, for the first indented paragraph and for the justified one. The centred
  // paragraph reuses predefined style 1.
  EXPECT_EQ(H.Style.ParaStyles.Count(), 4);
}

TEST(ImportPara, LineSpacing) {
  Host H;
  ASSERT_TRUE(
      H.Load(Doc("\\f0\\fs20\\sl-300\\slmult0 a\\par\\pard\\sl400\\slmult0 b\\par"
                 "\\pard\\sl360\\slmult1 c\\par\\pard\\sl192\\slmult1 d\\par"
                 "\\pard\\sl216\\slmult1 e\\par\\pard f")));
  ASSERT_EQ(H.Count(), 6);
  EXPECT_EQ(H.Item(0).ParaNo, 0);  // exact and at-least spacing do not count
  EXPECT_EQ(H.Item(1).ParaNo, 0);
  EXPECT_EQ(H.ParaOf(2).LineSpacing, 150);
  EXPECT_EQ(H.ParaOf(3).LineSpacing, 80);
  EXPECT_EQ(H.Item(4).ParaNo, H.Item(3).ParaNo);  // 90 % finds the 80 % style
  EXPECT_EQ(H.Item(5).ParaNo, 0);
}

TEST(ImportPara, LineSpacingMatchesTheFirstStyleOfAnyPassingKind) {
  // Styles already in the sheet: 90 % and a space-between of 0, both indented 48 px.
  Host H;
  for (TRVLineSpacingType Type : {rvlsPercent, rvlsSpaceBetween}) {
    // Adds two paragraph styles, at indices 2 and 3, both indented 48 pixels as \li720 is. The
    // loaded paragraphs are compared against them before any new style exists.
    TParaInfo& S = H.Style.ParaStyles.Add();
    S.LeftIndent = 48;
    S.LineSpacingType = Type;
    S.LineSpacing = Type == rvlsPercent ? 90 : 0;
  }
  // Spacing 200/240 is 83 %, 240 is 100 %, 216 is 90 % and 360 is 150 %. The last paragraph has no
  // \sl at all.
  ASSERT_TRUE(
      H.Load(Doc("\\f0\\fs20\\pard\\li720\\sl200\\slmult1 a\\par"
                 "\\pard\\li720\\sl240\\slmult1 b\\par"
                 "\\pard\\li720\\sl216\\slmult1 c\\par"
                 "\\pard\\li720\\sl360\\slmult1 d\\par"
                 "\\pard\\li720\\sl-360\\slmult0 e\\par"
                 "\\pard\\li720 f")));
  ASSERT_EQ(H.Count(), 6);
  EXPECT_EQ(H.Item(0).ParaNo, 2);  // 83 %: both pass, the first one wins
  EXPECT_EQ(H.Item(1).ParaNo, 3);  // 100 %: only the space-between style passes
  EXPECT_EQ(H.Item(2).ParaNo, 2);  // 90 %
  EXPECT_EQ(H.Item(3).ParaNo, 4);  // 150 %: a new style
  EXPECT_EQ(H.ParaOf(3).LineSpacing, 150);
  EXPECT_EQ(H.Item(4).ParaNo, 2);  // not multiple: spacing is not compared
  // The paragraph without \sl is placed like the 100 % one, in the space-between style 3.
  EXPECT_EQ(H.Item(5).ParaNo, 3);
  EXPECT_EQ(H.Style.ParaStyles.Count(), 5);
}

TEST(ImportText, ManyDistinctFormatsLoad) {
  // Every paragraph and every run has a format of its own: each search must find its
  // candidates without walking all the styles added before (the load stays linear).
  std::string Colors = "{\\colortbl;";
  // Twenty thousand distinct colours: red is i mod 256 and green is i / 256, so no two entries are
  // equal.
  for (int i = 0; i < 20000; i++)
    Colors += "\\red" + std::to_string(i % 256) + "\\green" + std::to_string(i / 256) + "\\blue1;";
  std::string Body = Colors + "}\\f0\\fs20 ";
  // Paragraph i is indented 15·i twips, which is i pixels, and its run uses colour i + 1. Each
  // paragraph and each run therefore needs a style of its own.
  for (int i = 0; i < 20000; i++)
    Body += "\\pard\\li" + std::to_string(15 * i) + "{\\cf" + std::to_string(i + 1) + " x}\\par ";
  // The last paragraph repeats the indent and colour of paragraph 1 (\li15 and \cf2), so it must
  // find the styles made back then.
  Body += "\\pard\\li15\\cf2 y";
  Host H;
  ASSERT_TRUE(H.Load(std::string("{\\rtf1\\ansi\\deff0") + kFonts + Body + "}"));
  ASSERT_EQ(H.Count(), 20001);
  EXPECT_EQ(H.Style.ParaStyles.Count(), 2 + 19999);  // \li0 is paragraph style 0
  EXPECT_EQ(H.Style.TextStyles.Count(), 6 + 20000);
  EXPECT_EQ(H.Item(20000).ParaNo, H.Item(1).ParaNo);
  EXPECT_EQ(H.Item(20000).StyleNo, H.Item(1).StyleNo);
}

TEST(ImportPara, NegativeMultipleSpacingNeverFindsItsOwnStyle) {
  // The search compares |value| while the new style keeps the sign, so every such
  // paragraph adds one more style; thousands of them must still load quickly.
  std::string Body = "\\f0\\fs20\\sl-480\\slmult1 ";
  for (int i = 0; i < 20000; i++) Body += "p\\par ";
  Body += "{\\caps x}y";
  // The final paragraph holds "{\caps x}y" and then 5000 "{\caps c}n" pairs. Each \caps group adds
  // a style, as in the all-caps test above, while each plain n stays in style 0.
  for (int i = 0; i < 5000; i++) Body += "{\\caps c}n";
  Host H;
  ASSERT_TRUE(H.Load(Doc(Body)));
  // There are 20000 "p" items, then x and y, then c and n for each of the 5000 pairs.
  ASSERT_EQ(H.Count(), 20000 + 2 + 2 * 5000);
  EXPECT_EQ(H.ParaOf(0).LineSpacing, -200);
  EXPECT_NE(H.Item(0).ParaNo, H.Item(1).ParaNo);
  // One style is added for each of the 20000 paragraphs and one for the final paragraph, on top of
  // the two predefined ones.
  EXPECT_EQ(H.Style.ParaStyles.Count(), 2 + 20001);
  EXPECT_EQ(H.Style.TextStyles.Count(), 6 + 1 + 5000);
  EXPECT_EQ(H.Item(H.Count() - 1).StyleNo, 0);
}

TEST(ImportPara, TabStops) {
  Host H;
  ASSERT_TRUE(
      H.Load(Doc("\\f0\\fs20\\tqc\\tx1440\\tldot\\tx2880 a\\par"
                 "\\pard\\tqr\\tx1440 b\\par\\pard\\tqdec\\tx1440 c\\par"
                 "\\pard\\jclisttab\\tx360\\tx720 d")));
  // \tqc and \tldot describe the next \tx. 1440 twips is a centred stop at 96 pixels, and 2880 is
  // a left stop at 192 with a dotted leader.
  ASSERT_EQ(H.Count(), 4);
  const TParaInfo& P = H.ParaOf(0);
  ASSERT_EQ(P.Tabs.Count(), 2);
  EXPECT_EQ(P.Tabs[0].GetPosition(), 96);
  EXPECT_EQ(P.Tabs[0].Align, rvtaCenter);
  EXPECT_EQ(P.Tabs[0].Leader, "");
  EXPECT_EQ(P.Tabs[1].GetPosition(), 192);
  EXPECT_EQ(P.Tabs[1].Align, rvtaLeft);
  EXPECT_EQ(P.Tabs[1].Leader, ".");
  // A decimal tab is a right tab at the same position.
  EXPECT_EQ(H.ParaOf(1).Tabs[0].Align, rvtaRight);
  // The decimal stop reads as the same right stop at 96, so c reuses b's paragraph style.
  EXPECT_EQ(H.Item(2).ParaNo, H.Item(1).ParaNo);
  // The list tab is dropped.
  ASSERT_EQ(H.ParaOf(3).Tabs.Count(), 1);
  // 720 twips is 48 pixels.
  EXPECT_EQ(H.ParaOf(3).Tabs[0].GetPosition(), 48);
}

TEST(ImportPara, TabStopsIgnoredWhenTabsBecomeSpaces) {
  Host H;
  H.Style.SpacesInTab = 4;
  // Both paragraphs differ from style 0 only in a tab stop.
  ASSERT_TRUE(H.Load(Doc("\\f0\\fs20\\tx1440 a\\par\\pard\\tx2880 b")));
  ASSERT_EQ(H.Count(), 2);
  // The first paragraph finds style 0 (tabs not compared), the second too.
  EXPECT_EQ(H.Item(0).ParaNo, 0);
  EXPECT_EQ(H.Item(1).ParaNo, 0);
}

TEST(ImportPara, ShadingBlendsIntoTheBackground) {
  Host H;
  // \cbpat3 is a white background under \cfpat4, a black pattern, at \shading5000, which is half.
  // That gives 0x7F on each channel. The second paragraph takes colour 1, red, as 0x0000FF.
  ASSERT_TRUE(H.Load(Doc("\\f0\\fs20\\cbpat3\\cfpat4\\shading5000 a\\par\\pard\\cbpat1 b")));
  ASSERT_EQ(H.Count(), 2);
  EXPECT_EQ(H.ParaOf(0).Background.Color, 0x7F7F7Fu);
  EXPECT_EQ(H.ParaOf(1).Background.Color, 0x0000FFu);
}

TEST(ImportPara, Borders) {
  Host H;
  ASSERT_TRUE(
      H.Load(Doc("\\f0\\fs20\\brdrb\\brdrs\\brdrw15\\brsp20\\brdrcf1 a\\par"
                 "\\pard\\brdrt\\brdrdb\\brdrw15\\brdrl\\brdrdb\\brdrw15\\brdrb\\brdrdb\\brdrw15"
                 "\\brdrr\\brdrdb\\brdrw15\\li15 b\\par"
                 "\\pard\\brdrb\\brdrs\\brdrw15\\brsp20\\brdrcf1 c\\par"
                 "\\pard\\brdrl\\brdrthtnmg\\brdrw60 d")));
  // A border width of 15 twips is 1 pixel, \brsp20 (20 twips) gives offset 1, and \brdrcf1 is red.
  ASSERT_EQ(H.Count(), 4);
  const TParaInfo& A = H.ParaOf(0);
  EXPECT_EQ(A.Border.Style, rvbSingle);
  EXPECT_EQ(A.Border.Width, 1);
  EXPECT_EQ(A.Border.Color, 0x0000FFu);
  EXPECT_FALSE(A.Border.VisibleBorders.Left);
  EXPECT_FALSE(A.Border.VisibleBorders.Top);
  EXPECT_FALSE(A.Border.VisibleBorders.Right);
  EXPECT_TRUE(A.Border.VisibleBorders.Bottom);
  EXPECT_EQ(A.Border.BorderOffsets.Bottom, 1);
  EXPECT_EQ(A.Border.BorderOffsets.Left, 0);
  EXPECT_EQ(A.SpaceAfter, 1);
  EXPECT_EQ(A.LeftIndent, 0);
  const TParaInfo& B = H.ParaOf(1);
  EXPECT_EQ(B.Border.Style, rvbDouble);
  EXPECT_EQ(B.Border.Width, 1);
  EXPECT_EQ(B.Border.InternalWidth, 1);
  EXPECT_EQ(B.LeftIndent, 2);
  EXPECT_EQ(B.RightIndent, 2);
  EXPECT_EQ(B.SpaceBefore, 2);
  EXPECT_EQ(B.SpaceAfter, 2);
  EXPECT_TRUE(B.Border.VisibleBorders.IsAllEqual(true));
  EXPECT_EQ(B.Border.Color, 0u);  // a side without \brdrcf is black
  // Paragraph c repeats a's border exactly and reuses its style.
  EXPECT_EQ(H.Item(2).ParaNo, H.Item(0).ParaNo);
  // \brdrthtnmg reads as the thin-thick medium type; on the left side that is
  // rvbThickInside with W = Round(4/2) = 2, I = 2*2 + 3 div 2 = 5.
  const TParaInfo& D = H.ParaOf(3);
  EXPECT_EQ(D.Border.Style, rvbThickInside);
  EXPECT_EQ(D.Border.Width, 2);
  EXPECT_EQ(D.Border.InternalWidth, 5);
  EXPECT_EQ(D.LeftIndent, 10);  // T = 3*2 + 5 = 11, so offset 0 + 10
}

TEST(ImportPara, EmptyParagraphStyles) {
  TRVStyle Style;
  TRVRTFReaderProperties P;
  P.ParaStyleMode = rvrsAddIfNeeded;
  P.CurStyle = &Style;
  // GetEmptyParaNo finds or adds the style that an empty paragraph of the given alignment gets.
  // Left and centred find styles 0 and 1, while justified adds style 2 once and then returns it.
  EXPECT_EQ(P.GetEmptyParaNo(rvaLeft), 0);
  EXPECT_EQ(P.GetEmptyParaNo(rvaCenter), 1);  // the predefined centred style
  EXPECT_EQ(P.GetEmptyParaNo(rvaJustify), 2);
  EXPECT_EQ(P.GetEmptyParaNo(rvaJustify), 2);
  EXPECT_EQ(Style.ParaStyles.Count(), 3);
  EXPECT_EQ(Style.ParaStyles.Items(2).Alignment, rvaJustify);
  EXPECT_FALSE(Style.ParaStyles.Items(2).Standard);

  // Style 0 with an indent: a copy without indents is added once and cached.
  TRVStyle Indented;
  // Style 0 is given a left indent, so a left-aligned empty paragraph no longer matches it and a
  // copy is added at index 2.
  Indented.ParaStyles.Items(0).LeftIndent = 10;
  TRVRTFReaderProperties Q;
  Q.ParaStyleMode = rvrsAddIfNeeded;
  Q.CurStyle = &Indented;
  EXPECT_EQ(Q.GetEmptyParaNo(rvaLeft), 2);
  Indented.ParaStyles.Items(2).SpaceAfter = 5;  // the cache answers without searching
  EXPECT_EQ(Q.GetEmptyParaNo(rvaLeft), 2);
  EXPECT_EQ(Indented.ParaStyles.Items(2).LeftIndent, 0);
  EXPECT_EQ(Indented.ParaStyles.Count(), 3);
}

// ---- Hyperlinks
// ---------------------------------------------------------------------------------------

TEST(ImportLinks, HyperlinkFieldsGetLinkStylesAndHints) {
  Host H;
  ASSERT_TRUE(H.Load(
      Doc("\\f0\\fs20 "
          "{\\field{\\*\\fldinst HYPERLINK \"docs/a%20b.htm\" \\\\o \"Tip text\"}{\\fldrslt link}}"
          "x{\\field{\\*\\fldinst HYPERLINK \"y.htm\"}{\\fldrslt link2}}"
          "{\\field{\\*\\fldinst hyperlink \"z\" \\\\o \"Lower\"}{\\fldrslt low}}")));
  // There are four items: the results of the three fields and the plain x between them.
  ASSERT_EQ(H.Count(), 4);
  EXPECT_EQ(H.Text(0), "link");
  EXPECT_TRUE(H.StyleOf(0).Jump);
  EXPECT_EQ(H.Item(0).Hint, "Tip text");
  EXPECT_EQ(H.Item(0).Tag, 0);
  EXPECT_EQ(H.Text(1), "x");
  EXPECT_EQ(H.Item(1).StyleNo, 0);
  EXPECT_EQ(H.Text(2), "link2");
  // Both upper-case links share one link style.
  EXPECT_EQ(H.Item(2).StyleNo, H.Item(0).StyleNo);
  EXPECT_EQ(H.Item(2).Hint, "");
  // Lower case: no link style, but the hint.
  EXPECT_EQ(H.Text(3), "low");
  EXPECT_FALSE(H.StyleOf(3).Jump);
  EXPECT_EQ(H.Item(3).Hint, "Lower");
}

TEST(ImportLinks, InstructionParsing) {
  struct Case {
    // This is the field instruction as set on the reader. Target and Hint are compared only when
    // IsLink is true.
    const char* Instruction;
    bool IsLink;
    const char* Target;
    const char* Hint;
  };
  // The cases cover percent decoding, doubled backslashes that halve, \l bookmarks, and an
  // unquoted hint that keeps only its first word. They also cover the backslashed lower-case form
  // with an escape that is not decoded, and a non-link instruction that only quotes the word.
  const Case Cases[] = {
      {"HYPERLINK \"docs/a%20b.htm\" \\o \"Tip text\"", true, "docs/a b.htm", "Tip text"},
      {"HYPERLINK \"C:\\\\docs\\\\a.htm\"", true, "C:\\docs\\a.htm", ""},
      {"HYPERLINK \"a\\\\\\\\b\"", true, "a\\\\b", ""},
      {"HYPERLINK \\l \"bookmark\"", true, "bookmark", ""},
      {"HYPERLINK \"x\" \\o Tip text", true, "x", "Tip"},
      {" \\hyperlink \"%zz%41\" ", true, "%zzA", ""},
      {"HYPERLINK \"x\" \\t \"_blank\" \\o \"T \\\"q\"", true, "x", "T \\"},
      {"INCLUDEPICTURE \"HYPERLINK\"", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Instruction);
    TRVRTFReader Reader;
    // IsHypertext reads the instruction from the reader's state, so Reader must be set on the
    // properties first.
    Reader.RTFState.FieldInstruction = C.Instruction;
    TRVRTFReaderProperties P;
    P.Reader = &Reader;
    TRVRawByteString Target, Hint, Extras;
    ASSERT_EQ(P.IsHypertext(Target, Hint, Extras), C.IsLink);
    if (!C.IsLink) continue;
    EXPECT_EQ(Target, C.Target);
    EXPECT_EQ(Hint, C.Hint);
  }
  TRVRTFReader Reader;
  TRVRTFReaderProperties P;
  P.Reader = &Reader;
  P.BasePath = "/base/";
  Reader.RTFState.FieldInstruction = "HYPERLINK \"a.htm\"";
  TRVRawByteString Target, Hint, Extras;
  ASSERT_TRUE(P.IsHypertext(Target, Hint, Extras));
  EXPECT_EQ(Target, "/base/a.htm");
  Reader.RTFState.FieldInstruction = "HYPERLINK \"http://x/\"";
  ASSERT_TRUE(P.IsHypertext(Target, Hint, Extras));
  EXPECT_EQ(Target, "http://x/");
  // IsHypertext_ answers true here and also for "PAGEREF HYPERLINK", where the full IsHypertext
  // answers false.
  EXPECT_TRUE(P.IsHypertext_());
  Reader.RTFState.FieldInstruction = "PAGEREF HYPERLINK";
  EXPECT_TRUE(P.IsHypertext_());
  EXPECT_FALSE(P.IsHypertext(Target, Hint, Extras));
}

TEST(ImportLinks, DecodeURL) {
  EXPECT_EQ(RV_DecodeURL("a%20b%2Fc%2f"), "a b/c/");
  // A percent sign without two characters after it is copied as it stands.
  EXPECT_EQ(RV_DecodeURL("%"), "%");
  EXPECT_EQ(RV_DecodeURL("%4"), "%4");
  EXPECT_EQ(RV_DecodeURL("%2541"), "%41");  // the decoded byte is not read again
}

// ---- Headers and footers
// ---------------------------------------------------------------------------

namespace {
// A free-standing document with the host's style sheet, for header and footer text.
class TStyledData : public TCustomRVData {
 public:
  // Keeps the style-sheet pointer without owning it, so the sheet must outlive this object.
  explicit TStyledData(TRVStyle* S) : Style_(S) {}
  TRVStyle* GetRVStyle() override { return Style_; }

 private:
  TRVStyle* Style_;
};
}  // namespace

TEST(ImportHeaders, DroppedWithoutHeaderDocuments) {
  Host H;
  // Without header and footer documents, all three groups are skipped, and body still starts the
  // first paragraph.
  ASSERT_TRUE(H.Load(Doc("\\f0\\fs20{\\header hdr}{\\footer ftr}{\\headerf hf}body")));
  ASSERT_EQ(H.Count(), 1);
  EXPECT_EQ(H.Text(0), "body");
  EXPECT_TRUE(H.ParaStart(0));
}

TEST(ImportHeaders, RedirectedIntoHeaderAndFooterDocuments) {
  Host H;
  TStyledData Header(&H.Style), Footer(&H.Style);
  // The header and footer documents share the host's sheet, so text styles added for their text
  // land in the same sheet.
  H.Props->SetHeader(&Header);
  H.Props->SetFooter(&Footer);
  ASSERT_TRUE(H.Load(Doc("\\f0\\fs20\\headery1440{\\header hdr}{\\footer\\b ftr}body")));
  ASSERT_EQ(H.Count(), 1);
  EXPECT_EQ(H.Text(0), "body");
  ASSERT_EQ(Header.GetItemCount(), 1);
  EXPECT_EQ(Header.GetItemText(0), "hdr");
  ASSERT_EQ(Footer.GetItemCount(), 1);
  EXPECT_EQ(Footer.GetItemText(0), "ftr");
  // The bold footer run gets style 6, the first style added to the shared sheet.
  EXPECT_EQ(Footer.GetItem(0)->StyleNo, 6);
  // \headery1440 is one inch, 25.4 mm, kept as 25 whole millimetres.
  EXPECT_EQ(H.Props->HeaderYMm, 25);
  EXPECT_EQ(H.Props->FooterYMm, 13);  // 720 twips: 12.7 mm
}

// ---- Failures and settings
// ------------------------------------------------------------------------

TEST(ImportLoad, UnclosedGroupKeepsItemsButFails) {
  Host H;
  // The group never closes. a is loaded, b is lost, and the load fails with the unmatched-brace
  // code.
  EXPECT_FALSE(H.Load("{\\rtf1 a\\par b"));
  ASSERT_EQ(H.Count(), 1);
  EXPECT_EQ(H.Text(0), "a");
  EXPECT_EQ(H.Props->LastErrorCode, rtf_ec_UnmatchedBrace);
}

TEST(ImportLoad, SecondLoadAppendsAfterFullClear) {
  Host H;
  ASSERT_TRUE(H.Load(Doc("\\f0\\fs20 one")));
  // Loading again into the same host clears the document first, so only "two" remains and it
  // starts a paragraph.
  ASSERT_TRUE(H.Load(Doc("\\f0\\fs20 two")));
  ASSERT_EQ(H.Count(), 1);
  EXPECT_EQ(H.Text(0), "two");
  EXPECT_TRUE(H.ParaStart(0));
}

TEST(ImportLoad, SettingsDefaultsAndAssign) {
  TRVRTFReaderProperties P;
  EXPECT_EQ(P.UnicodeMode, rvruNoUnicode);
  EXPECT_EQ(P.TextStyleMode, rvrsUseClosest);
  EXPECT_EQ(P.ParaStyleMode, rvrsUseClosest);
  EXPECT_TRUE(P.SkipHiddenText);
  EXPECT_TRUE(P.ExtractMetafileBitmaps);
  EXPECT_EQ(P.ConvertHighlight, rtfhlColorTable);
  EXPECT_THROW(P.SetStyleNo(-1), ERichDocError);
  EXPECT_THROW(P.SetParaNo(-1), ERichDocError);
  P.SetStyleNo(3);
  P.UnicodeMode = rvruMixed;
  TRVRTFReaderProperties Q;
  // Assign carries over the chosen style number and the Unicode mode.
  Q.Assign(P);
  EXPECT_EQ(Q.GetTextStyleNo(), 3);
  EXPECT_EQ(Q.UnicodeMode, rvruMixed);
}

TEST(ImportLoad, UseSpecifiedStyles) {
  Host H;
  H.Props->TextStyleMode = rvrsUseSpecified;
  H.Props->ParaStyleMode = rvrsUseSpecified;
  H.Props->SetStyleNo(3);
  H.Props->SetParaNo(1);
  // In rvrsUseSpecified mode the first item takes style 3 and paragraph 1 despite font 1, bold and
  // the indent, and the sheet keeps its counts.
  ASSERT_TRUE(H.Load(Doc("\\f1\\b\\li720 a\\par b")));
  ASSERT_EQ(H.Count(), 2);
  EXPECT_EQ(H.Item(0).StyleNo, 3);
  EXPECT_EQ(H.Item(0).ParaNo, 1);
  EXPECT_EQ(H.Style.TextStyles.Count(), 6);
  EXPECT_EQ(H.Style.ParaStyles.Count(), 2);
}

// ---- Real documents
// ------------------------------------------------------------------------------------

TEST(ImportCorpus, EveryDocumentLoadsIntoAWellFormedDocument) {
  // The corpus lies in a shared folder next to the source directory given by the
  // RTF2HTML_SOURCE_DIR macro. Without that folder the test is skipped.
  const std::filesystem::path Dir =
      std::filesystem::path(RTF2HTML_SOURCE_DIR) / ".." / "shared" / "corpus";
  if (!std::filesystem::is_directory(Dir)) GTEST_SKIP() << "no corpus at " << Dir;
  int Files = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Dir)) {
    if (!Entry.is_regular_file() || Entry.path().extension() != ".rtf") continue;
    SCOPED_TRACE(Entry.path().filename().string());
    std::ifstream In(Entry.path(), std::ios::binary);
    std::stringstream Buf;
    Buf << In.rdbuf();
    Host H;
    // The load result is ignored, since a damaged document may fail, but whatever was read must
    // still be well formed.
    H.Load(Buf.str());
    Files++;
    TCustomRVData& D = H.Data();
    if (D.GetItemCount() > 0) {
      // The first item may not be marked as continuing a previous one.
      EXPECT_FALSE(D.GetItem(0)->ItemOptions.Has(rvioSameAsPrev));
    }
    for (int i = 0; i < D.GetItemCount(); i++) {
      const TCustomRVItemInfo& It = *D.GetItem(i);
      ASSERT_GE(It.ParaNo, 0);
      ASSERT_LT(It.ParaNo, H.Style.ParaStyles.Count());
      if (It.StyleNo >= 0) {
        ASSERT_LT(It.StyleNo, H.Style.TextStyles.Count());
        const bool Uni = H.Style.TextStyles.Items(It.StyleNo).Unicode;
        // A text item is marked Unicode exactly when its style is Unicode. Unicode text holds
        // whole UTF-16 units, so its byte count is even.
        EXPECT_EQ(It.ItemOptions.Has(rvioUnicode), Uni);
        if (Uni) {
          EXPECT_EQ(D.GetItemText(i).size() % 2, 0u);
        }
      }
    }
  }
  // At least one file must have been read, so an empty folder fails the test.
  EXPECT_GT(Files, 0);
}
