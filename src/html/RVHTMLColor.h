// Colours (0x00BBGGRR; 0x1FFFFFFF = no colour; 0x80000000 + i = system colour i) as
// HTML and CSS values.
#pragma once

#include <string>

#include "platform/RVTypes.h"

// "#rrggbb" (in double quotes when Quotes), empty for the no-colour value. The system
// window-text colour is always black.
std::string RV_GetHTMLRGBStr(TColor Color, bool Quotes);
// "transparent" for the no-colour value, else RV_GetHTMLRGBStr(Color, false).
std::string RV_GetCSSBkColor(TColor Color);
