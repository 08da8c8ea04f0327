// Document items: the objects a document holds in order, one per text run, tab,
// picture, line, list marker or table. Paragraph structure is carried by the
// rvioSameAsPrev / rvioBR / rvioPageBreakBefore flags of each item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/RVHTMLTypes.h"
#include "platform/ByteSink.h"
#include "platform/MemoryStream.h"
#include "platform/Platform.h"
#include "platform/RVTypes.h"

class TCustomRVData;
class TRVStyle;
class TGraphic;
class TCustomRVItemInfo;
class TRVHTMLBulletInfo;

// ---- Item kinds (StyleNo) ---------------------------------------------------------
// 0 and above: a text item of that text style. -2, -7, -8 and -9 are reserved.
constexpr int ItemStyleBreak = -1;
constexpr int ItemStylePicture = -3;
constexpr int ItemStyleHotspot = -4;
constexpr int ItemStyleControl = -5;
constexpr int ItemStyleBullet = -6;
constexpr int ItemStyleHotPicture = -10;
constexpr int ItemStyleListMarker = -11;
constexpr int ItemStyleTab = -12;
constexpr int ItemStyleTable = -60;
// A text item whose text style is its paragraph style's DefStyleNo.
constexpr int ItemStyleFromPara = 2147483647;

// ---- Item options ------------------------------------------------------------------
// At most one of rvioSameAsPrev, rvioPageBreakBefore and rvioBR is set; an item with
// none of them starts a paragraph.
enum TRVItemOption : uint8_t {
  rvioSameAsPrev,       // continues the line of the previous item
  rvioPageBreakBefore,  // a page break precedes the item (it starts a paragraph)
  rvioBR,               // starts a new line inside the current paragraph
  rvioUnicode,          // the item's string holds raw UTF-16LE code units
  rvioGroupWithNext     // kept with the next item when editing
};
using TRVItemOptions = TRVSet<TRVItemOption>;

enum TRVItemState : uint8_t { rvisSpellChecked };
using TRVItemStates = TRVSet<TRVItemState>;

enum TRVVAlign { rvvaBaseline, rvvaMiddle, rvvaAbsMiddle };
enum TRVBreakStyle { rvbsLine, rvbsRectangle, rvbs3d };

// Formats a load or save is made in; items get BeforeLoading/AfterLoading with one.
enum TRVLoadFormat { rvlfText, rvlfHTML, rvlfRTF, rvlfRVF, rvlfURL, rvlfOther };

// What a document reports to its item-action hook.
enum TRVItemAction {
  rviaInserting,
  rviaInserted,
  rviaTextModifying,
  rviaDestroying,
  rviaMovingToUndoList
};

// How pictures take part in palette handling (display only).
enum TRVPaletteAction { rvpaDoNothing, rvpaAssignPalette, rvpaCreateCopies, rvpaCreateCopiesEx };

// Integer extra properties (GetExtraIntProperty / SetExtraIntProperty).
enum TRVExtraItemProperty {
  rvepUnknown,
  rvepVShift,
  rvepVShiftAbs,
  rvepImageWidth,
  rvepImageHeight,
  rvepTransparent,
  rvepTransparentMode,
  rvepTransparentColor,
  rvepMinHeightOnPage,
  rvepSpacing,
  rvepResizable,
  rvepDeleteProtect,
  rvepNoHTMLImageSize,
  rvepAnimationInterval,
  rvepVisible
};

// String extra properties (GetExtraStrProperty / SetExtraStrProperty).
enum TRVExtraItemStrProperty { rvespUnknown, rvespHint, rvespAlt, rvespImageFileName };

// Questions the builder and the writer ask an item instead of testing its class.
enum TRVItemBoolProperty {
  rvbpFullWidth,
  rvbpValid,
  rvbpRequiresRVFLines,
  rvbpDrawingChangesFont,
  rvbpCanSaveUnicode,
  rvbpAlwaysInText,
  rvbpImmediateControlOwner,
  rvbpResizable,
  rvbpResizeHandlesOutside,
  rvbpHasSubRVData,
  rvbpClickSelect,
  rvbpNoHTML_P,
  rvbpSwitchToAssStyleNo,
  rvbpDisplayActiveState
};
enum TRVItemBoolPropertyEx {
  rvbpPrintToBMP,
  rvbpJump,
  rvbpAllowsFocus,
  rvbpHotColdJump,
  rvbpXORFocus,
  rvbpActualPrintSize
};

