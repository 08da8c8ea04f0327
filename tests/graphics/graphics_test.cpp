// Picture classes: device bitmaps, JPEG size and encoding, drawing with transparency,
// icons, flattening within the limits, the placeholder, loading files by extension and
// the file primitives that must never follow links or block.
#include "graphics/Graphics.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Limits.h"

namespace fs = std::filesystem;

namespace {

void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A scratch directory, removed at the end.
struct ScratchDir {
  fs::path dir;
  ScratchDir() {
    char tmpl[] = "/tmp/rv_graphics_XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~ScratchDir() { fs::remove_all(dir); }
  std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A bitmap of the given 0x00RRGGBB pixels, one row.
std::unique_ptr<TBitmap> Row(std::vector<uint32_t> pixels) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(static_cast<int>(pixels.size()), 1);
  b->Pixels() = pixels;
  return b;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -tolerance || d > tolerance) return false;
  }
  return true;
}

TEST(Graphics, DeviceBitmapsOfEveryDepth) {
  struct Case {
    int w, h, planes, bpp;
    std::string bits;
    std::vector<uint32_t> pixels;
  };
  const std::vector<Case> cases = {
      // 10 pixels of 1 bit: two bytes and padding to 16 bits, so each row is 2 bytes.
      {10, 2, 1, 1, std::string("\xF0\x3F\x0F\xC0", 4), {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                                         0,        0,        0,        0,
                                                         0,        0,  // F0 3F: 1111 0000 00
                                                         0,        0,        0,        0,
                                                         0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                                         0xFFFFFF, 0xFFFFFF}},  // 0F C0
      // 4 bits: the 16 standard colours (9 red, 12 blue); one pixel row padded to 2 bytes.
      {3, 1, 1, 4, std::string("\x9C\xF0", 2), {0xFF0000, 0x0000FF, 0xFFFFFF}},
      // 8 bits: the static colours at 0-9 and 246-255, black between them.
      {3, 1, 1, 8, std::string("\x01\x80\xFB\x00", 4), {0x800000, 0, 0xFFFF00}},
      // 16 bits 5-5-5 and 24 bits B, G, R.
      {1, 1, 1, 16, std::string("\x00\x7C", 2), {0xFF0000}},
      {1, 1, 1, 24, std::string("\x01\x02\x03\x00", 4), {0x030201}},
      // Four planes of one bit read as 4 bits a pixel.
      {1, 1, 4, 1, std::string("\xC0\x00", 2), {0x0000FF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " bpp " << c.bpp);
    TBitmap b;
    b.LoadFromDDB(c.w, c.h, c.planes, c.bpp, c.bits);
    EXPECT_EQ(b.GetWidth(), c.w);
    EXPECT_EQ(b.GetHeight(), c.h);
    EXPECT_EQ(b.Pixels(), c.pixels);
  }
  TBitmap b;
  EXPECT_THROW(b.LoadFromDDB(10, 2, 1, 1, std::string(3, '\0')), EInvalidGraphic);  // short
  EXPECT_THROW(b.LoadFromDDB(1, 1, 1, 2, std::string(2, '\0')), EInvalidGraphic);   // depth
  EXPECT_THROW(b.LoadFromDDB(0, 1, 1, 1, std::string(2, '\0')), EInvalidGraphic);
  EXPECT_THROW(b.LoadFromDDB(kMaxPictureDimension, kMaxPictureDimension, 1, 1, std::string()),
               EInvalidGraphic);
}

TEST(Graphics, JpegEncodingIsBaselineColourAndDecodable) {
  auto bOwner = Row({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
  TBitmap& b = *bOwner;
  const std::string jpeg = b.EncodeJPEG(90);
  ASSERT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
  // Baseline: a SOF0 marker and no progressive SOF2; three components.
  const size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  EXPECT_EQ(jpeg.find("\xFF\xC2"), std::string::npos);
  EXPECT_EQ(static_cast<uint8_t>(jpeg[sof + 9]), 3);
  int w = 0, h = 0;
  ASSERT_TRUE(RVJpegGetSize(jpeg, w, h));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 1);
  TJPEGImage image;
  image.LoadFromBytes(jpeg);
  EXPECT_EQ(image.GetWidth(), 4);
  EXPECT_EQ(image.SaveToBytes(), jpeg);
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(RVJpegDecode(jpeg, w, h, pixels));
  EXPECT_TRUE(Near(pixels[3], 0xFFFFFF, 40));
  EXPECT_THROW(image.LoadFromBytes("\xFF\xD8\x01\x02"), EInvalidGraphic);
  EXPECT_THROW(image.LoadFromBytes(""), EInvalidGraphic);
  EXPECT_EQ(image.GetWidth(), 4);  // unchanged by the failed loads
  EXPECT_THROW(TBitmap().EncodeJPEG(90), EInvalidGraphic);
}

TEST(Graphics, TransparentBitmapsLeaveTheBackground) {
  TBitmap canvas;
  canvas.SetSize(3, 1);
  canvas.Fill(0x00FFFF);  // yellow as 0x00BBGGRR
  EXPECT_EQ(canvas.Pixels()[0], 0xFFFF00u);
  auto overOwner = Row({0x00FF00, 0xFF0000, 0x00FF00});
  TBitmap& over = *overOwner;
  over.Transparent = true;  // automatic: the bottom left pixel's colour, green
  canvas.DrawGraphic(over, 0, 0);
  EXPECT_EQ(canvas.Pixels(), (std::vector<uint32_t>{0xFFFF00, 0xFF0000, 0xFFFF00}));
  over.TransparentMode = 1;
  over.TransparentColor = 0x0000FF;  // red, fixed
  canvas.Fill(0xFFFFFF);
  canvas.DrawGraphic(over, 1, 0);  // shifted right: its last pixel falls off
  EXPECT_EQ(canvas.Pixels(), (std::vector<uint32_t>{0xFFFFFF, 0x00FF00, 0xFFFFFF}));
  // A system colour as fill: window (5) is white.
  canvas.Fill(0x80000005);
  EXPECT_EQ(canvas.Pixels()[0], 0xFFFFFFu);
}

std::string IconWithMask() {
  // One 2 x 1 entry, 24 bits: red and blue, the AND mask makes the second transparent.
  std::string image;
  Put32(image, 40);
  Put32(image, 2);
  Put32(image, 2);  // colour rows and mask rows
  Put16(image, 1);
  Put16(image, 24);
  image += std::string(24, '\0');
  image += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);  // R, B, padding
  image += std::string("\x40\x00\x00\x00", 4);                  // mask: 01
  std::string ico;
  Put16(ico, 0);
  Put16(ico, 1);
  Put16(ico, 1);
  ico += std::string("\x02\x01\x00\x00", 4);
  Put16(ico, 1);
  Put16(ico, 24);
  Put32(ico, static_cast<uint32_t>(image.size()));
  Put32(ico, 22);
  return ico + image;
}

TEST(Graphics, IconsDrawWithTheirMask) {
  TIcon icon;
  icon.LoadFromBytes(IconWithMask());
  EXPECT_EQ(icon.GetWidth(), 2);
  EXPECT_EQ(icon.GetHeight(), 1);
  auto flat = RVFlattenGraphic(icon, 0x00FF00, 2, 1);  // green as 0x00BBGGRR
  EXPECT_EQ(flat->Pixels(), (std::vector<uint32_t>{0xFF0000, 0x00FF00}));
  std::string broken = IconWithMask();
  broken[18] = 0x7F;  // image offset past the end
  EXPECT_THROW(icon.LoadFromBytes(broken), EInvalidGraphic);
  EXPECT_THROW(icon.LoadFromBytes("\0\0\1\0"), EInvalidGraphic);
}

TEST(Graphics, FlatteningStaysInsideTheLimits) {
  auto bOwner = Row({0x112233});
  TBitmap& b = *bOwner;
  // A picture claiming a size past every limit is drawn smaller, keeping proportions.
  auto flat = RVFlattenGraphic(b, clNone, 1000000, 500000);
  EXPECT_LE(flat->GetWidth(), kMaxPictureDimension);
  EXPECT_LE(int64_t{flat->GetWidth()} * flat->GetHeight(), kMaxPicturePixels);
  EXPECT_NEAR(static_cast<double>(flat->GetWidth()) / flat->GetHeight(), 2.0, 0.01);
  EXPECT_EQ(flat->Pixels()[0], 0x112233u);
  // An empty size still gives a picture that can be saved, of the background colour.
  auto empty = RVFlattenGraphic(b, clNone, 0, 0);
  EXPECT_EQ(empty->GetWidth(), 1);
  EXPECT_EQ(empty->Pixels(), std::vector<uint32_t>{0xFFFFFF});
  EXPECT_FALSE(empty->EncodeJPEG(90).empty());
}

TEST(Graphics, PlaceholderIsA16ColourFramedCross) {
  auto bad = RVLoadBadPictureBitmap();
  ASSERT_EQ(bad->GetWidth(), 32);
  ASSERT_EQ(bad->GetHeight(), 32);
  const auto& px = bad->Pixels();
  EXPECT_EQ(px[0], 0x808080u);             // frame
  EXPECT_EQ(px[32 + 1], 0xFFFFFFu);        // inside, off the cross
  EXPECT_EQ(px[16 * 32 + 16], 0xFF0000u);  // centre of the cross
  EXPECT_EQ(px[16 * 32 + 15], 0xFF0000u);
  // A bitmap saved as a file reads back the same.
  TBitmap copy;
  copy.LoadFromBytes(bad->SaveToBytes());
  EXPECT_EQ(copy.Pixels(), px);
}

TEST(Graphics, CopiesAreDeepAndKeepTheClass) {
  auto bOwner = Row({1, 2});
  TBitmap& b = *bOwner;
  b.Transparent = true;
  auto copy = RVCopyGraphic(b);
  ASSERT_EQ(copy->GraphicClass(), rvgcBitmap);
  b.Pixels()[0] = 9;
  EXPECT_EQ(static_cast<TBitmap&>(*copy).Pixels()[0], 1u);
  EXPECT_TRUE(static_cast<TBitmap&>(*copy).Transparent);
  TJPEGImage j;
  EXPECT_THROW(j.Assign(b), EInvalidGraphic);
  for (TRVGraphicClass c : {rvgcBitmap, rvgcMetafile, rvgcIcon, rvgcJPEG}) {
    auto g = RVCreateGraphic(c);
    EXPECT_EQ(g->GraphicClass(), c);
    EXPECT_TRUE(g->Empty());
  }
  TMetafile m;
  EXPECT_THROW(m.LoadFromBytes("xx"), EInvalidGraphic);
  EXPECT_THROW(m.LoadFromWMFBits("", 8, 100, 100), EInvalidGraphic);
}

TEST(Graphics, PictureFilesByExtension) {
  ScratchDir d;
  auto bOwner = Row({0xFF0000});
  TBitmap& b = *bOwner;
  WriteBytes(d / "pic.BMP", b.SaveToBytes());
  WriteBytes(d / "pic.jpeg", b.EncodeJPEG(90));
  WriteBytes(d / "pic.png", b.SaveToBytes());
  WriteBytes(d / "noext", b.SaveToBytes());
  WriteBytes(d / "bad.jpg", "not a jpeg");
  EXPECT_EQ(RVLoadGraphicFromFile(d / "pic.BMP")->GraphicClass(), rvgcBitmap);
  EXPECT_EQ(RVLoadGraphicFromFile(d / "pic.jpeg")->GraphicClass(), rvgcJPEG);
  EXPECT_THROW(RVLoadGraphicFromFile(d / "pic.png"), EInvalidGraphic);
  EXPECT_THROW(RVLoadGraphicFromFile(d / "noext"), EInvalidGraphic);
  EXPECT_THROW(RVLoadGraphicFromFile(d / "bad.jpg"), EInvalidGraphic);
  EXPECT_THROW(RVLoadGraphicFromFile(d / "missing.bmp"), EInvalidGraphic);
  // A directory or a named pipe with a picture name is not read (and does not block).
  fs::create_directory(d / "dir.bmp");
  EXPECT_THROW(RVLoadGraphicFromFile(d / "dir.bmp"), EInvalidGraphic);
  ASSERT_EQ(mkfifo((d / "pipe.jpg").c_str(), 0600), 0);
  EXPECT_THROW(RVLoadGraphicFromFile(d / "pipe.jpg"), EInvalidGraphic);
  // Files past the size limit are refused.
  std::string bytes;
  EXPECT_FALSE(PlatformReadFile(d / "pic.BMP", 10, bytes));
  EXPECT_TRUE(PlatformReadFile(d / "pic.BMP", 1000, bytes));
}

TEST(Graphics, WritingNeverFollowsLinksOrOverwritesUnasked) {
  ScratchDir d;
  const std::string outside = d / "outside.txt";
  WriteBytes(outside, "keep");
  ASSERT_EQ(symlink(outside.c_str(), (d / "1.jpg").c_str()), 0);
  ASSERT_EQ(symlink((d / "nowhere").c_str(), (d / "2.jpg").c_str()), 0);
  EXPECT_TRUE(PlatformFileExists(d / "1.jpg"));
  EXPECT_TRUE(PlatformFileExists(d / "2.jpg"));  // dangling, but taken
  EXPECT_TRUE(PlatformFileIsReadOnly(d / "1.jpg"));
  EXPECT_THROW(PlatformWriteFile(d / "1.jpg", "x", true), EInvalidGraphic);
  EXPECT_THROW(PlatformWriteFile(d / "2.jpg", "x", false), EInvalidGraphic);
  EXPECT_FALSE(fs::exists(d / "nowhere"));
  std::string kept;
  ASSERT_TRUE(PlatformReadFile(outside, 100, kept));
  EXPECT_EQ(kept, "keep");

  PlatformWriteFile(d / "3.jpg", "one", false);
  EXPECT_THROW(PlatformWriteFile(d / "3.jpg", "two", false), EInvalidGraphic);
  PlatformWriteFile(d / "3.jpg", "two", true);
  ASSERT_TRUE(PlatformReadFile(d / "3.jpg", 100, kept));
  EXPECT_EQ(kept, "two");
  EXPECT_FALSE(PlatformFileIsReadOnly(d / "3.jpg"));
  chmod((d / "3.jpg").c_str(), 0444);
  EXPECT_TRUE(PlatformFileIsReadOnly(d / "3.jpg"));
}

}  // namespace
