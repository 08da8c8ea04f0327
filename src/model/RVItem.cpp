/*
 * Implements the document's item classes: a base item holding style number, paragraph number,
 * option flags and hint, and derived items for text, non-text, full-line, rectangle, tab, control,
 * bullet, hotspot and break content. The classes answer boolean property queries by handling their
 * own cases and passing the rest to their base, so a query climbs the chain up to
 * TCustomRVItemInfo's defaults. Assign copies a class's own fields only when the source has the
 * same class (checked with dynamic_cast), then calls the base Assign, so assigning across classes
 * copies just the shared part. Extra int and string properties use the same chain; a false result
 * means no class in the chain handled the property.
 */
#include "RVItem.h"

#include "CRVData.h"
#include "RVStyle.h"

// ---- TCustomRVItemInfo ---------------------------------------------------------------

TCustomRVItemInfo::TCustomRVItemInfo(TCustomRVData* /*RVData*/) {}

TCustomRVItemInfo::~TCustomRVItemInfo() = default;

// Continuing the previous item's line clears the page-break and line-break flags, because such an
// item cannot start a new line or page; turning it off drops only rvioSameAsPrev and sets no other
// flag.
void TCustomRVItemInfo::SetSameAsPrev(bool Value) {
  if (Value) {
    ItemOptions.Exclude(rvioPageBreakBefore).Exclude(rvioBR).Include(rvioSameAsPrev);
  } else {
    ItemOptions.Exclude(rvioSameAsPrev);
  }
}

void TCustomRVItemInfo::SetBR(bool Value) {
  // Nothing shares the line of a full-width item, so it never starts a line break.
  if (GetBoolValue(rvbpFullWidth)) {
    ItemOptions.Exclude(rvioBR);
  } else if (Value) {
    // rvioBR and rvioSameAsPrev are kept exclusive, so starting a line break drops the
    // continuation flag.
    ItemOptions.Exclude(rvioSameAsPrev).Include(rvioBR);
  } else {
    ItemOptions.Exclude(rvioBR);
  }
}

void TCustomRVItemInfo::SetPageBreakBefore(bool Value) {
  // A page break clears both rvioSameAsPrev and rvioBR, so these three setters never leave more
  // than one of the three flags set.
  if (Value) {
    ItemOptions.Exclude(rvioSameAsPrev).Exclude(rvioBR).Include(rvioPageBreakBefore);
  } else {
    ItemOptions.Exclude(rvioPageBreakBefore);
  }
}

// Only an item that starts a paragraph, not one continuing a line or following a line break, may
// open a paragraph border.
bool TCustomRVItemInfo::CanBeBorderStart() const {
  return !ItemOptions.Has(rvioSameAsPrev) && !ItemOptions.Has(rvioBR);
}

// For an item with rvioBR the result follows CountBR (true counts a line break as a start); an
// item with rvioSameAsPrev never starts a paragraph; an item with neither flag always does.
bool TCustomRVItemInfo::ParaStart(bool CountBR) const {
  if (ItemOptions.Has(rvioSameAsPrev)) return false;
  if (ItemOptions.Has(rvioBR) && !CountBR) return false;
  return true;
}

// ItemStyleFromPara means the style comes from the paragraph's DefStyleNo; without a style sheet,
// or when that default is negative, style 0 is used, e.g. ParaNo 2 with DefStyleNo -1 gives 0.
int TCustomRVItemInfo::GetActualStyleNo(const TRVStyle* RVStyle) const {
  if (StyleNo != ItemStyleFromPara) return StyleNo;
  if (!RVStyle) return 0;
  int Def = RVStyle->ParaStyles.GetItem(ParaNo).DefStyleNo;
  return Def < 0 ? 0 : Def;
}

// Base defaults: only rvbpValid, rvbpRequiresRVFLines and rvbpSwitchToAssStyleNo are true; derived
// classes override individual cases.
bool TCustomRVItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpValid:
    case rvbpRequiresRVFLines:
    case rvbpSwitchToAssStyleNo:
      return true;
    default:
      return false;
  }
}

// Base default for extended properties: only rvbpPrintToBMP is true; the style sheet is not
// consulted here.
bool TCustomRVItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop,
                                       const TRVStyle* /*RVStyle*/) const {
  return Prop == rvbpPrintToBMP;
}