// Steps when enumerating the sub-documents of an item (table cells).
enum TRVSubRVDataPos { rvdFirst, rvdLast, rvdChosenUp, rvdChosenDown, rvdNext, rvdPrev };

// Where an enumeration of sub-documents stands; each item class with sub-documents
// derives its own record (a table keeps the row and column).
class TRVStoreSubRVData {
 public:
  virtual ~TRVStoreSubRVData() = default;
};

// Pictures written once per page for image-list images and list-level pictures; the
// HTML writer defines the record and owns the list for a page.
using TRVHTMLBullets = std::vector<std::unique_ptr<TRVHTMLBulletInfo>>;

// Display-only objects: present so the item answers depend on them as they should.
class TRVAnimator {
 public:
  virtual ~TRVAnimator() = default;
};
// An embedded control; the conversion never creates one.
class TRVControl {
 public:
  virtual ~TRVControl() = default;
  virtual bool CanFocus() const { return false; }
};
// A list of equally sized images, referred to by image-list items; never created by
// the conversion.
struct TCustomImageList {
  int Width = 16;
  int Height = 16;
  int Count = 0;
};

// ---- Graphic questions --------------------------------------------------------------
// What picture items need to know about the graphic they hold (RVGraphicQueries.cpp,
// over the platform's graphics). Each accepts none.
bool RVGraphicIsMetafile(const TGraphic* Graphic);
bool RVGraphicIsIcon(const TGraphic* Graphic);
int RVGraphicWidth(const TGraphic* Graphic);
int RVGraphicHeight(const TGraphic* Graphic);
// A new graphic of the same class holding the same picture; none for none.
std::shared_ptr<TGraphic> RVGraphicCopy(const std::shared_ptr<TGraphic>& Graphic);
// rvepTransparent, rvepTransparentMode, rvepTransparentColor of a bitmap; false for
// any other graphic.
bool RVGraphicSetTransparency(TGraphic* Graphic, TRVExtraItemProperty Prop, int32_t Value);
bool RVGraphicGetTransparency(const TGraphic* Graphic, TRVExtraItemProperty Prop, int32_t& Value);

// ---- Checkpoints -------------------------------------------------------------------
// A named anchor attached to an item; checkpoints of a document form a doubly linked
// chain in document order.
class TRVCPInfo {
 public:
  std::string Name;
  int32_t Tag = 0;
  bool RaiseEvent = false;
  TCustomRVItemInfo* ItemInfo = nullptr;  // the item that owns it; none while pending
  TRVCPInfo* Next = nullptr;
  TRVCPInfo* Prev = nullptr;
};

// A string that is empty on nearly every item (a hint, say): held out of line, so that
// an item without one pays a pointer for it rather than a whole string.
class TRVRareString {
 public:
  TRVRareString() = default;
  TRVRareString(const TRVRareString& Source) { *this = Source.str(); }
  TRVRareString& operator=(const TRVRareString& Source) { return *this = Source.str(); }
  TRVRareString(TRVRareString&&) noexcept = default;
  TRVRareString& operator=(TRVRareString&&) noexcept = default;
  TRVRareString& operator=(std::string_view Value) {
    if (Value.empty())
      text_.reset();
    else if (text_)
      text_->assign(Value);
    else
      text_ = std::make_unique<std::string>(Value);
    return *this;
  }

  const std::string& str() const { return text_ ? *text_ : Empty(); }
  operator const std::string&() const { return str(); }
  bool empty() const { return !text_; }
  friend bool operator==(const TRVRareString& A, const TRVRareString& B) {
    return A.str() == B.str();
  }
  friend bool operator==(const TRVRareString& A, std::string_view B) { return A.str() == B; }

 private:
  static const std::string& Empty() {
    static const std::string kEmpty;
    return kEmpty;
  }
  std::unique_ptr<std::string> text_;  // never holds an empty string
};

// ---- Items -------------------------------------------------------------------------
class TCustomRVItemInfo {
 public:
  explicit TCustomRVItemInfo(TCustomRVData* RVData);
  virtual ~TCustomRVItemInfo();
  TCustomRVItemInfo(const TCustomRVItemInfo&) = delete;
  TCustomRVItemInfo& operator=(const TCustomRVItemInfo&) = delete;

  int32_t StyleNo = 0;  // text style index, or the item kind (ItemStyle...)
  int32_t ParaNo = 0;   // paragraph style; -1 only while being added (continue the paragraph)
  TRVItemOptions ItemOptions;
  int32_t JumpIndex = 0;                  // index among the document's hypertext items
  int32_t Tag = 0;                        // integer tags only (rvoTagsArePChars unsupported)
  int32_t DrawItemNo = -1;                // display only
  TRVItemStates ItemState;                // display only
  std::unique_ptr<TRVCPInfo> Checkpoint;  // owned
  TRVRareString Hint;

