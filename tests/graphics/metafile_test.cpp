// Metafile player: frames, mapping, shapes, clipping, paths, pixel-exact bitmap records and
// hostile data. Metafiles are built byte by byte here.
#include "graphics/Metafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Writes the value little-endian, low byte first, the byte order of both metafile formats.
void Put16(std::string& s, uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}
// Low half first, so 0x12345678 becomes the bytes 78 56 34 12.
void Put32(std::string& s, uint32_t v) {
  Put16(s, uint16_t(v & 0xFFFF));
  Put16(s, uint16_t(v >> 16));
}
// Overwrites four bytes in place, little-endian; at + 4 must not exceed the string's size.
void Set32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Colours as records carry them (0x00BBGGRR) and as pixels read back (0xRRGGBB).
constexpr uint32_t kRedRef = 0x0000FF, kBlueRef = 0xFF0000, kGreenRef = 0x00FF00;
// TCanvas::At yields 0xRRGGBB, so kRedRef (red in the low byte, as a record carries it) reads back
// as kRed.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF,
                   kBlack = 0x000000;

// A 24-bit bitmap (BITMAPINFOHEADER, no colour table) whose pixel (x, y), y from the top, is
// colour(x, y) as 0xRRGGBB. Rows are stored bottom-up unless topDown.
struct TDib {
  // Info holds the 40-byte header, Bits the padded rows. Packed() joins them into the
  // header-then-bits layout that record tails carry.
  std::string Info, Bits;
  std::string Packed() const { return Info + Bits; }
};
// Header fields in order: size 40, width, height (negative when top-down), one plane, 24 bits a
// pixel, then six zero dwords, so there is no compression and no colour table.
TDib MakeDib(int w, int h, const std::function<uint32_t(int, int)>& colour, bool topDown = false) {
  TDib d;
  Put32(d.Info, 40);
  Put32(d.Info, uint32_t(w));
  Put32(d.Info, uint32_t(topDown ? -h : h));
  Put16(d.Info, 1);
  Put16(d.Info, 24);
  for (int i = 0; i < 6; ++i) Put32(d.Info, 0);
  // Rows are padded to a multiple of four bytes: w = 4 gives 12, w = 5 gives 15 rounded up to 16,
  // w = 6 gives 20.
  int stride = (w * 3 + 3) & ~3;
  for (int row = 0; row < h; ++row) {
    // In a bottom-up bitmap the first stored row is the bottom one: with h = 3, stored row 0 holds
    // y = 2.
    int y = topDown ? row : h - 1 - row;
    std::string line;
    for (int x = 0; x < w; ++x) {
      uint32_t c = colour(x, y);
      // Bytes are stored blue, green, red, the low byte of 0xRRGGBB first.
      line += char(c & 0xFF);
      line += char((c >> 8) & 0xFF);
      line += char((c >> 16) & 0xFF);
    }
    line.resize(size_t(stride), '\0');
    d.Bits += line;
  }
  return d;
}
// Distinct colours for every pixel of a small bitmap.
uint32_t Pattern(int x, int y) {
  // Each x step adds to red and each y step adds to green and blue. For example, Pattern(1, 0) =
  // 0x3B2030 and Pattern(0, 1) = 0x10513B.
  return uint32_t(0x102030 + x * 0x2B0000 + y * 0x00310B);
}

// ---- Windows metafile builder ----
struct TWmf {
  // Bare records with no header. Bytes() or Placeable() wraps them, so tests can splice or cut
  // this string directly.
  std::string Records;
  // Each word is stored as 16-bit two's complement, so negative values such as -4 fit. The tail is
  // padded to an even length. The size in words counts three more for the 32-bit size and the
  // function word, so Select(0) gives 4 words.
  void Rec(uint16_t fn, std::initializer_list<int> words, const std::string& tail = "") {
    std::string p;
    for (int w : words) Put16(p, uint16_t(int16_t(w)));
    p += tail;
    if (p.size() % 2) p += '\0';
    Put32(Records, uint32_t(3 + p.size() / 2));
    Put16(Records, fn);
    Records += p;
  }
  // The four bytes of a colour as records carry it.
  static std::string Color(uint32_t c) {
    std::string s;
    Put32(s, c);
    return s;
  }
  // CREATEBRUSHINDIRECT: style word 0 (solid), the colour, then a two-byte hatch.
  void SolidBrush(uint32_t color) { Rec(0x02FC, {0}, Color(color) + std::string(2, '\0')); }
  // CREATEPENINDIRECT with style 5, no line. The width point is 0, 0.
  void NullPen() { Rec(0x02FA, {5, 0, 0}, Color(0)); }
  // Style 0 is solid. The width is the x of the width point; the y word is 0.
  void Pen(int width, uint32_t color) { Rec(0x02FA, {0, width, 0}, Color(color)); }
  // Objects are numbered in creation order, so the first object created is index 0.
  void Select(int i) { Rec(0x012D, {i}); }
  // The record holds its coordinates in reverse order (bottom, right, top, left). Each rectangle
  // record is 7 words, 14 bytes, which lets tests drop a trailing rectangle with substr.
  void Rectangle(int l, int t, int r, int b) { Rec(0x041B, {b, r, t, l}); }
  // Nine-word header: memory type 1, header size 9, version 0x0300, total size in words (header,
  // records and the 3-word end record), object count, a fixed largest-record field of 64, and zero
  // parameters. Records.size() is even because Rec pads.
  std::string Bytes(uint16_t objects = 8) const {
    std::string s;
    Put16(s, 1);
    Put16(s, 9);
    Put16(s, 0x0300);
    // Total words: 9 for the header, the records' words, and 3 for the end record written below.
    Put32(s, uint32_t(9 + Records.size() / 2 + 3));
    Put16(s, objects);
    Put32(s, 64);
    Put16(s, 0);
    s += Records;
    Put32(s, 3);  // EOF
    Put16(s, 0);
    return s;
  }
  // A 22-byte placeable header goes in front of the standard metafile. The bounds divided by inch
  // (units per inch) set the physical frame: 100 units at 96 gives 100 pixels.
  std::string Placeable(int16_t l, int16_t t, int16_t r, int16_t b, uint16_t inch,
                        uint16_t objects = 8) const {
    std::string s;
    // The placeable key, followed by a zero handle word.
    Put32(s, 0x9AC6CDD7);
    Put16(s, 0);
    for (int16_t v : {l, t, r, b}) Put16(s, uint16_t(v));
    Put16(s, inch);
    Put32(s, 0);
    Put16(s, 0);  // checksum, not checked
    return s + Bytes(objects);
  }
};

