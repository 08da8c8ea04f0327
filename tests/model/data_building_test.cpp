// Adding items to a document: paragraph flags, paragraph numbers, tabs, text
// encodings, code pages, checkpoints, page breaks and moving content.
#include <gtest/gtest.h>

#include <string>

#include "model/CRVData.h"
#include "model/RVItem.h"
#include "model/RVStyle.h"
#include "model/RichDoc.h"

namespace {

// Each test gets a fresh style sheet and document. The constructor body points the host at Style
// before any item is added, so style lookups made through Doc read this fixture's Style. Examples
// are paragraph default styles, tab spacing and code pages.
class DocTest : public ::testing::Test {
 protected:
  DocTest() { Host.Style = &Style; }
  TRVStyle Style;
  TRichDoc Host;
  TCustomRVData& Doc = *Host.RVData();

  // Adds a text style with the given character set (and Unicode flag); its index.
  int AddStyle(uint8_t Charset, bool Unicode = false) {
    TFontInfo& F = Style.TextStyles.Add();
    F.Charset = Charset;
    F.Unicode = Unicode;
    return Style.TextStyles.Count() - 1;
  }
};

// Packs UTF-16 into bytes, low byte first, the layout the tests compare Unicode item text against.
// For example, u"a" (0x0061) becomes "\x61\x00". Each unit gives two bytes, so the result length
// is always even.
std::string U16(const std::u16string& S) {
  std::string R;
  for (char16_t C : S) {
    R.push_back(static_cast<char>(C & 0xFF));
    R.push_back(static_cast<char>(C >> 8));
  }
  return R;
}

// A stand-in for a list marker: only its kind matters to the document.
std::unique_ptr<TCustomRVItemInfo> MarkerLike() {
  auto M = std::make_unique<TRVRectItemInfo>(nullptr);
  M->StyleNo = ItemStyleListMarker;
  return M;
}

// The second argument is the text style and the third the paragraph number. A -1 paragraph on the
// very first item still yields paragraph 0 and a paragraph start, with no options set.
TEST_F(DocTest, FirstItemStartsAParagraphWithParaZero) {
  Doc.AddNL("a", 0, -1);
  ASSERT_EQ(Doc.GetItemCount(), 1);
  EXPECT_EQ(Doc.GetItemPara(0), 0);
  EXPECT_TRUE(Doc.IsParaStart(0));
  EXPECT_TRUE(Doc.GetItemOptions(0).Empty());
  EXPECT_EQ(Doc.GetItemText(0), "a");
}

// "a" starts paragraph 1, and "b" with -1 continues it and inherits 1. The break starts a
// paragraph with number 0. "c" with -1 does not continue the break: it starts its own paragraph
// with 0. GetFirstParaItem walks back to the paragraph's start, so item 1 gives 0.
TEST_F(DocTest, ContinuingTheParagraphAfterTextButNotAfterFullWidthItems) {
  Doc.AddNL("a", 0, 1);
  Doc.AddNL("b", 1, -1);
  EXPECT_TRUE(Doc.GetItem(1)->GetSameAsPrev());
  EXPECT_EQ(Doc.GetItemPara(1), 1);
  Doc.AddBreak();
  EXPECT_TRUE(Doc.IsParaStart(2));
  EXPECT_EQ(Doc.GetItemPara(2), 0);
  Doc.AddNL("c", 0, -1);
  EXPECT_TRUE(Doc.IsParaStart(3));
  EXPECT_EQ(Doc.GetItemPara(3), 0);
  EXPECT_EQ(Doc.GetFirstParaItem(1), 0);
  EXPECT_EQ(Doc.GetFirstParaItem(3), 3);
}

// With the default paragraph mode, an item carrying its own line-break flag keeps it, while AddNL
// with a paragraph number starts a paragraph. After SetAddParagraphMode(false) the same call
// continues with a line break. Item 3 is on a new line, but its paragraph starts at item 2 while
// its paragraph section starts at item 3 itself.
TEST_F(DocTest, LineBreakKeptOrForcedByParagraphMode) {
  auto Item = std::make_unique<TRVTextItemInfo>(&Doc);
  Item->SetBR(true);
  Doc.AddNL("a", 0, 0);
  Doc.AddItem("b", std::move(Item));  // keeps its line break
  EXPECT_TRUE(Doc.GetItem(1)->GetBR());
  Doc.AddNL("c", 0, 0);  // a plain item starts a paragraph
  EXPECT_TRUE(Doc.IsParaStart(2));

  Doc.SetAddParagraphMode(false);
  Doc.AddNL("d", 0, 0);
  EXPECT_TRUE(Doc.GetItem(3)->GetBR());
  EXPECT_FALSE(Doc.IsParaStart(3));
  EXPECT_TRUE(Doc.IsFromNewLine(3));
  EXPECT_EQ(Doc.GetFirstParaItem(3), 2);
  EXPECT_EQ(Doc.GetFirstParaSectionItem(3), 3);
  // Even with paragraph mode off, a break item still starts a paragraph.
  Doc.AddBreak();  // a line never becomes a line break
  EXPECT_TRUE(Doc.IsParaStart(4));
}

// Adding "x" right after a marker first inserts an empty style-0 text item that continues the
// marker's paragraph, so the count is 3. "x" then lands at index 2 and starts a paragraph, since
// paragraph 0 was given.
TEST_F(DocTest, ItemAfterAMarkerGetsAnEmptyTextItemFirst) {
  Doc.AddItem("", MarkerLike());
  Doc.AddNL("x", 0, 0);
  ASSERT_EQ(Doc.GetItemCount(), 3);
  EXPECT_EQ(Doc.GetItem(1)->StyleNo, 0);
  EXPECT_EQ(Doc.GetItemText(1), "");
  EXPECT_TRUE(Doc.GetItem(1)->GetSameAsPrev());
  EXPECT_TRUE(Doc.IsParaStart(2));
}

// Style -1 is stored as ItemStyleFromPara, and GetItemStyle resolves it to the paragraph's
// DefStyleNo, which is 3 here; under paragraph 0 it resolves to 0. GetActualStyle2 does the same
// lookup for an explicit pair and leaves a non-negative style as it is, so 2 stays 2.
TEST_F(DocTest, NegativeStyleMeansTheParagraphsDefaultStyle) {
  TParaInfo& P = Style.ParaStyles.Add();
  P.DefStyleNo = 3;
  int Para = Style.ParaStyles.Count() - 1;
  Doc.AddNL("a", -1, Para);
  Doc.AddNL("b", -1, 0);
  EXPECT_EQ(Doc.GetItem(0)->StyleNo, ItemStyleFromPara);
  EXPECT_EQ(Doc.GetItemStyle(0), 3);
  EXPECT_EQ(Doc.GetItemStyle(1), 0);
  EXPECT_EQ(Doc.GetActualStyle2(ItemStyleFromPara, Para), 3);
  EXPECT_EQ(Doc.GetActualStyle2(2, Para), 2);
}

// ReplaceTabs turns each tab into SpacesInTab spaces, and 0 simply drops tabs; at 3, two tabs
// become six spaces. A Unicode style is scanned in two-byte units, so only a whole unit of 0x0009
// counts as a tab.
TEST_F(DocTest, TabsInTextFollowSpacesInTab) {
  int Uni = AddStyle(0, true);
  struct Case {
    int Spaces;
    int StyleNo;
    std::string In, Out;
  };
  const Case Cases[] = {
      {0, 0, "a\tb", "ab"},
      {2, 0, "a\tb", "a  b"},
      {3, 0, "\t\t", "      "},
      {2, Uni, U16(u"a\tb"), U16(u"a  b")},
      {0, Uni, U16(u"\tb"), U16(u"b")},
      // 0x09 as the high byte of a UTF-16 unit is not a tab.
      {2, Uni, U16(u"\u0900"), U16(u"\u0900")},
  };
  for (const Case& C : Cases) {
    Style.SpacesInTab = C.Spaces;
    EXPECT_EQ(Doc.ReplaceTabs(C.In, C.StyleNo, false), C.Out) << C.Spaces << " " << C.StyleNo;
  }
  Style.SpacesInTab = 0;
  Doc.AddNL("a\tb", 0, 0);
  EXPECT_EQ(Doc.GetItemText(0), "ab");
  Style.SpacesInTab = 2;
  Doc.AddNL("a\tb", 0, 0);
  EXPECT_EQ(Doc.GetItemText(1), "a  b");
  Doc.AddNLTag_("a\tb", 0, 0, 0);  // the raw variant leaves tabs alone
  EXPECT_EQ(Doc.GetItemText(2), "a\tb");

  TCustomRVData Bare;  // no style sheet: eight spaces, 8-bit or UTF-16 as asked
  EXPECT_EQ(Bare.ReplaceTabs("\t", 0, false), std::string(8, ' '));
  EXPECT_EQ(Bare.ReplaceTabs(U16(u"\t"), 0, true), U16(u"        "));
}

// AddTab(2, -1) appends a tab item tied to text style 2 that continues paragraph 1. Its text is
// empty, yet it counts as one character long.
TEST_F(DocTest, TabItems) {
  Doc.AddNL("a", 0, 1);
  Doc.AddTab(2, -1);
  auto* Tab = dynamic_cast<TRVTabItemInfo*>(Doc.GetItem(1));
  ASSERT_TRUE(Tab);
  EXPECT_EQ(Tab->StyleNo, ItemStyleTab);
  EXPECT_EQ(Tab->GetAssociatedTextStyleNo(), 2);
  EXPECT_TRUE(Tab->GetSameAsPrev());
  EXPECT_EQ(Tab->ParaNo, 1);
  EXPECT_EQ(Doc.GetItemText(1), "");
  EXPECT_EQ(Doc.ItemLength(1), 1);
}

// Three styles: charset 0 as Unicode, 204 as 8-bit, and 204 as Unicode.
TEST_F(DocTest, TextEncodingsAndCodePages) {
  int Uni = AddStyle(0, true);
  int Cyr = AddStyle(204);
  int CyrUni = AddStyle(204, true);

  // The 8-bit text is converted and flagged rvioUnicode. ItemLength counts characters (3), not the
  // six stored bytes, and GetItemTextA converts back to the same bytes.
  Doc.AddNLATag("\xE9t\xE9", Uni, 0, 0);  // 8-bit text into a Unicode style
  EXPECT_TRUE(Doc.GetItemOptions(0).Has(rvioUnicode));
  EXPECT_EQ(Doc.GetItemText(0), U16(u"\u00E9t\u00E9"));
  EXPECT_EQ(Doc.ItemLength(0), 3);
  EXPECT_EQ(Doc.GetItemTextA(0), "\xE9t\xE9");

  // Stored as 8-bit through the style's code page. GetItemTextW converts back to the original wide
  // text.
  Doc.AddNLWTag(u"\u0416\u20AC", Cyr, 0, 0);  // wide text into a Cyrillic 8-bit style
  EXPECT_FALSE(Doc.GetItemOptions(1).Has(rvioUnicode));
  EXPECT_EQ(Doc.GetItemText(1), "\xC6\x88");
  EXPECT_EQ(Doc.GetItemTextW(1), u"\u0416\u20AC");

  // A character the code page cannot hold is stored as "?".
  Doc.AddNLWTag(u"\u4E2D", Cyr, 0, 0);  // not in code page 1251
  EXPECT_EQ(Doc.GetItemText(2), "?");

  // The raw variant takes already packed UTF-16 bytes as they are. The narrow and wide getters
  // then convert from them.
  Doc.AddNLWTagRaw(U16(u"\u0416"), CyrUni, 0, 0);
  EXPECT_EQ(Doc.GetItemText(3), U16(u"\u0416"));
  EXPECT_EQ(Doc.GetItemTextA(3), "\xC6");
  EXPECT_EQ(Doc.GetItemTextW(3), u"\u0416");

  EXPECT_EQ(Doc.GetStyleCodePage(0), 0);  // default character set: DefCodePage
  EXPECT_EQ(Doc.GetStyleCodePage(Cyr), 1251);
  // A negative style also falls back to DefCodePage. Changing DefCodePage moves those results but
  // not a style whose charset gives its own code page.
  EXPECT_EQ(Doc.GetStyleCodePage(-3), 0);
  Style.DefCodePage = 1250;
  EXPECT_EQ(Doc.GetStyleCodePage(0), 1250);
  EXPECT_EQ(Doc.GetStyleCodePage(-3), 1250);
  EXPECT_EQ(Doc.GetDefaultCodePage(), 1250);
  EXPECT_EQ(Doc.GetStyleCodePage(Cyr), 1251);

  // Without a style sheet, every code page query here returns 0.
  TCustomRVData Bare;
  EXPECT_EQ(Bare.GetStyleCodePage(5), 0);
  EXPECT_EQ(Bare.GetDefaultCodePage(), 0);
}

// Unicode items hold two bytes per character, so SetItemText rejects the three-byte "abc" with
// ERichDocError and keeps the previous text. Six bytes for u"xyz" are accepted.
TEST_F(DocTest, UnicodeItemTextMustHaveEvenLength) {
  int Uni = AddStyle(0, true);
  Doc.AddNLWTag(u"ab", Uni, 0, 0);
  Doc.SetItemText(0, U16(u"xyz"));
  EXPECT_EQ(Doc.GetItemTextW(0), u"xyz");
  try {
    Doc.SetItemText(0, "abc");
    ADD_FAILURE() << "odd Unicode text accepted";
  } catch (const ERichDocError& E) {
    EXPECT_STREQ(E.what(), "Can't perform Unicode operation");
  }
  EXPECT_EQ(Doc.GetItemTextW(0), u"xyz");
  Doc.AddNL("q", 0, 0);
  Doc.SetItemText(1, "odd");  // 8-bit items take any length
  EXPECT_EQ(Doc.GetItemText(1), "odd");
}

// RVU_Charset2CodePage maps a charset number to a code page. The unlisted 3, 200, 82 and 90 and
// the out-of-range -1 and 256 all give 0.
TEST(CharsetCodePages, Table) {
  const std::pair<int, int> Table[] = {{0, 1252},
                                       {1, 0},
                                       {2, 0},
                                       {77, 2},
                                       {128, 932},
                                       {129, 949},
                                       {130, 1361},
                                       {134, 936},
                                       {136, 950},
                                       {161, 1253},
                                       {162, 1254},
                                       {163, 1258},
                                       {177, 1255},
                                       {178, 1256},
                                       {186, 1257},
                                       {204, 1251},
                                       {222, 874},
                                       {238, 1250},
                                       {255, 1},
                                       {3, 0},
                                       {200, 0},
                                       {-1, 0},
                                       {256, 0},
                                       // The Macintosh character sets.
                                       {78, 10001},
                                       {79, 10003},
                                       {80, 10008},
                                       {81, 10002},
                                       {82, 0},
                                       {83, 10005},
                                       {84, 10004},
                                       {85, 10006},
                                       {86, 10081},
                                       {87, 10021},
                                       {88, 10029},
                                       {89, 10007},
                                       {90, 0}};
  // The charset is streamed on failure so a failing row is named.
  for (auto [Charset, CodePage] : Table)
    EXPECT_EQ(RVU_Charset2CodePage(Charset), CodePage) << Charset;
}

// Item 2 continues the marker's paragraph, so setting a page break on it puts the flag on the
// marker. Asking about either item then reports the break.
TEST_F(DocTest, PageBreaksBeforeItems) {
  Doc.AddNL("a", 0, 0);
  Doc.AddItem("", MarkerLike());
  Doc.AddNL("b", 0, -1);
  EXPECT_FALSE(Doc.GetPageBreaksBeforeItems(0));
  Doc.SetPageBreaksBeforeItems(2, true);  // goes to the marker in front
  EXPECT_TRUE(Doc.GetItem(1)->GetPageBreakBefore());
  EXPECT_FALSE(Doc.GetItem(2)->GetPageBreakBefore());
  EXPECT_TRUE(Doc.GetItem(2)->GetSameAsPrev());
  EXPECT_TRUE(Doc.GetPageBreaksBeforeItems(2));
  EXPECT_TRUE(Doc.GetPageBreaksBeforeItems(1));
  Doc.GetItem(0)->SetPageBreakBefore(true);
  EXPECT_TRUE(Doc.GetPageBreaksBeforeItems(0));

  // Out-of-range indices throw ERichDocError on both get and set. An empty document throws even
  // for index 0.
  for (int Bad : {-1, 3, 100}) {
    try {
      Doc.GetPageBreaksBeforeItems(Bad);
      ADD_FAILURE() << Bad;
    } catch (const ERichDocError& E) {
      EXPECT_STREQ(E.what(), "Item index is out of bounds");
    }
    EXPECT_THROW(Doc.SetPageBreaksBeforeItems(Bad, true), ERichDocError);
  }
  TCustomRVData Empty;
  EXPECT_THROW(Empty.GetPageBreaksBeforeItems(0), ERichDocError);
}

// A checkpoint stays pending until the next added item takes it. A second call while one is
// pending returns the pending one's index and is dropped, so A keeps the name "one". Attached
// checkpoints form a doubly linked list in item order, counted in CheckpointCount.
TEST_F(DocTest, CheckpointsAttachToTheNextItemAndUnlinkWhenFreed) {
  EXPECT_EQ(Doc.AddNamedCheckpointExTag("one", false, 1), 0);
  EXPECT_EQ(Doc.AddNamedCheckpointExTag("ignored", true, 2), 0);  // one is pending
  Doc.AddNL("a", 0, 0);
  EXPECT_EQ(Doc.AddNamedCheckpointExTag("two", true, 3), 1);
  Doc.AddNL("b", 0, 0);
  Doc.AddNL("c", 0, 0);
  EXPECT_EQ(Doc.AddNamedCheckpointExTag("three", false, 0), 2);
  Doc.AddNL("d", 0, 0);

  TRVCPInfo* A = Doc.GetItemCheckpoint(0);
  TRVCPInfo* B = Doc.GetItemCheckpoint(1);
  TRVCPInfo* D = Doc.GetItemCheckpoint(3);
  ASSERT_TRUE(A && B && D);
  EXPECT_EQ(Doc.GetItemCheckpoint(2), nullptr);
  EXPECT_EQ(A->Name, "one");
  EXPECT_EQ(A->Tag, 1);
  EXPECT_EQ(B->Name, "two");
  EXPECT_TRUE(B->RaiseEvent);
  EXPECT_EQ(A->ItemInfo, Doc.GetItem(0));
  EXPECT_EQ(Doc.FirstCheckpoint, A);
  EXPECT_EQ(Doc.LastCheckpoint, D);
  EXPECT_EQ(A->Next, B);
  EXPECT_EQ(B->Next, D);
  EXPECT_EQ(D->Prev, B);
  EXPECT_EQ(Doc.CheckpointCount, 3);

  // Deleting an item frees its checkpoint and relinks its neighbours. Deleting the first item's
  // checkpoint moves FirstCheckpoint on.
  Doc.DeleteItems(1, 1);  // frees the middle checkpoint
  EXPECT_EQ(Doc.GetItemCount(), 3);
  EXPECT_EQ(A->Next, D);
  EXPECT_EQ(D->Prev, A);
  EXPECT_EQ(Doc.CheckpointCount, 2);
  Doc.DeleteItems(0, 1);
  EXPECT_EQ(Doc.FirstCheckpoint, D);
  EXPECT_EQ(D->Prev, nullptr);

  // Clear drops the items, the whole list and a pending checkpoint, and resets the count. The
  // rvstClearing state is off again once Clear returns.
  Doc.AddNamedCheckpointExTag("pending", false, 0);
  Doc.Clear();
  EXPECT_EQ(Doc.GetItemCount(), 0);
  EXPECT_EQ(Doc.FirstCheckpoint, nullptr);
  EXPECT_EQ(Doc.LastCheckpoint, nullptr);
  EXPECT_EQ(Doc.PendingCheckpoint, nullptr);
  EXPECT_EQ(Doc.CheckpointCount, 0);
  EXPECT_FALSE(Doc.State.Has(rvstClearing));
}

// A count past the end deletes through the last item. A start past the end, or a negative start,
// deletes nothing.
TEST_F(DocTest, DeleteItemsClampsTheCount) {
  for (const char* T : {"a", "b", "c", "d"}) Doc.AddNL(T, 0, 0);
  Doc.DeleteItems(2, 10);
  ASSERT_EQ(Doc.GetItemCount(), 2);
  EXPECT_EQ(Doc.GetItemText(1), "b");
  Doc.DeleteItems(5, 1);
  Doc.DeleteItems(-1, 1);
  EXPECT_EQ(Doc.GetItemCount(), 2);
}

// Items 2 and 3 continue item 1's paragraph, item 3 through a line break, but have been forced to
// paragraph 0. NormalizeParas(3) restores 1 on both, including item 2 before the given index, and
// leaves item 4's own paragraph at 0. On an empty document the call returns without throwing.
TEST_F(DocTest, NormalizeParasGivesTheParagraphItsFirstItemsStyle) {
  Doc.AddNL("a", 0, 0);
  Doc.AddNL("b", 0, 1);
  Doc.AddNL("c", 0, -1);
  Doc.AddNL("d", 0, -1);
  Doc.GetItem(3)->SetBR(true);
  Doc.GetItem(2)->ParaNo = 0;
  Doc.GetItem(3)->ParaNo = 0;
  Doc.AddNL("e", 0, 0);
  Doc.NormalizeParas(3);
  EXPECT_EQ(Doc.GetItemPara(0), 0);
  EXPECT_EQ(Doc.GetItemPara(2), 1);
  EXPECT_EQ(Doc.GetItemPara(3), 1);
  EXPECT_EQ(Doc.GetItemPara(4), 0);
  TCustomRVData Empty;
  Empty.NormalizeParas(0);
}

// InsertFirstRVFItem takes ownership, leaving Item null, and inserts at Index. Through its
// reference parameters it clears FullReformat and sets NewListNo to -1.
TEST_F(DocTest, InsertFirstItemAtAnIndex) {
  Doc.AddNL("a", 0, 0);
  Doc.AddNL("c", 0, 0);
  int Index = 1;
  TRVRawByteString Text = "b";
  std::unique_ptr<TCustomRVItemInfo> Item = std::make_unique<TRVTextItemInfo>(&Doc);
  TCustomRVItemInfo* Raw = Item.get();
  bool FullReformat = true;
  int NewListNo = 5;
  EXPECT_TRUE(Doc.InsertFirstRVFItem(Index, Text, Item, false, FullReformat, NewListNo));
  EXPECT_EQ(Item, nullptr);
  EXPECT_EQ(Doc.GetItem(1), Raw);
  EXPECT_EQ(Doc.GetItemText(1), "b");
  EXPECT_FALSE(FullReformat);
  EXPECT_EQ(NewListNo, -1);
}

// DrainFrom moves every item, and a pending checkpoint, onto the end of Doc and leaves Source
// empty. Moved items keep their paragraph numbers: "x" keeps 1, not Doc's 2.
TEST_F(DocTest, DrainFromMovesItemsAndEmptiesTheSource) {
  TCustomRVData Source;  // no style sheet, integer tags like the host's
  Source.AddNL("x", 0, 1);
  Source.AddNL("y", 0, -1);
  Source.AddBreak();
  Source.AddNamedCheckpointExTag("cp", false, 0);
  Doc.AddNL("a", 0, 2);
  Doc.DrainFrom(Source);

  ASSERT_EQ(Doc.GetItemCount(), 4);
  EXPECT_EQ(Source.GetItemCount(), 0);
  EXPECT_EQ(Source.PendingCheckpoint, nullptr);
  EXPECT_EQ(Doc.GetItemText(1), "x");
  EXPECT_TRUE(Doc.IsParaStart(1));
  EXPECT_EQ(Doc.GetItemPara(1), 1);
  EXPECT_TRUE(Doc.GetItem(2)->GetSameAsPrev());  // continues the moved paragraph
  EXPECT_EQ(Doc.GetItemPara(2), 1);
  EXPECT_EQ(Doc.GetItem(3)->StyleNo, ItemStyleBreak);
  // The checkpoint is still pending after the move and attaches to the next item added to Doc.
  ASSERT_TRUE(Doc.PendingCheckpoint);  // the next item here takes it
  Doc.AddNL("z", 0, 0);
  ASSERT_TRUE(Doc.GetItemCheckpoint(4));
  EXPECT_EQ(Doc.GetItemCheckpoint(4)->Name, "cp");
}

// When the host's tag option differs from the source's, DrainFrom throws before moving anything.
// Both documents keep their items.
TEST_F(DocTest, DrainFromRefusesDifferentTagKinds) {
  TCustomRVData Source;
  Source.AddNL("x", 0, 0);
  Host.Options.Include(rvoTagsArePChars);
  try {
    Doc.DrainFrom(Source);
    ADD_FAILURE() << "drained across tag kinds";
  } catch (const ERichDocError& E) {
    EXPECT_STREQ(E.what(), "Can't assign RichDoc to RichDoc - tags types mismatch");
  }
  EXPECT_EQ(Source.GetItemCount(), 1);
  EXPECT_EQ(Doc.GetItemCount(), 0);
}

}  // namespace
