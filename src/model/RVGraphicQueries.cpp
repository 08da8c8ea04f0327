// Graphic questions of picture items. The platform's graphic classes are not
// available yet: until they are, a graphic answers as an opaque picture of unknown
// class and size (not a metafile, not an icon, no bitmap settings), and copies share
// the picture.
#include "RVItem.h"

bool RVGraphicIsMetafile(const TGraphic* /*Graphic*/) {
  return false;
}

bool RVGraphicIsIcon(const TGraphic* /*Graphic*/) {
  return false;
}

int RVGraphicWidth(const TGraphic* /*Graphic*/) {
  return 0;
}

int RVGraphicHeight(const TGraphic* /*Graphic*/) {
  return 0;
}

std::shared_ptr<TGraphic> RVGraphicCopy(const std::shared_ptr<TGraphic>& Graphic) {
  return Graphic;
}

bool RVGraphicSetTransparency(TGraphic* /*Graphic*/, TRVExtraItemProperty /*Prop*/,
                              int32_t /*Value*/) {
  return false;
}

bool RVGraphicGetTransparency(const TGraphic* /*Graphic*/, TRVExtraItemProperty /*Prop*/,
                              int32_t& /*Value*/) {
  return false;
}