// ---- Enhanced metafile builder ----
// The reference device has 10 pixels a millimetre, so a frame of 0.01 mm units N maps to N/10
// device pixels; with MM_TEXT a logical unit is a device pixel.
struct TEmf {
  std::string Records;
  // Counts records so that Bytes() can write the header's record total.
  int Count = 0;
  // Each record is type, byte size including the 8-byte type/size prefix, then params. Callers
  // keep params a multiple of four bytes.
  void Rec(uint32_t type, const std::string& params) {
    Put32(Records, type);
    Put32(Records, uint32_t(8 + params.size()));
    Records += params;
    ++Count;
  }
  static std::string Ints(std::initializer_list<int32_t> v) {
    std::string s;
    for (int32_t i : v) Put32(s, uint32_t(i));
    return s;
  }
  // Packs 16-bit values and pads to a four-byte boundary: three shorts are 6 bytes, padded to 8.
  static std::string Shorts(std::initializer_list<int> v) {
    std::string s;
    for (int i : v) Put16(s, uint16_t(int16_t(i)));
    if (s.size() % 4) s += std::string(4 - s.size() % 4, '\0');
    return s;
  }
  void SolidBrush(uint32_t ih, uint32_t color) {
    // Handle index, style 0 (solid), colour, and hatch 0.
    Rec(39, Ints({int32_t(ih), 0, int32_t(color), 0}));
  }
  void Select(uint32_t ih) { Rec(37, Ints({int32_t(ih)})); }
  // The high bit marks a stock object; stock object 8 is the null pen.
  void NullPen() { Select(0x80000008u); }
  void Rectangle(int l, int t, int r, int b) { Rec(43, Ints({l, t, r, b})); }
  // EMR_STRETCHDIBITS with the bitmap after the fixed part.
  void StretchDibits(int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs,
                     const TDib& dib, uint32_t rop = 0x00CC0020) {
    // The fixed part is 18 dwords (72 bytes) after the 8-byte prefix, so the header starts at
    // offset 80 and the bits follow it immediately.
    uint32_t offBmi = 80, offBits = offBmi + uint32_t(dib.Info.size());
    // Field order: bounds, destination x and y, source x, y, width and height, header offset and
    // size, bits offset and size, usage 0, raster operation, then destination width and height.
    // The default operation 0x00CC0020 is SRCCOPY.
    Rec(81, Ints({0, 0, 0, 0, xd, yd, xs, ys, ws, hs, int32_t(offBmi), int32_t(dib.Info.size()),
                  int32_t(offBits), int32_t(dib.Bits.size()), 0, int32_t(rop), wd, hd}) +
                dib.Info + dib.Bits);
  }
  // frameR and frameB are in 0.01 mm. The device bounds are frame/10 - 1 pixels, matching the
  // reference device's 10 pixels a millimetre: the default 1000 gives bounds 0..99.
  std::string Bytes(int frameR = 1000, int frameB = 1000, uint16_t handles = 8) const {
    std::string h = Ints({0, 0, frameR / 10 - 1, frameB / 10 - 1, 0, 0, frameR, frameB});
    // Signature, version, and a byte total that is patched once the whole string is known.
    Put32(h, 0x464D4520);
    Put32(h, 0x10000);
    Put32(h, 0);  // bytes, set below
    // Two more than Count: the header record and the end record.
    Put32(h, uint32_t(Count + 2));
    Put16(h, handles);
    Put16(h, 0);
    // No description, no palette, and a reference device of 1000 x 1000 pixels over 100 x 100 mm,
    // which gives the 10 pixels a millimetre described above.
    h += Ints({0, 0, 0, 1000, 1000, 100, 100});
    std::string s;
    Put32(s, 1);
    Put32(s, uint32_t(8 + h.size()));
    s += h + Records;
    // End record: 20 bytes, no palette entries, palette offset 16, and the last size field
    // repeating 20.
    Put32(s, 14);
    Put32(s, 20);
    s += Ints({0, 16, 20});
    // Offset 48 is the byte-count field: an 8-byte prefix, 16 bytes of bounds and 16 bytes of
    // frame put the signature at 40 and the version at 44.
    Set32(s, 48, uint32_t(s.size()));
    return s;
  }
};

// A white RGB24 bitmap the player draws on.
struct TCanvas {
  cairo_surface_t* Surface;
  cairo_t* Cr;
  TCanvas(int w, int h) {
    // RGB24 keeps each pixel in 32 bits with the top byte unused, which At masks off.
    Surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    Cr = cairo_create(Surface);
    cairo_set_source_rgb(Cr, 1, 1, 1);
    cairo_paint(Cr);
  }
  ~TCanvas() {
    cairo_destroy(Cr);
    cairo_surface_destroy(Surface);
  }
  uint32_t At(int x, int y) {
    // Flush before reading raw memory so that drawing still pending in cairo is visible. At does
    // no range check, so x and y must lie inside the surface.
    cairo_surface_flush(Surface);
    const unsigned char* d = cairo_image_surface_get_data(Surface);
    uint32_t v;
    std::memcpy(&v, d + size_t(y) * cairo_image_surface_get_stride(Surface) + 4 * size_t(x), 4);
    return v & 0xFFFFFF;
  }
  // Every pixel of [x0,x1) x [y0,y1) has colour c.
  ::testing::AssertionResult Filled(int x0, int y0, int x1, int y1, uint32_t c) {
    // Reports only the first mismatch, with its coordinates and colour in hex.
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (At(x, y) != c)
          return ::testing::AssertionFailure()
                 << "pixel (" << x << "," << y << ") is " << std::hex << At(x, y) << " not " << c;
    return ::testing::AssertionSuccess();
  }
  // Scans the whole surface, so an exact count shows that nothing was drawn outside the expected
  // area.
  int Count(uint32_t c) {
    int n = 0;
    for (int y = 0; y < cairo_image_surface_get_height(Surface); ++y)
      for (int x = 0; x < cairo_image_surface_get_width(Surface); ++x) n += At(x, y) == c;
    return n;
  }
};

// The brush is object 0 and the pen object 1. The rectangle is the last record, so dropping the
// final 14 bytes leaves only the objects and selections.
TWmf RedRectangleWmf() {
  TWmf w;
  w.SolidBrush(kRedRef);  // object 0
  w.NullPen();            // object 1
  w.Select(0);
  w.Select(1);
  w.Rectangle(10, 20, 50, 60);
  return w;
}

TEST(Metafile, PlaceableWmfFrameAndRectangleFill) {
  std::string wmf = RedRectangleWmf().Placeable(0, 0, 100, 100, 96);
  TRVMetafileInfo info{};
  ASSERT_TRUE(RVMetafileGetInfo(wmf, false, info));
  // 100 / 96 inch is 26.458 mm, rounded to 2646 in 0.01 mm units.
  EXPECT_EQ(info.FrameWidth01mm, 2646);  // 100 units at 96 a inch = 26.458 mm
  EXPECT_EQ(info.Width, 100);
  EXPECT_EQ(info.Height, 100);
  EXPECT_FALSE(info.Enhanced);

  TCanvas c(100, 100);
  ASSERT_TRUE(RVPlayMetafile(wmf, false, c.Cr, 100, 100));
  // The fill leaves out the right and bottom edges of the rectangle.
  EXPECT_TRUE(c.Filled(10, 20, 50, 60, kRed));
  // The right and bottom edges are excluded, so (10, 20)-(50, 60) fills 40 x 40 pixels.
  EXPECT_EQ(c.Count(kRed), 40 * 40);

  // Drawn at twice the size, every edge doubles.
  TCanvas big(200, 200);
  ASSERT_TRUE(RVPlayMetafile(wmf, false, big.Cr, 200, 200));
  EXPECT_TRUE(big.Filled(20, 40, 100, 120, kRed));
  EXPECT_EQ(big.Count(kRed), 80 * 80);

  // 1440 units an inch: a box of 1440 is one inch, 96 pixels.
  TRVMetafileInfo inch{};
  ASSERT_TRUE(RVMetafileGetInfo(TWmf().Placeable(0, 0, 1440, 720, 1440), false, inch));
  // 1440 of 1440 units is one inch (2540) and 720 is half an inch (1270); at 96 pixels an inch
  // they give 96 x 48.
  EXPECT_EQ(inch.FrameWidth01mm, 2540);
  EXPECT_EQ(inch.FrameHeight01mm, 1270);
  EXPECT_EQ(inch.Width, 96);
  EXPECT_EQ(inch.Height, 48);
}

