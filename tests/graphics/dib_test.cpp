// Bitmap decoding: every depth and layout against pixels worked out by hand, and hostile
// headers that must be refused without large allocations.
#include "graphics/Dib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Limits.h"

namespace {

void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string InfoHeader(int32_t w, int32_t h, uint16_t bpp, uint32_t compression = 0,
                       uint32_t clrUsed = 0, uint32_t headerSize = 40) {
  std::string s;
  Put32(s, headerSize);
  Put32(s, static_cast<uint32_t>(w));
  Put32(s, static_cast<uint32_t>(h));
  Put16(s, 1);
  Put16(s, bpp);
  Put32(s, compression);
  Put32(s, 0);
  Put32(s, 0);
  Put32(s, 0);
  Put32(s, clrUsed);
  Put32(s, 0);
  s.resize(headerSize, '\0');
  return s;
}

std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b);
  return s;
}

// Colour-table entries (B, G, R, 0) for 0x00RRGGBB colours.
std::string Table(std::initializer_list<uint32_t> colors) {
  std::string s;
  for (uint32_t c : colors) Put32(s, c);
  return s;
}

struct DibCase {
  const char* name;
  std::string packed;
  int width, height;
  std::vector<uint32_t> pixels;  // top row first
};

constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0x000000;

TEST(GraphicsDib, DecodesEveryDepthAndLayout) {
  const std::vector<DibCase> cases = {
      // 1 bit: bottom row "10" then top row "01"; rows padded to 32 bits.
      {"1 bpp with table",
       InfoHeader(2, 2, 1) + Table({R, G}) + Bytes({0x80, 0, 0, 0, 0x40, 0, 0, 0}),
       2,
       2,
       {R, G, G, R}},
      // 4 bits: indexes 1 and 2 in the high and low nibble.
      {"4 bpp",
       InfoHeader(3, 1, 4, 0, 3) + Table({K, R, B}) + Bytes({0x12, 0x00, 0, 0}),
       3,
       1,
       {R, B, K}},
      // A short table: index 2 is past it and reads as black.
      {"8 bpp, short table",
       InfoHeader(3, 1, 8, 0, 2) + Table({W, G}) + Bytes({1, 0, 2, 0}),
       3,
       1,
       {G, W, K}},
      // 5-5-5: 0x7C00 red, 0x03E0 green, 0x001F blue, 0x4210 = 16,16,16 -> 132.
      {"16 bpp 5-5-5",
       InfoHeader(4, 1, 16) + Bytes({0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0x42}),
       4,
       1,
       {R, G, B, 0x848484}},
      // 5-6-5 bit fields after a 40-byte header.
      {"16 bpp bit fields",
       InfoHeader(2, 1, 16, 3) + Table({0xF800, 0x07E0, 0x001F}) + Bytes({0xE0, 0x07, 0x00, 0xF8}),
       2,
       1,
       {G, R}},
      // 24 bits: B, G, R per pixel, rows padded to 4 bytes; a palette table of 24-bit
      // bitmaps is skipped.
      {"24 bpp with optimising table",
       InfoHeader(1, 2, 24, 0, 1) + Table({W}) + Bytes({0xFF, 0, 0, 0, 0, 0, 0xFF, 0}),
       1,
       2,
       {R, B}},
      {"32 bpp",
       InfoHeader(2, 1, 32) + Bytes({0, 0xFF, 0, 0x80, 0x10, 0x20, 0x30, 0}),
       2,
       1,
       {G, 0x302010}},
      // Negative height: rows top first.
      {"top-down 24 bpp",
       InfoHeader(1, -2, 24) + Bytes({0xFF, 0, 0, 0, 0, 0, 0xFF, 0}),
       1,
       2,
       {B, R}},
      // Core header: 12 bytes, 3-byte table entries.
      {"core header",
       Bytes({12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 1, 0}) + Bytes({0, 0, 0xFF, 0xFF, 0, 0}) +
           Bytes({0x40, 0, 0, 0}),
       2,
       1,
       {R, B}},
      // RLE8, bottom row first: a run of 2 of index 1, end of line; a literal run of 3
      // (padded to 4 bytes), end of bitmap. Rows are 3 wide; the unset pixel is black.
      {"RLE8",
       InfoHeader(3, 2, 8, 1, 3) + Table({K, R, G}) + Bytes({2, 1, 0, 0, 0, 3, 2, 1, 2, 0, 0, 1}),
       3,
       2,
       {G, R, G, R, R, K}},
      // RLE4: a run of 3 alternating nibbles 1,2,1; a delta of (0, 1) moves up but stays
      // past the end of the row, so the literal run of 2 nibbles that follows (one byte,
      // padded to two) falls outside the picture.
      {"RLE4 with delta",
       InfoHeader(3, 2, 4, 2, 3) + Table({K, R, B}) +
           Bytes({3, 0x12, 0, 2, 0, 1, 0, 2, 0x21, 0, 0, 1}),
       3,
       2,
       {K, K, K, R, B, R}},
  };
  for (const DibCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRVDibImage img;
    std::string error;
    ASSERT_TRUE(RVDecodePackedDib(c.packed.data(), c.packed.size(), img, &error)) << error;
    EXPECT_EQ(img.Width, c.width);
    EXPECT_EQ(img.Height, c.height);
    EXPECT_EQ(img.Pixels, c.pixels);
  }
}

