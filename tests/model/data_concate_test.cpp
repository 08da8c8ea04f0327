// Merging neighbouring text items, inside sub-documents too, and loading RTF through
// the import seam of the host.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/CRVData.h"
#include "model/RVItem.h"
#include "model/RVRTFImportIntf.h"
#include "model/RVStyle.h"
#include "model/RichDoc.h"

namespace {

class ConcateTest : public ::testing::Test {
 public:
  ConcateTest() { Host.Style = &Style; }
  TRVStyle Style;
  TRichDoc Host;
  TCustomRVData& Doc = *Host.RVData();

  // Appends a text item as the import does: flags set by the caller, no AddItem rules.
  TCustomRVItemInfo* Put(const std::string& Text, int StyleNo, bool SameAsPrev,
                         TCustomRVData* D = nullptr) {
    D = D ? D : &Doc;
    auto Item = std::make_unique<TRVTextItemInfo>(D);
    Item->StyleNo = StyleNo;
    Item->SetSameAsPrev(SameAsPrev);
    TCustomRVItemInfo* Raw = Item.get();
    D->Items.Add(Text, std::move(Item));
    return Raw;
  }
  std::vector<std::string> Texts(TCustomRVData* D = nullptr) {
    D = D ? D : &Doc;
    std::vector<std::string> R;
    for (int i = 0; i < D->GetItemCount(); ++i) R.push_back(D->GetItemText(i));
    return R;
  }
  void MergeAll() { Doc.MassSimpleConcate(0, Doc.GetItemCount() - 1); }
};

using Strings = std::vector<std::string>;

TEST_F(ConcateTest, RunsOfOneLineAndStyleBecomeOneItem) {
  TCustomRVItemInfo* First = Put("Hel", 0, false);
  First->Hint = "h";
  Put("lo ", 0, true)->Hint = "h";
  Put("wor", 0, true)->Hint = "h";
  Put("ld", 1, true);
  MergeAll();
  EXPECT_EQ(Texts(), (Strings{"Hello wor", "ld"}));
  EXPECT_EQ(Doc.GetItem(0), First);  // the first of a run survives
}

TEST_F(ConcateTest, SurvivorsKeepTheirOrderAndFirstItemsAcrossManyRuns) {
  // Runs between items that merge with nothing: each survivor after the first run moves
  // down over the entries its run gave up, and keeps the first item of its run.
  std::vector<TCustomRVItemInfo*> Firsts;
  Firsts.push_back(Put("a", 0, false));
  Put("b", 0, true);
  Firsts.push_back(Put("c", 1, true));
  Firsts.push_back(Put("d", 0, true));
  Put("e", 0, true);
  Put("f", 0, true);
  Firsts.push_back(Put("g", 1, true));
  Firsts.push_back(Put("h", 0, false));
  Put("i", 0, true);
  MergeAll();
  EXPECT_EQ(Texts(), (Strings{"ab", "c", "def", "g", "hi"}));
  ASSERT_EQ(Doc.GetItemCount(), static_cast<int>(Firsts.size()));
  for (size_t i = 0; i < Firsts.size(); ++i) EXPECT_EQ(Doc.GetItem(static_cast<int>(i)), Firsts[i]);
}

TEST_F(ConcateTest, WhatKeepsNeighboursApart) {
  int Protected = Style.AddTextStyle();
  Style.TextStyles.GetItem(Protected).Protection.Include(rvprConcateProtect);
  int ModProtected = Style.AddTextStyle();
  Style.TextStyles.GetItem(ModProtected).Protection.Include(rvprModifyProtect);

  struct Case {
    const char* Why;
    std::function<void(ConcateTest&)> Build;
  };
  const Case Cases[] = {
      {"different style", [](ConcateTest& T) { T.Put("a", 0, false), T.Put("b", 1, true); }},
      {"second starts a paragraph",
       [](ConcateTest& T) { T.Put("a", 0, false), T.Put("b", 0, false); }},
      {"second starts a line",
       [](ConcateTest& T) {
         T.Put("a", 0, false);
         T.Put("b", 0, false)->SetBR(true);
       }},
      {"different hints",
       [](ConcateTest& T) {
         T.Put("a", 0, false)->Hint = "x";
         T.Put("b", 0, true)->Hint = "y";
       }},
      {"different tags",
       [](ConcateTest& T) {
         T.Put("a", 0, false)->Tag = 1;
         T.Put("b", 0, true)->Tag = 2;
       }},
      {"checkpoint on the second",
       [](ConcateTest& T) {
         T.Put("a", 0, false);
         T.Put("b", 0, true)->Checkpoint = std::make_unique<TRVCPInfo>();
       }},
      {"concatenation-protected style",
       [Protected](ConcateTest& T) { T.Put("a", Protected, false), T.Put("b", Protected, true); }},
      {"modify-protected style",
       [ModProtected](ConcateTest& T) {
         T.Put("a", ModProtected, false), T.Put("b", ModProtected, true);
       }},
      {"non-text neighbour",
       [](ConcateTest& T) {
         T.Put("a", 0, false);
         auto Tab = std::make_unique<TRVTabItemInfo>(&T.Doc);
         Tab->StyleNo = ItemStyleTab;
         Tab->SetSameAsPrev(true);
         T.Doc.Items.Add("", std::move(Tab));
         T.Put("b", 0, true);
       }},
  };
  for (const Case& C : Cases) {
    Doc.Clear();
    C.Build(*this);
    int Before = Doc.GetItemCount();
    MergeAll();
    EXPECT_EQ(Doc.GetItemCount(), Before) << C.Why;
  }
}

TEST_F(ConcateTest, EmptyItemsInALineMergeWhateverTheStyles) {
  TCustomRVItemInfo* Empty = Put("", 3, false);
  Empty->ParaNo = 1;
  Put("text", 0, true);
  Put("", 5, true);
  MergeAll();
  ASSERT_EQ(Texts(), (Strings{"text"}));
  EXPECT_EQ(Doc.GetItem(0), Empty);  // keeps the first item's style and paragraph
  EXPECT_EQ(Doc.GetItem(0)->StyleNo, 3);
  EXPECT_EQ(Doc.GetItemPara(0), 1);

  // Across a paragraph start an empty item stays (it is an empty paragraph).
  Doc.Clear();
  Put("a", 0, false);
  Put("", 0, false);
  Put("b", 0, false);
  MergeAll();
  EXPECT_EQ(Texts(), (Strings{"a", "", "b"}));
}

TEST_F(ConcateTest, EmptyItemDoesNotSwallowTextOfTheOtherEncoding) {
  int Uni = Style.AddTextStyle();
  Style.TextStyles.GetItem(Uni).Unicode = true;
  Put("", 0, false);
  TCustomRVItemInfo* Wide = Put(std::string("\x16\x04", 2), Uni, true);
  Wide->ItemOptions.Include(rvioUnicode);
  MergeAll();
  ASSERT_EQ(Doc.GetItemCount(), 2);  // merging would put UTF-16 under an 8-bit style
  EXPECT_EQ(Doc.GetItemTextW(1), u"\u0416");

  // An empty item of the other encoding after text simply disappears.
  Doc.Clear();
  Put("a", 0, false);
  Put("", Uni, true)->ItemOptions.Include(rvioUnicode);
  MergeAll();
  EXPECT_EQ(Texts(), (Strings{"a"}));
}

TEST_F(ConcateTest, RangeIsClampedAndLimitsTheMerge) {
  for (const char* T : {"a", "b", "c", "d", "e"}) Put(T, 0, true);
  Doc.GetItem(0)->SetSameAsPrev(false);
  Doc.MassSimpleConcate(2, 3);
  EXPECT_EQ(Texts(), (Strings{"a", "b", "cd", "e"}));
  Doc.MassSimpleConcate(-5, 100);
  EXPECT_EQ(Texts(), (Strings{"abcde"}));
  Doc.MassSimpleConcate(3, 1);  // nothing to do
  TCustomRVData Empty;
  Empty.MassSimpleConcate(-1, -1);
  EXPECT_EQ(Empty.GetItemCount(), 0);
}

TEST_F(ConcateTest, LongRunsMergeInLinearTime) {
  const int N = 200000;
  Put("x", 0, false);
  for (int i = 1; i < N; ++i) Put(i % 2 ? "y" : "x", 0, true);
  Put("end", 1, true);
  MergeAll();
  ASSERT_EQ(Doc.GetItemCount(), 2);
  EXPECT_EQ(Doc.GetItemText(0).size(), static_cast<size_t>(N));
  EXPECT_EQ(Doc.GetItemText(0).substr(0, 4), "xyxy");
}

// A document nested in an item, like a table cell.
class TSubDoc : public TCustomRVData {
 public:
  explicit TSubDoc(TCustomRVData* Parent) : Parent_(Parent) {}
  TCustomRVData* GetParentData() const override { return Parent_; }

