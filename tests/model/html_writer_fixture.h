// Shared pieces of the page-writer tests: a host with a style sheet, items added
// with explicit paragraph flags, and the CSS strings of the default styles.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/CRVData.h"
#include "model/RVItem.h"
#include "model/RVStyle.h"
#include "model/RichDoc.h"

namespace html_writer_test {

// How an item stands to the one before it.
enum class At { NewPara, SameLine, NewLine };

inline void Place(TCustomRVItemInfo& Item, At Where) {
  if (Where == At::SameLine) Item.SetSameAsPrev(true);
  if (Where == At::NewLine) Item.SetBR(true);
}

inline void AddText(TCustomRVData* D, const std::string& Text, int StyleNo, At Where = At::NewPara,
                    int ParaNo = 0) {
  auto item = std::make_unique<TRVTextItemInfo>(D);
  item->StyleNo = StyleNo;
  item->ParaNo = ParaNo;
  Place(*item, Where);
  TRVStyle* style = D->GetRVStyle();
  if (style && style->TextStyles[StyleNo].Unicode) item->ItemOptions.Include(rvioUnicode);
  D->AddItemAsIs(Text, std::move(item));
}

inline void AddTabItem(TCustomRVData* D, int TextStyleNo, At Where = At::SameLine, int ParaNo = 0) {
  auto item = std::make_unique<TRVTabItemInfo>(D);
  item->StyleNo = ItemStyleTab;
  item->TextStyleNo = TextStyleNo;
  item->ParaNo = ParaNo;
  Place(*item, Where);
  D->AddItemAsIs("", std::move(item));
}

// Raw UTF-16LE bytes, as Unicode text items store them.
inline std::string Raw(const std::u16string& S) {
  std::string out;
  for (char16_t c : S) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// Paragraph style with all default values.
inline const std::string kP =
    " text-align: left; text-indent: 0px; padding: 0px 0px 0px 0px; margin: 0px 0px 0px 0px;";

// Text style CSS of Arial 10 points with the given weight, colour and decoration.
inline std::string F(const std::string& Weight = "normal", const std::string& Color = "#000000",
                     const std::string& Decoration = "none") {
  return " font-size: 10pt; font-family: 'Arial'; font-style: normal; font-weight: " + Weight +
         "; color: " + Color + "; background-color: transparent; text-decoration: " + Decoration +
         ";";
}

inline std::string PTag(const std::string& Css = kP) {
  return "<p style=\"" + Css + "\">";
}
inline std::string Span(const std::string& Css = F()) {
  return "<span style=\"" + Css + "\">";
}

// The head of a page of the default host with inline CSS: margins of 5 pixels and the
// style sheet's window colour as the page colour.
inline const std::string kHead =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
    "<html><head><title></title>\r\n"
    "<style type=\"text/css\"><!--\r\n"
    "body {\r\n"
    "  margin: 5px 5px 5px 5px;\r\n"
    "  background-color: #ffffff;\r\n"
    "}\r\n"
    "--></style>\r\n"
    "</head>\r\n"
    "<body>\r\n";
inline const std::string kEnd = "\r\n</body></html>\r\n";

// A host with the default style sheet; text style 1 is bold (blue), 4 is a link.
struct Page {
  TRVStyle Style;
  TRichDoc Doc;
  Page() { Doc.Style = &Style; }
  TCustomRVData* D() { return Doc.RVData(); }

  std::string Save(TRVSaveOptions Options = {rvsoInlineCSS}) {
    TRVOutputStream out;
    EXPECT_TRUE(Doc.SaveHTMLToStreamEx(out, "", "", "", "", "", "", Options));
    return out.Data();
  }
  // The body pass alone, after checking the head and the end around it.
  std::string Body() {
    const std::string page = Save();
    if (page.size() < kHead.size() + kEnd.size() || page.compare(0, kHead.size(), kHead) != 0 ||
        page.compare(page.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
      ADD_FAILURE() << "unexpected page frame:\n" << page;
      return page;
    }
    return page.substr(kHead.size(), page.size() - kHead.size() - kEnd.size());
  }
};

}  // namespace html_writer_test