TEST(Metafile, RectangleOutlineWithThinPen) {
  TWmf w;
  // Brush style 1 draws no fill, so only the outline shows.
  w.Rec(0x02FC, {1}, TWmf::Color(0) + std::string(2, '\0'));  // null brush
  w.Pen(0, kBlueRef);
  w.Select(0);
  w.Select(1);
  // The outline covers x 10..19 and y 10..14: two rows of 10 plus two columns of the 3 rows
  // between them give 26 pixels.
  w.Rectangle(10, 10, 20, 15);
  TCanvas c(40, 40);
  ASSERT_TRUE(RVPlayMetafile(w.Placeable(0, 0, 40, 40, 96), false, c.Cr, 40, 40));
  // A one-pixel pen runs on the rectangle's inside pixels.
  EXPECT_TRUE(c.Filled(10, 10, 20, 11, kBlue));
  EXPECT_TRUE(c.Filled(10, 14, 20, 15, kBlue));
  EXPECT_TRUE(c.Filled(10, 10, 11, 15, kBlue));
  EXPECT_TRUE(c.Filled(19, 10, 20, 15, kBlue));
  EXPECT_TRUE(c.Filled(11, 11, 19, 14, kWhite));
  EXPECT_EQ(c.Count(kBlue), 2 * 10 + 2 * 3);
}

// The bitmap records of Windows metafiles, each copying a 4 x 3 bitmap.
TEST(Metafile, WmfBitmapRecordsArePixelExact) {
  TDib dib = MakeDib(4, 3, Pattern);
  struct TCase {
    const char* Name;
    std::function<void(TWmf&)> Add;
    int X, Y, Scale;
    bool Mirror;
  };
  // Each case gives the top-left corner of the copy, its scale and whether it is mirrored. WMF
  // parameters are stored in reverse order, so each record's words end with destination y, x.
  std::vector<TCase> cases = {
      {"StretchDIBits 1:1",
       [&](TWmf& w) {
         // Raster operation 0x00CC0020 as low and high words, usage 0, source 4 x 3 at (0, 0),
         // destination 4 x 3 at (7, 5).
         w.Rec(0x0F43, {0x0020, 0x00CC, 0, 3, 4, 0, 0, 3, 4, 5, 7}, dib.Packed());
       },
       7, 5, 1, false},
      {"StretchDIBits 3x",
       [&](TWmf& w) {
         w.Rec(0x0F43, {0x0020, 0x00CC, 0, 3, 4, 0, 0, 9, 12, 2, 3}, dib.Packed());
       },
       3, 2, 3, false},
      {"StretchDIBits mirrored",
       [&](TWmf& w) {
         // A destination width of -4 from x 11 spans x 7..10 reversed, so column 0 of the source
         // lands at x 10.
         w.Rec(0x0F43, {0x0020, 0x00CC, 0, 3, 4, 0, 0, 3, -4, 5, 11}, dib.Packed());
       },
       7, 5, 1, true},
      {"DibStretchBlt 2x",
       [&](TWmf& w) {
         // DibStretchBlt has no usage word: source 4 x 3 at (0, 0) goes to destination 8 x 6 at
         // (1, 1).
         w.Rec(0x0B41, {0x0020, 0x00CC, 3, 4, 0, 0, 6, 8, 1, 1}, dib.Packed());
       },
       1, 1, 2, false},
      {"DibBitBlt",
       [&](TWmf& w) {
         // Source origin (0, 0), size 4 x 3, destination (2, 9), with no scaling.
         w.Rec(0x0940, {0x0020, 0x00CC, 0, 0, 3, 4, 9, 2}, dib.Packed());
       },
       2, 9, 1, false},
      {"SetDIBitsToDevice",
       [&](TWmf& w) {
         // Usage, scan count 3, start scan 0, source (0, 0), size 4 x 3, destination (8, 6).
         w.Rec(0x0D33, {0, 3, 0, 0, 0, 3, 4, 6, 8}, dib.Packed());
       },
       8, 6, 1, false},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TWmf w;
    k.Add(w);
    TCanvas c(32, 32);
    ASSERT_TRUE(RVPlayMetafile(w.Placeable(0, 0, 32, 32, 96), false, c.Cr, 32, 32));
    for (int y = 0; y < 3 * k.Scale; ++y)
      for (int x = 0; x < 4 * k.Scale; ++x) {
        // Each source pixel becomes a Scale x Scale block, so integer division finds the source
        // pixel: at scale 3, x = 7 comes from sx = 2.
        int sx = x / k.Scale, sy = y / k.Scale;
        if (k.Mirror) sx = 3 - sx;
        ASSERT_EQ(c.At(k.X + x, k.Y + y), Pattern(sx, sy)) << x << "," << y;
      }
    // Every other pixel stays white: 1024 - 12 at scale 1, and 1024 - 108 at scale 3.
    EXPECT_EQ(c.Count(kWhite), 32 * 32 - 12 * k.Scale * k.Scale);
  }
}

TEST(Metafile, SetDibitsToDeviceDrawsABandOfScanLines) {
  // A 4 x 6 bitmap of which the record carries scan lines 2 to 4 (counted from the bottom),
  // the rows 3, 2 and 1 from the top.
  TDib full = MakeDib(4, 6, Pattern);
  // The header still says 6 rows while the bits hold only the three stored rows 2..4 (12 bytes
  // each); the record's start-scan field places them.
  TDib band{full.Info, full.Bits.substr(2 * 12, 3 * 12)};
  TWmf w;
  // Scan count 3, start scan 2, source y 2, size 4 x 3, destination (6, 5).
  w.Rec(0x0D33, {0, 3, 2, 2, 0, 3, 4, 5, 6}, band.Packed());
  TEmf e;
  // The same band as EMR_SETDIBITSTODEVICE: destination (6, 5), source (0, 2), size 4 x 3, header
  // at offset 76 (the 8-byte prefix plus 17 dwords), start scan 2 and 3 scans.
  e.Rec(80, TEmf::Ints({0, 0, 0, 0, 6, 5, 0, 2, 4, 3, 76, int32_t(band.Info.size()),
                        76 + int32_t(band.Info.size()), int32_t(band.Bits.size()), 0, 2, 3}) +
                band.Info + band.Bits);
  TCanvas cw(32, 32), ce(100, 100);
  ASSERT_TRUE(RVPlayMetafile(w.Placeable(0, 0, 32, 32, 96), false, cw.Cr, 32, 32));
  ASSERT_TRUE(RVPlayMetafile(e.Bytes(), true, ce.Cr, 100, 100));
  for (TCanvas* c : {&cw, &ce}) {
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(c->At(6 + x, 5 + y), Pattern(x, 1 + y));
    EXPECT_EQ(c->Count(kWhite), cairo_image_surface_get_width(c->Surface) *
                                        cairo_image_surface_get_height(c->Surface) -
                                    12);
  }
}

