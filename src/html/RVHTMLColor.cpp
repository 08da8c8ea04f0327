#include "html/RVHTMLColor.h"

#include "platform/Platform.h"

std::string RV_GetHTMLRGBStr(TColor Color, bool Quotes) {
  // Default text colours come as the system window-text colour: always black in HTML.
  if (Color == clWindowText) Color = 0;
  if (Color == clNone) return "";
  const uint32_t rgb = PlatformColorToRGB(Color);
  // "#rrggbb": red is the low byte.
  static constexpr char kHex[] = "0123456789abcdef";
  char buf[9] = {'"', '#'};
  for (int i = 0; i < 3; ++i) {
    const uint32_t part = (rgb >> (8 * i)) & 0xFF;
    buf[2 + 2 * i] = kHex[part >> 4];
    buf[3 + 2 * i] = kHex[part & 15];
  }
  buf[8] = '"';
  return Quotes ? std::string(buf, 9) : std::string(buf + 1, 7);
}

std::string RV_GetCSSBkColor(TColor Color) {
  if (Color == clNone) return "transparent";
  return RV_GetHTMLRGBStr(Color, false);
}
