// Cutting the body's content out of the page, and the bytes printed for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "converter/FragmentCutter.h"
#include "platform/Platform.h"

namespace {

using namespace std::string_literals;

struct FragmentCase {
  const char* name;
  std::string page;
  bool found;
  std::string content;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FragmentCase& c, std::ostream* os) {
  *os << c.name;
}

class ExtractTest : public testing::TestWithParam<FragmentCase> {};

TEST_P(ExtractTest, CutsBody) {
  const FragmentCase& c = GetParam();
  TMemoryStream stream(c.page);
  stream.SetPosition(static_cast<int64_t>(c.page.size()));  // read from 0 regardless
  std::string result = "stale";
  EXPECT_EQ(ExtractElementContent(stream, "body", result), c.found);
  EXPECT_EQ(result, c.content);
}

// The page written piece by piece through the cutter prints what cutting the whole page
// prints: the content up to its first zero byte, then a newline. Pieces of one byte
// split every tag; larger ones split the end tag and the held-back tail in other places.
TEST_P(ExtractTest, CutsBodyWhileWritten) {
  const FragmentCase& c = GetParam();
  const std::string printed = std::string(c.content.c_str()) + "\n";
  for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, c.page.size() + 1}) {
    TRVStringSink out;
    TElementContentCutter cutter("body", out);
    for (size_t at = 0; at < c.page.size(); at += piece)
      cutter.Write(c.page.data() + at, std::min(piece, c.page.size() - at));
    cutter.Finish();
    EXPECT_EQ(out.Bytes, printed) << "pieces of " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fragment, ExtractTest,
    testing::Values(
        FragmentCase{"Simple", "<html><body>\r\nHello\r\n</body></html>", true, "\r\nHello\r\n"},
        FragmentCase{"Attributes", "<body class=x><p>a</p></body>", true, "<p>a</p>"},
        FragmentCase{"AttributeWithGreaterThanLater", "<body\nstyle=\"a\"><b>x</b></body>", true,
                     "<b>x</b>"},
        FragmentCase{"Nested", "<body>a<body x>b</body>c</body>d", true, "a<body x>b</body>c"},
        FragmentCase{"NoStartTag", "<html><p>x</p></html>", false, ""},
        FragmentCase{"EmptyPage", "", false, ""},
        FragmentCase{"CutShort", "<body>abcdefghij", true, "abcd"},
        FragmentCase{"CutShortTooSmall", "<body>abc", true, ""},
        FragmentCase{"EmptyBody", "<body></body>", true, ""},
        FragmentCase{"OtherCaseIgnored", "<BODY>x</BODY><body>y</body>", true, "y"},
        FragmentCase{"SelfClosingIgnored", "<body/><body>y</body>", true, "y"},
        FragmentCase{"LongerNameIgnored", "<bodyx>q</bodyx><body>y</body>", true, "y"},
        FragmentCase{"EndTagWithSpace", "<body>y</body >z", true, "y"},
        FragmentCase{"TextAfterEndIgnored", "<body>y</body><body>z</body>", true, "y"},
        FragmentCase{"ZeroBytesKept", "<body>a\0b</body>"s, true, "a\0b"s},
        FragmentCase{"StartTagNeverClosed", "<body", false, ""},
        FragmentCase{"TextLikeTags", "<body>a<bodyx>b</bodyx>c</bodyd>e<\n</body>", true,
                     "a<bodyx>b</bodyx>c</bodyd>e<\n"},
        FragmentCase{"StartTagAcrossLines", "<p>\r\n<body\r\n  class=a\r\n>x</body>", true, "x"},
        FragmentCase{"ZeroByteBeforeEnd", "<body>a\0bcdefgh</body>"s, true, "a\0bcdefgh"s},
        FragmentCase{"CutShortAfterLessThan", "<body>a<", true, ""},
        FragmentCase{"CutShortInsideEndTag", "<body>abcdefg</bo", true, "abcde"},
        FragmentCase{"CutShortZeroInDroppedTail", "<body>abcdefg\0"s, true, "ab"}),
    [](const testing::TestParamInfo<FragmentCase>& p) { return std::string(p.param.name); });

TEST(Fragment, PrintedUpToZeroByteThenNewline) {
  EXPECT_EQ(FragmentOutputText(""), "\n");
  EXPECT_EQ(FragmentOutputText("a\0b"s), "a\n");
  // Through standard output's text mode the writer's CR LF becomes CR CR LF.
  EXPECT_EQ(PlatformTextModeOut(FragmentOutputText("\r\nHello\r\n")), "\r\r\nHello\r\r\n\r\n");
}

// Text mode over pieces larger than its block, with line feeds on both sides of the
// block boundary and at the very start and end.
TEST(Fragment, TextModeAcrossBlocks) {
  std::string bytes(70000, 'a');
  bytes[0] = bytes[65535] = bytes[65536] = bytes[69999] = '\n';
  std::string expected = "\r\n" + std::string(65534, 'a') + "\r\n\r\n" +
                         std::string(69999 - 65537, 'a') + "\r\n";
  EXPECT_EQ(PlatformTextModeOut(bytes), expected);
}

}  // namespace