TEST(Metafile, StretchDibitsSourceRowsCountFromTheBottomOfABottomUpBitmap) {
  TDib up = MakeDib(4, 3, Pattern), down = MakeDib(4, 3, Pattern, true);
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown);
    TWmf w;
    // Source row 0 with height 1, drawn 1:1 at (0, 0).
    w.Rec(0x0F43, {0x0020, 0x00CC, 0, 1, 4, 0, 0, 1, 4, 0, 0}, (topDown ? down : up).Packed());
    TCanvas c(8, 8);
    ASSERT_TRUE(RVPlayMetafile(w.Placeable(0, 0, 8, 8, 96), false, c.Cr, 8, 8));
    // In a bottom-up bitmap source row 0 is the bottom row, y = 2 of 3; in a top-down bitmap it is
    // y = 0.
    int row = topDown ? 0 : 2;
    for (int x = 0; x < 4; ++x) EXPECT_EQ(c.At(x, 0), Pattern(x, row));
    EXPECT_EQ(c.Count(kWhite), 64 - 4);
  }
}

TEST(Metafile, EmfBitmapRecordsArePixelExact) {
  TDib dib = MakeDib(5, 4, Pattern), topDown = MakeDib(5, 4, Pattern, true);
  TEmf e;
  e.StretchDibits(10, 10, 5, 4, 0, 0, 5, 4, dib);        // 1:1
  // Top-down storage of the same picture, so the expected pixels do not depend on row order.
  e.StretchDibits(30, 20, 15, 12, 0, 0, 5, 4, topDown);  // 3x
  // EMR_BITBLT with an identity source transform at (60, 60).
  std::string bb = TEmf::Ints({0, 0, 0, 0, 60, 60, 5, 4, 0x00CC0020, 0, 0});
  for (float f : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(bb, v);
  }
  // Background colour 0 and usage 0. The header sits at offset 100: 8 + 11 dwords + 6 floats +
  // these 6 dwords.
  bb += TEmf::Ints({0, 0, 100, int32_t(dib.Info.size()), 100 + int32_t(dib.Info.size()),
                    int32_t(dib.Bits.size())});
  e.Rec(76, bb + dib.Info + dib.Bits);
  // EMR_SETDIBITSTODEVICE at (80, 10).
  e.Rec(80, TEmf::Ints({0, 0, 0, 0, 80, 10, 0, 0, 5, 4, 76, int32_t(dib.Info.size()),
                        76 + int32_t(dib.Info.size()), int32_t(dib.Bits.size()), 0, 0, 4}) +
                dib.Info + dib.Bits);
  std::string emf = e.Bytes();
  TRVMetafileInfo info{};
  ASSERT_TRUE(RVMetafileGetInfo(emf, true, info));
  EXPECT_EQ(info.FrameWidth01mm, 1000);
  // 10 mm is 37.8 pixels at 96 an inch, rounded to 38.
  EXPECT_EQ(info.Width, 38);  // 10 mm at 96 a inch
  EXPECT_TRUE(info.Enhanced);

  TCanvas c(100, 100);  // the frame is 100 device pixels: 1:1
  ASSERT_TRUE(RVPlayMetafile(emf, true, c.Cr, 100, 100));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      ASSERT_EQ(c.At(10 + x, 10 + y), Pattern(x, y));
      ASSERT_EQ(c.At(60 + x, 60 + y), Pattern(x, y));
      ASSERT_EQ(c.At(80 + x, 10 + y), Pattern(x, y));
    }
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 15; ++x) ASSERT_EQ(c.At(30 + x, 20 + y), Pattern(x / 3, y / 3));
  // Three 5 x 4 copies (60 pixels) and one 15 x 12 copy (180 pixels).
  EXPECT_EQ(c.Count(kWhite), 100 * 100 - 3 * 20 - 180);

  // Half the size: nearest-neighbour keeps whole source pixels only.
  TCanvas half(50, 50);
  ASSERT_TRUE(RVPlayMetafile(emf, true, half.Cr, 50, 50));
  // The 3x blit lands on (15, 10)-(23, 16): 8 x 6 pixels for 5 x 4 source pixels.
  EXPECT_EQ(half.At(15, 10), Pattern(0, 0));
  // (19, 13) is (4, 3) inside the 8 x 6 area; 4 * 5 / 8 gives source column 2 and 3 * 4 / 6 gives
  // source row 2.
  EXPECT_EQ(half.At(19, 13), Pattern(2, 2));
  EXPECT_EQ(half.At(22, 15), Pattern(4, 3));
}

TEST(Metafile, RasterOperationsOfBitmapRecords) {
  // A black-and-white mask: black where x < 2.
  TDib mask = MakeDib(4, 1, [](int x, int) { return x < 2 ? kBlack : kWhite; });
  TEmf e;
  e.SolidBrush(1, kGreenRef);
  e.Select(1);
  e.NullPen();
  e.Rectangle(0, 0, 4, 1);                                    // green row 0
  e.Rectangle(0, 1, 4, 2);                                    // green row 1
  // Black AND green is black; white AND green leaves green.
  e.StretchDibits(0, 0, 4, 1, 0, 0, 4, 1, mask, 0x008800C6);  // SRCAND
  // Black OR green stays green; white OR green becomes white.
  e.StretchDibits(0, 1, 4, 1, 0, 0, 4, 1, mask, 0x00EE0086);  // SRCPAINT
  // Drawn on white, the inverted source turns the black half white and the white half black.
  e.StretchDibits(0, 2, 4, 1, 0, 0, 4, 1, mask, 0x00330008);  // NOTSRCCOPY
  // The header and bits offsets and sizes are all zero, so only the destination (0, 3), 4 x 1, and
  // the raster operation matter.
  e.Rec(76, TEmf::Ints({0, 0, 0, 0, 0, 3, 4, 1, 0x00550009, 0, 0, 1,
                        0, 0, 1, 0, 0, 0, 0, 0, 0,          0, 0}));  // BITBLT without source:
                                                                      // DSTINVERT on white
  TCanvas c(100, 100);
  ASSERT_TRUE(RVPlayMetafile(e.Bytes(), true, c.Cr, 100, 100));
  EXPECT_TRUE(c.Filled(0, 0, 2, 1, kBlack));
  EXPECT_TRUE(c.Filled(2, 0, 4, 1, kGreen));
  EXPECT_TRUE(c.Filled(0, 1, 2, 2, kGreen));
  EXPECT_TRUE(c.Filled(2, 1, 4, 2, kWhite));
  EXPECT_TRUE(c.Filled(0, 2, 2, 3, kWhite));
  EXPECT_TRUE(c.Filled(2, 2, 4, 3, kBlack));
  EXPECT_TRUE(c.Filled(0, 3, 4, 4, kBlack));
  EXPECT_TRUE(c.Filled(4, 0, 100, 4, kWhite));
}