void TCustomRVItemInfo::Inserting(TCustomRVData* RVData, TRVRawByteString& Text, bool /*Safe*/) {
  // With no owning data nothing is notified; otherwise the data receives rviaInserting with the
  // item's text.
  if (RVData) RVData->ItemAction(rviaInserting, this, Text, RVData);
}

void TCustomRVItemInfo::Inserted(TCustomRVData* RVData, int /*ItemNo*/) {
  if (!RVData) return;
  // The animator is updated before the data is told of the insertion, and the notification carries
  // an empty text.
  UpdateAnimator(RVData);
  TRVRawByteString Dummy;
  RVData->ItemAction(rviaInserted, this, Dummy, RVData);
}

// Copies only the fields every item has; derived Assign methods copy their own fields first and
// then come here.
void TCustomRVItemInfo::Assign(const TCustomRVItemInfo& Source) {
  StyleNo = Source.StyleNo;
  ParaNo = Source.ParaNo;
  ItemOptions = Source.ItemOptions;
  Hint = Source.Hint;
}

// The base item has no text form, so it contributes an empty string.
TRVRawByteString TCustomRVItemInfo::AsText(bool /*Unicode*/) const {
  return {};
}

// The base item holds no nested document, so there is no sub-data to return.
TCustomRVData* TCustomRVItemInfo::GetSubRVData(std::unique_ptr<TRVStoreSubRVData>& /*StoreState*/,
                                               TRVSubRVDataPos /*Position*/) {
  return nullptr;
}

// Returning false reports the property as unhandled and leaves the item unchanged.
bool TCustomRVItemInfo::SetExtraIntProperty(TRVExtraItemProperty /*Prop*/, int32_t /*Value*/) {
  return false;
}

// Returning false leaves Value untouched, so callers must not read it then.
bool TCustomRVItemInfo::GetExtraIntProperty(TRVExtraItemProperty /*Prop*/,
                                            int32_t& /*Value*/) const {
  return false;
}

bool TCustomRVItemInfo::SetExtraStrProperty(TRVExtraItemStrProperty Prop,
                                            const std::string& Value) {
  // The hint is the only string property the base item handles.
  if (Prop != rvespHint) return false;
  Hint = Value;
  return true;
}

bool TCustomRVItemInfo::GetExtraStrProperty(TRVExtraItemStrProperty Prop,
                                            std::string& Value) const {
  if (Prop != rvespHint) return false;
  Value = Hint;
  return true;
}

// ---- TRVTextItemInfo -----------------------------------------------------------------

bool TRVTextItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const {
  switch (Prop) {
    case rvbpJump:
    case rvbpAllowsFocus:
    case rvbpXORFocus:
      // Jump, focus and XOR-focus all follow whether the item's actual text style is a hyperlink
      // style; without a style sheet they are false.
      return RVStyle && RVStyle->TextStyles.GetItem(GetActualStyleNo(RVStyle)).Jump;
    case rvbpHotColdJump: {
      if (!RVStyle) return false;
      int S = GetActualStyleNo(RVStyle);
      // Hot-cold behaviour also needs a hover-sensitive style; const_cast is needed because
      // StyleHoverSensitive is called through a non-const pointer.
      return RVStyle->TextStyles.GetItem(S).Jump &&
             const_cast<TRVStyle*>(RVStyle)->StyleHoverSensitive(S);
    }
    default:
      return TCustomRVItemInfo::GetBoolValueEx(Prop, RVStyle);
  }
}

// ---- TRVNonTextItemInfo --------------------------------------------------------------

void TRVNonTextItemInfo::Assign(const TCustomRVItemInfo& Source) {
  // DeleteProtect is copied only from another non-text item; a text source leaves it as it was.
  if (auto* S = dynamic_cast<const TRVNonTextItemInfo*>(&Source)) DeleteProtect = S->DeleteProtect;
  TCustomRVItemInfo::Assign(Source);
}

bool TRVNonTextItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, int32_t Value) {
  if (Prop == rvepDeleteProtect) {
    // Any nonzero value turns delete protection on.
    DeleteProtect = Value != 0;
    return true;
  }
  return TCustomRVItemInfo::SetExtraIntProperty(Prop, Value);
}

bool TRVNonTextItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, int32_t& Value) const {
  if (Prop == rvepDeleteProtect) {
    Value = DeleteProtect;
    return true;
  }
  return TCustomRVItemInfo::GetExtraIntProperty(Prop, Value);
}

