// Extra properties, boolean answers and copying of the item classes, and the item
// factory with its registry.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/RVClasses.h"
#include "model/RVItem.h"
#include "model/RVStyle.h"

namespace {

// Pairs a kind name with a factory; the names are matched against the Handlers lists of the tables
// below.
struct TNamedMaker {
  const char* Name;
  std::function<std::unique_ptr<TCustomRVItemInfo>()> Make;
};

// Builds the makers anew on each call, so every check starts from a freshly constructed item with
// default field values. There are eight kinds, and only "text" is a TRVTextItemInfo.
std::vector<TNamedMaker> AllKinds() {
  return {
      {"text", [] { return std::make_unique<TRVTextItemInfo>(nullptr); }},
      {"tab", [] { return std::make_unique<TRVTabItemInfo>(nullptr); }},
      {"line", [] { return std::make_unique<TRVBreakItemInfo>(nullptr); }},
      {"picture", [] { return std::make_unique<TRVGraphicItemInfo>(nullptr); }},
      {"hotpicture", [] { return std::make_unique<TRVHotGraphicItemInfo>(nullptr); }},
      {"bullet", [] { return std::make_unique<TRVBulletItemInfo>(nullptr); }},
      {"hotspot", [] { return std::make_unique<TRVHotspotItemInfo>(nullptr); }},
      {"control", [] { return std::make_unique<TRVControlItemInfo>(nullptr); }},
  };
}

// Each key is tried on every kind. Set and Get must return true exactly for the kinds listed in
// Handlers.
TEST(ItemExtraProps, EachClassHandlesExactlyItsIntegerKeys) {
  // Which kinds handle which key; all others must answer false and change nothing.
  struct Row {
    TRVExtraItemProperty Prop;
    std::vector<std::string> Handlers;
  };
  // Every kind except text.
  const std::vector<std::string> NonText = {"tab",    "line",    "picture", "hotpicture",
                                            "bullet", "hotspot", "control"};
  // NonText without the line item: the kinds that take a vertical shift and spacing.
  const std::vector<std::string> Rect = {"tab",    "picture", "hotpicture",
                                         "bullet", "hotspot", "control"};
  const Row Rows[] = {
      {rvepUnknown, {}},
      {rvepDeleteProtect, NonText},
      {rvepVShift, Rect},
      {rvepVShiftAbs, Rect},
      {rvepSpacing, Rect},
      {rvepImageWidth, {"picture", "hotpicture"}},
      {rvepImageHeight, {"picture", "hotpicture"}},
      {rvepAnimationInterval, {"picture", "hotpicture"}},
      {rvepMinHeightOnPage, {"picture", "hotpicture", "control"}},
      {rvepNoHTMLImageSize, {"picture", "hotpicture", "bullet", "hotspot"}},
      {rvepResizable, {"control"}},
      {rvepVisible, {"control"}},
  };
  for (const Row& R : Rows) {
    for (const TNamedMaker& K : AllKinds()) {
      bool Expected = std::find(R.Handlers.begin(), R.Handlers.end(), K.Name) != R.Handlers.end();
      auto Item = K.Make();
      // The sentinel -777 shows whether a refused Get still wrote to its output.
      int32_t V = -777;
      EXPECT_EQ(Item->SetExtraIntProperty(R.Prop, 7), Expected) << K.Name << " " << R.Prop;
      EXPECT_EQ(Item->GetExtraIntProperty(R.Prop, V), Expected) << K.Name << " " << R.Prop;
      if (Expected) {
        // Keys that store a bool read back nonzero input as 1, so setting 7 gives 1. Integer keys
        // return the 7 unchanged.
        bool Boolean = R.Prop == rvepDeleteProtect || R.Prop == rvepVShiftAbs ||
                       R.Prop == rvepNoHTMLImageSize || R.Prop == rvepResizable ||
                       R.Prop == rvepVisible;
        EXPECT_EQ(V, Boolean ? 1 : 7) << K.Name << " " << R.Prop;
      } else {
        EXPECT_EQ(V, -777) << K.Name << " " << R.Prop;
      }
    }
  }
}

// Checks that the keys write the named public fields, and how some values are adjusted on the way
// in.
TEST(ItemExtraProps, FieldsBehindTheKeys) {
  TRVGraphicItemInfo Pic(nullptr);
  EXPECT_EQ(Pic.Spacing, 1);
  ASSERT_TRUE(Pic.SetExtraIntProperty(rvepSpacing, -4));
  EXPECT_EQ(Pic.Spacing, 0);  // negative spacing is stored as 0
  Pic.SetExtraIntProperty(rvepImageWidth, 120);
  Pic.SetExtraIntProperty(rvepImageHeight, 80);
  Pic.SetExtraIntProperty(rvepVShift, -30);
  Pic.SetExtraIntProperty(rvepDeleteProtect, 5);
  EXPECT_EQ(Pic.ImageWidth, 120);
  EXPECT_EQ(Pic.ImageHeight, 80);
  EXPECT_EQ(Pic.VShift, -30);
  // Any nonzero value, such as 5, turns DeleteProtect on.
  EXPECT_TRUE(Pic.DeleteProtect);
  // Sizes set on the item win over the picture's own.
  EXPECT_EQ(Pic.GetImageWidth(nullptr), 120);
  EXPECT_EQ(Pic.GetImageHeight(nullptr), 80);

  // Controls start out visible, and setting rvepVisible to 0 clears the field.
  TRVControlItemInfo Ctl(nullptr);
  EXPECT_TRUE(Ctl.Visible);
  Ctl.SetExtraIntProperty(rvepVisible, 0);
  EXPECT_FALSE(Ctl.Visible);
}

// Hint is handled by all eight kinds, Alt by pictures, hot pictures, bullets and hotspots, and the
// file name only by the two picture kinds. rvespUnknown is refused everywhere.
TEST(ItemExtraProps, StringKeys) {
  struct Row {
    TRVExtraItemStrProperty Prop;
    std::vector<std::string> Handlers;
  };
  const std::vector<std::string> All = {"text",       "tab",    "line",    "picture",
                                        "hotpicture", "bullet", "hotspot", "control"};
  const Row Rows[] = {
      {rvespUnknown, {}},
      {rvespHint, All},
      {rvespAlt, {"picture", "hotpicture", "bullet", "hotspot"}},
      {rvespImageFileName, {"picture", "hotpicture"}},
  };
  for (const Row& R : Rows) {
    for (const TNamedMaker& K : AllKinds()) {
      bool Expected = std::find(R.Handlers.begin(), R.Handlers.end(), K.Name) != R.Handlers.end();
      auto Item = K.Make();
      // Sentinel text that a refused Get must leave in place.
      std::string V = "unchanged";
      EXPECT_EQ(Item->SetExtraStrProperty(R.Prop, "value"), Expected) << K.Name << R.Prop;
      EXPECT_EQ(Item->GetExtraStrProperty(R.Prop, V), Expected) << K.Name << R.Prop;
      EXPECT_EQ(V, Expected ? "value" : "unchanged") << K.Name << R.Prop;
    }
  }
  // The hint key stores into the Hint field itself.
  TRVTextItemInfo T(nullptr);
  T.SetExtraStrProperty(rvespHint, "tip");
  EXPECT_EQ(T.Hint, "tip");
}

// Fixed boolean answers per class, and answers that depend on what the item points to or on its
// fields.
TEST(ItemBoolValues, ClassAnswers) {
  TRVTextItemInfo Text(nullptr);
  TRVTabItemInfo Tab(nullptr);
  TRVBreakItemInfo Line(nullptr);
  TRVGraphicItemInfo PicNone(nullptr);
  TRVBulletItemInfo Bullet(nullptr);
  TRVControlItemInfo Control(nullptr);

  // Base answers.
  EXPECT_TRUE(Text.GetBoolValue(rvbpValid));
  EXPECT_TRUE(Text.GetBoolValue(rvbpRequiresRVFLines));
  EXPECT_TRUE(Text.GetBoolValue(rvbpSwitchToAssStyleNo));
  EXPECT_FALSE(Text.GetBoolValue(rvbpFullWidth));
  EXPECT_FALSE(Text.GetBoolValue(rvbpNoHTML_P));
  // The Ex variant takes a style sheet; these answers do not need one, so nullptr is passed.
  EXPECT_TRUE(Text.GetBoolValueEx(rvbpPrintToBMP, nullptr));

  EXPECT_TRUE(Line.GetBoolValue(rvbpFullWidth));
  EXPECT_FALSE(Line.GetBoolValue(rvbpRequiresRVFLines));
  EXPECT_FALSE(Line.GetBoolValueEx(rvbpPrintToBMP, nullptr));

  EXPECT_TRUE(Tab.GetBoolValue(rvbpDrawingChangesFont));
  EXPECT_TRUE(Tab.GetBoolValue(rvbpAlwaysInText));
  EXPECT_FALSE(Tab.GetBoolValue(rvbpFullWidth));
  EXPECT_FALSE(Tab.GetBoolValueEx(rvbpPrintToBMP, nullptr));
  EXPECT_TRUE(Tab.GetBoolValueEx(rvbpActualPrintSize, nullptr));
  EXPECT_EQ(Tab.AsText(false), "\t");
  // The two-argument std::string constructor keeps the embedded NUL, so the tab's AsText(true) is
  // checked as a tab followed by a zero byte.
  EXPECT_EQ(Tab.AsText(true), std::string("\t\0", 2));

  // Pictures, image lists and controls are valid only with what they show.
  EXPECT_FALSE(PicNone.GetBoolValue(rvbpValid));
  EXPECT_FALSE(PicNone.GetBoolValue(rvbpResizable));
  EXPECT_TRUE(PicNone.GetBoolValue(rvbpDrawingChangesFont));
  EXPECT_FALSE(PicNone.GetBoolValue(rvbpResizeHandlesOutside));
  // Attaching an animator switches resize handles to outside on a picture that has no graphic.
  PicNone.Animator = std::make_unique<TRVAnimator>();
  EXPECT_TRUE(PicNone.GetBoolValue(rvbpResizeHandlesOutside));

  EXPECT_FALSE(Bullet.GetBoolValue(rvbpValid));
  TCustomImageList List;
  // A bullet becomes valid as soon as it has an image list.
  Bullet.ImageList = &List;
  EXPECT_TRUE(Bullet.GetBoolValue(rvbpValid));

  EXPECT_FALSE(Control.GetBoolValue(rvbpValid));
  EXPECT_TRUE(Control.GetBoolValue(rvbpImmediateControlOwner));
  EXPECT_FALSE(Control.GetBoolValue(rvbpResizable));
  // A control reports itself as resizable only with Resizable set and no PercentWidth. Setting
  // PercentWidth to 50 turns that answer back to false.
  Control.Resizable = true;
  EXPECT_TRUE(Control.GetBoolValue(rvbpResizable));
  Control.PercentWidth = 50;
  EXPECT_FALSE(Control.GetBoolValue(rvbpResizable));
  // With PercentWidth 50 the control still prints at actual size; with 101 it does not.
  EXPECT_TRUE(Control.GetBoolValueEx(rvbpActualPrintSize, nullptr));
  Control.PercentWidth = 101;
  EXPECT_FALSE(Control.GetBoolValueEx(rvbpActualPrintSize, nullptr));
}

// Link answers depend on the style sheet for text items and on the class for picture and
// image-list items.
TEST(ItemBoolValues, HyperlinkAnswersFollowStylesAndKinds) {
  TRVStyle Style;
  TRVTextItemInfo Plain(nullptr), Link(nullptr);
  Plain.StyleNo = 0;
  Link.StyleNo = 4;  // "Jump 1"
  EXPECT_FALSE(Plain.GetBoolValueEx(rvbpJump, &Style));
  EXPECT_TRUE(Link.GetBoolValueEx(rvbpJump, &Style));
  EXPECT_TRUE(Link.GetBoolValueEx(rvbpAllowsFocus, &Style));
  // The default link style has no hover colours, so it is not hover-sensitive ...
  EXPECT_FALSE(Link.GetBoolValueEx(rvbpHotColdJump, &Style));
  // ... until the style sheet has a hover colour; a plain style never is a hot link.
  Style.HoverColor = 0x0000FF;
  // Once the style sheet has a hover colour, the link text style becomes hot-cold. The plain style
  // stays false regardless.
  EXPECT_TRUE(Link.GetBoolValueEx(rvbpHotColdJump, &Style));
  EXPECT_FALSE(Plain.GetBoolValueEx(rvbpHotColdJump, &Style));

  TRVHotGraphicItemInfo HotPic(nullptr);
  TRVGraphicItemInfo Pic(nullptr);
  // A hot picture is always a jump, and a plain picture never is.
  EXPECT_TRUE(HotPic.GetBoolValueEx(rvbpJump, &Style));
  EXPECT_FALSE(Pic.GetBoolValueEx(rvbpJump, &Style));

  // Image index 2 and hot index 2: with equal indices the hotspot is a jump but not hot-cold.
  TRVHotspotItemInfo Spot(nullptr, 2, 2, nullptr, rvvaBaseline);
  EXPECT_TRUE(Spot.GetBoolValueEx(rvbpJump, &Style));
  EXPECT_FALSE(Spot.GetBoolValueEx(rvbpHotColdJump, &Style));
  Spot.HotImageIndex = 3;
  // A hot index that differs from the normal one makes the hotspot hot-cold. GetImageIndex(true)
  // then returns the hot index.
  EXPECT_TRUE(Spot.GetBoolValueEx(rvbpHotColdJump, &Style));
  EXPECT_EQ(Spot.GetImageIndex(false), 2);
  EXPECT_EQ(Spot.GetImageIndex(true), 3);
  TRVBulletItemInfo Bullet(nullptr, 2, nullptr, rvvaBaseline);
  // A bullet has one index and returns it for the hot state as well.
  EXPECT_EQ(Bullet.GetImageIndex(true), 2);
}

// The Hint of a new item is empty and reads as "". Assignment copies the text, so changing the
// source afterwards leaves the copy alone.
TEST(ItemHint, CopiesAreDeepAndAnEmptyValueClearsIt) {
  TRVTextItemInfo A(nullptr);
  EXPECT_TRUE(A.Hint.empty());
  EXPECT_EQ(A.Hint.str(), "");
  A.Hint = "tip";
  TRVTextItemInfo B(nullptr);
  B.Hint = A.Hint;
  A.Hint = "changed";
  EXPECT_EQ(B.Hint, "tip");
  const TRVRareString& Same = B.Hint;
  B.Hint = Same;  // assigning itself keeps the text
  EXPECT_EQ(B.Hint, "tip");
  // At this point A holds "changed" and B holds "tip", so the two must compare unequal.
  EXPECT_FALSE(A.Hint == B.Hint);
  B.Hint = "";
  EXPECT_TRUE(B.Hint.empty());
  std::string Value = "old";
  // Even after an empty assignment, the hint key is still handled: Get returns true and overwrites
  // "old" with an empty string.
  EXPECT_TRUE(B.GetExtraStrProperty(rvespHint, Value));
  EXPECT_EQ(Value, "");
}

// Assign between items of the same class copies the common fields and the rectangle-item fields,
// except Tag.
TEST(ItemAssign, CopiesCommonAndOwnFields) {
  TRVTabItemInfo Source(nullptr);
  Source.StyleNo = ItemStyleTab;
  Source.ParaNo = 3;
  Source.ItemOptions = TRVItemOptions{rvioSameAsPrev};
  Source.Hint = "h";
  Source.Tag = 9;
  Source.TextStyleNo = 2;
  Source.Spacing = 4;
  Source.DeleteProtect = true;
  TRVTabItemInfo Dest(nullptr);
  Dest.Assign(Source);
  EXPECT_EQ(Dest.StyleNo, ItemStyleTab);
  EXPECT_EQ(Dest.ParaNo, 3);
  EXPECT_TRUE(Dest.GetSameAsPrev());
  EXPECT_EQ(Dest.Hint, "h");
  EXPECT_EQ(Dest.Tag, 0);  // tags are not part of an item copy
  EXPECT_EQ(Dest.TextStyleNo, 2);
  // The associated text style of a tab is its TextStyleNo.
  EXPECT_EQ(Dest.GetAssociatedTextStyleNo(), 2);
  EXPECT_EQ(Dest.Spacing, 4);
  EXPECT_TRUE(Dest.DeleteProtect);

  // From another class only the common fields come over.
  TRVBreakItemInfo Line(nullptr, 3, rvbs3d, 0x00FF00);
  Line.ParaNo = 1;
  TRVTabItemInfo FromLine(nullptr);
  FromLine.TextStyleNo = 7;
  // Assigning from a break item carries StyleNo over, so the tab now reports ItemStyleBreak.
  // TextStyleNo keeps its own value of 7.
  FromLine.Assign(Line);
  EXPECT_EQ(FromLine.StyleNo, ItemStyleBreak);
  EXPECT_EQ(FromLine.TextStyleNo, 7);

  // Between two break items, the line width, line style and colour are copied as well.
  TRVBreakItemInfo LineCopy(nullptr);
  LineCopy.Assign(Line);
  EXPECT_EQ(LineCopy.LineWidth, 3);
  EXPECT_EQ(LineCopy.Style, rvbs3d);
  EXPECT_EQ(LineCopy.Color, 0x00FF00u);
}

// Each kind's constructor stores its own StyleNo; the picture constructor also stores the
// alignment it is given.
TEST(ItemConstructors, KindsAndInitialValues) {
  TRVBreakItemInfo Line(nullptr, 2, rvbsRectangle, clNone);
  EXPECT_EQ(Line.StyleNo, ItemStyleBreak);
  TRVGraphicItemInfo Pic(nullptr, nullptr, rvvaMiddle);
  EXPECT_EQ(Pic.StyleNo, ItemStylePicture);
  EXPECT_EQ(Pic.VAlign, rvvaMiddle);
  TRVHotGraphicItemInfo Hot(nullptr, nullptr, rvvaBaseline);
  EXPECT_EQ(Hot.StyleNo, ItemStyleHotPicture);
  TRVBulletItemInfo Bullet(nullptr, 1, nullptr, rvvaBaseline);
  EXPECT_EQ(Bullet.StyleNo, ItemStyleBullet);
  TRVHotspotItemInfo Spot(nullptr, 1, 2, nullptr, rvvaBaseline);
  EXPECT_EQ(Spot.StyleNo, ItemStyleHotspot);
  TRVControlItemInfo Ctl(nullptr);
  EXPECT_EQ(Ctl.StyleNo, ItemStyleControl);
  // The plain rectangle constructor (tabs) leaves the kind to the caller.
  TRVTabItemInfo Tab(nullptr);
  // A tab built this way has StyleNo 0 until the caller sets ItemStyleTab, as the Assign test does
  // before copying.
  EXPECT_EQ(Tab.StyleNo, 0);
  EXPECT_EQ(Tab.DrawItemNo, -1);
  EXPECT_EQ(Tab.JumpIndex, 0);
  EXPECT_EQ(Tab.VAlign, rvvaBaseline);
}

// ---- Factory ----

class TTestKindA : public TRVRectItemInfo {
 public:
  using TRVRectItemInfo::TRVRectItemInfo;
};
// A second class used only to try registering a number that TTestKindA already holds.
class TTestKindB : public TRVRectItemInfo {
 public:
  using TRVRectItemInfo::TRVRectItemInfo;
};

TEST(ItemFactory, BuiltInKinds) {
  struct Case {
    int StyleNo;
    std::function<bool(TCustomRVItemInfo*)> IsClass;
  };
  // Builds a predicate that compares dynamic types exactly, so an object of a derived class would
  // fail the check. The null pointer argument only carries the type.
  auto Exact = [](auto* Sample) {
    using T = std::remove_pointer_t<decltype(Sample)>;
    return [](TCustomRVItemInfo* I) { return I && typeid(*I) == typeid(T); };
  };
  const Case Cases[] = {
      {0, Exact((TRVTextItemInfo*)nullptr)},
      {17, Exact((TRVTextItemInfo*)nullptr)},
      {ItemStyleFromPara, Exact((TRVTextItemInfo*)nullptr)},
      {ItemStyleBreak, Exact((TRVBreakItemInfo*)nullptr)},
      {ItemStylePicture, Exact((TRVGraphicItemInfo*)nullptr)},
      {ItemStyleHotspot, Exact((TRVHotspotItemInfo*)nullptr)},
      {ItemStyleControl, Exact((TRVControlItemInfo*)nullptr)},
      {ItemStyleBullet, Exact((TRVBulletItemInfo*)nullptr)},
      {ItemStyleHotPicture, Exact((TRVHotGraphicItemInfo*)nullptr)},
      {ItemStyleTab, Exact((TRVTabItemInfo*)nullptr)},
  };
  // The factory stores the requested number in StyleNo. Any non-negative number, such as 17, and
  // ItemStyleFromPara give a plain text item.
  for (const Case& C : Cases) {
    auto Item = CreateRichDocItem(C.StyleNo, nullptr);
    ASSERT_TRUE(Item) << C.StyleNo;
    EXPECT_TRUE(C.IsClass(Item.get())) << C.StyleNo;
    EXPECT_EQ(Item->StyleNo, C.StyleNo);
  }
  // Negative numbers without a built-in or registered class make the factory return nullptr.
  for (int Reserved : {-2, -7, -8, -9, -13, -59})
    EXPECT_EQ(CreateRichDocItem(Reserved, nullptr), nullptr) << Reserved;
}

// Registering -70 twice with the same maker succeeds, and the factory then builds that class with
// StyleNo -70.
TEST(ItemFactory, RegistryAcceptsOnlyNewKindsBelowMinus9) {
  const char* Msg = "Can't register RichDoc item type - this StyleNo is already registered";
  EXPECT_EQ(CreateRichDocItem(-70, nullptr), nullptr);
  RegisterRichDocItemClass(-70, &RVMakeItem<TTestKindA>);
  RegisterRichDocItemClass(-70, &RVMakeItem<TTestKindA>);  // same class again: fine
  auto Item = CreateRichDocItem(-70, nullptr);
  ASSERT_TRUE(Item);
  EXPECT_TRUE(dynamic_cast<TTestKindA*>(Item.get()));
  EXPECT_EQ(Item->StyleNo, -70);

  // A different maker for an already registered number throws ERichDocError carrying Msg.
  try {
    RegisterRichDocItemClass(-70, &RVMakeItem<TTestKindB>);
    ADD_FAILURE() << "another class for a registered kind";
  } catch (const ERichDocError& E) {
    EXPECT_STREQ(E.what(), Msg);
  }
  // Numbers from -9 upward are rejected with the same message, including ones that have no class.
  for (int Bad : {-9, -3, 0, 5}) {
    try {
      RegisterRichDocItemClass(Bad, &RVMakeItem<TTestKindB>);
      ADD_FAILURE() << Bad;
    } catch (const ERichDocError& E) {
      EXPECT_STREQ(E.what(), Msg);
    }
  }
  // The rejected attempts leave the -70 registration with TTestKindA.
  EXPECT_TRUE(dynamic_cast<TTestKindA*>(CreateRichDocItem(-70, nullptr).get()));
}

}  // namespace
