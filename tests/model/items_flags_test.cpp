// Paragraph flags of items and the resolution of their actual text style.
#include <gtest/gtest.h>

#include "model/RVItem.h"
#include "model/RVStyle.h"

namespace {

// Wraps an initializer list in a TRVItemOptions so that expected flag sets can be compared with
// EXPECT_EQ against ItemOptions.
TRVItemOptions Opts(std::initializer_list<TRVItemOption> o) {
  return TRVItemOptions(o);
}

// A full-width item that is not a line, standing in for tables.
class TFullWidthItem : public TRVFullLineItemInfo {
 public:
  using TRVFullLineItemInfo::TRVFullLineItemInfo;
};

// SetSameAsPrev(true) drops both rvioPageBreakBefore and rvioBR but keeps unrelated bits such as
// rvioUnicode. SetSameAsPrev(false) removes only rvioSameAsPrev and leaves a set BR as it was.
TEST(ItemFlags, SameAsPrevClearsBreaksAndFalseClearsOnlyItself) {
  TRVTextItemInfo Item(nullptr);
  Item.SetPageBreakBefore(true);
  Item.SetSameAsPrev(true);
  EXPECT_EQ(Item.ItemOptions, Opts({rvioSameAsPrev}));

  Item.ItemOptions = Opts({rvioBR, rvioUnicode});
  Item.SetSameAsPrev(true);
  EXPECT_EQ(Item.ItemOptions, Opts({rvioSameAsPrev, rvioUnicode}));

  Item.ItemOptions = Opts({rvioBR, rvioUnicode});
  Item.SetSameAsPrev(false);
  EXPECT_EQ(Item.ItemOptions, Opts({rvioBR, rvioUnicode}));
  Item.ItemOptions = Opts({rvioSameAsPrev, rvioUnicode});
  Item.SetSameAsPrev(false);
  EXPECT_EQ(Item.ItemOptions, Opts({rvioUnicode}));
}

// On a text item, SetBR(true) replaces rvioSameAsPrev, so only rvioBR is left. Clearing it then
// leaves no flags at all. A tab item accepts the flag too.
TEST(ItemFlags, BROnInlineItemsReplacesSameAsPrevButKeepsPageBreakRule) {
  TRVTextItemInfo Text(nullptr);
  Text.SetSameAsPrev(true);
  Text.SetBR(true);
  EXPECT_EQ(Text.ItemOptions, Opts({rvioBR}));
  Text.SetBR(false);
  EXPECT_TRUE(Text.ItemOptions.Empty());

  TRVTabItemInfo Tab(nullptr);
  Tab.SetBR(true);
  EXPECT_TRUE(Tab.GetBR());
}

// A break item ignores SetBR(true), and even a flag written directly into ItemOptions reads back
// as false. The full-width subclass also refuses BR, but it can still start a border.
TEST(ItemFlags, FullWidthItemsRefuseLineBreaks) {
  TRVBreakItemInfo Line(nullptr, 1, rvbsLine, clNone);
  Line.ItemOptions = Opts({rvioBR});  // even a flag already there is dropped
  Line.SetBR(true);
  EXPECT_FALSE(Line.GetBR());

  TFullWidthItem Wide(nullptr);
  Wide.SetBR(true);
  EXPECT_FALSE(Wide.GetBR());
  EXPECT_TRUE(Wide.CanBeBorderStart());
}

// SetPageBreakBefore(true) removes rvioBR and leaves only the page-break flag. Clearing it empties
// the set, and the item can start a border.
TEST(ItemFlags, PageBreakBeforeStartsAParagraph) {
  TRVTextItemInfo Item(nullptr);
  Item.SetBR(true);
  Item.SetPageBreakBefore(true);
  EXPECT_EQ(Item.ItemOptions, Opts({rvioPageBreakBefore}));
  EXPECT_TRUE(Item.CanBeBorderStart());
  Item.SetPageBreakBefore(false);
  EXPECT_TRUE(Item.ItemOptions.Empty());
}

// Each row lists a flag set and the expected CanBeBorderStart, ParaStart(true) and
// ParaStart(false). With rvioBR set, the item counts as a paragraph start only when BR is counted,
// and it never starts a border. SameAsPrev answers false to all three.
TEST(ItemFlags, ParaStartAndBorderStartByFlags) {
  struct Case {
    TRVItemOptions Options;
    bool BorderStart, ParaStartCountBR, ParaStartNoBR;
  };
  const Case Cases[] = {
      {Opts({}), true, true, true},
      {Opts({rvioPageBreakBefore}), true, true, true},
      {Opts({rvioSameAsPrev}), false, false, false},
      {Opts({rvioBR}), false, true, false},
  };
  for (const Case& C : Cases) {
    TRVTextItemInfo Item(nullptr);
    Item.ItemOptions = C.Options;
    // Bits() is streamed into the failure message so that a failing row can be identified.
    EXPECT_EQ(Item.CanBeBorderStart(), C.BorderStart) << C.Options.Bits();
    EXPECT_EQ(Item.ParaStart(true), C.ParaStartCountBR) << C.Options.Bits();
    EXPECT_EQ(Item.ParaStart(false), C.ParaStartNoBR) << C.Options.Bits();
  }
}

// A real text style number is returned as it is. ItemStyleFromPara is resolved through the
// DefStyleNo of the item's paragraph style.
TEST(ItemFlags, ActualStyleComesFromTheParagraphForFromPara) {
  TRVStyle Style;
  TParaInfo& P = Style.ParaStyles.Add();
  P.DefStyleNo = 3;
  // Add appends, so the new paragraph style is the last index.
  int WithDef = Style.ParaStyles.Count() - 1;

  TRVTextItemInfo Item(nullptr);
  Item.StyleNo = 5;
  EXPECT_EQ(Item.GetActualStyleNo(&Style), 5);

  Item.StyleNo = ItemStyleFromPara;
  Item.ParaNo = WithDef;
  EXPECT_EQ(Item.GetActualStyleNo(&Style), 3);
  Item.ParaNo = 0;  // DefStyleNo -1 means text style 0
  EXPECT_EQ(Item.GetActualStyleNo(&Style), 0);
  // Without a style sheet, a from-paragraph item falls back to text style 0.
  EXPECT_EQ(Item.GetActualStyleNo(nullptr), 0);
}

}  // namespace
