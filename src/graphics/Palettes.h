// The fixed colour tables that pictures refer to, as 0x00RRGGBB.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The 16 colours of the VGA palette, in the order of the default palette: black, maroon,
// green, olive, navy, purple, teal, silver, grey, red, lime, yellow, blue, fuchsia, aqua,
// white.
inline constexpr std::array<uint32_t, 16> kVgaColors = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The system palette's 20 static colours: the first 8 VGA colours, four reserved colours,
// the last 8 VGA colours. Palette indexes 0 to 9 and 246 to 255 name them.
inline constexpr std::array<uint32_t, 20> kStaticColors = [] {
  std::array<uint32_t, 20> c{};
  for (size_t i = 0; i < 8; ++i) {
    c[i] = kVgaColors[i];
    c[12 + i] = kVgaColors[8 + i];
  }
  c[8] = 0xC0DCC0;
  c[9] = 0xA6CAF0;
  c[10] = 0xFFFBF0;
  c[11] = 0xA0A0A4;
  return c;
}();

// 0x00RRGGBB to a colour reference's 0x00BBGGRR and back.
constexpr uint32_t SwapRedBlue(uint32_t c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