TEST(Metafile, WmfBitsWithMappingModeAndExtents) {
  TWmf w;
  // Mode 8 is anisotropic. SetWindowOrg and SetWindowExt take y before x, so {1000, 2000} is 2000
  // wide and 1000 high.
  w.Rec(0x0103, {8});
  w.Rec(0x020B, {0, 0});        // window origin (0, 0)
  w.Rec(0x020C, {1000, 2000});  // window extent 2000 x 1000
  TWmf body = RedRectangleWmf();
  w.Records += body.Records;           // rectangle (10, 20)-(50, 60)
  w.Rectangle(1000, 500, 2000, 1000);  // the bottom-right quarter
  std::string bits = w.Bytes();
  TRVMetafileInfo info{};
  // Anisotropic with extents: the frame is the extents.
  ASSERT_TRUE(RVMetafileGetInfoWMF(bits, 8, 5080, 2540, info));
  EXPECT_EQ(info.FrameWidth01mm, 5080);
  EXPECT_EQ(info.FrameHeight01mm, 2540);
  EXPECT_EQ(info.Width, 192);
  EXPECT_EQ(info.Height, 96);
  TCanvas c(200, 100);
  ASSERT_TRUE(RVPlayMetafileWMF(bits, 8, 5080, 2540, c.Cr, 200, 100));
  // The window maps onto the whole bitmap: 2000 x 1000 units -> 200 x 100 pixels.
  EXPECT_TRUE(c.Filled(1, 2, 5, 6, kRed));
  EXPECT_TRUE(c.Filled(100, 50, 200, 100, kRed));
  EXPECT_EQ(c.Count(kRed), 16 + 100 * 50);

  // Without extents the window extent is taken as pixels.
  ASSERT_TRUE(RVMetafileGetInfoWMF(bits, 8, 0, 0, info));
  EXPECT_EQ(info.Width, 2000);
  EXPECT_EQ(info.Height, 1000);
  ASSERT_TRUE(RVMetafileGetInfo(bits, false, info));
  EXPECT_EQ(info.Width, 2000);

  // A window with the y axis pointing up puts the rectangle at the top.
  TWmf up;
  up.Rec(0x0103, {8});
  // Origin y 1000 with extent y -1000: logical y 500..1000 maps to device y 50..0, the top half.
  up.Rec(0x020B, {1000, 0});
  up.Rec(0x020C, {-1000, 2000});
  up.Records += body.Records.substr(0, body.Records.size() - 14);  // objects, no rectangle
  up.Rectangle(1000, 500, 2000, 1000);
  TCanvas u(200, 100);
  ASSERT_TRUE(RVPlayMetafileWMF(up.Bytes(), 8, 5080, 2540, u.Cr, 200, 100));
  EXPECT_TRUE(u.Filled(100, 0, 200, 50, kRed));
  EXPECT_EQ(u.Count(kRed), 100 * 50);
}

TEST(Metafile, WmfBitsInAFixedModeAreAsLargeAsTheirDrawing) {
  TWmf w = RedRectangleWmf();  // rectangle (10, 20)-(50, 60) in MM_TEXT pixels
  TRVMetafileInfo info{};
  // In fixed modes the size comes from the drawing's bounds, and the drawing is shifted to the
  // canvas origin, so the whole 40 x 40 canvas turns red.
  ASSERT_TRUE(RVMetafileGetInfoWMF(w.Bytes(), 1, 0, 0, info));
  EXPECT_EQ(info.Width, 40);
  EXPECT_EQ(info.Height, 40);
  TCanvas c(40, 40);
  ASSERT_TRUE(RVPlayMetafileWMF(w.Bytes(), 1, 0, 0, c.Cr, 40, 40));
  EXPECT_EQ(c.Count(kRed), 40 * 40);
  // MM_LOMETRIC: 0.1 mm a unit, y up; 400 x 400 units are 40 mm = 151 pixels at 96 a inch.
  TWmf m = RedRectangleWmf();
  m.Records = m.Records.substr(0, m.Records.size() - 14);
  // MM_LOMETRIC has y pointing up, so the square runs down to y = -400.
  m.Rectangle(0, 0, 400, -400);
  ASSERT_TRUE(RVMetafileGetInfoWMF(m.Bytes(), 2, 0, 0, info));
  // The drawing is measured in pixels, so the frame is exact to a pixel (26.5 units).
  EXPECT_NEAR(info.FrameWidth01mm, 4000, 27);
  // 26.5 units of 0.01 mm is about one pixel at 96 an inch, the rounding allowed.
  EXPECT_NEAR(info.FrameHeight01mm, 4000, 27);
  // 40 mm / 25.4 * 96 = 151.2, rounded to 151.
  EXPECT_EQ(info.Width, 151);
}

TEST(Metafile, EmfMappingModes) {
  struct TCase {
    const char* Name;
    std::function<void(TEmf&)> Setup;
    int L, T, R, B;  // logical rectangle
  };
  // Each case fills device pixels [10, 50) x [10, 50).
  std::vector<TCase> cases = {
      {"text", [](TEmf&) {}, 10, 10, 50, 50},
      {"lometric", [](TEmf& e) { e.Rec(17, TEmf::Ints({2})); },  // 0.1 mm = 1 device pixel, y up
       10, -10, 50, -50},
      {"anisotropic",
       [](TEmf& e) {
         // 200 x 400 window units onto 100 x 100 pixels scale x by 1/2 and y by 1/4: (20,
         // 40)-(100, 200) becomes (10, 10)-(50, 50).
         e.Rec(17, TEmf::Ints({8}));
         e.Rec(9, TEmf::Ints({200, 400}));   // window extent
         e.Rec(11, TEmf::Ints({100, 100}));  // viewport extent
       },
       20, 40, 100, 200},
      {"isotropic keeps the smaller scale",
       [](TEmf& e) {
         // Mode 7 takes the smaller scale, 50 / 100, on both axes, so (20, 20)-(100, 100) becomes
         // (10, 10)-(50, 50).
         e.Rec(17, TEmf::Ints({7}));
         e.Rec(9, TEmf::Ints({100, 100}));
         e.Rec(11, TEmf::Ints({50, 200}));
       },
       20, 20, 100, 100},
      {"origins",
       [](TEmf& e) {
         // Device = logical - 100 + 5, so 105 maps to 10 and 145 to 50.
         e.Rec(10, TEmf::Ints({100, 100}));  // window origin
         e.Rec(12, TEmf::Ints({5, 5}));      // viewport origin
       },
       105, 105, 145, 145},
      {"world transform",
       [](TEmf& e) {
         std::string x;
         // Scale 2 with offset 10: 0 maps to 10 and 20 maps to 50.
         for (float f : {2.f, 0.f, 0.f, 2.f, 10.f, 10.f}) {
           uint32_t v;
           std::memcpy(&v, &f, 4);
           Put32(x, v);
         }
         e.Rec(35, x);
       },
       0, 0, 20, 20},
      {"SaveDC and RestoreDC bring the mapping back",
       [](TEmf& e) {
         e.Rec(33, "");
         e.Rec(17, TEmf::Ints({8}));
         e.Rec(9, TEmf::Ints({1, 1}));
         e.Rec(11, TEmf::Ints({7, 7}));
         // RESTOREDC -1 pops the SAVEDC above, removing the window 1 / viewport 7 scale that would
         // otherwise enlarge the rectangle sevenfold.
         e.Rec(34, TEmf::Ints({-1}));
       },
       10, 10, 50, 50},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TEmf e;
    e.SolidBrush(1, kBlueRef);
    e.Select(1);
    e.NullPen();
    k.Setup(e);
    e.Rectangle(k.L, k.T, k.R, k.B);
    TCanvas c(100, 100);
    ASSERT_TRUE(RVPlayMetafile(e.Bytes(), true, c.Cr, 100, 100));
    EXPECT_TRUE(c.Filled(10, 10, 50, 50, kBlue));
    EXPECT_EQ(c.Count(kBlue), 40 * 40);
  }
}

