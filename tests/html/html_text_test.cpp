#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/RVHTMLText.h"
#include "platform/RVError.h"

namespace {

// Raw UTF-16LE bytes of a UTF-16 string, as a Unicode text item stores them.
std::string Raw(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

struct Case {
  std::string in;
  std::string out;
};

const std::vector<Case>& MakeHTMLStrCases() {
  static const std::vector<Case> cases = {
      {"", ""},
      {"a<b & c>d", "a&lt;b &amp; c&gt;d"},
      {"a   b", "a&nbsp;&nbsp; b"},
      {"a  b", "a&nbsp; b"},
      {" ", " "},
      {" x ", " x "},
      {"    ", "&nbsp;&nbsp;&nbsp; "},
      {"&amp;", "&amp;amp;"},
      {"&&", "&amp;&amp;"},
      {"\"it's\"\t\xE9", "\"it's\"\t\xE9"},
      // Controls that HTML text may not hold are dropped before the spaces are counted;
      // TAB, LF, FF and CR stay, and so do bytes from 128 (characters of the code page).
      {"a\x01\x07\x08\x1B\x7F"
       "b",
       "ab"},
      {std::string("a\0b", 3), "ab"},
      {"a \x07 b", "a&nbsp; b"},
      {"\t\n\f\r\x80\x9F", "\t\n\f\r\x80\x9F"},
      {"<<>>", "&lt;&lt;&gt;&gt;"},
      {"x  <  y", "x&nbsp; &lt;&nbsp; y"},
  };
  return cases;
}

TEST(MakeHTMLStr, EscapesMarkupAndSpaceRuns) {
  for (const Case& c : MakeHTMLStrCases()) EXPECT_EQ(RV_MakeHTMLStr(c.in, false), c.out) << c.in;
}

// Long text is scanned in blocks: each case inside ordinary text, at every place within
// a block and across the end of one, gives the same as alone.
TEST(MakeHTMLStr, SameAtEveryPlaceInLongText) {
  for (const Case& c : MakeHTMLStrCases()) {
    for (size_t before = 0; before < 40; ++before) {
      for (size_t after : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}}) {
        const std::string head(before, 'h'), tail(after, 't');
        EXPECT_EQ(RV_MakeHTMLStr(head + c.in + tail, false), head + c.out + tail)
            << c.in << " after " << before << " before " << after;
      }
    }
  }
}

TEST(MakeHTMLStr, HTMLCodeIsUnchanged) {
  EXPECT_EQ(RV_MakeHTMLStr("a<b & c>d  e", true), "a<b & c>d  e");
}

TEST(MakeHTMLStr, AppendingFormsAddAfterWhatIsThere) {
  // Runs of spaces counted across dropped controls at either end, and a run at the end.
  std::string out = "<p>";
  RV_AppendHTMLStr(out, "   x  ", false);
  EXPECT_EQ(out, "<p>&nbsp;&nbsp; x&nbsp; ");
  RV_AppendHTMLStr(out, "<b>", true);
  EXPECT_EQ(out, "<p>&nbsp;&nbsp; x&nbsp; <b>");
  std::string wide = "<p>";
  RVU_AppendHTMLEncodedUnicode(wide, Raw(u" ā "), false);
  EXPECT_EQ(wide, "<p>&nbsp;&#257;&nbsp;");
}

TEST(ReplaceStr, RepeatsFromStartIncludingNewOccurrences) {
  struct R {
    std::string s, pattern, replacement, out;
  };
  const std::vector<R> cases = {
      {"a   b", "  ", "&nbsp; ", "a&nbsp;&nbsp; b"},
      {"    ", "  ", "&nbsp; ", "&nbsp;&nbsp;&nbsp; "},
      {"a>b>", ">", "&gt;", "a&gt;b&gt;"},
      {"abc", "x", "y", "abc"},
      {"", "a", "b", ""},
      // "aab" -> "ab" (first "ab" at 1) -> "b": replacements cascade leftwards.
      {"aab", "ab", "b", "b"},
      // "abab" with "ab" -> "c": "cab" -> "cc".
      {"abab", "ab", "c", "cc"},
      // "aaa" with "aa" -> "ba": "baa" -> "bba".
      {"aaa", "aa", "ba", "bba"},
  };
  for (const R& c : cases) {
    std::string s = c.s;
    RV_ReplaceStr(s, c.pattern, c.replacement);
    EXPECT_EQ(s, c.out) << c.s << " / " << c.pattern;
  }
}

