// Paragraphs, line breaks, spans, hyperlinks, checkpoints, tabs and other items in the
// body of a page.
#include <gtest/gtest.h>

#include <string>

#include "html_writer_fixture.h"
#include "model/RVHTMLWriter.h"

using namespace html_writer_test;

namespace {

// Expected inline CSS of the default styles 1 and 4: bold blue, and underlined green.
const std::string kBold = F("bold", "#0000ff");                 // text style 1
const std::string kLink = F("normal", "#008000", "underline");  // text style 4

// Each NewLine item closes the current span, writes "\r\n<br>" and opens a new span in the same
// paragraph. The empty middle item still writes its own br because it ends its line.
TEST(HTMLWriterRuns, LineBreaksCloseTheSpanAndKeepTheParagraph) {
  Page p;
  AddText(p.D(), "a", 0);
  AddText(p.D(), "", 0, At::NewLine);
  AddText(p.D(), "b", 0, At::NewLine);
  EXPECT_EQ(p.Body(), "\r\n" + PTag() + Span() + "a</span>\r\n<br>" + Span() +
                          "<br></span>\r\n<br>" + Span() + "b</span></p>\r\n");
}

TEST(HTMLWriterRuns, EmptyTextItems) {
  Page p;
  AddText(p.D(), "", 0);  // alone in its paragraph: a line break
  AddText(p.D(), "", 0);  // followed in its line by another item: nothing
  AddText(p.D(), "x", 1, At::SameLine);
  AddText(p.D(), "", 0);  // the last item: a line break
  EXPECT_EQ(p.Body(), "\r\n" + PTag() + Span() + "<br></span></p>\r\n" + PTag() + Span() +
                          "</span>" + Span(kBold) + "x</span></p>\r\n" + PTag() + Span() +
                          "<br></span></p>\r\n");
}

// Neighbours share a span only for one non-link style in one line. "a" and "b" share, each link
// item gets its own span, and "e" opens a fresh one. "f" has the same style but a new paragraph.
TEST(HTMLWriterRuns, SpansShareOnlyForOneNonLinkStyleInOneLine) {
  Page p;
  AddText(p.D(), "a", 0);
  AddText(p.D(), "b", 0, At::SameLine);
  AddText(p.D(), "c", 4, At::SameLine);
  AddText(p.D(), "d", 4, At::SameLine);
  AddText(p.D(), "e", 0, At::SameLine);
  AddText(p.D(), "f", 0);  // same style, next paragraph
  EXPECT_EQ(p.Body(), "\r\n" + PTag() + Span() + "ab</span>" + Span(kLink) + "c</span>" +
                          Span(kLink) + "d</span>" + Span() + "e</span></p>\r\n" + PTag() + Span() +
                          "f</span></p>\r\n");
}

TEST(HTMLWriterRuns, HintsMakeTitles) {
  Page p;
  AddText(p.D(), "x", 0);
  p.D()->GetItem(0)->Hint = "say \"hi\"";
  AddText(p.D(), "y", 0, At::SameLine);
  AddText(p.D(), "link", 4, At::SameLine);
  p.D()->GetItem(2)->Hint = "Tip & <text>";
  AddText(p.D(), "z", 0, At::SameLine);
  // A plain run gets a title span inside its style span; a link run with a hint becomes
  // an a element with the run's style, an empty target and the title.
  EXPECT_EQ(p.Body(), "\r\n" + PTag() + Span() + "<span title=\"say 'hi'\">x</span>y</span>" +
                          "<a style=\"" + kLink + "\" href=\"\" title=\"Tip &amp; &lt;text&gt;\">link</a>" +
                          Span() + "z</span></p>\r\n");
}

// In 8-bit text the spaces of "a   b" become "&nbsp;&nbsp; ", but in Unicode text " &nbsp; ", and
// a trailing space becomes &nbsp;. Each non-ASCII UTF-16 unit is a decimal reference, so the
// surrogate pair gives two. The Symbol run maps a and b to Greek entities, drops the byte 0xFF and
// lists Unicode fonts in its CSS. rvteoHTMLCode text is copied verbatim.
TEST(HTMLWriterRuns, EscapingUnicodeAndSymbolText) {
  Page p;
  TFontInfo& uni = p.Style.TextStyles.Add();
  uni.Unicode = true;
  const int uniNo = uni.GetIndex();
  TFontInfo& sym = p.Style.TextStyles.Add();
  sym.FontName = "Symbol";
  const int symNo = sym.GetIndex();
  TFontInfo& html = p.Style.TextStyles.Add();
  html.Options.Include(rvteoHTMLCode);
  const int htmlNo = html.GetIndex();
  AddText(p.D(), "a   b <&>", 0);
  AddText(p.D(), Raw(u"a   b \u00E9\U0001F600 "), uniNo);
  AddText(p.D(), "ab&\xFF", symNo);
  AddText(p.D(), "<i>x</i>  y", htmlNo);
  const std::string symCss =
      " font-size: 10pt; font-family: 'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial'; "
      "font-style: normal; font-weight: normal; color: #000000; background-color: transparent; "
      "text-decoration: none;";
  EXPECT_EQ(p.Body(), "\r\n" + PTag() + Span() + "a&nbsp;&nbsp; b &lt;&amp;&gt;</span></p>\r\n" +
                          PTag() + Span() +
                          "a &nbsp; b &#233;&#55357;&#56832;&nbsp;</span></p>\r\n" + PTag() +
                          Span(symCss) + "&alpha;&beta;&amp;</span></p>\r\n" + PTag() + Span() +
                          "<i>x</i>  y</span></p>\r\n");
}

// rvteoRTFCode alone writes neither text nor span, leaving an empty paragraph. With rvteoHTMLCode
// as well, the text is written raw inside a span.
TEST(HTMLWriterRuns, RTFOnlyTextIsLeftOut) {
  Page p;
  TFontInfo& rtf = p.Style.TextStyles.Add();
  rtf.Options.Include(rvteoRTFCode);
  TFontInfo& both = p.Style.TextStyles.Add();
  both.Options.Include(rvteoRTFCode);
  both.Options.Include(rvteoHTMLCode);
  AddText(p.D(), "{\\b x}", rtf.GetIndex());
  AddText(p.D(), "<b>y</b>", both.GetIndex());
  EXPECT_EQ(p.Body(), "\r\n" + PTag() + "</p>\r\n" + PTag() + Span() + "<b>y</b></span></p>\r\n");
}

// Paragraph style 1 is centred. The page break appends its declaration after the default paragraph
// CSS.
TEST(HTMLWriterRuns, PageBreakAndParagraphStyles) {
  Page p;
  AddText(p.D(), "a", 0, At::NewPara, 1);  // centred
  AddText(p.D(), "b", 0);
  p.D()->GetItem(1)->SetPageBreakBefore(true);
  const std::string centred =
      " text-align: center; text-indent: 0px; padding: 0px 0px 0px 0px; margin: 0px 0px 0px "
      "0px;";
  EXPECT_EQ(p.Body(), "\r\n" + PTag(centred) + Span() + "a</span></p>\r\n" +
                          PTag(kP + " page-break-before: always;") + Span() + "b</span></p>\r\n");
}

// A tab with the surrounding text style stays inside the span. A tab with style 1 gets its own
// bold span, splitting "x" from "y". By default a tab is four copies of " &nbsp;".
TEST(HTMLWriterRuns, Tabs) {
  Page p;
  AddText(p.D(), "a", 0);
  AddTabItem(p.D(), 0);
  AddText(p.D(), "b", 0, At::SameLine);
  AddText(p.D(), "x", 0);
  AddTabItem(p.D(), 1);
  AddText(p.D(), "y", 0, At::SameLine);
  const std::string tab = " &nbsp; &nbsp; &nbsp; &nbsp;";
  EXPECT_EQ(p.Body(), "\r\n" + PTag() + Span() + "a" + tab + "b</span></p>\r\n" + PTag() + Span() +
                          "x</span>" + Span(kBold) + tab + "</span>" + Span() + "y</span></p>\r\n");
}

TEST(HTMLWriterRuns, TabWidthAndLeaders) {
  struct Case {
    int spacesInTab;
    std::string leader;
    std::string out;
  };
  // Without a leader a tab is ceil(SpacesInTab/2) copies of " &nbsp;": 3 gives two, 2 gives one,
  // and -1 gives four, as in the Tabs test. A leader repeats ceil(SpacesInTab/length) times: 5
  // over "-." and 8 over "..." both give three, and "<" is escaped.
  const Case cases[] = {
      {3, "", " &nbsp; &nbsp;"}, {2, "", " &nbsp;"},       {-1, "", " &nbsp; &nbsp; &nbsp; &nbsp;"},
      {5, "-.", "-.-.-."},       {3, "<", "&lt;&lt;&lt;"}, {8, "...", "........."},
  };
  for (const Case& c : cases) {
    Page p;
    p.Style.SpacesInTab = c.spacesInTab;
    AddTabItem(p.D(), 0, At::NewPara);
    static_cast<TRVTabItemInfo*>(p.D()->GetItem(0))->Leader = c.leader;
    EXPECT_EQ(p.Body(), "\r\n" + PTag() + Span() + c.out + "</span></p>\r\n")
        << c.spacesInTab << " " << c.leader;
  }
}

TEST(HTMLWriterRuns, Checkpoints) {
  Page p;
  AddText(p.D(), "a", 0);
  p.D()->GetItem(0)->Checkpoint = std::make_unique<TRVCPInfo>();
  AddText(p.D(), "b", 0, At::SameLine);
  p.D()->GetItem(1)->Checkpoint = std::make_unique<TRVCPInfo>();
  p.D()->GetItem(1)->Checkpoint->Name = "second";
  p.D()->AddNamedCheckpointExTag("pending", false, 0);
  // Anchors are numbered in document order. The first item's anchor precedes its span, the second
  // one's sits inside the span before "b", and the checkpoint added after the last item follows
  // the last paragraph.
  EXPECT_EQ(p.Body(), "\r\n" + PTag() + "<a name=RichDocCheckpoint0></a>\r\n" + Span() +
                          "a<a name=RichDocCheckpoint1></a>\r\nb</span></p>\r\n" +
                          "<a name=RichDocCheckpoint2></a>\r\n");

  TRVOutputStream out;
  int counter = 4;
  TRVCPInfo named;
  named.Name = "here";
  SaveHTMLCheckpoint(out, &named, counter, "cp", true, {rvsoUseCheckpointsNames});
  SaveHTMLCheckpoint(out, &named, counter, "cp", false, {});
  SaveHTMLCheckpoint(out, nullptr, counter, "cp", false, {});
  // The true argument puts "\r\n" before the anchor. A name is used only with
  // rvsoUseCheckpointsNames, yet the counter still advances, 4 to 5. The next call writes cp5 and
  // leaves 6, and a null checkpoint writes nothing and keeps 6.
  EXPECT_EQ(out.Data(), "\r\n<a name=\"here\"></a>\r\n<a name=cp5></a>\r\n");
  EXPECT_EQ(counter, 6);
}

TEST(HTMLWriterRuns, HorizontalLinesStandBetweenParagraphs) {
  Page p;
  AddText(p.D(), "a", 0);
  p.D()->AddBreak();
  p.D()->AddBreakExTag(2, rvbsLine, 0x0000FF, 0);
  p.D()->GetItem(2)->Hint = "rule";
  AddText(p.D(), "b", 0);
  // Breaks stand outside any paragraph, each after "\r\n". The default break has size 1 and no
  // colour, and 0x0000FF is written #ff0000 inside a style.
  EXPECT_EQ(p.Body(), "\r\n" + PTag() + Span() + "a</span></p>\r\n<hr noshade size=1 >" +
                          "\r\n<hr noshade size=2 title=\"rule\" style=\"{color : #ff0000}\">" +
                          "\r\n" + PTag() + Span() + "b</span></p>\r\n");
}

TEST(HTMLWriterRuns, LineItemWithoutCSS) {
  TRVBreakItemInfo line(nullptr, 3, rvbsLine, 0x00FF00);
  TRVOutputStream out;
  int imageSaveNo = 0;
  // Without CSS the colour is a color attribute. With rvsoXHTML every attribute is quoted, the
  // element self-closes, and UseCSS moves the colour into style.
  line.SaveToHTML(out, nullptr, 0, "", "", "", imageSaveNo, clNone, {}, false, nullptr);
  line.SaveToHTML(out, nullptr, 0, "", "", "", imageSaveNo, clNone, {rvsoXHTML}, true, nullptr);
  EXPECT_EQ(out.Data(),
            "<hr noshade size=3 color=\"#00ff00\" >"
            "<hr noshade=\"noshade\" size=\"3\" style=\"{color : #00ff00}\" />");
}

// A full-width item that asks for a div, as tables do.
class TBlockItem : public TRVFullLineItemInfo {
 public:
  explicit TBlockItem(TCustomRVData* RVData) : TRVFullLineItemInfo(RVData) {
    StyleNo = ItemStyleTable;
  }
  bool GetBoolValue(TRVItemBoolProperty Prop) const override {
    // Answering rvbpNoHTML_P true makes the writer wrap this item in a div that carries the
    // paragraph CSS, instead of a p with a span.
    return Prop == rvbpNoHTML_P || TRVFullLineItemInfo::GetBoolValue(Prop);
  }
  void SaveToHTML(TRVOutputStream& Stream, TCustomRVData*, int, const TRVRawByteString&,
                  const std::string&, const std::string&, int&, TColor, TRVSaveOptions, bool,
                  TRVHTMLBullets*) override {
    Stream.WriteString("<table></table>");
  }
};

TEST(HTMLWriterRuns, BlockItemsSitInADiv) {
  Page p;
  p.D()->AddItemAsIs("", std::make_unique<TBlockItem>(p.D()));
  AddText(p.D(), "a", 0);
  EXPECT_EQ(p.Body(), "\r\n<div style=\"" + kP + "\"><table></table></div>\r\n" + PTag() + Span() +
                          "a</span></p>\r\n");
}

TEST(HTMLWriterRuns, EmptyTextGivesLineBreakOnlyAtLineEnd) {
  Page p;
  AddText(p.D(), "", 0);
  AddText(p.D(), "", 0, At::SameLine);
  AddText(p.D(), "", 0, At::NewLine);
  // Items 0 and 1 are each followed by another item of their paragraph and give nothing. Item 2,
  // the last, gives a br, self-closed under rvsoXHTML.
  EXPECT_EQ(GetTextForHTML(p.D(), "", 0, true, {rvsoInlineCSS}), "");
  EXPECT_EQ(GetTextForHTML(p.D(), "", 1, true, {rvsoInlineCSS}), "");
  EXPECT_EQ(GetTextForHTML(p.D(), "", 2, true, {rvsoInlineCSS}), "<br>");
  EXPECT_EQ(GetTextForHTML(p.D(), "", 2, true, {rvsoXHTML}), "<br />");
}

}  // namespace