  // Paragraph flags. The setters keep at most one of the three structure bits set.
  bool GetSameAsPrev() const { return ItemOptions.Has(rvioSameAsPrev); }
  void SetSameAsPrev(bool Value);
  bool GetBR() const { return ItemOptions.Has(rvioBR); }
  void SetBR(bool Value);  // refused (bit cleared) by full-width items
  bool GetPageBreakBefore() const { return ItemOptions.Has(rvioPageBreakBefore); }
  void SetPageBreakBefore(bool Value);
  // True when the item starts a paragraph (neither rvioSameAsPrev nor rvioBR).
  bool CanBeBorderStart() const;
  bool ParaStart(bool CountBR) const;

  // StyleNo, or for ItemStyleFromPara the DefStyleNo of paragraph style ParaNo (0 when
  // that is negative or there is no style sheet).
  int GetActualStyleNo(const TRVStyle* RVStyle) const;

  virtual int GetAssociatedTextStyleNo() const { return -1; }
  virtual void SetAssociatedTextStyleNo(int /*Value*/) {}
  // The picture of a picture item; none for the others.
  virtual TGraphic* AsImage() const { return nullptr; }
  virtual bool GetBoolValue(TRVItemBoolProperty Prop) const;
  virtual bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const;
  // Display size in pixels; 0 for items without a picture.
  virtual int GetImageWidth(const TRVStyle* /*RVStyle*/) const { return 0; }
  virtual int GetImageHeight(const TRVStyle* /*RVStyle*/) const { return 0; }

  // Called before the item enters a document's item list (RVData may be none) and
  // after it entered at ItemNo.
  virtual void Inserting(TCustomRVData* RVData, TRVRawByteString& Text, bool Safe);
  virtual void Inserted(TCustomRVData* RVData, int ItemNo);

  // Copies StyleNo, ParaNo, ItemOptions and Hint; subclasses first copy their own
  // fields when Source is of their class.
  virtual void Assign(const TCustomRVItemInfo& Source);
  // Writes the item into an HTML page (the HTML writer defines these).
  virtual void SaveToHTML(TRVOutputStream& Stream, TCustomRVData* RVData, int ItemNo,
                          const TRVRawByteString& Text, const std::string& Path,
                          const std::string& ImagesPrefix, int& ImageSaveNo,
                          TColor CurrentFileColor, TRVSaveOptions SaveOptions, bool UseCSS,
                          TRVHTMLBullets* Bullets);
  // Plain-text form: a tab character for tab items (UTF-16LE when Unicode); empty
  // in the base.
  virtual TRVRawByteString AsText(bool Unicode) const;
  virtual void UpdatePaletteInfo(TRVPaletteAction /*PaletteAction*/, bool /*ForceRecreateCopy*/) {}
  virtual void BeforeLoading(TRVLoadFormat /*Format*/) {}
  virtual void AfterLoading(TRVLoadFormat /*Format*/) {}
  // Enumerates the sub-documents of the item (table cells); none in the base.
  virtual TCustomRVData* GetSubRVData(std::unique_ptr<TRVStoreSubRVData>& StoreState,
                                      TRVSubRVDataPos Position);
  // Each answers whether the item's class handles the key; nothing changes otherwise.
  virtual bool SetExtraIntProperty(TRVExtraItemProperty Prop, int32_t Value);
  virtual bool GetExtraIntProperty(TRVExtraItemProperty Prop, int32_t& Value) const;
  virtual bool SetExtraStrProperty(TRVExtraItemStrProperty Prop, const std::string& Value);
  virtual bool GetExtraStrProperty(TRVExtraItemStrProperty Prop, std::string& Value) const;
  virtual void UpdateAnimator(TCustomRVData* /*RVData*/) {}
};

// Text run; the text itself lives in the document's item list.
class TRVTextItemInfo : public TCustomRVItemInfo {
 public:
  using TCustomRVItemInfo::TCustomRVItemInfo;
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const override;
};

class TRVNonTextItemInfo : public TCustomRVItemInfo {
 public:
  using TCustomRVItemInfo::TCustomRVItemInfo;
  bool DeleteProtect = false;

  void Assign(const TCustomRVItemInfo& Source) override;
  bool SetExtraIntProperty(TRVExtraItemProperty Prop, int32_t Value) override;
  bool GetExtraIntProperty(TRVExtraItemProperty Prop, int32_t& Value) const override;
};