TEST(ReplaceStr, ReplacementContainingPatternEndsAfterOnePass) {
  std::string s = "a&b&";
  RV_ReplaceStr(s, "&", "&amp;");
  EXPECT_EQ(s, "a&amp;b&amp;");
  std::string t = "abc";
  RV_ReplaceStr(t, "", "x");
  EXPECT_EQ(t, "abc");
}

TEST(ReplaceStr, LongRunStaysFast) {
  std::string s(200000, ' ');
  RV_ReplaceStr(s, "  ", "&nbsp; ");
  std::string expected;
  for (int i = 0; i < 199999; ++i) expected += "&nbsp;";
  expected += ' ';
  EXPECT_EQ(s, expected);
}

TEST(GetHTMLEncodedUnicode, SpacesEntitiesAndReferences) {
  const std::vector<std::pair<std::u16string, std::string>> cases = {
      {u"", ""},
      {u" ", "&nbsp;"},
      {u"a   b", "a &nbsp; b"},
      {u"a  b", "a &nbsp;b"},
      {u" a", "&nbsp;a"},
      {u"a ", "a&nbsp;"},
      {u"a b", "a b"},
      {u"a<b & c>d", "a&lt;b &amp; c&gt;d"},
      {u"\u00E9", "&#233;"},
      {u"\u00A0", "&nbsp;"},
      {u"\U0001F600", "&#55357;&#56832;"},
      {u"\u044F\u0436", "&#1103;&#1078;"},
      // A no-break space keeps the flag: a space after a leading one is still "&nbsp;".
      {u"\u00A0 x", "&nbsp;&nbsp;x"},
      // After a space the flag is set, so a no-break space between keeps it set.
      {u"a \u00A0 b", "a &nbsp;&nbsp;b"},
      {u"\"'\t", "\"'\t"},
      // C0 controls but TAB, LF, FF and CR, DEL and the C1 controls are dropped first.
      {u"a\u0001\u0007\u001B\u007F\u0080\u009F"
       u"b",
       "ab"},
      {u"a \u0008", "a&nbsp;"},
      {u"\t\n\f\r\u00A1", "\t\n\f\r&#161;"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(RVU_GetHTMLEncodedUnicode(Raw(in), false), out);
    // Text already decoded to UTF-16 gives the same.
    std::string fromWide;
    RVU_AppendHTMLEncodedUnicode(fromWide, std::u16string_view(in), false);
    EXPECT_EQ(fromWide, out);
  }
}

TEST(GetHTMLEncodedUnicode, LongText) {
  // Far more output than any working buffer: nothing lost or doubled where it goes over,
  // and the last space is still known as the last one across dropped controls.
  std::u16string in;
  std::string out;
  for (int i = 0; i < 500; ++i) {
    in += u"\u00E9 <";
    out += "&#233; &lt;";
  }
  in += u"x \u0001\u0085";
  out += "x&nbsp;";
  EXPECT_EQ(RVU_GetHTMLEncodedUnicode(Raw(in), false), out);
}

TEST(GetHTMLEncodedUnicode, HTMLCodeAndOddLength) {
  EXPECT_EQ(RVU_GetHTMLEncodedUnicode(Raw(u"<b> x\u00E9"), true), "<b> x&#233;");
  // The odd last byte is ignored.
  EXPECT_EQ(RVU_GetHTMLEncodedUnicode(Raw(u"ab") + "c", false), "ab");
}

TEST(SymbolFont, TableEntries) {
  const std::vector<std::pair<int, std::string>> cases = {
      {31, ""},         {32, " "},        {33, "!"},        {34, "&forall;"},  {36, "&exist;"},
      {38, "&amp;"},    {39, "?"},        {60, "&lt;"},     {62, "&gt;"},      {64, "&cong;"},
      {65, "&Alpha;"},  {74, "&#977;"},   {86, "&sigmaf;"}, {90, "&Zeta;"},    {92, "&there4;"},
      {94, "&perp;"},   {96, "-"},        {97, "&alpha;"},  {102, "&#981;"},   {118, "&#982;"},
      {122, "&zeta;"},  {123, "{"},       {126, "~"},       {127, ""},         {150, ""},
      {160, ""},        {161, "&#978;"},  {176, "\xB0"},    {188, "&hellip;"}, {189, "|"},
      {190, "-"},       {210, "&reg;"},   {226, "&reg;"},   {232, "\\"},       {240, "&euro;"},
      {243, "&#8992;"}, {245, "&#8993;"}, {253, "}"},       {254, "/"},        {255, ""},
  };
  for (const auto& [b, out] : cases) {
    EXPECT_EQ(RV_GetHTMLSymbolEntity(b), out) << b;
    EXPECT_EQ(RV_MakeHTMLSymbolStr(std::string(1, static_cast<char>(b))), out) << b;
  }
}

TEST(SymbolFont, StringsAndUnicode) {
  EXPECT_EQ(RV_MakeHTMLSymbolStr("abc\x01\xFF"), "&alpha;&beta;&chi;");
  // Markup characters of Symbol text stay text.
  EXPECT_EQ(RV_MakeHTMLSymbolStr("<!-- &"), "&lt;!-- &amp;");
  EXPECT_EQ(RV_MakeHTMLSymbolStrRaw(Raw(u"\uF03C/a\uF03E")), "&lt;/&alpha;&gt;");
  // Private-use code points map onto byte values; others go through the table directly.
  EXPECT_EQ(RV_MakeHTMLSymbolStrRaw(Raw(u"\uF061a\uF0E2\u0396\uF01F")), "&alpha;&alpha;&reg;");
  EXPECT_EQ(RV_MakeHTMLSymbolStrRaw(""), "");
  try {
    RV_MakeHTMLSymbolStrRaw("abc");
    FAIL() << "no exception for an odd length";
  } catch (const ERichDocError& e) {
    EXPECT_STREQ(e.what(), "Can't perform Unicode operation");
  }
}

TEST(CharSet2HTMLLang, Table) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, ""},
      {1, ""},
      {2, ""},
      {77, ""},
      {128, "shift_jis"},
      {129, "EUC-KR"},
      {130, "CP1361"},
      {134, "gb2312"},
      {136, "big5"},
      {161, "Windows-1253"},
      {162, "Windows-1254"},
      {163, "Windows-1258"},
      {177, "Windows-1255"},
      {178, "Windows-1256"},
      {186, "Windows-1257"},
      {204, "Windows-1251"},
      {222, "Windows-874"},
      {238, "Windows-1250"},
      {255, "ascii"},
  };
  for (const auto& [cs, name] : cases) EXPECT_EQ(RV_CharSet2HTMLLang(cs), name) << cs;
}