// ---- TRVFullLineItemInfo -------------------------------------------------------------

bool TRVFullLineItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  // Full-line items always report full width, which makes SetBR refuse rvioBR for them.
  if (Prop == rvbpFullWidth) return true;
  return TRVNonTextItemInfo::GetBoolValue(Prop);
}

// ---- TRVRectItemInfo -----------------------------------------------------------------

void TRVRectItemInfo::Assign(const TCustomRVItemInfo& Source) {
  // Rectangle geometry is copied only from another rectangle item, before the non-text and base
  // fields.
  if (auto* S = dynamic_cast<const TRVRectItemInfo*>(&Source)) {
    MinHeightOnPage = S->MinHeightOnPage;
    VAlign = S->VAlign;
    VShift = S->VShift;
    VShiftAbs = S->VShiftAbs;
    Spacing = S->Spacing;
  }
  TRVNonTextItemInfo::Assign(Source);
}

bool TRVRectItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, int32_t Value) {
  switch (Prop) {
    case rvepVShift:
      VShift = Value;
      return true;
    case rvepVShiftAbs:
      VShiftAbs = Value != 0;
      return true;
    case rvepSpacing:
      // Negative spacing is clamped, e.g. -5 stores 0, while VShift keeps any value including
      // negatives.
      Spacing = Value < 0 ? 0 : Value;
      return true;
    default:
      return TRVNonTextItemInfo::SetExtraIntProperty(Prop, Value);
  }
}

bool TRVRectItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, int32_t& Value) const {
  switch (Prop) {
    case rvepVShift:
      Value = VShift;
      return true;
    case rvepVShiftAbs:
      Value = VShiftAbs;
      return true;
    case rvepSpacing:
      Value = Spacing;
      return true;
    default:
      return TRVNonTextItemInfo::GetExtraIntProperty(Prop, Value);
  }
}

// ---- TRVTabItemInfo ------------------------------------------------------------------

bool TRVTabItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpDrawingChangesFont:
    // Tabs always stay within text and switch to their associated text style, adding to the
    // rectangle item's true cases.
    case rvbpAlwaysInText:
    case rvbpSwitchToAssStyleNo:
      return true;
    default:
      return TRVRectItemInfo::GetBoolValue(Prop);
  }
}

bool TRVTabItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const {
  switch (Prop) {
    // Tabs are not printed through a bitmap and use their actual print size.
    case rvbpPrintToBMP:
      return false;
    case rvbpActualPrintSize:
      return true;
    default:
      return TRVRectItemInfo::GetBoolValueEx(Prop, RVStyle);
  }
}

void TRVTabItemInfo::Assign(const TCustomRVItemInfo& Source) {
  // The text style and leader are copied only from another tab item.
  if (auto* S = dynamic_cast<const TRVTabItemInfo*>(&Source)) {
    TextStyleNo = S->TextStyleNo;
    Leader = S->Leader;
  }
  TRVRectItemInfo::Assign(Source);
}

TRVRawByteString TRVTabItemInfo::AsText(bool Unicode) const {
  // The Unicode form is two bytes, the tab character as a 16-bit little-endian code unit; the
  // 8-bit form is the single tab byte.
  return Unicode ? TRVRawByteString("\t\0", 2) : TRVRawByteString("\t");
}

// ---- TRVControlItemInfo --------------------------------------------------------------

TRVControlItemInfo::TRVControlItemInfo(TCustomRVData* RVData) : TRVRectItemInfo(RVData) {
  // Every control item gets the control style number, including those built by the three-argument
  // constructor, which delegates here first.
  StyleNo = ItemStyleControl;
}

TRVControlItemInfo::TRVControlItemInfo(TCustomRVData* RVData, TRVControl* AControl,
                                       TRVVAlign AVAlign)
    : TRVControlItemInfo(RVData) {
  Control = AControl;
  VAlign = AVAlign;
}

bool TRVControlItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpValid:
      // A control item is valid only while it holds a control.
      return Control != nullptr;
    case rvbpDisplayActiveState:
    case rvbpImmediateControlOwner:
    case rvbpResizeHandlesOutside:
      return true;
    case rvbpResizable:
      // Percent width disables resizing: Resizable true with PercentWidth 50 still reports false.
      return Resizable && PercentWidth == 0;
    default:
      return TRVRectItemInfo::GetBoolValue(Prop);
  }
}