 private:
  TCustomRVData* Parent_;
};

// An item holding sub-documents, standing in for a table.
class TBoxItem : public TRVFullLineItemInfo {
 public:
  TBoxItem(TCustomRVData* Parent, int Cells) : TRVFullLineItemInfo(Parent) {
    StyleNo = -70;
    for (int i = 0; i < Cells; ++i) Cells_.push_back(std::make_unique<TSubDoc>(Parent));
  }
  TSubDoc* Cell(int i) { return Cells_[i].get(); }
  bool GetBoolValue(TRVItemBoolProperty Prop) const override {
    return Prop == rvbpHasSubRVData || TRVFullLineItemInfo::GetBoolValue(Prop);
  }
  struct TPos : TRVStoreSubRVData {
    size_t Index = 0;
  };
  TCustomRVData* GetSubRVData(std::unique_ptr<TRVStoreSubRVData>& Store,
                              TRVSubRVDataPos Position) override {
    if (Position == rvdFirst) Store = std::make_unique<TPos>();
    auto* P = static_cast<TPos*>(Store.get());
    if (Position == rvdNext) ++P->Index;
    return P->Index < Cells_.size() ? Cells_[P->Index].get() : nullptr;
  }

 private:
  std::vector<std::unique_ptr<TSubDoc>> Cells_;
};

TEST_F(ConcateTest, MergesInsideNestedSubDocuments) {
  Put("a", 0, false);
  auto Box = std::make_unique<TBoxItem>(&Doc, 2);
  TBoxItem* B = Box.get();
  Doc.Items.Add("", std::move(Box));
  Put("b", 0, false);
  Put("c", 0, true);

  Put("1", 0, false, B->Cell(0));
  Put("2", 0, true, B->Cell(0));
  // A box inside the second cell, nested three deep.
  TCustomRVData* Level = B->Cell(1);
  std::vector<TCustomRVData*> Deep;
  for (int d = 0; d < 3; ++d) {
    auto Inner = std::make_unique<TBoxItem>(Level, 1);
    TBoxItem* I = Inner.get();
    Level->Items.Add("", std::move(Inner));
    Level = I->Cell(0);
    Put("p", 0, false, Level);
    Put("q", 0, true, Level);
    Deep.push_back(Level);
  }
  MergeAll();
  EXPECT_EQ(Texts(), (Strings{"a", "", "bc"}));
  EXPECT_EQ(Texts(B->Cell(0)), (Strings{"12"}));
  // Each level holds its merged text and then the next box.
  EXPECT_EQ(Texts(Deep[0]), (Strings{"pq", ""}));
  EXPECT_EQ(Texts(Deep[1]), (Strings{"pq", ""}));
  EXPECT_EQ(Texts(Deep[2]), (Strings{"pq"}));
  // Sub-documents see the style sheet of the top document.
  EXPECT_EQ(Deep.back()->GetRVStyle(), &Style);
}

// ---- Loading through the import seam ----

class TFakeImport : public TRVRTFReaderPropertiesIntf {
 public:
  int Code = 0;
  bool Throw = false;
  bool ContinueFirst = false;
  int ReadFromStream(TRVByteSource& Stream, TCustomRVData* RVData) override {
    // Delivers the stream's text a byte a run, in one line, as a reader does.
    std::string text(64, '\0');
    text.resize(Stream.Read(text.data(), text.size()));
    for (size_t i = 0; i < text.size(); ++i)
      RVData->AddNL(text.substr(i, 1), 0, i == 0 && !ContinueFirst ? 0 : -1);
    if (Throw) throw std::runtime_error("import failed");
    return Code;
  }
};

TEST(HostLoad, AnswersTheReadersVerdictAndMergesAnyway) {
  TRVStyle Style;
  TRichDoc Host;
  Host.Style = &Style;
  TMemoryStream In(std::string("ab"));
  In.SetPosition(0);                         // each load reads the text from its start
  EXPECT_FALSE(Host.LoadRTFFromStream(In));  // no import settings given
  In.SetPosition(0);
  EXPECT_EQ(Host.RVData()->LoadRTFFromStream(In), 6);

  auto Import = std::make_unique<TFakeImport>();
  TFakeImport* Fake = Import.get();
  Host.SetRTFReadProperties(std::move(Import));
  EXPECT_EQ(Host.RTFReadProperties(), Fake);

  In.SetPosition(0);
  EXPECT_TRUE(Host.LoadRTFFromStream(In));
  ASSERT_EQ(Host.RVData()->GetItemCount(), 1);
  EXPECT_EQ(Host.RVData()->GetItemText(0), "ab");

  Host.Clear();
  EXPECT_EQ(Host.RVData()->GetItemCount(), 0);
  Fake->Code = 3;  // a reader failure keeps what was read, merged as usual
  In.SetPosition(0);
  EXPECT_FALSE(Host.LoadRTFFromStream(In));
  EXPECT_EQ(Host.RVData()->GetItemCount(), 1);

  Host.Clear();
  Fake->Throw = true;
  In.SetPosition(0);
  EXPECT_EQ(Host.RVData()->LoadRTFFromStream(In), RVRTFImportException);
  EXPECT_EQ(Host.RVData()->GetItemCount(), 1);

  // Items present before a load are merged only from the last of them on.
  Host.Clear();
  Fake->Throw = false;
  Fake->Code = 0;
  Fake->ContinueFirst = true;
  Host.RVData()->AddNL("x", 0, 0);
  Host.RVData()->Items.Add("y", std::make_unique<TRVTextItemInfo>(Host.RVData()));
  Host.RVData()->GetItem(1)->SetSameAsPrev(true);
  TMemoryStream In2(std::string("z"));
  EXPECT_TRUE(Host.LoadRTFFromStream(In2));
  EXPECT_EQ(Host.RVData()->GetItemText(0), "x");
  EXPECT_EQ(Host.RVData()->GetItemText(1), "yz");
}

TEST(Host, DefaultsColourAndHyperlinkKinds) {
  TRichDoc Host;
  EXPECT_EQ(Host.LeftMargin, 5);
  EXPECT_EQ(Host.TopMargin, 5);
  EXPECT_EQ(Host.RightMargin, 5);
  EXPECT_EQ(Host.BottomMargin, 5);
  EXPECT_EQ(Host.Color, clNone);
  EXPECT_TRUE(Host.Options.Has(rvoFastFormatting));
  EXPECT_FALSE(Host.Options.Has(rvoTagsArePChars));
  EXPECT_FALSE(Host.Options.Has(rvoClientTextWidth));
  EXPECT_EQ(Host.RTFReadProperties(), nullptr);
  EXPECT_EQ(Host.RVData()->GetRVStyle(), nullptr);

  // Page colour: the host's, else the style sheet's, else the window colour.
  EXPECT_EQ(Host.GetColor(), clWindow);
  TRVStyle Style;
  Style.Color = 0x00FFFF;
  Host.Style = &Style;
  EXPECT_EQ(Host.GetColor(), 0x00FFFFu);
  Style.Color = clNone;
  EXPECT_EQ(Host.GetColor(), clWindow);
  Host.Color = 0x123456;
  EXPECT_EQ(Host.GetColor(), 0x123456u);
  EXPECT_EQ(Host.RVData()->GetColor(), 0x123456u);

  EXPECT_TRUE(Host.RVData()->GetFlags().Has(rvflRoot));

  struct Case {
    int In, Out;
  } Cases[] = {{ItemStylePicture, ItemStyleHotPicture},
               {ItemStyleBullet, ItemStyleHotspot},
               {0, 0},
               {4, 4},
               {ItemStyleTab, ItemStyleTab}};
  TSubDoc Cell(Host.RVData());
  for (const Case& C : Cases) {
    for (TCustomRVData* D :
         {static_cast<TCustomRVData*>(Host.RVData()), static_cast<TCustomRVData*>(&Cell)}) {
      int StyleNo = C.In;
      int32_t Tag = 0;
      TRVRawByteString Name = "n";
      D->ReadHyperlink("http://x", "", rvlfRTF, StyleNo, Tag, Name);
      EXPECT_EQ(StyleNo, C.Out) << C.In;
      EXPECT_EQ(Name, "n");
    }
  }
}

}  // namespace