// Items that occupy a whole line (lines, tables): they never continue a line nor
// start a line break.
class TRVFullLineItemInfo : public TRVNonTextItemInfo {
 public:
  using TRVNonTextItemInfo::TRVNonTextItemInfo;
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
};

// Inline items with a rectangle.
class TRVRectItemInfo : public TRVNonTextItemInfo {
 public:
  // Leaves StyleNo 0: the caller sets the kind.
  using TRVNonTextItemInfo::TRVNonTextItemInfo;
  int32_t MinHeightOnPage = 0;
  TRVVAlign VAlign = rvvaBaseline;
  int32_t VShift = 0;  // percent of the item height, or pixels when VShiftAbs
  bool VShiftAbs = false;
  int32_t Spacing = 1;  // pixels around the item; never negative

  void Assign(const TCustomRVItemInfo& Source) override;
  bool SetExtraIntProperty(TRVExtraItemProperty Prop, int32_t Value) override;
  bool GetExtraIntProperty(TRVExtraItemProperty Prop, int32_t& Value) const override;
  // Vertical-shift CSS for an img element (the HTML writer defines it).
  std::string GetVShiftCSS(const TRVStyle* RVStyle) const;
};

class TRVTabItemInfo : public TRVRectItemInfo {
 public:
  using TRVRectItemInfo::TRVRectItemInfo;
  int32_t TextStyleNo = 0;  // associated text style
  std::string Leader;       // filled only by formatting

  int GetAssociatedTextStyleNo() const override { return TextStyleNo; }
  void SetAssociatedTextStyleNo(int Value) override { TextStyleNo = Value; }
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const override;
  void Assign(const TCustomRVItemInfo& Source) override;
  TRVRawByteString AsText(bool Unicode) const override;
  void SaveToHTML(TRVOutputStream& Stream, TCustomRVData* RVData, int ItemNo,
                  const TRVRawByteString& Text, const std::string& Path,
                  const std::string& ImagesPrefix, int& ImageSaveNo, TColor CurrentFileColor,
                  TRVSaveOptions SaveOptions, bool UseCSS, TRVHTMLBullets* Bullets) override;
};

class TRVControlItemInfo : public TRVRectItemInfo {
 public:
  explicit TRVControlItemInfo(TCustomRVData* RVData);
  TRVControlItemInfo(TCustomRVData* RVData, TRVControl* Control, TRVVAlign VAlign);
  bool Resizable = false;
  bool Visible = true;
  TRVControl* Control = nullptr;  // not owned
  int32_t PercentWidth = 0;       // printing width, 1..100 counts

  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const override;
  void Assign(const TCustomRVItemInfo& Source) override;
  bool SetExtraIntProperty(TRVExtraItemProperty Prop, int32_t Value) override;
  bool GetExtraIntProperty(TRVExtraItemProperty Prop, int32_t& Value) const override;
  void SaveToHTML(TRVOutputStream& Stream, TCustomRVData* RVData, int ItemNo,
                  const TRVRawByteString& Text, const std::string& Path,
                  const std::string& ImagesPrefix, int& ImageSaveNo, TColor CurrentFileColor,
                  TRVSaveOptions SaveOptions, bool UseCSS, TRVHTMLBullets* Bullets) override;
};

// Picture item; owns its graphic.
class TRVGraphicItemInfo : public TRVRectItemInfo {
 public:
  // Without a picture (the item factory's constructor); StyleNo stays 0.
  explicit TRVGraphicItemInfo(TCustomRVData* RVData);
  // StyleNo ItemStylePicture.
  TRVGraphicItemInfo(TCustomRVData* RVData, std::shared_ptr<TGraphic> Image, TRVVAlign VAlign);
  ~TRVGraphicItemInfo() override;

  std::unique_ptr<TRVAnimator> Animator;  // display only
  // The picture. Held as the reader hands graphics over (a shared reference); once
  // the item has it nothing else keeps it.
  std::shared_ptr<TGraphic> Image;
  std::shared_ptr<TGraphic> ImageCopy;  // display only
  int32_t ImageWidth = 0;               // 0 = natural size
  int32_t ImageHeight = 0;              // 0 = natural size
  int32_t Interval = 0;
  bool NoHTMLImageSize = false;
  std::string Alt;
  std::string ImageFileName;

