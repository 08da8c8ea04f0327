// Code-page conversion: the published tables, the undefined-byte rule, strict encoding.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/Platform.h"

namespace {

struct DecodeCase {
  const char* name;
  int codePage;
  std::string bytes;
  std::u16string expected;
  bool glyphs = false;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.name;
}

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, MatchesTable) {
  const DecodeCase& c = GetParam();
  std::u16string out = u"stale";
  ASSERT_TRUE(PlatformDecode(c.codePage, c.bytes, out, c.glyphs));
  EXPECT_EQ(out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, DecodeTest,
    testing::Values(
        DecodeCase{"Cp1252Letters", 1252, "A\xE9\x80\x9F", u"A\u00E9\u20AC\u0178"},
        // 0x81, 0x8D, 0x8F, 0x90, 0x9D are holes in the table.
        DecodeCase{"Cp1252Holes", 1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
        DecodeCase{"Cp1251", 1251, "\xC0\xFF\x88", u"\u0410\u044F\u20AC"},
        DecodeCase{"Cp1251Hole", 1251, "\x98", u"\u0098"},
        // A hole outside the C1 range has no control of its value: replacement character.
        DecodeCase{"Cp1257HoleAboveC1", 1257, "\xA1", u"\uFFFD"},
        DecodeCase{"Cp1257HoleAmongText", 1257,
                   "a\xA1\x81\xE0"
                   "b",
                   u"a\uFFFD\u0081\u0105b"},
        DecodeCase{"Cp1253", 1253, "\xC1\xF9", u"\u0391\u03C9"},
        DecodeCase{"Cp932DoubleByte", 932, "\x82\xA0\x93\xFA\x96\x7B", u"\u3042\u65E5\u672C"},
        DecodeCase{"Cp932HalfWidthKana", 932, "a\xB1z", u"a\uFF71z"},
        DecodeCase{"Cp936", 936, "\xC4\xE3", u"\u4F60"},
        DecodeCase{"Cp949", 949, "\xB0\xA1", u"\uAC00"},
        DecodeCase{"Cp950", 950, "\xA4\x40", u"\u4E00"},
        DecodeCase{"Cp1361Johab", 1361, "\x88\x61", u"\uAC00"},
        DecodeCase{"Cp874", 874, "\xA1", u"\u0E01"},
        DecodeCase{"Cp437", 437, "\x80\xB0", u"\u00C7\u2591"},
        DecodeCase{"Mac10000", 10000, "\x80\xA5", u"\u00C4\u2022"},
        DecodeCase{"Mac10007", 10007, "\x80", u"\u0410"},
        DecodeCase{"Utf8", 65001, "\xC3\xA9\xF0\x9F\x98\x80", u"\u00E9\U0001F600"},
        // Pseudo pages: 0 and 3 are 1252, 1 is 437, 2 is the Mac page.
        DecodeCase{"Pseudo0", 0, "\x80", u"\u20AC"}, DecodeCase{"Pseudo1", 1, "\x80", u"\u00C7"},
        DecodeCase{"Pseudo2", 2, "\x80", u"\u00C4"}, DecodeCase{"Pseudo3", 3, "\x80", u"\u20AC"},
        DecodeCase{"ControlsKeptWithoutGlyphs", 1252, "\x01\x1F\x7F", u"\u0001\u001F\u007F"},
        DecodeCase{"ControlGlyphs", 1252,
                   "\x01\x02\x03\x14\x1F\x7F"
                   "a",
                   u"\u263A\u263B\u2665\u00B6\u25BC\u2302a", true},
        DecodeCase{"ControlGlyphsInDoubleBytePage", 932, "\x01\x82\xA0", u"\u263A\u3042", true},
        DecodeCase{"Empty", 1252, "", u""}),
    [](const testing::TestParamInfo<DecodeCase>& p) { return std::string(p.param.name); });

struct EncodeCase {
  const char* name;
  int codePage;
  std::u16string text;
  std::string expected;
  bool substitute;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EncodeCase& c, std::ostream* os) {
  *os << c.name;
}

class EncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, StrictEncoding) {
  const EncodeCase& c = GetParam();
  std::string out = "stale";
  bool substitute = !c.substitute;
  ASSERT_TRUE(PlatformEncode(c.codePage, c.text, out, &substitute));
  EXPECT_EQ(out, c.expected);
  EXPECT_EQ(substitute, c.substitute);
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, EncodeTest,
    testing::Values(
        EncodeCase{"Cp1252Plain", 1252, u"A\u00E9\u20AC\u0178", "A\xE9\x80\x9F", false},
        EncodeCase{"Cp1252Composes", 1252, u"e\u0301!", "\xE9!", false},
        // No best fit: a look-alike never stands in for the character.
        EncodeCase{"Cp1252NoBestFitMacron", 1252, u"\u0100", "?", true},
        EncodeCase{"Cp1252NoBestFitMinus", 1252, u"1\u22122", "1?2", true},
        EncodeCase{"Cp1252NoBestFitInfinity", 1252, u"\u221E", "?", true},
        EncodeCase{"Cp1252HoleRoundTrips", 1252, u"\u0081\u009D", "\x81\x9D", false},
        EncodeCase{"Cp1252UncomposableMarkDropped", 1252, u"x\u0301y", "xy", true},
        EncodeCase{"Cp1252LoneMarkDropped", 1252, u"\u0301a", "a", true},
        EncodeCase{"Cp1252Astral", 1252, u"a\U0001F600b", "a?b", true},
        EncodeCase{"Cp1252LoneSurrogate", 1252, std::u16string(1, char16_t(0xD800)), "?", true},
        EncodeCase{"Cp1251", 1251, u"\u042F\u0430", "\xDF\xE0", false},
        EncodeCase{"Cp1251LacksLatinAccent", 1251, u"\u00E9", "?", true},
        EncodeCase{"Cp932DoubleByte", 932, u"\u3042\u65E5", "\x82\xA0\x93\xFA", false},
        EncodeCase{"Cp932LacksEuro", 932, u"\u20AC", "?", true},
        EncodeCase{"Cp1361Johab", 1361, u"\uAC00", "\x88\x61", false},
        // 1258 keeps a mark the page holds after composing what it can: a+U+0302 is
        // 0xE2, and the acute that cannot join it is the page's own 0xEC.
        EncodeCase{"Cp1258KeepsOwnMark", 1258, u"a\u0302\u0301", "\xE2\xEC", false},
        EncodeCase{"Utf8", 65001, u"\u00E9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80", false},
        EncodeCase{"Utf8Composes", 65001, u"e\u0301", "\xC3\xA9", false},
        EncodeCase{"Pseudo0", 0, u"\u20AC", "\x80", false},
        EncodeCase{"Empty", 1252, u"", "", false}),
    [](const testing::TestParamInfo<EncodeCase>& p) { return std::string(p.param.name); });

// A character met again converts as the first time, held or not; ASCII-only text
// converts as ASCII only on a page that keeps ASCII.
TEST(CodePage, RepeatedCharactersKeepTheirAnswer) {
  for (int pass = 0; pass < 2; ++pass) {
    std::string out;
    bool substitute = false;
    ASSERT_TRUE(PlatformEncode(1252, u"\u00E9\u0100\u0081\u00E9\u0100\u0081", out, &substitute));
    EXPECT_EQ(out, "\xE9?\x81\xE9?\x81") << pass;
    EXPECT_TRUE(substitute) << pass;
    ASSERT_TRUE(PlatformEncode(1251, u"\u042F\u042F", out, &substitute));
    EXPECT_EQ(out, "\xDF\xDF") << pass;
    EXPECT_FALSE(substitute) << pass;
  }
  std::string ascii;
  ASSERT_TRUE(PlatformEncode(1252, u"plain text", ascii));
  EXPECT_EQ(ascii, "plain text");
}

TEST(CodePage, UnknownPageConvertsToNothing) {
  std::u16string wide = u"stale";
  std::string narrow = "stale";
  bool substitute = true;
  for (int cp : {12345, 10004, -1, 1200}) {
    EXPECT_FALSE(PlatformDecode(cp, "abc", wide)) << cp;
    EXPECT_TRUE(wide.empty()) << cp;
    EXPECT_FALSE(PlatformEncode(cp, u"abc", narrow, &substitute)) << cp;
    EXPECT_TRUE(narrow.empty()) << cp;
  }
}

TEST(CodePage, ResolvesPseudoPages) {
  EXPECT_EQ(PlatformResolveCodePage(0), 1252);
  EXPECT_EQ(PlatformResolveCodePage(1), 437);
  EXPECT_EQ(PlatformResolveCodePage(2), 10000);
  EXPECT_EQ(PlatformResolveCodePage(3), 1252);
  EXPECT_EQ(PlatformResolveCodePage(1251), 1251);
}

// Every byte of each single-byte page survives decoding and encoding unchanged,
// including the holes that decode to C1 controls.
TEST(CodePage, SingleBytePagesRoundTrip) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (int cp : {1250, 1251, 1252, 1254, 437, 10000}) {
    std::u16string wide;
    ASSERT_TRUE(PlatformDecode(cp, all, wide)) << cp;
    ASSERT_EQ(wide.size(), all.size()) << cp;
    std::string back;
    bool substitute = true;
    ASSERT_TRUE(PlatformEncode(cp, wide, back, &substitute)) << cp;
    EXPECT_EQ(back, all) << cp;
    EXPECT_FALSE(substitute) << cp;
  }
}

TEST(CodePage, CutDoubleByteSequenceDoesNotSwallowText) {
  std::u16string wide;
  ASSERT_TRUE(PlatformDecode(932, "a\x82", wide));
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(wide[0], u'a');
  ASSERT_TRUE(PlatformDecode(1361, "a\x88", wide));
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(wide[0], u'a');
}

}  // namespace
