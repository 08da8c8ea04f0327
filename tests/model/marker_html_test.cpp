// Lists in a page: list tags of levels, opening and closing between markers, list items
// in the body pass.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "html_writer_fixture.h"
#include "model/RVMarker.h"

namespace {

using namespace html_writer_test;

std::string OpenTag(const TRVListLevel& V, bool UseCSS = true) {
  TRVOutputStream S;
  V.HTMLOpenTag(S, UseCSS);
  return S.Data();
}

TEST(ListLevelHTML, OpenAndCloseTags) {
  TRVListInfo L;
  TRVListLevel& a = L.Levels.Add();
  a.ListType = rvlstDecimal;
  a.LeftIndent = 24;
  a.FirstIndent = -24;
  a.MarkerIndent = 0;
  EXPECT_EQ(OpenTag(a),
            "<ol style=\"text-indent: -24px; margin-left: 24px; list-style-position: outside;\">");
  EXPECT_EQ(OpenTag(a, false), "<ol>");

  // A nested level: the margin is the difference to the level above; a marker at or
  // right of the text is inside, its text indent the marker's distance to the text.
  TRVListLevel& b = L.Levels.Add();
  b.ListType = rvlstLowerRoman;
  b.LeftIndent = 60;
  b.MarkerIndent = 72;
  EXPECT_EQ(OpenTag(b),
            "<ol type=i style=\"text-indent: 12px; margin-left: 36px; list-style-position: "
            "inside;\">");

  struct Case {
    TRVListType Type;
    const char* Open;
    const char* Close;
  } cases[] = {{rvlstLowerAlpha, "<ol type=a>", "</ol>"},
               {rvlstUpperAlpha, "<ol type=A>", "</ol>"},
               {rvlstUpperRoman, "<ol type=I>", "</ol>"},
               {rvlstImageListCounter, "<ol>", "</ol>"},
               {rvlstBullet, "<ul>", "</ul>"},
               {rvlstUnicodeBullet, "<ul>", "</ul>"},
               {rvlstPicture, "<ul>", "</ul>"},
               {rvlstImageList, "<ul>", "</ul>"}};
  for (const Case& c : cases) {
    TRVListLevel V;
    V.ListType = c.Type;
    EXPECT_EQ(OpenTag(V, false), c.Open);
    TRVOutputStream S;
    V.HTMLCloseTag(S, true);
    EXPECT_EQ(S.Data(), c.Close);
  }
}

struct ListPage : Page {
  int Numbered = -1, Bullets = -1;
  ListPage() {
    TRVListInfo& N = Style.ListStyles.Add();
    for (int i = 0; i < 3; ++i) {
      TRVListLevel& V = N.Levels.Add();
      V.ListType = i == 1 ? rvlstUpperAlpha : rvlstDecimal;
      V.LeftIndent = 24 * (i + 1);
      V.FirstIndent = -24;
      V.MarkerIndent = 24 * i;
    }
    Numbered = 0;
    TRVListInfo& B = Style.ListStyles.Add();
    TRVListLevel& V = B.Levels.Add();
    V.LeftIndent = 10;
    V.MarkerIndent = 10;
    Bullets = 1;
  }
  void Item(int ListNo, int Level, const std::string& Text, int ParaNo = 0) {
    auto M = std::make_unique<TRVMarkerItemInfo>(D(), ListNo, Level, 1, false);
    M->ParaNo = ParaNo;
    D()->AddItemAsIs("", std::move(M));
    D()->AddMarkerInList(D()->GetItemCount() - 1);
    AddText(D(), Text, 0, At::SameLine, ParaNo);
  }
};

// The page body with the style attributes and spans taken out.
std::string EraseAll(std::string Text, const std::string& Piece) {
  for (size_t at = Text.find(Piece); at != std::string::npos; at = Text.find(Piece, at))
    Text.erase(at, Piece.size());
  return Text;
}

std::string Skeleton(const std::string& Body) {
  std::string s;
  for (size_t i = 0; i < Body.size();) {
    size_t end = Body.compare(i, 8, " style=\"") == 0 ? Body.find('"', i + 8) : std::string::npos;
    if (end != std::string::npos) {
      i = end + 1;
    } else {
      s += Body[i++];
    }
  }
  return EraseAll(EraseAll(s, "<span>"), "</span>");
}

TEST(ListHTML, LevelsOpenAndCloseBetweenMarkers) {
  ListPage p;
  p.Item(p.Numbered, 0, "a");
  p.Item(p.Numbered, 2, "b");  // two levels deeper: two list elements open
  p.Item(p.Numbered, 1, "c");  // one up
  p.Item(p.Bullets, 0, "d");   // another list: the old one closes completely
  AddText(p.D(), "e", 0);      // a plain paragraph closes the list
  p.Item(p.Numbered, 1, "f");  // a deeper first marker opens every level above it
  EXPECT_EQ(Skeleton(p.Body()),
            "\r\n<ol>\r\n<li value=1>a</li>\r\n"
            "<ol type=A><ol>\r\n<li value=1>b</li>\r\n"
            "</ol>\r\n<li value=1>c</li>\r\n"
            "</ol></ol>\r\n<ul>\r\n<li>d</li>\r\n"
            "</ul>\r\n<p>e</p>\r\n"
            "<ol><ol type=A>\r\n<li value=2>f</li>\r\n"
            "</ol></ol>\r\n");
}

TEST(ListHTML, WorkedExample) {
  Page p;
  TRVListLevel& V = p.Style.ListStyles.Add().Levels.Add();
  V.ListType = rvlstDecimal;
  V.LeftIndent = 24;
  V.FirstIndent = -24;
  V.MarkerIndent = 0;
  TParaInfo& Para = p.Style.ParaStyles.Add();
  Para.LeftIndent = 24;
  const int ParaNo = p.Style.ParaStyles.Count() - 1;
  for (const char* Text : {"one", "two"}) {
    auto M = std::make_unique<TRVMarkerItemInfo>(p.D(), 0, 0, 1, false);
    M->ParaNo = ParaNo;
    p.D()->AddItemAsIs("", std::move(M));
    p.D()->AddMarkerInList(p.D()->GetItemCount() - 1);
    AddText(p.D(), Text, 0, At::SameLine, ParaNo);
  }
  const std::string li =
      " style=\" text-align: left; padding: 0px 0px 0px 0px; margin-top: 0px; margin-right: 0px; "
      "margin-bottom: 0px;\" style=\"{ margin-left: 0 }\">";
  EXPECT_EQ(p.Body(),
            "\r\n<ol style=\"text-indent: -24px; margin-left: 24px; list-style-position: "
            "outside;\">\r\n"
            "<li value=1" +
                li + Span() + "one</span></li>\r\n" + "<li value=2" + li + Span() +
                "two</span></li>\r\n" + "</ol>\r\n");
}

TEST(ListHTML, UnresolvedMarkerAndLineEndTheList) {
  ListPage p;
  p.Item(p.Numbered, 0, "a");
  p.Item(-1, 0, "b");  // no list: an ordinary paragraph
  p.Item(p.Numbered, 0, "c");
  p.D()->AddBreak();  // a line after a list item closes the list once
  p.Item(p.Numbered, 0, "d");
  EXPECT_EQ(Skeleton(p.Body()),
            "\r\n<ol>\r\n<li value=1>a</li>\r\n</ol>\r\n<p>b</p>\r\n"
            "<ol>\r\n<li value=2>c</li>\r\n</ol>\r\n<hr noshade size=1 >"
            "\r\n<ol>\r\n<li value=3>d</li>\r\n</ol>\r\n");
}

}  // namespace