TEST(GetHintStr, TitleAttribute) {
  EXPECT_EQ(RV_GetHintStr(rvsfHTML, ""), "");
  EXPECT_EQ(RV_GetHintStr(rvsfHTML, "Go"), "title=\"Go\"");
  EXPECT_EQ(RV_GetHintStr(rvsfHTML, "say \"hi\" & <b>"), "title=\"say 'hi' &amp; &lt;b&gt;\"");
  EXPECT_EQ(RV_GetHintStr(rvsfHTML, "\"><script>\x07"), "title=\"'&gt;&lt;script&gt;\"");
}

TEST(AttributeValue, EscapesWhatCouldEndOrDecodeIt) {
  const std::vector<Case> cases = {
      {"", ""},
      {"Plain name_1.jpg", "Plain name_1.jpg"},
      {"a\"b", "a&quot;b"},
      {"\" onload=\"x", "&quot; onload=&quot;x"},
      {"&quot;", "&amp;quot;"},
      {"<img>", "&lt;img&gt;"},
      {"it's", "it's"},
      {"a\x01\x1Fz\x7F\xE9", "az\xE9"},
  };
  for (const Case& c : cases) EXPECT_EQ(RV_MakeHTMLAttrStr(c.in), c.out) << c.in;
}

TEST(AttributeValue, TextOfAnotherCodePageAsReferences) {
  struct CPCase {
    int codePage;
    std::string in, out;
  };
  const std::vector<CPCase> cases = {
      // 1252 (and 0, the system's default, which is 1252) keep their bytes.
      {1252, "caf\xE9 & \"x\"\x01", "caf\xE9 &amp; &quot;x&quot;"},
      {0, "caf\xE9", "caf\xE9"},
      // 1251: CF E0 are U+041F U+0430; the escapes stay; undefined 98 is a C1 control.
      {1251, "\xCF<\xE0>\x98&", "&#1055;&lt;&#1072;&gt;&amp;"},
      // Double-byte text: 82 A0 is U+3042 in 932.
      {932, "a\x82\xA0", "a&#12354;"},
      // A code page the platform does not know keeps the bytes.
      {12345, "\xCF\"", "\xCF&quot;"},
  };
  for (const CPCase& c : cases)
    EXPECT_EQ(RV_MakeHTMLAttrStr(c.in, c.codePage), c.out) << c.codePage << " " << c.in;
  EXPECT_EQ(RV_GetHintStr(rvsfHTML, "\xCF \"\xE0\"", 1251), "title=\"&#1055; '&#1072;'\"");
}

