/*
 * Checks that colour values become HTML hex strings, with the bytes turned round so that red comes
 * first. clNone gives an empty string, the quotes are optional, and system colours resolve to
 * fixed RGB values. A CSS background maps clNone to "transparent".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/RVHTMLColor.h"

namespace {

TEST(HTMLColor, RGBStrings) {
  struct C {
    TColor color;
    bool quotes;
    std::string out;
  };
  const std::vector<C> cases = {
      {0x000000, false, "#000000"},
      {0x0000FF, false, "#ff0000"},  // red is in the low byte
      {0x00FF00, false, "#00ff00"},
      {0xFF0000, false, "#0000ff"},
      {0x123456, false, "#563412"},
      {0xABCDEF, true, "\"#efcdab\""},
      {clNone, false, ""},
      {clNone, true, ""},
      {clWindowText, false, "#000000"},
      {clWindow, false, "#ffffff"},
      {0x80000002, false, "#99b4d1"},      // active caption
      {0x80000018, false, "#ffffe1"},      // tooltip background
      {clHighlight, true, "\"#0078d7\""},  // highlight
      {0x8000007F, false, "#000000"},      // unknown system colour
  };
  // The colour is streamed into a failure message so that the failing case can be told apart.
  for (const C& c : cases) EXPECT_EQ(RV_GetHTMLRGBStr(c.color, c.quotes), c.out) << c.color;
}

TEST(HTMLColor, CSSBackground) {
  EXPECT_EQ(RV_GetCSSBkColor(clNone), "transparent");
  EXPECT_EQ(RV_GetCSSBkColor(0x00FFFF), "#ffff00");
  EXPECT_EQ(RV_GetCSSBkColor(clBtnFace), "#f0f0f0");
}

}  // namespace
