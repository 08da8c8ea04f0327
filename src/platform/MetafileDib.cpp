// Bitmaps inside metafile records: device-independent bitmaps (1, 4, 8, 16, 24, 32 bits,
// colour tables, bit fields, RLE4/RLE8, bottom-up and top-down) and the old
// device-dependent bitmaps of Windows-metafile records.
#include <cstring>

#include "Limits.h"
#include "MetafileInternal.h"

namespace {

// Little-endian reads from unaligned record bytes; the caller has checked that the bytes exist.
uint16_t U16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// The same four bytes read as a two's-complement value, so that a negative DIB height can be seen.
int32_t I32(const uint8_t* p) {
  return int32_t(U32(p));
}

// The compression codes of the DIB header; any other code makes ParseHeader fail.
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

// Palette indexes (DIB_PAL_COLORS) refer to a logical palette the player does not keep;
// the 16 colours of the default palette stand in, other indexes become grey levels.
uint32_t DefaultPaletteColor(uint32_t i) {
  static const uint32_t kVga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                    0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                    0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  if (i < 16) return 0xFF000000u | kVga[i];
  // An index past 15 is taken modulo 256 as a grey level, e.g. 300 gives 44, 0xFF2C2C2C.
  uint32_t g = i & 0xFF;
  return 0xFF000000u | (g << 16) | (g << 8) | g;
}

// The parsed header of a device-independent bitmap.
struct TDibHeader {
  uint32_t HeaderSize = 0;
  int32_t Width = 0, Height = 0;
  bool TopDown = false;
  int BitCount = 0;
  uint32_t Compression = 0;
  uint32_t Masks[4] = {0, 0, 0, 0};
  std::vector<uint32_t> Palette;
  // Where the pixel bits of a packed DIB start. It counts the whole colour table the header
  // announces, so it can exceed the bytes given; MfDecodePackedDib checks that.
  size_t InfoBytes = 0;  // header, masks and colour table
};

bool ParseHeader(const uint8_t* info, size_t size, uint32_t usage, TDibHeader& h) {
  // A 12-byte header is the core form, with unsigned 16-bit sides and no compression, colour count
  // or top-down rows.
  if (size < 12) return false;
  h.HeaderSize = U32(info);
  uint32_t clrUsed = 0;
  bool core = h.HeaderSize == 12;
  if (core) {
    h.Width = U16(info + 4);
    h.Height = U16(info + 6);
    h.BitCount = U16(info + 10);
  } else {
    // The whole header must lie inside the bytes given before any field past the first 12 bytes is
    // read.
    if (h.HeaderSize < 40 || h.HeaderSize > size) return false;
    h.Width = I32(info + 4);
    h.Height = I32(info + 8);
    h.BitCount = U16(info + 14);
    h.Compression = U32(info + 16);
    clrUsed = U32(info + 32);
  }
  if (h.Height < 0) {
    // Negating INT32_MIN would overflow, so that height is refused rather than flipped.
    if (h.Height == INT32_MIN) return false;
    h.Height = -h.Height;
    h.TopDown = true;
  }
  // The side and pixel caps bound the buffers DecodeBits allocates, at four bytes a pixel.
  if (h.Width <= 0 || h.Height <= 0 || h.Width > kMaxMetafileBitmapSide ||
      h.Height > kMaxMetafileBitmapSide || int64_t(h.Width) * h.Height > kMaxMetafileBitmapPixels)
    return false;
  switch (h.BitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return false;  // 0 (embedded JPEG/PNG for printers) and odd depths
  }
  size_t pos = h.HeaderSize;
  if (h.Compression == kBiBitfields || h.Compression == kBiAlphaBitfields) {
    if (h.BitCount != 16 && h.BitCount != 32) return false;
    int n = h.Compression == kBiAlphaBitfields ? 4 : 3;
    // Headers of 52 bytes or more hold the masks at offset 40. Shorter ones are followed by the
    // masks, which then move pos past them. The loop reads only masks that fit inside the header.
    if (h.HeaderSize >= 52) {
      for (int i = 0; i < n && 40 + 4 * i + 4 <= int(h.HeaderSize); ++i)
        h.Masks[i] = U32(info + 40 + 4 * i);
    } else {
      if (pos + 4 * size_t(n) > size) return false;
      for (int i = 0; i < n; ++i) h.Masks[i] = U32(info + pos + 4 * i);
      pos += 4 * size_t(n);
    }
  } else if (h.Compression == kBiRle8) {
    if (h.BitCount != 8) return false;
  } else if (h.Compression == kBiRle4) {
    if (h.BitCount != 4) return false;
  } else if (h.Compression != kBiRgb) {
    return false;
  }
  // Uncompressed 16-bit pixels use fixed 5-5-5 masks, so DecodeBits can handle every 16-bit case
  // through TMaskChannel.
  if (h.Compression == kBiRgb && h.BitCount == 16) {
    h.Masks[0] = 0x7C00;
    h.Masks[1] = 0x03E0;
    h.Masks[2] = 0x001F;
  }
  size_t entries = 0;
  if (h.BitCount <= 8) {
    size_t maxEntries = size_t(1) << h.BitCount;
    // A colour count of 0 or one larger than the depth allows means the full table, e.g. 256
    // entries at 8 bits.
    entries = clrUsed == 0 || clrUsed > maxEntries ? maxEntries : clrUsed;
  } else if (clrUsed > 0 && clrUsed <= 256) {
    entries = clrUsed;  // an optional table in front of the bits, skipped
  }
  // Palette indexes take 2 bytes, core triples 3 and quads 4. Colour entries are stored blue,
  // green, red.
  size_t entrySize = usage == 1 ? 2 : core ? 3 : 4;
  // A short table is read as far as it goes; missing entries are black.
  size_t avail = pos < size ? (size - pos) / entrySize : 0;
  size_t have = entries < avail ? entries : avail;
  if (h.BitCount <= 8) {
    // The palette always has 1 << BitCount entries, so any 1-, 4- or 8-bit index read from the
    // bits is in range.
    h.Palette.assign(size_t(1) << h.BitCount, 0xFF000000u);
    for (size_t i = 0; i < have; ++i) {
      const uint8_t* e = info + pos + i * entrySize;
      h.Palette[i] = usage == 1
                         ? DefaultPaletteColor(U16(e))
                         : 0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
    }
  }
  h.InfoBytes = pos + entries * entrySize;
  return true;
}

// One channel under a bit mask, scaled to 0..255.
struct TMaskChannel {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;
  explicit TMaskChannel(uint32_t mask) : Mask(mask) {
    if (!mask) return;
    while (!((mask >> Shift) & 1)) ++Shift;
    Max = mask >> Shift;
  }
  uint32_t Get(uint32_t v) const {
    if (!Mask) return 0;
    // The product is widened to 64 bits, and Max / 2 rounds to nearest. For mask 0x7C00, Shift is
    // 10 and Max is 31, so a field of 31 gives (31 * 255 + 15) / 31 = 255.
    return uint32_t((uint64_t((v & Mask) >> Shift) * 255 + Max / 2) / Max);
  }
};

// RLE data into palette indexes of a bottom-up (or top-down) index buffer.
void DecodeRle(const TDibHeader& h, const uint8_t* bits, size_t size, std::vector<uint8_t>& idx) {
  const int32_t w = h.Width, ht = h.Height;
  const bool four = h.Compression == kBiRle4;
  // y counts rows in stored order; DecodeBits later maps each stored row to its place in the
  // picture.
  int64_t x = 0, y = 0;  // y counts rows from the first row stored
  size_t p = 0;
  auto put = [&](uint8_t v) {
    // Pixels past the right or bottom edge are dropped but still advance x. Pixels that are
    // skipped keep index 0, the first palette colour.
    if (x < w && y < ht) idx[size_t(y) * w + size_t(x)] = v;
    ++x;
  };
  // Every pair needs two bytes. Decoding also stops once the last row is passed.
  while (p + 1 < size && y < ht) {
    uint8_t count = bits[p], value = bits[p + 1];
    p += 2;
    // An encoded run repeats one byte. For RLE4 that byte holds two indexes that alternate, high
    // nibble first.
    if (count > 0) {
      for (int i = 0; i < count && x < w; ++i)
        put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    // After a zero count, value 0 ends the line, 1 ends the bitmap and 2 is a move right and down
    // by the next two bytes.
    if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (p + 1 >= size) break;
      x += bits[p];
      y += bits[p + 1];
      p += 2;
    } else {
      // Any other value starts an absolute run of that many pixels, which must fit whole in the
      // data.
      size_t bytes = four ? (size_t(value) + 1) / 2 : value;
      if (p + bytes > size) break;
      for (int i = 0; i < value; ++i) {
        uint8_t b = four ? bits[p + i / 2] : bits[p + i];
        put(four ? ((i & 1) ? b & 0x0F : b >> 4) : b);
      }
      // Absolute runs are padded to an even byte count. An RLE4 run of 5 pixels takes 3 bytes and
      // moves p by 4.
      p += (bytes + 1) & ~size_t(1);
    }
  }
}

bool DecodeBits(const TDibHeader& h, const uint8_t* bits, size_t bitsSize, TMfImage& out) {
  const int32_t w = h.Width, ht = h.Height;
  out.Width = w;
  out.Height = ht;
  out.Pixels.assign(size_t(w) * size_t(ht), 0xFF000000u);
  // Bottom-up bitmaps store the last row first: with 4 rows, stored row 0 goes to output row 3.
  auto rowOf = [&](int32_t stored) { return h.TopDown ? stored : ht - 1 - stored; };
  if (h.Compression == kBiRle8 || h.Compression == kBiRle4) {
    std::vector<uint8_t> idx(size_t(w) * size_t(ht), 0);
    DecodeRle(h, bits, bitsSize, idx);
    for (int32_t s = 0; s < ht; ++s) {
      uint32_t* dst = &out.Pixels[size_t(rowOf(s)) * w];
      const uint8_t* src = &idx[size_t(s) * w];
      // The mask keeps indexes inside the palette, whose size is a power of two.
      for (int32_t x = 0; x < w; ++x) dst[x] = h.Palette[src[x] & (h.Palette.size() - 1)];
    }
    return true;
  }
  // Stored rows are padded to 32 bits. A row of 3 pixels at 24 bits has 9 bytes of data and a
  // stride of 12. The last row needs only its data bytes, not the padding.
  const size_t stride = ((size_t(w) * h.BitCount + 31) / 32) * 4;
  const size_t rowBytes = (size_t(w) * h.BitCount + 7) / 8;
  if (bitsSize < stride * size_t(ht - 1) + rowBytes) return false;
  TMaskChannel r(h.Masks[0]), g(h.Masks[1]), b(h.Masks[2]), a(h.Masks[3]);
  // Uncompressed 32-bit pixels are copied as they are. Bit-field pixels are rebuilt channel by
  // channel, opaque when there is no alpha mask.
  const bool masked32 = h.BitCount == 32 && h.Compression != kBiRgb;
  for (int32_t s = 0; s < ht; ++s) {
    const uint8_t* src = bits + size_t(s) * stride;
    uint32_t* dst = &out.Pixels[size_t(rowOf(s)) * w];
    switch (h.BitCount) {
      case 1:
        // Pixels of 1 and 4 bits are read from the high bits of each byte first.
        for (int32_t x = 0; x < w; ++x) dst[x] = h.Palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
        break;
      case 4:
        for (int32_t x = 0; x < w; ++x)
          dst[x] = h.Palette[(x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4];
        break;
      case 8:
        for (int32_t x = 0; x < w; ++x) dst[x] = h.Palette[src[x]];
        break;
      case 16:
        for (int32_t x = 0; x < w; ++x) {
          uint32_t v = U16(src + 2 * x);
          dst[x] = 0xFF000000u | (r.Get(v) << 16) | (g.Get(v) << 8) | b.Get(v);
        }
        break;
      case 24:
        for (int32_t x = 0; x < w; ++x) {
          const uint8_t* q = src + 3 * x;
          dst[x] = 0xFF000000u | (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
        }
        break;
      case 32:
        for (int32_t x = 0; x < w; ++x) {
          uint32_t v = U32(src + 4 * x);
          if (masked32)
            dst[x] = ((h.Masks[3] ? a.Get(v) : 0xFFu) << 24) | (r.Get(v) << 16) | (g.Get(v) << 8) |
                     b.Get(v);
          else
            dst[x] = v;
        }
        break;
    }
  }
  return true;
}

}  // namespace

// Header and bits arrive as separate buffers here. Both must be present, and the header alone sets
// the layout of the bits.
bool MfDecodeDib(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
                 uint32_t usage, TMfImage& out) {
  TDibHeader h;
  if (!info || !bits || !ParseHeader(info, infoSize, usage, h)) return false;
  return DecodeBits(h, bits, bitsSize, out);
}

// In a packed DIB the bits follow the header and colour table in one buffer.
bool MfDecodePackedDib(const uint8_t* dib, size_t size, uint32_t usage, TMfImage& out) {
  TDibHeader h;
  if (!dib || !ParseHeader(dib, size, usage, h) || h.InfoBytes > size) return false;
  return DecodeBits(h, dib + h.InfoBytes, size - h.InfoBytes, out);
}

bool MfDecodeDdb(int32_t width, int32_t height, int32_t widthBytes, int planes, int bitsPixel,
                 const uint8_t* bits, size_t bitsSize, uint32_t textColor, uint32_t bkColor,
                 TMfImage& out) {
  // Only single-plane device bitmaps of the common depths are read, with the same size caps as
  // DIBs.
  if (width <= 0 || height <= 0 || width > kMaxMetafileBitmapSide ||
      height > kMaxMetafileBitmapSide || int64_t(width) * height > kMaxMetafileBitmapPixels ||
      planes != 1)
    return false;
  if (bitsPixel != 1 && bitsPixel != 4 && bitsPixel != 8 && bitsPixel != 16 && bitsPixel != 24 &&
      bitsPixel != 32)
    return false;
  // Device rows are padded to 16 bits; a stated width in bytes wins when it is large enough.
  size_t stride = ((size_t(width) * bitsPixel + 15) / 16) * 2;
  // A stated width in bytes is used only when it holds at least one unpadded row. Otherwise the
  // computed stride stands, e.g. 2 bytes for 3 pixels at 1 bit.
  if (widthBytes > 0 && size_t(widthBytes) >= (size_t(width) * bitsPixel + 7) / 8)
    stride = size_t(widthBytes);
  // Unlike a DIB, every row here must be present in full, padding included, and rows run top to
  // bottom.
  if (bitsSize < stride * size_t(height)) return false;
  // Turns a colour stored as 0x00BBGGRR into an opaque 0xAARRGGBB pixel.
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
          // Device bitmaps carry no colour table, so indexes go through the default palette.
          dst[x] = DefaultPaletteColor((x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4);
          break;
        case 8:
          dst[x] = DefaultPaletteColor(src[x]);
          break;
        case 16: {
          uint32_t v = U16(src + 2 * x);
          // Each 5-bit field is scaled to 0..255, so 31 gives 255. The fields are read as red,
          // green, blue from high to low.
          dst[x] = 0xFF000000u | (((v >> 10) & 31) * 255 / 31) << 16 |
                   (((v >> 5) & 31) * 255 / 31) << 8 | ((v & 31) * 255 / 31);
          break;
        }
        case 24:
          dst[x] = 0xFF000000u | (uint32_t(src[3 * x + 2]) << 16) |
                   (uint32_t(src[3 * x + 1]) << 8) | src[3 * x];
          break;
        case 32:
          // The top byte is dropped and every pixel is made opaque.
          dst[x] = 0xFF000000u | (U32(src + 4 * x) & 0xFFFFFF);
          break;
      }
    }
  }
  return true;
}