TEST(Metafile, PolygonsAndFillModes) {
  TEmf e;
  e.SolidBrush(1, kBlueRef);
  e.Select(1);
  e.NullPen();
  // A triangle (10,10) (50,10) (10,50) with 16-bit points.
  e.Rec(86, TEmf::Ints({0, 0, 0, 0, 3}) + TEmf::Shorts({10, 10, 50, 10, 10, 50}));
  // Two nested squares drawn the same way round: a hole with the alternate rule...
  std::string sq = TEmf::Ints({0, 0, 0, 0, 2, 8, 4, 4}) +
                   TEmf::Ints({60, 10, 90, 10, 90, 40, 60, 40, 70, 20, 80, 20, 80, 30, 70, 30});
  e.Rec(8, sq);
  // ...and none with winding, one row lower.
  e.Rec(19, TEmf::Ints({2}));
  std::string sq2 = TEmf::Ints({0, 0, 0, 0, 2, 8, 4, 4}) +
                    TEmf::Ints({60, 50, 90, 50, 90, 80, 60, 80, 70, 60, 80, 60, 80, 70, 70, 70});
  e.Rec(8, sq2);
  TCanvas c(100, 100);
  ASSERT_TRUE(RVPlayMetafile(e.Bytes(), true, c.Cr, 100, 100));
  EXPECT_EQ(c.At(15, 15), kBlue);
  EXPECT_EQ(c.At(45, 12), kBlue);
  // x + y = 90 lies past the hypotenuse, where x + y = 60.
  EXPECT_EQ(c.At(45, 45), kWhite);  // beyond the hypotenuse
  EXPECT_EQ(c.At(62, 12), kBlue);
  EXPECT_EQ(c.At(75, 25), kWhite);  // the hole
  EXPECT_EQ(c.At(75, 65), kBlue);
  EXPECT_TRUE(c.Filled(60, 50, 90, 80, kBlue));
}

TEST(Metafile, PathBracketsJoinLinesIntoOneFigure) {
  TEmf e;
  e.SolidBrush(1, kGreenRef);
  e.Select(1);
  e.Rec(59, "");                        // BEGINPATH
  e.Rec(27, TEmf::Ints({10, 10}));      // MOVETO
  e.Rec(54, TEmf::Ints({60, 10}));      // LINETO
  e.Rec(54, TEmf::Ints({60, 60}));      // LINETO
  e.Rec(54, TEmf::Ints({10, 60}));      // LINETO
  e.Rec(61, "");                        // CLOSEFIGURE
  e.Rec(60, "");                        // ENDPATH
  e.Rec(62, TEmf::Ints({0, 0, 0, 0}));  // FILLPATH
  // No null pen is selected, so this line uses the default pen; the test expects it to draw black
  // pixels along the diagonal from (70, 70) to (90, 90).
  e.Rec(27, TEmf::Ints({70, 70}));      // a line with the pen after the path
  e.Rec(54, TEmf::Ints({90, 90}));
  TCanvas c(100, 100);
  ASSERT_TRUE(RVPlayMetafile(e.Bytes(), true, c.Cr, 100, 100));
  EXPECT_TRUE(c.Filled(10, 10, 60, 60, kGreen));
  // FILLPATH does not stroke the figure, so the green count is exactly the 50 x 50 square.
  EXPECT_EQ(c.Count(kGreen), 50 * 50);
  EXPECT_GE(c.Count(kBlack), 19);
  // Only three colours may appear, so the player must not blend edges.
  EXPECT_EQ(c.Count(kBlack) + c.Count(kGreen) + c.Count(kWhite), 100 * 100);
}

TEST(Metafile, ClippingFollowsSaveAndRestore) {
  TEmf e;
  e.SolidBrush(1, kRedRef);
  e.Select(1);
  e.NullPen();
  e.Rec(33, "");                            // SAVEDC
  e.Rec(30, TEmf::Ints({20, 20, 40, 40}));  // INTERSECTCLIPRECT
  // The clip becomes (20, 20)-(40, 40) minus (25, 25)-(30, 30): 400 - 25 pixels of the 50 x 50
  // rectangle.
  e.Rec(29, TEmf::Ints({25, 25, 30, 30}));  // EXCLUDECLIPRECT
  e.Rectangle(0, 0, 50, 50);
  // Restoring drops both clips, so the next rectangle draws in full (100 pixels).
  e.Rec(34, TEmf::Ints({-1}));  // RESTOREDC
  e.Rectangle(60, 60, 70, 70);
  // A clip region of device rectangles, then reset.
  e.Rec(75, TEmf::Ints({48, 5, 32, 1, 1, 16, 80, 0, 90, 10, 80, 0, 85, 5}));
  e.Rectangle(70, 0, 100, 20);
  // Zero bytes of region with mode 5 clears the clip, so the last rectangle draws its full 25
  // pixels.
  e.Rec(75, TEmf::Ints({0, 5}));
  e.Rectangle(0, 90, 5, 95);
  TCanvas c(100, 100);
  ASSERT_TRUE(RVPlayMetafile(e.Bytes(), true, c.Cr, 100, 100));
  // 375 from the clipped square, 100 after the restore, 25 through the region and 25 unclipped.
  EXPECT_EQ(c.Count(kRed), 20 * 20 - 5 * 5 + 100 + 25 + 25);
  EXPECT_TRUE(c.Filled(20, 20, 25, 40, kRed));
  EXPECT_TRUE(c.Filled(25, 25, 30, 30, kWhite));
  EXPECT_TRUE(c.Filled(60, 60, 70, 70, kRed));
  EXPECT_TRUE(c.Filled(80, 0, 85, 5, kRed));
  EXPECT_TRUE(c.Filled(0, 90, 5, 95, kRed));
}

TEST(Metafile, TextWithOpaqueBackground) {
  TEmf e;
  e.Rec(25, TEmf::Ints({int32_t(kGreenRef)}));  // background colour; the mode is opaque
  // Handle 2, height -20, width, escapement and orientation 0, weight 400. The 96 bytes are the
  // handle (4), the fixed font fields (28) and a 64-byte face name left zero.
  std::string font = TEmf::Ints({2, -20, 0, 0, 0, 400, 0, 0, 0, 0});
  font.resize(4 + 28 + 64, '\0');
  e.Rec(82, font);
  e.Select(2);
  // Bounds, graphics mode 1, two zero scales, reference point (10, 10), 2 characters, the string
  // at offset 76 (8 + 17 dwords), options 0, an empty rectangle and no advance array.
  std::string text = TEmf::Ints({0, 0, 0, 0, 1, 0, 0, 10, 10, 2, 76, 0, 0, 0, 0, 0, 0});
  Put16(text, 'H');
  Put16(text, 'i');
  e.Rec(84, text);
  TCanvas c(100, 100);
  ASSERT_TRUE(RVPlayMetafile(e.Bytes(), true, c.Cr, 100, 100));
  // Top-left alignment: the cell starts at (10, 10) and is about 20 pixels high.
  EXPECT_EQ(c.At(10, 10), kGreen);
  // Neighbours just left of and just above (10, 10) stay white, so the cell starts exactly at the
  // reference point.
  EXPECT_EQ(c.At(9, 11), kWhite);
  EXPECT_EQ(c.At(10, 9), kWhite);
  EXPECT_EQ(c.At(50, 50), kWhite);
  EXPECT_GT(c.Count(kGreen), 100);
  EXPECT_LT(c.Count(kGreen), 40 * 30);
  // The glyphs are drawn in the text colour (black) inside the cell.
  EXPECT_GT(c.Count(kBlack), 10);
}