TEST(GraphicsDib, RleDeltaStartsAtTheMovedColumn) {
  // Delta (1, 1) after one pixel: the next run starts at column 2 of the second row.
  const std::string dib =
      InfoHeader(3, 2, 8, 1, 2) + Table({K, R}) + Bytes({1, 1, 0, 2, 1, 1, 1, 1, 0, 1});
  TRVDibImage img;
  ASSERT_TRUE(RVDecodePackedDib(dib.data(), dib.size(), img));
  EXPECT_EQ(img.Pixels, (std::vector<uint32_t>{K, K, R, R, K, K}));
}

TEST(GraphicsDib, BmpFileWithZeroOrRealDataOffset) {
  const std::string packed = InfoHeader(1, 1, 8, 0, 2) + Table({K, R}) + Bytes({1, 0, 0, 0});
  // The reader's header: "BM", size, zero words and a zero data offset.
  std::string file = "BM";
  Put32(file, static_cast<uint32_t>(14 + packed.size()));
  Put32(file, 0);
  Put32(file, 0);
  TRVDibImage img;
  std::string withZero = file + packed;
  ASSERT_TRUE(RVDecodeBmpFile(withZero.data(), withZero.size(), img));
  EXPECT_EQ(img.Pixels, std::vector<uint32_t>{R});
  // A real file with a gap before its bits honours the offset.
  std::string gapped = "BM";
  Put32(gapped, static_cast<uint32_t>(14 + packed.size() + 4));
  Put32(gapped, 0);
  Put32(gapped, 14 + 40 + 8 + 4);
  gapped += packed.substr(0, 48) + Bytes({0, 0, 0, 0}) + Bytes({1, 0, 0, 0});
  ASSERT_TRUE(RVDecodeBmpFile(gapped.data(), gapped.size(), img));
  EXPECT_EQ(img.Pixels, std::vector<uint32_t>{R});
}

TEST(GraphicsDib, HostileHeadersAreRefused) {
  const int32_t side = kMaxPictureDimension;
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"too short", Bytes({40, 0, 0})},
      {"unknown header size", InfoHeader(1, 1, 24, 0, 0, 20).substr(0, 20) + Bytes({0, 0, 0, 0})},
      {"zero width", InfoHeader(0, 1, 24) + Bytes({0, 0, 0, 0})},
      {"zero height", InfoHeader(1, 0, 24) + Bytes({0, 0, 0, 0})},
      {"most negative height", InfoHeader(1, INT32_MIN, 24) + Bytes({0, 0, 0, 0})},
      {"side past the limit", InfoHeader(side + 1, 1, 1) + Table({K, W}) + std::string(8300, '\0')},
      {"pixel count past the limit",
       InfoHeader(side, side, 1) + Table({K, W}) + Bytes({0, 0, 0, 0})},
      {"RLE claiming the limit with no data", InfoHeader(side, side, 8, 1) + Table({})},
      {"bits cut short", InfoHeader(4, 4, 24) + std::string(47, '\0')},
      {"unsupported depth", InfoHeader(1, 1, 2) + Bytes({0, 0, 0, 0})},
      {"JPEG compression", InfoHeader(1, 1, 24, 4) + Bytes({0, 0, 0, 0})},
      {"RLE8 at 4 bits", InfoHeader(1, 1, 4, 1) + Table({K}) + Bytes({0, 1})},
      {"top-down RLE", InfoHeader(1, -1, 8, 1, 1) + Table({K}) + Bytes({0, 1})},
      {"huge colour table", InfoHeader(1, 1, 24, 0, 0x7FFFFFFF) + Bytes({0, 0, 0, 0})},
      {"bit masks missing", InfoHeader(1, 1, 16, 3)},
      {"RLE literal past the data", InfoHeader(4, 1, 8, 1, 1) + Table({K}) + Bytes({0, 200, 1})},
  };
  for (const auto& [name, data] : cases) {
    SCOPED_TRACE(name);
    TRVDibImage img;
    EXPECT_FALSE(RVDecodePackedDib(data.data(), data.size(), img));
    std::string file = "BM" + std::string(12, '\0') + data;
    EXPECT_FALSE(RVDecodeBmpFile(file.data(), file.size(), img));
  }
}

TEST(GraphicsDib, SeparateInfoAndBitsWithPaletteIndices) {
  // Metafile bitmap records keep the info block and the bits apart; with palette
  // indices the table holds 16-bit indexes into the system's static colours
  // (13 red at 249, 16 blue at 252).
  std::string info = InfoHeader(2, 1, 1, 0, 2);
  Put16(info, 249);
  Put16(info, 252);
  const std::string bits = Bytes({0x40, 0, 0, 0});
  TRVDibImage img;
  ASSERT_TRUE(RVDecodeDib(info.data(), info.size(), bits.data(), bits.size(), img, nullptr, true));
  EXPECT_EQ(img.Pixels, (std::vector<uint32_t>{R, B}));
  // With colour entries of four bytes the same header takes 40 + 2 * 4 bytes.
  EXPECT_EQ(RVDibInfoSize(info.data(), info.size()), 48u);
}

}  // namespace
