#include "html/RVHTMLColor.h"

#include <cstdio>

#include "platform/Platform.h"

std::string RV_GetHTMLRGBStr(TColor Color, bool Quotes) {
  // Default text colours come as the system window-text colour: always black in HTML.
  if (Color == clWindowText) Color = 0;
  if (Color == clNone) return "";
  const uint32_t rgb = PlatformColorToRGB(Color);
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", rgb & 0xFF, (rgb >> 8) & 0xFF,
                (rgb >> 16) & 0xFF);
  std::string s = buf;
  return Quotes ? "\"" + s + "\"" : s;
}

std::string RV_GetCSSBkColor(TColor Color) {
  if (Color == clNone) return "transparent";
  return RV_GetHTMLRGBStr(Color, false);
}