// Both formats carry the same logical font, with 16-bit fields and an 8-bit face name in
// Windows metafiles and 32-bit fields and a UTF-16 face name in enhanced ones: a font and a
// text draw the same pixels from either, and each field read changes the picture.
TEST(Metafile, FontRecordsOfBothFormatsDrawTheSameText) {
  struct TFont {
    const char* Name;
    int Height, Weight;
    bool Italic, Underline;
    std::string Face;
  };
  const std::vector<TFont> fonts = {
      {"plain", -20, 400, false, false, "DejaVu Sans"},
      {"smaller", -12, 400, false, false, "DejaVu Sans"},
      {"bold", -20, 700, false, false, "DejaVu Sans"},
      {"italic", -20, 400, true, false, "DejaVu Sans"},
      {"underlined", -20, 400, false, true, "DejaVu Sans"},
      {"other face", -20, 400, false, false, "DejaVu Serif"},
  };
  auto play = [](const std::string& bytes, bool enhanced) {
    TCanvas c(100, 100);
    EXPECT_TRUE(RVPlayMetafile(bytes, enhanced, c.Cr, 100, 100));
    std::vector<uint32_t> px;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) px.push_back(c.At(x, y));
    return px;
  };
  std::vector<std::vector<uint32_t>> drawn;
  for (const TFont& f : fonts) {
    SCOPED_TRACE(f.Name);
    // Italic, underline and six more zero bytes, the byte fields shared by both font layouts.
    std::string flags{char(f.Italic), char(f.Underline), 0, 0, 0, 0, 0, 0};
    TWmf w;
    w.Rec(0x0201, {}, TWmf::Color(kGreenRef));  // background colour; the mode is opaque
    std::string face8 = f.Face;
    face8.resize(32, '\0');
    // Height, width, escapement, orientation and weight as 16-bit words, then the flags and a
    // 32-byte face. The font is the only object, index 0.
    w.Rec(0x02FB, {f.Height, 0, 0, 0, f.Weight}, flags + face8);
    w.Select(0);
    // Character count 2, the string, then y and x as the trailing words.
    w.Rec(0x0521, {2}, "Hi" + std::string("\x0A\0\x0A\0", 4));  // at y 10, x 10

    TEmf e;
    e.Rec(25, TEmf::Ints({int32_t(kGreenRef)}));
    std::string face16;
    // Widens each ASCII character to UTF-16 and pads to 32 characters.
    for (char ch : f.Face) Put16(face16, uint16_t(ch));
    face16.resize(64, '\0');
    // Same fields as the WMF font but as 32-bit values, with the face in UTF-16.
    e.Rec(82, TEmf::Ints({2, f.Height, 0, 0, 0, f.Weight}) + flags + face16);
    e.Select(2);
    std::string text = TEmf::Ints({0, 0, 0, 0, 1, 0, 0, 10, 10, 2, 76, 0, 0, 0, 0, 0, 0});
    Put16(text, 'H');
    Put16(text, 'i');
    e.Rec(84, text);

    std::vector<uint32_t> fromWmf = play(w.Placeable(0, 0, 100, 100, 96), false);
    std::vector<uint32_t> fromEmf = play(e.Bytes(), true);
    // Glyphs in the text colour, partly blended with the background at their edges.
    EXPECT_GT(std::count_if(fromWmf.begin(), fromWmf.end(),
                            [](uint32_t p) { return p != kWhite && p != kGreen; }),
              10);
    // Both formats must give identical pixels, not just similar ones.
    EXPECT_TRUE(fromWmf == fromEmf);
    // Each font must differ from every earlier one, which shows that each field is read.
    for (size_t i = 0; i < drawn.size(); ++i)
      EXPECT_FALSE(drawn[i] == fromWmf) << "same picture as " << fonts[i].Name;
    drawn.push_back(fromWmf);
  }
}

TEST(Metafile, UnreadableDataIsRefused) {
  TRVMetafileInfo info{};
  TCanvas c(10, 10);
  std::string emf = TEmf().Bytes();
  std::string wmf = TWmf().Bytes();
  for (const std::string& bad :
       {std::string(), std::string("BM\0\0", 4), emf.substr(0, 60), std::string(40, '\x01')}) {
    EXPECT_FALSE(RVMetafileGetInfo(bad, true, info));
    EXPECT_FALSE(RVPlayMetafile(bad, true, c.Cr, 10, 10));
  }
  for (const std::string& bad :
       {std::string(), wmf.substr(0, 10), TWmf().Placeable(0, 0, 10, 10, 96).substr(0, 30)}) {
    EXPECT_FALSE(RVMetafileGetInfo(bad, false, info));
    EXPECT_FALSE(RVPlayMetafile(bad, false, c.Cr, 10, 10));
    EXPECT_FALSE(RVMetafileGetInfoWMF(bad, 8, 100, 100, info));
  }
  std::string wrongSig = emf;
  // Offset 40 is the first byte of the signature.
  wrongSig[40] = 'X';
  EXPECT_FALSE(RVMetafileGetInfo(wrongSig, true, info));
}