bool TRVControlItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const {
  switch (Prop) {
    case rvbpAllowsFocus:
      // Focus needs a control that itself can take focus; XOR focus is never used.
      return Control && Control->CanFocus();
    case rvbpXORFocus:
      return false;
    case rvbpActualPrintSize:
      // Only a percent width from 1 to 100 counts as an actual print size; 0 or 150 gives false.
      return PercentWidth >= 1 && PercentWidth <= 100;
    default:
      return TRVRectItemInfo::GetBoolValueEx(Prop, RVStyle);
  }
}

void TRVControlItemInfo::Assign(const TCustomRVItemInfo& Source) {
  if (auto* S = dynamic_cast<const TRVControlItemInfo*>(&Source)) {
    Resizable = S->Resizable;
    Visible = S->Visible;
    PercentWidth = S->PercentWidth;
  }
  TRVRectItemInfo::Assign(Source);
}

bool TRVControlItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, int32_t Value) {
  switch (Prop) {
    case rvepResizable:
      Resizable = Value != 0;
      return true;
    case rvepVisible:
      // Showing or hiding the control itself needs a parent window, which the
      // conversion never has.
      Visible = Value != 0;
      return true;
    case rvepMinHeightOnPage:
      // The minimum height on a page is settable only through the control item, though the field
      // belongs to the rectangle item.
      MinHeightOnPage = Value;
      return true;
    default:
      return TRVRectItemInfo::SetExtraIntProperty(Prop, Value);
  }
}

bool TRVControlItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, int32_t& Value) const {
  switch (Prop) {
    case rvepResizable:
      Value = Resizable;
      return true;
    case rvepVisible:
      Value = Visible;
      return true;
    case rvepMinHeightOnPage:
      Value = MinHeightOnPage;
      return true;
    default:
      return TRVRectItemInfo::GetExtraIntProperty(Prop, Value);
  }
}

// ---- TRVBulletItemInfo ---------------------------------------------------------------

TRVBulletItemInfo::TRVBulletItemInfo(TCustomRVData* RVData) : TRVRectItemInfo(RVData) {}

// Only this constructor sets the bullet style number; the constructor taking only RVData leaves
// StyleNo as the base sets it.
TRVBulletItemInfo::TRVBulletItemInfo(TCustomRVData* RVData, int AImageIndex,
                                     TCustomImageList* AImageList, TRVVAlign AVAlign)
    : TRVRectItemInfo(RVData) {
  StyleNo = ItemStyleBullet;
  ImageIndex = AImageIndex;
  ImageList = AImageList;
  VAlign = AVAlign;
}

// A bullet has a single image, so the hot state is ignored.
int TRVBulletItemInfo::GetImageIndex(bool /*Hot*/) const {
  return ImageIndex;
}

bool TRVBulletItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpValid:
      // A bullet item is valid only with an image list.
      return ImageList != nullptr;
    case rvbpDisplayActiveState:
      return true;
    default:
      return TRVRectItemInfo::GetBoolValue(Prop);
  }
}

void TRVBulletItemInfo::Assign(const TCustomRVItemInfo& Source) {
  // Image, size flag and alternative text are copied only from another bullet (or hotspot) item.
  if (auto* S = dynamic_cast<const TRVBulletItemInfo*>(&Source)) {
    ImageList = S->ImageList;
    ImageIndex = S->ImageIndex;
    NoHTMLImageSize = S->NoHTMLImageSize;
    Alt = S->Alt;
  }
  TRVRectItemInfo::Assign(Source);
}

bool TRVBulletItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, int32_t Value) {
  if (Prop == rvepNoHTMLImageSize) {
    // Any nonzero value makes the HTML writer omit the image size.
    NoHTMLImageSize = Value != 0;
    return true;
  }
  return TRVRectItemInfo::SetExtraIntProperty(Prop, Value);
}

bool TRVBulletItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, int32_t& Value) const {
  if (Prop == rvepNoHTMLImageSize) {
    Value = NoHTMLImageSize;
    return true;
  }
  return TRVRectItemInfo::GetExtraIntProperty(Prop, Value);
}

bool TRVBulletItemInfo::SetExtraStrProperty(TRVExtraItemStrProperty Prop,
                                            const std::string& Value) {
  if (Prop == rvespAlt) {
    Alt = Value;
    return true;
  }
  return TRVRectItemInfo::SetExtraStrProperty(Prop, Value);
}