  TGraphic* AsImage() const override { return Image.get(); }
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const override;
  // ImageWidth (ImageHeight) when above 0, else the natural size of Image.
  int GetImageWidth(const TRVStyle* RVStyle) const override;
  int GetImageHeight(const TRVStyle* RVStyle) const override;
  void Assign(const TCustomRVItemInfo& Source) override;
  bool SetExtraIntProperty(TRVExtraItemProperty Prop, int32_t Value) override;
  bool GetExtraIntProperty(TRVExtraItemProperty Prop, int32_t& Value) const override;
  bool SetExtraStrProperty(TRVExtraItemStrProperty Prop, const std::string& Value) override;
  bool GetExtraStrProperty(TRVExtraItemStrProperty Prop, std::string& Value) const override;
  void SaveToHTML(TRVOutputStream& Stream, TCustomRVData* RVData, int ItemNo,
                  const TRVRawByteString& Text, const std::string& Path,
                  const std::string& ImagesPrefix, int& ImageSaveNo, TColor CurrentFileColor,
                  TRVSaveOptions SaveOptions, bool UseCSS, TRVHTMLBullets* Bullets) override;
};

// A picture that is a hyperlink.
class TRVHotGraphicItemInfo : public TRVGraphicItemInfo {
 public:
  using TRVGraphicItemInfo::TRVGraphicItemInfo;
  // StyleNo ItemStyleHotPicture.
  TRVHotGraphicItemInfo(TCustomRVData* RVData, std::shared_ptr<TGraphic> Image, TRVVAlign VAlign);
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const override;
};

// An image of an image list.
class TRVBulletItemInfo : public TRVRectItemInfo {
 public:
  explicit TRVBulletItemInfo(TCustomRVData* RVData);
  // StyleNo ItemStyleBullet.
  TRVBulletItemInfo(TCustomRVData* RVData, int ImageIndex, TCustomImageList* ImageList,
                    TRVVAlign VAlign);
  TCustomImageList* ImageList = nullptr;  // not owned
  int32_t ImageIndex = 0;
  bool NoHTMLImageSize = false;
  std::string Alt;

  virtual int GetImageIndex(bool Hot) const;
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  void Assign(const TCustomRVItemInfo& Source) override;
  bool SetExtraIntProperty(TRVExtraItemProperty Prop, int32_t Value) override;
  bool GetExtraIntProperty(TRVExtraItemProperty Prop, int32_t& Value) const override;
  bool SetExtraStrProperty(TRVExtraItemStrProperty Prop, const std::string& Value) override;
  bool GetExtraStrProperty(TRVExtraItemStrProperty Prop, std::string& Value) const override;
  void SaveToHTML(TRVOutputStream& Stream, TCustomRVData* RVData, int ItemNo,
                  const TRVRawByteString& Text, const std::string& Path,
                  const std::string& ImagesPrefix, int& ImageSaveNo, TColor CurrentFileColor,
                  TRVSaveOptions SaveOptions, bool UseCSS, TRVHTMLBullets* Bullets) override;
};

// An image-list image that is a hyperlink, with another image under the mouse.
class TRVHotspotItemInfo : public TRVBulletItemInfo {
 public:
  explicit TRVHotspotItemInfo(TCustomRVData* RVData);
  // StyleNo ItemStyleHotspot.
  TRVHotspotItemInfo(TCustomRVData* RVData, int ImageIndex, int HotImageIndex,
                     TCustomImageList* ImageList, TRVVAlign VAlign);
  int32_t HotImageIndex = 0;

  int GetImageIndex(bool Hot) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const override;
  void Assign(const TCustomRVItemInfo& Source) override;
};

// Horizontal line.
class TRVBreakItemInfo : public TRVFullLineItemInfo {
 public:
  // A one-pixel plain line without colour (the item factory's constructor).
  explicit TRVBreakItemInfo(TCustomRVData* RVData);
  // StyleNo ItemStyleBreak.
  TRVBreakItemInfo(TCustomRVData* RVData, uint8_t LineWidth, TRVBreakStyle Style, TColor Color);
  uint8_t LineWidth = 1;
  TRVBreakStyle Style = rvbsLine;
  TColor Color = clNone;

  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const override;
  void Assign(const TCustomRVItemInfo& Source) override;
  void SaveToHTML(TRVOutputStream& Stream, TCustomRVData* RVData, int ItemNo,
                  const TRVRawByteString& Text, const std::string& Path,
                  const std::string& ImagesPrefix, int& ImageSaveNo, TColor CurrentFileColor,
                  TRVSaveOptions SaveOptions, bool UseCSS, TRVHTMLBullets* Bullets) override;
};
