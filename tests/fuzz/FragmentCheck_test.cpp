// The fuzz target's fragment checker: the writer's own markup passes, anything a document
// could smuggle in is caught. A checker that passes everything would make the fuzzer blind.
#include "FragmentCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(FragmentCheck, AcceptsTheWritersMarkup) {
  const char* const fragments[] = {
      "\r\n<p style=\"text-align: left; text-indent: 0px;\"><span style=\" font-size: 10pt;"
      " font-family: 'Arial'; color: #000000;\">a&amp;b&nbsp; c&lt;&#8364;&gt;</span></p>\r\n",
      "<span style=\"font-family: 'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial';\">"
      "&alpha;</span>",
      "<span style=\"font-family: 'It\\'s';\">x</span>",
      "<span style=\"font-family: 'Angsana New (Thai)';\">x</span>",
      "<table width=\"50%\" border=1 cellpadding=1 cellspacing=2 style=\"{border-width : 0px}\">"
      "\r\n<tr valign=top>\r\n<td colspan=2 width=\"50%\" style=\"{border-color : #000000 #ffffff"
      " #ffffff #000000; border-style: solid;}\"><br>\r\n</td>\r\n</tr>\r\n</table>",
      "<hr noshade size=1 style=\"{color : #ff0000}\">",
      "a\tb\fc\r\nd",  // HTML whitespace
      "<img width=10 height=20 alt=\"\" title=\"a 'b'\" src=\"1.jpg\">",
      "<a href=\"http://x/?a=1&b=2\" title=\"t\">x</a><a name=RichViewCheckpoint0></a>",
      "<table border=1 style=\"{border-width : 0px}\" style=\"{border-collapse: collapse;}\">",
      "<ol type=a style=\"text-indent: -24px; margin-left: 48px; list-style-position: outside;\">"
      "<li value=3 style=\"{ margin-left: 0 }\">x</li></ol><ul><li>y<br /></li></ul>",
  };
  for (const char* html : fragments) EXPECT_EQ(CheckFragment(html), "") << html;
}

TEST(FragmentCheck, CollectsPictureSources) {
  std::set<std::string> sources;
  EXPECT_EQ(CheckFragment("<img alt=\"\" src=\"2.jpg\"><img src=\"10.jpg\">", &sources), "");
  EXPECT_EQ(sources, (std::set<std::string>{"10.jpg", "2.jpg"}));
}

TEST(FragmentCheck, RejectsWhatADocumentCouldInject) {
  const char* const fragments[] = {
      // A font name's quote ends the attribute, or its apostrophe the CSS string.
      "<span style=\" font-family: 'Arial\" onmouseover=\"alert(1)';\">x</span>",
      "<span style=\" font-family: 'Ar'ial';\">x</span>",
      "<span style=\" font-family: 'x'; color: red; font-family: '';\">x</span>",
      // References decode before the CSS is read.
      "<span style=\" font-family: 'x&#39;; color: red; a: &#39;';\">x</span>",
      "<span style=\" font-family: 'x&apos;; background: url(j:x); &apos;';\">x</span>",
      "<span style=\"color: expression(alert(1));\">x</span>",
      "<span style=\"behavior: x;\">x</span>",
      "<span style=\"color: red; color: blue;\">x</span>",
      "<span style=\"color: 'red';\">x</span>",
      "<span style=\"color: red /* x */;\">x</span>",
      "<p style=\"a\">x</p>",
      // Elements, comments and attributes of the text.
      "a <!-- b",
      "<script>alert(1)</script>",
      "<p onclick=x>",
      "<td colspan=2 colspan=3>",
      "<span style=\"color: red;\" style=\"color: blue;\">x</span>",
      "<span title=\"a>x</span>",
      "<br/ onload=x>",
      "<img src=x onerror=alert(1)>",
      // Text that is not escaped, and control characters.
      "a & b",
      "a &amp b",
      "x\x07y",
      "x\x1b[1my",
      // Pictures that are not the ones saved beside the page.
      "<img src=\"/etc/passwd.jpg\">",
      "<img src=\"../1.jpg\">",
      "<img src=\"1.png\">",
  };
  for (const char* html : fragments) EXPECT_NE(CheckFragment(html), "") << html;
}

TEST(FragmentCheck, DecodesReferencesAsABrowserDoes) {
  EXPECT_EQ(DecodeAttributeValue("a&quot;b&#39c&#x27;d&amp;e&lt;&gt;&apos;&nbsp;"),
            "a\"b'c'd&e<>'&nbsp;");
  EXPECT_EQ(DecodeAttributeValue("&#8364;&#0;&"), "\xE2\x82\xAC\xEF\xBF\xBD&");
}

}  // namespace
