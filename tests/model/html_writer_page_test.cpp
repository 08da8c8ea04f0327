// The page frame, the phases and the hooks of the page writer.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "html_writer_fixture.h"
#include "model/RVHTMLWriter.h"
#include "platform/RVError.h"

using namespace html_writer_test;

namespace {

// Text style 1 gets clWindowText so its span differs from style 0 only in weight, and F("bold")
// keeps the default #000000. "Hello " and "world" share a paragraph but not a span, because their
// styles differ. The empty item alone in its paragraph becomes a br inside a span. A non-empty
// body opens with a bare "\r\n" after the head.
TEST(HTMLWriterPage, WorkedExample) {
  Page p;
  p.Style.TextStyles[1].Color = clWindowText;  // style 1: style 0 made bold
  AddText(p.D(), "Hello ", 0);
  AddText(p.D(), "world", 1, At::SameLine);
  AddText(p.D(), "", 0);
  const std::string expected = kHead + "\r\n" + PTag() + Span() + "Hello </span>" +
                               Span(F("bold")) + "world</span></p>\r\n" + PTag() + Span() +
                               "<br></span></p>\r\n" + kEnd;
  EXPECT_EQ(p.Save(), expected);
}

// With no items the head and the end are written back to back, without the "\r\n" that a non-empty
// body starts with.
TEST(HTMLWriterPage, EmptyDocumentIsHeadAndEnd) {
  Page p;
  EXPECT_EQ(p.Save(), kHead + kEnd);
}

// No Style is assigned to the host, so the save returns false and the stream stays empty.
TEST(HTMLWriterPage, NoStyleSheetWritesNothing) {
  TRichDoc doc;
  AddText(doc.RVData(), "", 0);  // never reached: the save refuses first
  TRVOutputStream out;
  EXPECT_FALSE(doc.SaveHTMLToStreamEx(out, "", "", "", "", "", "", {rvsoInlineCSS}));
  EXPECT_TRUE(out.Data().empty());
}

// The second string argument is the title and is written without escaping; the fourth is extra CSS
// placed after the body rule. Charset 204 on text style 0 adds a meta line for Windows-1251.
// Margins go out as top, right, bottom, left, so 1, 2, 3, 4 give "2px 3px 4px 1px". The colour's
// low byte becomes the first hex pair, so 0x00FFFF is written #ffff00.
TEST(HTMLWriterPage, HeadFromArgumentsAndStyleSheet) {
  Page p;
  p.Style.TextStyles[0].Charset = 204;
  p.Doc.Color = 0x00FFFF;  // yellow
  p.Doc.LeftMargin = 1;
  p.Doc.TopMargin = 2;
  p.Doc.RightMargin = 3;
  p.Doc.BottomMargin = 4;
  TRVOutputStream out;
  ASSERT_TRUE(p.Doc.SaveHTMLToStreamEx(out, "", "My <title>", "", "p { color: red }", "", "",
                                       {rvsoInlineCSS}));
  EXPECT_EQ(out.Data(),
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
            "<html><head><title>My <title></title>\r\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Windows-1251\">\r\n"
            "<style type=\"text/css\"><!--\r\n"
            "body {\r\n"
            "  margin: 2px 3px 4px 1px;\r\n"
            "  background-color: #ffff00;\r\n"
            "}\r\n"
            "p { color: red }\r\n"
            "--></style>\r\n"
            "</head>\r\n"
            "<body>\r\n"
            "\r\n</body></html>\r\n");
}

// Each of charsets 0, 1 and 2 on text style 0 leaves the head without any meta element.
TEST(HTMLWriterPage, DefaultCharsetsWriteNoMeta) {
  for (int charset : {0, 1, 2}) {
    Page p;
    p.Style.TextStyles[0].Charset = static_cast<uint8_t>(charset);
    EXPECT_EQ(p.Save().find("<meta"), std::string::npos) << charset;
  }
}

// Each phase option writes just its own part: the head, the body or the end. With none of them the
// page is exactly the three parts joined.
TEST(HTMLWriterPage, PhasesSelectedByOptions) {
  Page p;
  AddText(p.D(), "x", 0);
  const std::string body = "\r\n" + PTag() + Span() + "x</span></p>\r\n";
  EXPECT_EQ(p.Save({rvsoInlineCSS, rvsoFirstOnly}), kHead);
  EXPECT_EQ(p.Save({rvsoInlineCSS, rvsoMiddleOnly}), body);
  EXPECT_EQ(p.Save({rvsoInlineCSS, rvsoLastOnly}), kEnd);
  EXPECT_EQ(p.Save({rvsoInlineCSS}), kHead + body + kEnd);
}

// With no inline CSS, styles become class rules in the head (the .rvts1 rule is checked). Text
// style 0 and paragraph style 0 get neither span nor class, while styles 1 get class=rvts1 and
// class=rvps1. Only the tail of the page is compared.
TEST(HTMLWriterPage, ClassModeLeavesThePlainDefaultStyleOutOfSpans) {
  Page p;
  AddText(p.D(), "a", 0);
  AddText(p.D(), "b", 1, At::SameLine);
  AddText(p.D(), "c", 0, At::NewPara, 1);
  const std::string page = p.Save({});
  EXPECT_NE(page.find(".rvts1\r\n{\r\n font-size: 10pt;\r\n"), std::string::npos);
  const std::string body =
      "<body>\r\n\r\n<p>a<span class=rvts1>b</span></p>\r\n"
      "<p class=rvps1>c</p>\r\n\r\n</body></html>\r\n";
  ASSERT_GE(page.size(), body.size());
  EXPECT_EQ(page.substr(page.size() - body.size()), body);
}

// An item that writes a marker and remembers the colour it was given.
class TProbeItem : public TRVRectItemInfo {
 public:
  explicit TProbeItem(TCustomRVData* RVData, bool AThrow = false)
      : TRVRectItemInfo(RVData), Throw(AThrow) {
    StyleNo = ItemStylePicture;
  }
  bool Throw;
  TColor SeenColor = 0;
  // With Throw set it throws before touching the stream. Otherwise it records the colour it was
  // handed and checks that inline-CSS saving passes UseCSS true and a bullet list.
  void SaveToHTML(TRVOutputStream& Stream, TCustomRVData*, int, const TRVRawByteString&,
                  const std::string&, const std::string&, int&, TColor CurrentFileColor,
                  TRVSaveOptions, bool UseCSS, TRVHTMLBullets* Bullets) override {
    if (Throw) throw ERichDocError("cannot create file");
    SeenColor = CurrentFileColor;
    EXPECT_TRUE(UseCSS);
    EXPECT_NE(Bullets, nullptr);
    Stream.WriteString("[probe]");
  }
};

// The probe shares a line with "before", and that span is already closed when the probe throws.
// The save returns false.
TEST(HTMLWriterPage, ExceptionStopsTheSave) {
  Page p;
  AddText(p.D(), "before", 0);
  auto probe = std::make_unique<TProbeItem>(p.D(), true);
  probe->SetSameAsPrev(true);
  p.D()->AddItemAsIs("", std::move(probe));
  AddText(p.D(), "after", 0);
  TRVOutputStream out;
  EXPECT_FALSE(p.Doc.SaveHTMLToStreamEx(out, "", "", "", "", "", "", {rvsoInlineCSS}));
  // What was written stays; nothing is closed and the end is not written.
  EXPECT_EQ(out.Data(), kHead + "\r\n" + PTag() + Span() + "before</span>");
}

// The style is Unicode with the Symbol font, and "abc" is three bytes, not a whole number of
// UTF-16 units. The save returns false before the end of the page is written.
TEST(HTMLWriterPage, OddSymbolUnicodeTextFailsTheSave) {
  Page p;
  const int sym = p.Style.AddTextStyle();
  p.Style.TextStyles[sym].FontName = "symbol";
  p.Style.TextStyles[sym].Unicode = true;
  AddText(p.D(), "abc", sym);
  TRVOutputStream out;
  EXPECT_FALSE(p.Doc.SaveHTMLToStreamEx(out, "", "", "", "", "", "", {rvsoInlineCSS}));
  EXPECT_EQ(out.Data().find("</body>"), std::string::npos);
}

// This calls the document-level save directly with file colour 0xFF00FF. The item in the yellow
// paragraph is handed the paragraph's background, the other item gets the file colour, and the
// current-colour out parameter ends at the file colour. The yellow paragraph's CSS gains a
// background entry between text-indent and padding.
TEST(HTMLWriterPage, ParagraphBackgroundIsTheCurrentFileColor) {
  Page p;
  TParaInfo& yellow = p.Style.ParaStyles.Add();
  yellow.Background.Color = 0x00FFFF;
  const int yellowNo = yellow.GetIndex();
  auto first = std::make_unique<TProbeItem>(p.D());
  first->ParaNo = yellowNo;
  TProbeItem* inYellow = first.get();
  p.D()->AddItemAsIs("", std::move(first));
  auto second = std::make_unique<TProbeItem>(p.D());
  TProbeItem* inPlain = second.get();
  p.D()->AddItemAsIs("", std::move(second));
  TColor current = 0;
  int imageSaveNo = 0;
  TRVOutputStream out;
  ASSERT_TRUE(p.D()->SaveHTMLToStreamEx(out, "", "", "", "", "", "", {rvsoInlineCSS}, 0xFF00FF,
                                        current, imageSaveNo, 0, 0, 0, 0, nullptr, nullptr));
  EXPECT_EQ(inYellow->SeenColor, 0x00FFFFu);
  EXPECT_EQ(inPlain->SeenColor, 0xFF00FFu);
  EXPECT_EQ(current, 0xFF00FFu);
  EXPECT_NE(out.Data().find(
                "<p style=\" text-align: left; text-indent: 0px; background: #ffff00; padding: "
                "0px 0px 0px 0px; margin: 0px 0px 0px 0px;\">[probe]</p>\r\n"),
            std::string::npos);
}

// A top document with every hook answered, to see where the writer puts the answers.
class THookedData : public TCustomRVData {
 public:
  TRVStyle Style;
  TRVStyle* GetRVStyle() override { return &Style; }
  TRVFlags GetFlags() const override { return {rvflRoot}; }
  std::string GetExtraHTMLCode(TRVHTMLSaveArea Area, bool CSSVersion) override {
    EXPECT_TRUE(CSSVersion);
    // Indexed by save area. The expected page shows [head] before </head>, class=x inside the body
    // tag, [body] right after it and [end] before </body>.
    static const char* const names[] = {"[head]", "class=x", "[body]", "[end]"};
    return names[Area];
  }
  // The page shows the start call gets a paragraph's first item and the end call the item after
  // its last, e.g. [end 2] after items 0 and 1.
  std::string GetParaHTMLCode(TCustomRVData*, int ItemNo, bool ParaStart, bool) override {
    return std::string(ParaStart ? "[start " : "[end ") + std::to_string(ItemNo) + "]";
  }
  bool SaveItemToFile(const std::string&, TCustomRVData*, int ItemNo, TRVSaveFormat SaveFormat,
                      bool, TRVRawByteString& OutStr) override {
    EXPECT_EQ(SaveFormat, rvsfHTML);
    // Only item 1 is taken over: its "<b>own</b>" replaces the text "b" unescaped. Returning false
    // leaves every other item to the writer.
    if (ItemNo != 1) return false;
    OutStr = "<b>own</b>";
    return true;
  }
  std::string GetURL(int id) override { return "http://x/" + std::to_string(id); }
};

// With no host around the document, margins come out as 0px and, with clNone as file colour, no
// background-color line is written. "a<" is escaped, and the link text becomes an a element
// carrying the style instead of a span.
TEST(HTMLWriterPage, HooksOfTheTopDocument) {
  THookedData d;
  AddText(&d, "a<", 0);
  AddText(&d, "b", 0, At::SameLine);
  AddText(&d, "c", 4);  // link style
  d.GetItem(2)->JumpIndex = 2;
  d.FirstJumpNo = 5;
  TColor current = clNone;
  int imageSaveNo = 0;
  TRVOutputStream out;
  ASSERT_TRUE(d.SaveHTMLToStreamEx(out, "", "", "", "", "", "", {rvsoInlineCSS}, clNone, current,
                                   imageSaveNo, 0, 0, 0, 0, nullptr, nullptr));
  const std::string link = F("normal", "#008000", "underline");
  EXPECT_EQ(out.Data(),
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
            "<html><head><title></title>\r\n"
            "<style type=\"text/css\"><!--\r\n"
            "body {\r\n"
            "  margin: 0px 0px 0px 0px;\r\n"
            "}\r\n"
            "--></style>\r\n"
            "[head]</head>\r\n"
            "<body class=x>\r\n"
            "[body]\r\n"
            "[start 0]" +
                PTag() + Span() + "a&lt;<b>own</b></span></p>\r\n[end 2][start 2]" + PTag() +
                "<a style=\"" + link + "\" href=\"http://x/7\">c</a></p>\r\n[end 3]\r\n[end]" +
                "</body></html>\r\n");
}

TEST(HTMLWriterPage, AttributeBuilders) {
  Page p;
  AddText(p.D(), "x", 0);
  TCustomRVItemInfo* item = p.D()->GetItem(0);
  const TRVSaveOptions inl{rvsoInlineCSS};
  EXPECT_EQ(GetTextStyleAttribute(p.D(), 0, inl), "style=\"" + F() + "\"");
  EXPECT_EQ(GetTextStyleAttribute(p.D(), 3, {}), "class=rvts3");
  EXPECT_EQ(GetParaStyleAttribute(p.D(), item, false, inl), "style=\"" + kP + "\"");
  // Passing true drops text-indent and writes margin-top, margin-right and margin-bottom
  // separately, leaving the left margin out.
  EXPECT_EQ(GetParaStyleAttribute(p.D(), item, true, inl),
            "style=\" text-align: left; padding: 0px 0px 0px 0px; margin-top: 0px; "
            "margin-right: 0px; margin-bottom: 0px;\"");
  // Class mode: paragraph style 0 has no class unless asked for.
  EXPECT_EQ(GetParaStyleAttribute(p.D(), item, false, {}), "");
  EXPECT_EQ(GetParaStyleAttribute(p.D(), item, false, {rvsoNoDefCSSStyle}), "class=rvps0");
  item->SetPageBreakBefore(true);
  // A page break adds an inline style even where the paragraph has no class; with paragraph style
  // 1 it sits next to the class.
  EXPECT_EQ(GetParaStyleAttribute(p.D(), item, false, {}), "style=\"page-break-before: always;\"");
  item->ParaNo = 1;
  EXPECT_EQ(GetParaStyleAttribute(p.D(), item, false, {}),
            "class=rvps1 style=\"page-break-before: always;\"");
  EXPECT_EQ(GetParaCSS(p.D(), item, false, {}), "page-break-before: always;");
}

}  // namespace