TEST(CSSString, TextOfAnotherCodePageAsEscapes) {
  struct CPCase {
    int codePage;
    std::string in, out;
  };
  const std::vector<CPCase> cases = {
      {1252, "Caf\xE9 'x'", "Caf\xE9 \\27 x\\27 "},
      // 1251: C0 F0 are U+0410 U+0440; the escapes of ASCII stay; undefined 98 is dropped.
      {1251, "\xC0\xF0\x98'&", "\\410 \\440 \\27 \\26 "},
      {932, "\x82\xA0", "\\3042 "},
  };
  for (const CPCase& c : cases)
    EXPECT_EQ(RV_MakeCSSStringChars(c.in, c.codePage), c.out) << c.codePage << " " << c.in;
}

TEST(CSSString, EscapesWhatCouldEndTheStringOrTheAttribute) {
  const std::vector<Case> cases = {
      // Names without such characters keep their bytes, high bytes included.
      {"Times New Roman", "Times New Roman"},
      {"Caf\xE9 (Sans) 2;{x}", "Caf\xE9 (Sans) 2;{x}"},
      {"Segoe \"UI\" Emoji", "Segoe \\22 UI\\22  Emoji"},
      {"Arial\" onmouseover=\"alert(1)", "Arial\\22  onmouseover=\\22 alert(1)"},
      {"O'Neil", "O\\27 Neil"},
      {"a\\b", "a\\5c b"},
      {"&#39;", "\\26 #39;"},
      {"</style><script>", "\\3c /style\\3e \\3c script\\3e "},
      {"line\nfeed\x01\x7F", "line\\a feed\\1 \\7f "},
  };
  for (const Case& c : cases) EXPECT_EQ(RV_MakeCSSStringChars(c.in), c.out) << c.in;
}

TEST(AttributeHelpers, HTMLAndXHTML) {
  const TRVSaveOptions html{rvsoInlineCSS};
  const TRVSaveOptions xhtml{rvsoInlineCSS, rvsoXHTML};
  EXPECT_EQ(RV_HTMLGetEndingSlash(html), "");
  EXPECT_EQ(RV_HTMLGetEndingSlash(xhtml), " /");
  EXPECT_EQ(RV_HTMLGetNoValueAttribute("noshade", html), "noshade");
  EXPECT_EQ(RV_HTMLGetNoValueAttribute("noshade", xhtml), "noshade=\"noshade\"");
  EXPECT_EQ(RV_HTMLGetIntAttrVal(-3, html), "-3");
  EXPECT_EQ(RV_HTMLGetIntAttrVal(12, xhtml), "\"12\"");
  EXPECT_EQ(RV_HTMLGetStrAttrVal("rvts1", html), "rvts1");
  EXPECT_EQ(RV_HTMLGetStrAttrVal("rvts1", xhtml), "\"rvts1\"");
  EXPECT_EQ(RV_HTMLGetStrAttrVal("\"x\"", xhtml), "\"x\"");
  EXPECT_EQ(RV_HTMLGetStrAttrVal("\"", xhtml), "\"\"\"");
}

TEST(GetHTMLPath, BackslashesBecomeSlashes) {
  EXPECT_EQ(RV_GetHTMLPath("img\\sub\\1.jpg", TRVSaveOptions{rvsoInlineCSS}, 1252),
            "img/sub/1.jpg");
  EXPECT_EQ(RV_GetHTMLPath("\xE9\\1.jpg", TRVSaveOptions{rvsoUTF8}, 1252), "\xC3\xA9/1.jpg");
}

}  // namespace
