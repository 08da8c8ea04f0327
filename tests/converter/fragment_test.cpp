// Cutting the body's content out of the page, and the bytes printed for it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "converter/Unit1.h"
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
        FragmentCase{"StartTagNeverClosed", "<body", false, ""}),
    [](const testing::TestParamInfo<FragmentCase>& info) { return std::string(info.param.name); });

TEST(Fragment, PrintedUpToZeroByteThenNewline) {
  EXPECT_EQ(FragmentOutputText(""), "\n");
  EXPECT_EQ(FragmentOutputText("a\0b"s), "a\n");
  // Through standard output's text mode the writer's CR LF becomes CR CR LF.
  EXPECT_EQ(PlatformTextModeOut(FragmentOutputText("\r\nHello\r\n")), "\r\r\nHello\r\r\n\r\n");
}

}  // namespace
