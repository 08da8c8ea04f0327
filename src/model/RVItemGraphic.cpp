// Picture items: the parts that depend on the graphic they hold.
#include "RVItem.h"

// Picture items, whose answers about themselves come from the graphic they hold. The constructors
// set the item kind, and the hot constructor overwrites the kind its base just set. Size,
// validity, resizing, printing and transparency questions go to the RVGraphic helper functions
// over Image. Picture-specific extra properties are handled here, and any other key falls through
// to TRVRectItemInfo. Assign copies the graphics rather than sharing them, then lets the base copy
// the common fields.
TRVGraphicItemInfo::TRVGraphicItemInfo(TCustomRVData* RVData) : TRVRectItemInfo(RVData) {}

TRVGraphicItemInfo::TRVGraphicItemInfo(TCustomRVData* RVData, std::shared_ptr<TGraphic> AImage,
                                       TRVVAlign AVAlign)
    : TRVRectItemInfo(RVData) {
  // Only this constructor sets the kind; the one-argument constructor leaves StyleNo 0 for the
  // caller to set.
  StyleNo = ItemStylePicture;
  Image = std::move(AImage);
  VAlign = AVAlign;
}

TRVGraphicItemInfo::~TRVGraphicItemInfo() = default;

TRVHotGraphicItemInfo::TRVHotGraphicItemInfo(TCustomRVData* RVData,
                                             std::shared_ptr<TGraphic> AImage, TRVVAlign AVAlign)
    : TRVGraphicItemInfo(RVData, std::move(AImage), AVAlign) {
  // TRVGraphicItemInfo's constructor has already set ItemStylePicture, so this assignment must
  // come after it.
  StyleNo = ItemStyleHotPicture;
}

bool TRVGraphicItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpValid:
      return Image != nullptr;
    case rvbpDisplayActiveState:
    case rvbpDrawingChangesFont:
      return true;
    case rvbpResizable:
      // An icon keeps its own size, so it never offers resizing, and neither does an item without
      // a picture.
      return Image != nullptr && !RVGraphicIsIcon(Image.get());
    case rvbpResizeHandlesOutside:
      return Animator != nullptr;
    default:
      return TRVRectItemInfo::GetBoolValue(Prop);
  }
}

bool TRVGraphicItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const {
  if (Prop == rvbpPrintToBMP) return !RVGraphicIsMetafile(Image.get());
  return TRVRectItemInfo::GetBoolValueEx(Prop, RVStyle);
}

int TRVGraphicItemInfo::GetImageWidth(const TRVStyle* /*RVStyle*/) const {
  // A positive stored size wins: ImageWidth 120 gives 120, while 0 (or a negative value) gives the
  // graphic's natural width.
  return ImageWidth > 0 ? ImageWidth : RVGraphicWidth(Image.get());
}

int TRVGraphicItemInfo::GetImageHeight(const TRVStyle* /*RVStyle*/) const {
  return ImageHeight > 0 ? ImageHeight : RVGraphicHeight(Image.get());
}

void TRVGraphicItemInfo::Assign(const TCustomRVItemInfo& Source) {
  if (auto* S = dynamic_cast<const TRVGraphicItemInfo*>(&Source)) {
    // Each item gets its own graphic, so freeing or changing one item's picture leaves the source
    // alone; an empty source gives an empty copy.
    Image = RVGraphicCopy(S->Image);
    ImageCopy = RVGraphicCopy(S->ImageCopy);
    ImageWidth = S->ImageWidth;
    ImageHeight = S->ImageHeight;
    Interval = S->Interval;
    NoHTMLImageSize = S->NoHTMLImageSize;
    Alt = S->Alt;
    ImageFileName = S->ImageFileName;
  }
  // The base runs after the picture fields are copied, which is the order the Assign contract asks
  // for; it copies StyleNo, ParaNo, ItemOptions and Hint.
  TRVRectItemInfo::Assign(Source);
}

bool TRVGraphicItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, int32_t Value) {
  switch (Prop) {
    case rvepImageWidth:
      ImageWidth = Value;
      return true;
    case rvepImageHeight:
      ImageHeight = Value;
      return true;
    case rvepAnimationInterval:
      Interval = Value;
      return true;
    case rvepMinHeightOnPage:
      MinHeightOnPage = Value;
      return true;
    case rvepNoHTMLImageSize:
      // Any nonzero value turns the flag on, so the getter reads back 1, not the value that was
      // set.
      NoHTMLImageSize = Value != 0;
      return true;
    case rvepTransparent:
    case rvepTransparentMode:
    case rvepTransparentColor:
      // Transparency is stored in the graphic, not in the item, so the answer is false when the
      // graphic is not a bitmap.
      return RVGraphicSetTransparency(Image.get(), Prop, Value);
    default:
      return TRVRectItemInfo::SetExtraIntProperty(Prop, Value);
  }
}

bool TRVGraphicItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, int32_t& Value) const {
  switch (Prop) {
    case rvepImageWidth:
      Value = ImageWidth;
      return true;
    case rvepImageHeight:
      Value = ImageHeight;
      return true;
    case rvepAnimationInterval:
      Value = Interval;
      return true;
    case rvepMinHeightOnPage:
      Value = MinHeightOnPage;
      return true;
    case rvepNoHTMLImageSize:
      Value = NoHTMLImageSize;
      return true;
    case rvepTransparent:
    case rvepTransparentMode:
    case rvepTransparentColor:
      return RVGraphicGetTransparency(Image.get(), Prop, Value);
    default:
      return TRVRectItemInfo::GetExtraIntProperty(Prop, Value);
  }
}

bool TRVGraphicItemInfo::SetExtraStrProperty(TRVExtraItemStrProperty Prop,
                                             const std::string& Value) {
  switch (Prop) {
    case rvespAlt:
      Alt = Value;
      return true;
    case rvespImageFileName:
      ImageFileName = Value;
      return true;
    default:
      // Any other key, rvespHint among them, goes to the base classes.
      return TRVRectItemInfo::SetExtraStrProperty(Prop, Value);
  }
}

bool TRVGraphicItemInfo::GetExtraStrProperty(TRVExtraItemStrProperty Prop,
                                             std::string& Value) const {
  switch (Prop) {
    case rvespAlt:
      Value = Alt;
      return true;
    case rvespImageFileName:
      Value = ImageFileName;
      return true;
    default:
      return TRVRectItemInfo::GetExtraStrProperty(Prop, Value);
  }
}

bool TRVHotGraphicItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop,
                                           const TRVStyle* RVStyle) const {
  switch (Prop) {
    // A hot picture is a hyperlink, so it jumps and takes focus; every other question is answered
    // as for a plain picture.
    case rvbpJump:
    case rvbpAllowsFocus:
    case rvbpXORFocus:
      return true;
    default:
      return TRVGraphicItemInfo::GetBoolValueEx(Prop, RVStyle);
  }
}