bool TRVBulletItemInfo::GetExtraStrProperty(TRVExtraItemStrProperty Prop,
                                            std::string& Value) const {
  if (Prop == rvespAlt) {
    Value = Alt;
    return true;
  }
  return TRVRectItemInfo::GetExtraStrProperty(Prop, Value);
}

// ---- TRVHotspotItemInfo --------------------------------------------------------------

TRVHotspotItemInfo::TRVHotspotItemInfo(TCustomRVData* RVData) : TRVBulletItemInfo(RVData) {}

TRVHotspotItemInfo::TRVHotspotItemInfo(TCustomRVData* RVData, int AImageIndex, int AHotImageIndex,
                                       TCustomImageList* AImageList, TRVVAlign AVAlign)
    : TRVBulletItemInfo(RVData, AImageIndex, AImageList, AVAlign) {
  // The bullet constructor has already set the bullet style number; it is replaced here with the
  // hotspot one.
  StyleNo = ItemStyleHotspot;
  HotImageIndex = AHotImageIndex;
}

int TRVHotspotItemInfo::GetImageIndex(bool Hot) const {
  // The hot image is shown under the mouse, the ordinary image otherwise.
  return Hot ? HotImageIndex : ImageIndex;
}

bool TRVHotspotItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const {
  switch (Prop) {
    case rvbpJump:
    case rvbpAllowsFocus:
    case rvbpXORFocus:
      // A hotspot is always a jump and can always take focus, regardless of the style sheet.
      return true;
    case rvbpHotColdJump:
      // Hot-cold behaviour needs two different images, e.g. indices 3 and 3 give false.
      return ImageIndex != HotImageIndex;
    default:
      return TRVBulletItemInfo::GetBoolValueEx(Prop, RVStyle);
  }
}

void TRVHotspotItemInfo::Assign(const TCustomRVItemInfo& Source) {
  // HotImageIndex comes only from another hotspot; the bullet fields follow through the bullet
  // Assign.
  if (auto* S = dynamic_cast<const TRVHotspotItemInfo*>(&Source)) HotImageIndex = S->HotImageIndex;
  TRVBulletItemInfo::Assign(Source);
}

// ---- TRVBreakItemInfo ----------------------------------------------------------------

TRVBreakItemInfo::TRVBreakItemInfo(TCustomRVData* RVData) : TRVFullLineItemInfo(RVData) {}

TRVBreakItemInfo::TRVBreakItemInfo(TCustomRVData* RVData, uint8_t ALineWidth, TRVBreakStyle AStyle,
                                   TColor AColor)
    : TRVFullLineItemInfo(RVData) {
  // Line width is one byte, so widths above 255 cannot be stored.
  StyleNo = ItemStyleBreak;
  LineWidth = ALineWidth;
  Style = AStyle;
  Color = AColor;
}

bool TRVBreakItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  // Unlike the base default, a break does not require RVF lines.
  if (Prop == rvbpRequiresRVFLines) return false;
  return TRVFullLineItemInfo::GetBoolValue(Prop);
}

bool TRVBreakItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const {
  // A break is not printed through a bitmap; other extended properties come from the full-line and
  // base items.
  if (Prop == rvbpPrintToBMP) return false;
  return TRVFullLineItemInfo::GetBoolValueEx(Prop, RVStyle);
}

void TRVBreakItemInfo::Assign(const TCustomRVItemInfo& Source) {
  // Line width, style and colour are copied only from another break item.
  if (auto* S = dynamic_cast<const TRVBreakItemInfo*>(&Source)) {
    LineWidth = S->LineWidth;
    Style = S->Style;
    Color = S->Color;
  }
  TRVFullLineItemInfo::Assign(Source);
}

// The base item writes nothing into a page.
void TCustomRVItemInfo::SaveToHTML(TRVOutputStream& /*Stream*/, TCustomRVData* /*RVData*/,
                                   int /*ItemNo*/, const TRVRawByteString& /*Text*/,
                                   const std::string& /*Path*/, const std::string& /*ImagesPrefix*/,
                                   int& /*ImageSaveNo*/, TColor /*CurrentFileColor*/,
                                   TRVSaveOptions /*SaveOptions*/, bool /*UseCSS*/,
                                   TRVHTMLBullets* /*Bullets*/) {}
