// Bitmaps inside metafile records: device-independent bitmaps through the project's bitmap
// decoder, and the old device-dependent bitmaps of Windows-metafile records.
#include <algorithm>
#include <cstring>

#include "Dib.h"
#include "MetafileInternal.h"
#include "Palettes.h"
#include "platform/Limits.h"

namespace {

uint16_t U16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Palette indexes (DIB_PAL_COLORS) refer to a logical palette the player does not keep;
// the 16 colours of the default palette stand in, other indexes become grey levels.
uint32_t DefaultPaletteColor(uint32_t i) {
  if (i < 16) return 0xFF000000u | kVgaColors[i];
  uint32_t g = i & 0xFF;
  return 0xFF000000u | (g << 16) | (g << 8) | g;
}

// The project's bitmap decoder gives 0x00RRGGBB pixels and, for 32-bit bitmaps, the fourth
// byte apart; the player keeps it in the high byte for AlphaBlend.
bool FromDib(const TRVDibImage& dib, TMfImage& out) {
  out.Width = dib.Width;
  out.Height = dib.Height;
  out.Pixels.resize(dib.Pixels.size());
  const bool alpha = dib.Alpha.size() == dib.Pixels.size();
  for (size_t i = 0; i < dib.Pixels.size(); ++i)
    out.Pixels[i] = ((alpha ? uint32_t(dib.Alpha[i]) : 0xFFu) << 24) | (dib.Pixels[i] & 0xFFFFFF);
  return out.Width > 0 && out.Height > 0;
}

}  // namespace

bool MfDecodeDib(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
                 uint32_t usage, TMfImage& out, int heightOverride) {
  if (!info || !bits) return false;
  TRVDibImage dib;
  return RVDecodeDib(info, infoSize, bits, bitsSize, dib, nullptr, usage == 1, heightOverride) &&
         FromDib(dib, out);
}

bool MfDecodePackedDib(const uint8_t* dib, size_t size, uint32_t usage, TMfImage& out,
                       int heightOverride) {
  size_t infoBytes = dib ? RVDibInfoSize(dib, size) : 0;
  if (infoBytes == 0 || infoBytes > size) return false;
  if (usage == 1 && size >= 16) {
    // Palette indexes take two bytes an entry instead of four.
    uint32_t header = U32(dib), compression = header >= 40 ? U32(dib + 16) : 0;
    size_t masks = header == 40 && compression == 3   ? 12
                   : header == 40 && compression == 6 ? 16
                                                      : 0;
    size_t table = infoBytes - std::min(infoBytes, size_t(header) + masks);
    infoBytes -= table / 2;
  }
  return MfDecodeDib(dib, infoBytes, dib + infoBytes, size - infoBytes, usage, out, heightOverride);
}

bool MfDecodeDdb(int32_t width, int32_t height, int32_t widthBytes, int planes, int bitsPixel,
                 const uint8_t* bits, size_t bitsSize, uint32_t textColor, uint32_t bkColor,
                 TMfImage& out) {
  if (width <= 0 || height <= 0 || width > kMaxMetafileBitmapSide ||
      height > kMaxMetafileBitmapSide || int64_t(width) * height > kMaxMetafileBitmapPixels ||
      planes != 1)
    return false;
  if (bitsPixel != 1 && bitsPixel != 4 && bitsPixel != 8 && bitsPixel != 16 && bitsPixel != 24 &&
      bitsPixel != 32)
    return false;
  // Device rows are padded to 16 bits; a stated width in bytes wins when it is large enough.
  size_t stride = ((size_t(width) * bitsPixel + 15) / 16) * 2;
  if (widthBytes > 0 && size_t(widthBytes) >= (size_t(width) * bitsPixel + 7) / 8)
    stride = size_t(widthBytes);
  if (bitsSize < stride * size_t(height)) return false;
  auto rgb = [](uint32_t c) {
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  };
  out.Width = width;
  out.Height = height;
  out.Pixels.assign(size_t(width) * size_t(height), 0xFF000000u);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = bits + size_t(y) * stride;
    uint32_t* dst = &out.Pixels[size_t(y) * width];
    for (int32_t x = 0; x < width; ++x) {
      switch (bitsPixel) {
        case 1:
          // Monochrome bits: 0 takes the text colour, 1 the background colour.
          dst[x] = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? rgb(bkColor) : rgb(textColor);
          break;
        case 4:
          dst[x] = DefaultPaletteColor((x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4);
          break;
        case 8:
          dst[x] = DefaultPaletteColor(src[x]);
          break;
        case 16: {
          uint32_t v = U16(src + 2 * x);
          dst[x] = 0xFF000000u | (((v >> 10) & 31) * 255 / 31) << 16 |
                   (((v >> 5) & 31) * 255 / 31) << 8 | ((v & 31) * 255 / 31);
          break;
        }
        case 24:
          dst[x] = 0xFF000000u | (uint32_t(src[3 * x + 2]) << 16) |
                   (uint32_t(src[3 * x + 1]) << 8) | src[3 * x];
          break;
        case 32:
          dst[x] = 0xFF000000u | (U32(src + 4 * x) & 0xFFFFFF);
          break;
      }
    }
  }
  return true;
}
