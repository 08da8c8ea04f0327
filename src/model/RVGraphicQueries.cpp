// Graphic questions of picture items and list levels, answered by the platform's picture
// classes, and the style sheet's placeholder for pictures that cannot be read.
#include "RVItem.h"
#include "RVStyle.h"
#include "graphics/Graphics.h"

// A null graphic counts as neither a metafile nor an icon; the kind comes only from the graphic's
// own GraphicClass.
bool RVGraphicIsMetafile(const TGraphic* Graphic) {
  return Graphic != nullptr && Graphic->GraphicClass() == rvgcMetafile;
}

bool RVGraphicIsIcon(const TGraphic* Graphic) {
  return Graphic != nullptr && Graphic->GraphicClass() == rvgcIcon;
}

// A null graphic measures 0 by 0.
int RVGraphicWidth(const TGraphic* Graphic) {
  return Graphic ? Graphic->GetWidth() : 0;
}

int RVGraphicHeight(const TGraphic* Graphic) {
  return Graphic ? Graphic->GetHeight() : 0;
}

// Null stays null; otherwise the result is whatever RVCopyGraphic makes of the graphic.
std::shared_ptr<TGraphic> RVGraphicCopy(const std::shared_ptr<TGraphic>& Graphic) {
  return Graphic ? RVCopyGraphic(*Graphic) : nullptr;
}

// Only graphics that are TBitmap objects, derived classes included, take these properties. Other
// graphics and other properties return false and change nothing. Any nonzero value turns
// Transparent on.
bool RVGraphicSetTransparency(TGraphic* Graphic, TRVExtraItemProperty Prop, int32_t Value) {
  auto* Bitmap = dynamic_cast<TBitmap*>(Graphic);
  if (!Bitmap) return false;
  switch (Prop) {
    case rvepTransparent:
      Bitmap->Transparent = Value != 0;
      return true;
    case rvepTransparentMode:
      Bitmap->TransparentMode = Value;
      return true;
    case rvepTransparentColor:
      Bitmap->TransparentColor = static_cast<TColor>(Value);
      return true;
    default:
      return false;
  }
}

// Value is left untouched when this returns false; Transparent reads back as 0 or 1.
bool RVGraphicGetTransparency(const TGraphic* Graphic, TRVExtraItemProperty Prop, int32_t& Value) {
  const auto* Bitmap = dynamic_cast<const TBitmap*>(Graphic);
  if (!Bitmap) return false;
  switch (Prop) {
    case rvepTransparent:
      Value = Bitmap->Transparent;
      return true;
    case rvepTransparentMode:
      Value = Bitmap->TransparentMode;
      return true;
    case rvepTransparentColor:
      Value = static_cast<int32_t>(Bitmap->TransparentColor);
      return true;
    default:
      return false;
  }
}

// Loaded on the first request and kept, so later calls return the same picture until
// SetInvalidPicture replaces it.
const std::shared_ptr<TGraphic>& TRVStyle::GetInvalidPicture() {
  if (!FInvalidPicture) FInvalidPicture = RVLoadBadPictureBitmap();
  return FInvalidPicture;
}

void TRVStyle::SetInvalidPicture(const TGraphic& Value) {
  FInvalidPicture = RVCopyGraphic(Value);
}