// Hostile records: each picture must play without crashing or hanging; what comes before
// the damage is drawn.
TEST(Metafile, HostileRecordsStopOrAreSkipped) {
  // The red square is drawn before any damage and must always appear.
  auto redFirst = [](TEmf& e) {
    e.SolidBrush(1, kRedRef);
    e.Select(1);
    e.NullPen();
    e.Rectangle(0, 0, 10, 10);
  };
  std::vector<std::pair<const char*, std::function<void(TEmf&)>>> cases = {
      {"zero-size record",
       [](TEmf& e) {
         // Appended raw, so Count and the header's record total leave it out.
         e.Records += TEmf::Ints({43, 0, 0, 0});
       }},
      {"size past the end",
       [](TEmf& e) {
         e.Records += TEmf::Ints({43, 0x7FFFFFF0, 0, 0});
       }},
      {"polygon count beyond the record",
       [](TEmf& e) {
         // The point count claims 0x7FFFFFFF points where only one pair follows.
         e.Rec(3, TEmf::Ints({0, 0, 0, 0, 0x7FFFFFFF, 1, 2}));
       }},
      {"polypolygon counts beyond the points",
       [](TEmf& e) {
         // Two counts of 0x40000000 add up to 2^31, past a signed 32-bit total, against a stated 3
         // points.
         e.Rec(8, TEmf::Ints({0, 0, 0, 0, 2, 3, 0x40000000, 0x40000000, 1, 1}));
       }},
      {"huge bitmap",
       [](TEmf& e) {
         TDib d = MakeDib(1, 1, Pattern);
         // Width and height in the header become 1,000,000 while the bits hold one padded row of 4
         // bytes.
         Set32(d.Info, 4, 1000000);
         Set32(d.Info, 8, 1000000);
         e.StretchDibits(0, 0, 10, 10, 0, 0, 1, 1, d);
       }},
      {"bitmap offsets outside the record",
       [](TEmf& e) {
         // Header and bits offsets point far past the record's end.
         e.Rec(81, TEmf::Ints({0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0x7FFFFFF0, 40, 0x7FFFFFF8, 4, 0,
                               0xCC0020, 1, 1}));
       }},
      {"truncated bits",
       [](TEmf& e) {
         TDib d = MakeDib(50, 50, Pattern);
         // A 50 x 50 picture needs 50 rows of 152 bytes; only 10 bytes are left.
         d.Bits.resize(10);
         e.StretchDibits(0, 0, 50, 50, 0, 0, 50, 50, d);
       }},
      {"object indexes out of range",
       [](TEmf& e) {
         e.SolidBrush(0x7FFFFFFF, kBlueRef);
         e.Select(0x7FFFFFFF);
         // A stock object index with no stock object defined; record 40 then deletes handle -5.
         e.Select(0x8000FFFF);
         e.Rec(40, TEmf::Ints({-5}));
       }},
      {"deep SaveDC and wild RestoreDC",
       [](TEmf& e) {
         // 10,000 saves, then restores far past the saved depth, a positive level, and INT_MIN.
         for (int i = 0; i < 10000; ++i) e.Rec(33, "");
         e.Rec(34, TEmf::Ints({-20000}));
         e.Rec(34, TEmf::Ints({5000}));
         e.Rec(34, TEmf::Ints({-9999}));
         e.Rec(34, TEmf::Ints({int32_t(0x80000000)}));
       }},
      {"degenerate mapping",
       [](TEmf& e) {
         e.Rec(17, TEmf::Ints({8}));
         e.Rec(9, TEmf::Ints({0, 0}));
         e.Rec(11, TEmf::Ints({0x7FFFFFFF, 1}));
         e.Rec(9, TEmf::Ints({1, 0x7FFFFFFF}));
         // Rectangle corners at the 32-bit maximum after a zero window extent and extreme viewport
         // extents.
         e.Rectangle(0, 0, 0x7FFFFFFF, 0x7FFFFFFF);
         std::string x;
         // A world transform with scales of 1e30 and offsets of plus and minus 1e38.
         for (float f : {1e30f, 1e30f, 0.f, 0.f, 1e38f, -1e38f}) {
           uint32_t v;
           std::memcpy(&v, &f, 4);
           Put32(x, v);
         }
         e.Rec(35, x);
         e.Rec(42, TEmf::Ints({0, 0, 100, 100}));
         e.Rec(41, TEmf::Ints({0, 0, -1, 0x7F800000, 0x7F800000}));
       }},
      {"a clip of thousands of pieces",
       [](TEmf& e) {
         // Excludes 5000 one-pixel squares two pixels apart in rows of 60; later rows fall below
         // the canvas.
         for (int i = 0; i < 5000; ++i)
           e.Rec(29, TEmf::Ints({40 + 2 * (i % 60), 40 + 2 * (i / 60), 41 + 2 * (i % 60),
                                 41 + 2 * (i / 60)}));
         for (int i = 0; i < 200; ++i) {
           e.Rec(59, "");
           e.Rec(42, TEmf::Ints({0, 0, 90, 90}));
           e.Rec(60, "");
           // Each loop turns an ellipse path into a clip (record 67, mode 1) and fills the canvas
           // through it, 200 times.
           e.Rec(67, TEmf::Ints({1}));
           e.Rectangle(0, 0, 100, 100);
         }
       }},
      {"text with counts beyond the record",
       [](TEmf& e) {
         e.Rec(84, TEmf::Ints(
                       {0, 0, 0, 0, 1, 0, 0, 10, 10, 0x7FFFFFFF, 76, 0, 0, 0, 0, 0, 0x7FFFFFF0}));
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.first);
    TEmf e;
    redFirst(e);
    k.second(e);
    // Drawn after the damage but not checked, since the player may stop before it.
    e.Rectangle(20, 20, 30, 30);
    std::string emf = e.Bytes();
    TCanvas c(100, 100);
    EXPECT_TRUE(RVPlayMetafile(emf, true, c.Cr, 100, 100));
    // Any cairo error state left by the player would fail here even when the red square is
    // present.
    EXPECT_EQ(cairo_status(c.Cr), CAIRO_STATUS_SUCCESS);
    EXPECT_TRUE(c.Filled(0, 0, 10, 10, kRed));
  }

  // Windows metafile records of size 0 or 1 word end the picture.
  for (uint32_t words : {0u, 1u, 2u, 0x7FFFFFFFu}) {
    TWmf w = RedRectangleWmf();
    Put32(w.Records, words);
    Put16(w.Records, 0x041B);
    TCanvas c(100, 100);
    EXPECT_TRUE(RVPlayMetafile(w.Placeable(0, 0, 100, 100, 96), false, c.Cr, 100, 100));
    // Only what precedes the bad record is checked.
    EXPECT_TRUE(c.Filled(10, 20, 50, 60, kRed));
  }
}

// Random damage to valid pictures of both kinds never crashes.
TEST(Metafile, MutatedPicturesDoNotCrash) {
  TDib dib = MakeDib(6, 5, Pattern);
  TEmf e;
  e.SolidBrush(1, kRedRef);
  e.Select(1);
  e.Rectangle(0, 0, 30, 30);
  e.StretchDibits(10, 10, 20, 20, 0, 0, 6, 5, dib);
  e.Rec(86, TEmf::Ints({0, 0, 0, 0, 3}) + TEmf::Shorts({10, 10, 50, 10, 10, 50}));
  e.Rec(59, "");
  e.Rec(42, TEmf::Ints({0, 0, 40, 40}));
  e.Rec(60, "");
  e.Rec(67, TEmf::Ints({5}));
  e.Rec(45, TEmf::Ints({0, 0, 40, 40, 0, 20, 20, 0}));
  TWmf w = RedRectangleWmf();
  w.Rec(0x0F43, {0x0020, 0x00CC, 0, 5, 6, 0, 0, 10, 12, 5, 7}, dib.Packed());
  // POLYGON with 3 points, and EXTTEXTOUT at y 5, x 5 with 2 characters, options 0 and the text
  // "ab".
  w.Rec(0x0324, {3, 0, 0, 10, 0, 0, 10});
  w.Rec(0x0A32, {5, 5, 2, 0}, "ab");
  const std::string seeds[2] = {e.Bytes(), w.Placeable(0, 0, 60, 60, 96)};
  // A fixed seed makes each failing round repeatable.
  std::mt19937 rng(12345);
  for (int round = 0; round < 400; ++round) {
    for (int kind = 0; kind < 2; ++kind) {
      std::string m = seeds[kind];
      int edits = 1 + int(rng() % 8);
      for (int i = 0; i < edits; ++i) {
        size_t at = rng() % m.size();
        // Each edit writes a random byte, writes 0xFF, or truncates at the chosen offset while
        // keeping at least one byte.
        switch (rng() % 3) {
          case 0:
            m[at] = char(rng());
            break;
          case 1:
            m[at] = char(0xFF);
            break;
          default:
            m.resize(std::max<size_t>(at, 1));
            break;
        }
      }
      TCanvas c(40, 40);
      TRVMetafileInfo info{};
      // Results are ignored: only a crash, hang or cairo error state fails.
      RVMetafileGetInfo(m, kind == 0, info);
      RVPlayMetafile(m, kind == 0, c.Cr, 40, 40);
      // Also plays the damaged data as bare records with a random mapping mode from 1 to 8.
      RVPlayMetafileWMF(m, 1 + int(rng() % 8), 1000, 1000, c.Cr, 40, 40);
      ASSERT_EQ(cairo_status(c.Cr), CAIRO_STATUS_SUCCESS);
    }
  }
}

}  // namespace
