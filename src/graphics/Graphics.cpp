// The picture classes: bitmaps hold decoded pixels, metafiles, icons and JPEG images
// hold their bytes. Drawing goes through cairo onto image surfaces over pixel buffers.
#include "graphics/Graphics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/CairoLibrary.h"
#include "graphics/Dib.h"
#include "graphics/Metafile.h"
#include "graphics/Palettes.h"
#include "platform/Limits.h"
#include "platform/Platform.h"

namespace {

// Little-endian appends used to build bitmap files in memory.
void PutU16(std::string& S, uint16_t V) {
  S += static_cast<char>(V & 0xFF);
  S += static_cast<char>(V >> 8);
}
void PutU32(std::string& S, uint32_t V) {
  for (int i = 0; i < 4; ++i) S += static_cast<char>((V >> (8 * i)) & 0xFF);
}
// Returns 0 instead of reading past the end, so short input simply fails the checks that follow.
uint32_t GetU32(const std::string& S, size_t At) {
  if (At + 4 > S.size()) return 0;
  const auto* P = reinterpret_cast<const uint8_t*>(S.data()) + At;
  return static_cast<uint32_t>(P[0]) | (static_cast<uint32_t>(P[1]) << 8) |
         (static_cast<uint32_t>(P[2]) << 16) | (static_cast<uint32_t>(P[3]) << 24);
}

// 0x00BBGGRR (or a system colour) as 0x00RRGGBB.
uint32_t ColorToPixel(TColor Color) {
  // PlatformColorToRGB resolves the colour to 0x00BBGGRR, then red and blue are swapped:
  // 0x000000FF becomes 0x00FF0000.
  const uint32_t C = PlatformColorToRGB(Color);
  return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

// Each side within the dimension limit and the area within the pixel limit; 64-bit arguments keep
// W * H from overflowing.
bool SizeFits(int64_t W, int64_t H) {
  return W >= 0 && H >= 0 && W <= kMaxPictureDimension && H <= kMaxPictureDimension &&
         W * H <= kMaxPicturePixels;
}

// Paints W0 x H0 pixels of an image surface scaled to W x H at (X, Y), pixel for pixel
// when the sizes agree.
void PaintSurface(cairo_t* Cr, cairo_surface_t* Surface, int W0, int H0, int X, int Y, int W,
                  int H) {
  // Nothing is drawn when either the source or the target is empty.
  if (W0 <= 0 || H0 <= 0 || W <= 0 || H <= 0) return;
  Cairo().cairo_save(Cr);
  // The clip keeps the padded edge pixels inside the target rectangle; save and restore undo the
  // clip and the transform afterwards.
  Cairo().cairo_rectangle(Cr, X, Y, W, H);
  Cairo().cairo_clip(Cr);
  Cairo().cairo_translate(Cr, X, Y);
  Cairo().cairo_scale(Cr, static_cast<double>(W) / W0, static_cast<double>(H) / H0);
  Cairo().cairo_set_source_surface(Cr, Surface, 0, 0);
  // Nearest filtering scales pixels up as sharp blocks instead of blending them.
  Cairo().cairo_pattern_set_filter(Cairo().cairo_get_source(Cr), CAIRO_FILTER_NEAREST);
  Cairo().cairo_pattern_set_extend(Cairo().cairo_get_source(Cr), CAIRO_EXTEND_PAD);
  Cairo().cairo_paint(Cr);
  Cairo().cairo_restore(Cr);
}

void PaintPixels(cairo_t* Cr, const uint32_t* Pixels, cairo_format_t Format, int W0, int H0, int X,
                 int Y, int W, int H) {
  if (W0 <= 0 || H0 <= 0) return;
  // The surface wraps the caller's buffer with a stride of 4 bytes per pixel, so the buffer must
  // stay alive until the surface is destroyed below.
  cairo_surface_t* S = Cairo().cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(Pixels)), Format, W0, H0, W0 * 4);
  PaintSurface(Cr, S, W0, H0, X, Y, W, H);
  Cairo().cairo_surface_destroy(S);
}

bool IsEnhancedMetafile(const std::string& Bytes) {
  // Bytes failing this test go to the metafile reader as a Windows metafile.
  return GetU32(Bytes, 0) == 1 && GetU32(Bytes, 40) == 0x464D4520;  // EMR_HEADER, " EMF"
}

}  // namespace

// ---- TBitmap ---------------------------------------------------------------------------------

void TBitmap::LoadFromBytes(const std::string& Bytes) {
  // A failed decode throws with the decoder's reason before any member changes; the decoded alpha
  // is not kept.
  TRVDibImage Image;
  std::string Error;
  if (!RVDecodeBmpFile(Bytes.data(), Bytes.size(), Image, &Error))
    throw EInvalidGraphic("Bitmap image is not valid: " + Error);
  FWidth = Image.Width;
  FHeight = Image.Height;
  FPixels = std::move(Image.Pixels);
}

std::string TBitmap::SaveToBytes() const {
  // Rows of 24-bit pixels are padded to 4 bytes: a width of 5 gives 15 bytes, stored as 16.
  const uint32_t Stride = (static_cast<uint32_t>(FWidth) * 3 + 3) & ~3u;
  const uint32_t ImageSize = Stride * static_cast<uint32_t>(FHeight);
  std::string S;
  S.reserve(54 + ImageSize);
  S += "BM";
  // File size, reserved word, and a data offset of 54 (14-byte file header plus 40-byte info
  // header).
  PutU32(S, 54 + ImageSize);
  PutU32(S, 0);
  PutU32(S, 54);
  PutU32(S, 40);
  PutU32(S, static_cast<uint32_t>(FWidth));
  // A positive height marks the rows bottom first, which is why the loop below starts at the last
  // row.
  PutU32(S, static_cast<uint32_t>(FHeight));
  PutU16(S, 1);
  PutU16(S, 24);
  // No compression, then the byte count of the pixel data.
  PutU32(S, 0);
  PutU32(S, ImageSize);
  PutU32(S, 3780);  // 96 pixels per inch
  PutU32(S, 3780);
  // Colours used and important are 0: there is no colour table.
  PutU32(S, 0);
  PutU32(S, 0);
  for (int y = FHeight - 1; y >= 0; --y) {
    const uint32_t* Row = FPixels.data() + static_cast<size_t>(y) * FWidth;
    for (int x = 0; x < FWidth; ++x) {
      // Each pixel is written blue, green, red.
      S += static_cast<char>(Row[x] & 0xFF);
      S += static_cast<char>((Row[x] >> 8) & 0xFF);
      S += static_cast<char>((Row[x] >> 16) & 0xFF);
    }
    for (uint32_t k = static_cast<uint32_t>(FWidth) * 3; k < Stride; ++k) S += '\0';
  }
  return S;
}

// Only a bitmap can be assigned; assigning to itself changes nothing, and the pixels are copied
// together with the transparency settings.
void TBitmap::Assign(const TGraphic& Source) {
  const auto* B = dynamic_cast<const TBitmap*>(&Source);
  if (!B) throw EInvalidGraphic("Cannot assign a picture of another class to a bitmap");
  if (B == this) return;
  FWidth = B->FWidth;
  FHeight = B->FHeight;
  FPixels = B->FPixels;
  Transparent = B->Transparent;
  TransparentMode = B->TransparentMode;
  TransparentColor = B->TransparentColor;
}

uint32_t TBitmap::ActualTransparentRGB() const {
  // With mode 0 or the default colour the key is the bottom-left pixel (last row, first column);
  // an empty bitmap gives 0.
  if (TransparentMode == 0 || TransparentColor == clDefault) {
    if (Empty()) return 0;
    return FPixels[static_cast<size_t>(FHeight - 1) * FWidth] & 0xFFFFFF;
  }
  return ColorToPixel(TransparentColor);
}

void TBitmap::Draw(cairo_t* Cr, int X, int Y, int W, int H) const {
  if (Empty()) return;
  // Opaque bitmaps paint straight from FPixels as RGB24, whose top byte is ignored.
  if (!Transparent) {
    PaintPixels(Cr, FPixels.data(), CAIRO_FORMAT_RGB24, FWidth, FHeight, X, Y, W, H);
    return;
  }
  const uint32_t Key = ActualTransparentRGB();
  // A transparent bitmap paints from an ARGB copy in which pixels exactly equal to the key become
  // fully transparent and the rest opaque.
  std::vector<uint32_t> Argb(FPixels.size());
  for (size_t i = 0; i < FPixels.size(); ++i) {
    const uint32_t P = FPixels[i] & 0xFFFFFF;
    Argb[i] = P == Key ? 0 : (0xFF000000u | P);
  }
  PaintPixels(Cr, Argb.data(), CAIRO_FORMAT_ARGB32, FWidth, FHeight, X, Y, W, H);
}

void TBitmap::SetSize(int W, int H) {
  // Sizes out of range throw; a 0 in either side makes both 0, and every pixel starts at 0.
  if (!SizeFits(W, H)) throw EInvalidGraphic("Bitmap too large");
  if (W == 0 || H == 0) W = H = 0;
  FWidth = W;
  FHeight = H;
  FPixels.assign(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
}

void TBitmap::Fill(TColor Color) {
  // Every pixel is set to the one converted colour.
  std::fill(FPixels.begin(), FPixels.end(), ColorToPixel(Color));
}

void TBitmap::DrawGraphic(const TGraphic& Graphic, int X, int Y) {
  if (Empty()) return;
  // Draws Graphic at its own size onto this bitmap's pixels in place, through a surface over
  // FPixels.
  cairo_surface_t* S =
      Cairo().cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(FPixels.data()),
                                                  CAIRO_FORMAT_RGB24, FWidth, FHeight, FWidth * 4);
  cairo_t* Cr = Cairo().cairo_create(S);
  Graphic.Draw(Cr, X, Y, Graphic.GetWidth(), Graphic.GetHeight());
  Cairo().cairo_destroy(Cr);
  // Flushed before the pixels are read back; the top byte is then cleared so every pixel is again
  // 0x00RRGGBB.
  Cairo().cairo_surface_flush(S);
  Cairo().cairo_surface_destroy(S);
  for (uint32_t& P : FPixels) P &= 0xFFFFFF;
}

void TBitmap::LoadFromDDB(int W, int H, int Planes, int BitsPerPixel, const std::string& Bits) {
  // The depth is planes times bits per plane, with fewer than one plane counting as one: 4 planes
  // of 1 bit give 4.
  const int64_t Bpp = static_cast<int64_t>(std::max(Planes, 1)) * BitsPerPixel;
  if (Bpp != 1 && Bpp != 4 && Bpp != 8 && Bpp != 16 && Bpp != 24 && Bpp != 32)
    throw EInvalidGraphic("Unsupported bitmap format");
  if (W <= 0 || H <= 0 || !SizeFits(W, H)) throw EInvalidGraphic("Invalid bitmap size");
  // Device bitmap rows are padded to 2 bytes, not 4: 10 pixels at 1 bit take 2 bytes, at 24 bits
  // 30 bytes.
  const int64_t Stride = ((W * Bpp + 15) / 16) * 2;
  if (static_cast<int64_t>(Bits.size()) < Stride * H)
    throw EInvalidGraphic("Bitmap bits cut short");
  // The colours a device bitmap of few bits shows: black and white, the 16 standard
  // colours, or the system palette's static colours.
  std::vector<uint32_t> Pixels(static_cast<size_t>(W) * static_cast<size_t>(H));
  const auto* Data = reinterpret_cast<const uint8_t*>(Bits.data());
  // Device bitmap rows are stored top first, so no row is flipped.
  for (int y = 0; y < H; ++y) {
    const uint8_t* Src = Data + Stride * y;
    uint32_t* Dst = Pixels.data() + static_cast<size_t>(y) * W;
    for (int x = 0; x < W; ++x) {
      switch (Bpp) {
        case 1:
          // A set bit is white, a clear one black.
          Dst[x] = ((Src[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFFFF : 0;
          break;
        case 4:
          Dst[x] = kVgaColors[(x & 1) ? (Src[x >> 1] & 15) : (Src[x >> 1] >> 4)];
          break;
        case 8: {
          const uint8_t I = Src[x];
          // The same mapping of palette indexes to static colours as the bitmap decoder uses.
          Dst[x] = I < 10 ? kStaticColors[I] : I >= 246 ? kStaticColors[I - 236] : 0;
          break;
        }
        case 16: {
          const uint32_t V = Src[2 * x] | (Src[2 * x + 1] << 8);
          // 5-bit channels widen by repeating their top bits: 31 gives 255 and 16 gives 132.
          const uint32_t R = (V >> 10) & 31, G = (V >> 5) & 31, B = V & 31;
          Dst[x] =
              (((R << 3) | (R >> 2)) << 16) | (((G << 3) | (G >> 2)) << 8) | ((B << 3) | (B >> 2));
          break;
        }
        case 24:
          Dst[x] = (Src[3 * x + 2] << 16) | (Src[3 * x + 1] << 8) | Src[3 * x];
          break;
        default:
          // 32-bit pixels are read blue, green, red; the fourth byte is ignored.
          Dst[x] = (Src[4 * x + 2] << 16) | (Src[4 * x + 1] << 8) | Src[4 * x];
          break;
      }
    }
  }
  FWidth = W;
  FHeight = H;
  FPixels = std::move(Pixels);
}

// An empty bitmap and a failed encoding both throw.
std::string TBitmap::EncodeJPEG(int Quality) const {
  std::string Out;
  if (Empty()) throw EInvalidGraphic("Cannot encode an empty bitmap");
  if (!RVJpegEncode(FPixels.data(), FWidth, FHeight, Quality, Out))
    throw EInvalidGraphic("JPEG encoding failed");
  return Out;
}

// ---- TMetafile -------------------------------------------------------------------------------

void TMetafile::LoadFromBytes(const std::string& Bytes) {
  // The test picks enhanced or Windows format; reading the info checks the bytes and gives the
  // sizes, and a failure throws before any member changes.
  const bool Enh = IsEnhancedMetafile(Bytes);
  TRVMetafileInfo Info{};
  if (Bytes.empty() || !RVMetafileGetInfo(Bytes, Enh, Info))
    throw EInvalidGraphic("Metafile is not valid");
  FBytes = Bytes;
  FBytesEnhanced = Enh;
  FWMFBits = false;
  // The frame is kept in 0.01 mm units; negative pixel sizes become 0.
  FMMWidth = Info.FrameWidth01mm;
  FMMHeight = Info.FrameHeight01mm;
  FWidth = std::max(Info.Width, 0);
  FHeight = std::max(Info.Height, 0);
  Enhanced = Enh;
}

// Raw records with a mapping mode and extents; all three are stored so Draw plays the records with
// the same values.
void TMetafile::LoadFromWMFBits(const std::string& Bits, int MappingMode, int32_t XExt,
                                int32_t YExt) {
  TRVMetafileInfo Info{};
  if (Bits.empty() || !RVMetafileGetInfoWMF(Bits, MappingMode, XExt, YExt, Info))
    throw EInvalidGraphic("Invalid metafile");
  FBytes = Bits;
  FBytesEnhanced = false;
  FWMFBits = true;
  FMappingMode = MappingMode;
  FXExt = XExt;
  FYExt = YExt;
  FMMWidth = Info.FrameWidth01mm;
  FMMHeight = Info.FrameHeight01mm;
  FWidth = std::max(Info.Width, 0);
  FHeight = std::max(Info.Height, 0);
  Enhanced = true;  // what the bits were turned into
}

// Only a metafile can be assigned; every field is copied, including how the bytes are to be
// played.
void TMetafile::Assign(const TGraphic& Source) {
  const auto* M = dynamic_cast<const TMetafile*>(&Source);
  if (!M) throw EInvalidGraphic("Cannot assign a picture of another class to a metafile");
  if (M == this) return;
  FBytes = M->FBytes;
  FBytesEnhanced = M->FBytesEnhanced;
  FWMFBits = M->FWMFBits;
  FMappingMode = M->FMappingMode;
  FXExt = M->FXExt;
  FYExt = M->FYExt;
  FMMWidth = M->FMMWidth;
  FMMHeight = M->FMMHeight;
  FWidth = M->FWidth;
  FHeight = M->FHeight;
  Enhanced = M->Enhanced;
}

// Clipped and translated so the metafile plays in a W by H box with its origin at the top left.
void TMetafile::Draw(cairo_t* Cr, int X, int Y, int W, int H) const {
  if (Empty() || W <= 0 || H <= 0) return;
  Cairo().cairo_save(Cr);
  Cairo().cairo_rectangle(Cr, X, Y, W, H);
  Cairo().cairo_clip(Cr);
  Cairo().cairo_translate(Cr, X, Y);
  // Damaged records draw what they can; the picture stays as far as it got.
  if (FWMFBits)
    RVPlayMetafileWMF(FBytes, FMappingMode, FXExt, FYExt, Cr, W, H);
  else
    RVPlayMetafile(FBytes, FBytesEnhanced, Cr, W, H);
  // Restore undoes the clip and the translation even when a record stopped the playing early.
  Cairo().cairo_restore(Cr);
}

// ---- TIcon -----------------------------------------------------------------------------------

namespace {

// Cursor over the PNG bytes for cairo's read callback.
struct TPngReader {
  const std::string* Bytes;
  size_t At;
};

// Each call must deliver exactly Length bytes; a request past the end is a read error and stops
// the decoding.
cairo_status_t ReadPngChunk(void* Closure, unsigned char* Data, unsigned int Length) {
  auto* R = static_cast<TPngReader*>(Closure);
  if (R->At + Length > R->Bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(Data, R->Bytes->data() + R->At, Length);
  R->At += Length;
  return CAIRO_STATUS_SUCCESS;
}

// The image of an icon entry stored as PNG; false when unreadable or too large.
bool DecodeIconPng(const std::string& Png, int& W, int& H, std::vector<uint32_t>& Pixels) {
  // The size from the header chunk first, so that no large surface is ever made.
  if (Png.size() < 24 || Png.compare(12, 4, "IHDR") != 0) return false;
  // PNG stores numbers big-endian.
  auto Be32 = [&](size_t At) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(Png[At])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(Png[At + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(Png[At + 2])) << 8) |
           static_cast<uint8_t>(Png[At + 3]);
  };
  // Width and height lie at 16 and 20: 8 signature bytes, then the chunk's 4-byte length and
  // 4-byte type.
  const uint32_t PW = Be32(16), PH = Be32(20);
  if (PW == 0 || PH == 0 || !SizeFits(PW, PH)) return false;
  TPngReader Reader{&Png, 0};
  cairo_surface_t* S = Cairo().cairo_image_surface_create_from_png_stream(ReadPngChunk, &Reader);
  bool Ok = Cairo().cairo_surface_status(S) == CAIRO_STATUS_SUCCESS;
  if (Ok) {
    // Painting with the SOURCE operator onto a new ARGB32 surface copies the pixels unchanged, so
    // Pixels are premultiplied ARGB whatever format cairo decoded into.
    cairo_surface_t* Argb = Cairo().cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(PW), static_cast<int>(PH));
    cairo_t* Cr = Cairo().cairo_create(Argb);
    Cairo().cairo_set_source_surface(Cr, S, 0, 0);
    Cairo().cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    Cairo().cairo_paint(Cr);
    Cairo().cairo_destroy(Cr);
    Cairo().cairo_surface_flush(Argb);
    W = static_cast<int>(PW);
    H = static_cast<int>(PH);
    Pixels.resize(static_cast<size_t>(W) * H);
    const unsigned char* Data = Cairo().cairo_image_surface_get_data(Argb);
    // The stride may be more than W * 4, so rows are copied one at a time.
    const int Stride = Cairo().cairo_image_surface_get_stride(Argb);
    for (int y = 0; y < H; ++y)
      std::memcpy(Pixels.data() + static_cast<size_t>(y) * W,
                  Data + static_cast<size_t>(y) * Stride, static_cast<size_t>(W) * 4);
    Cairo().cairo_surface_destroy(Argb);
  }
  // The decoded surface is destroyed whether or not its status was good.
  Cairo().cairo_surface_destroy(S);
  return Ok;
}

}  // namespace

void TIcon::LoadFromBytes(const std::string& Bytes) {
  // An icon directory, its first entry, and that entry's image: PNG, or a bitmap whose
  // header counts the colour rows and the transparency mask rows together.
  const auto U16 = [&](size_t At) {
    return static_cast<uint16_t>(static_cast<uint8_t>(Bytes[At]) |
                                 (static_cast<uint8_t>(Bytes[At + 1]) << 8));
  };
  // A 6-byte directory plus one 16-byte entry; reserved word 0, type 1 or 2, at least one entry.
  // Only the first entry is used.
  if (Bytes.size() < 22 || U16(0) != 0 || (U16(2) != 1 && U16(2) != 2) || U16(4) == 0)
    throw EInvalidGraphic("Icon image is not valid");
  // The first entry's byte count lies at 14 and its image offset at 18.
  const uint32_t Size = GetU32(Bytes, 14), Offset = GetU32(Bytes, 18);
  // Size is compared with what remains after Offset, so Offset + Size cannot overflow.
  if (Offset >= Bytes.size() || Size > Bytes.size() - Offset || Size < 12)
    throw EInvalidGraphic("Icon image is not valid");
  const std::string Image = Bytes.substr(Offset, Size);
  int W = 0, H = 0;
  std::vector<uint32_t> Pixels;
  if (Image.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    if (!DecodeIconPng(Image, W, H, Pixels)) throw EInvalidGraphic("Icon image is not valid");
  } else {
    // The header height counts colour and mask rows together, 64 for a 32 by 32 icon; half of it
    // is passed as the colour rows.
    const int32_t HeaderHeight = static_cast<int32_t>(GetU32(Image, 8));
    const size_t InfoBytes = RVDibInfoSize(Image.data(), Image.size());
    if (InfoBytes == 0 || InfoBytes > Image.size() || HeaderHeight < 2)
      throw EInvalidGraphic("Icon image is not valid");
    TRVDibImage Dib;
    if (!RVDecodeDib(Image.data(), InfoBytes, Image.data() + InfoBytes, Image.size() - InfoBytes,
                     Dib, nullptr, false, HeaderHeight / 2))
      throw EInvalidGraphic("Icon image is not valid");
    W = Dib.Width;
    H = Dib.Height;
    // The low 16 bits read at 14 are the header's bit count.
    const uint16_t Bpp = static_cast<uint16_t>(GetU32(Image, 14) & 0xFFFF);
    const size_t ColorStride = ((static_cast<size_t>(W) * Bpp + 31) / 32) * 4;
    const size_t MaskStride = ((static_cast<size_t>(W) + 31) / 32) * 4;
    // The 1-bit mask, rows padded to 4 bytes, follows the colour rows; a width of 32 gives 4 bytes
    // a row.
    const size_t MaskAt = InfoBytes + ColorStride * H;
    bool UseAlpha = false;
    // The alpha channel is used only when some value in it is non-zero; an all-zero channel falls
    // back to the mask.
    for (uint8_t A : Dib.Alpha) UseAlpha |= A != 0;
    Pixels.resize(Dib.Pixels.size());
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const size_t I = static_cast<size_t>(y) * W + x;
        uint32_t A = 255;
        if (UseAlpha) {
          A = Dib.Alpha[I];
        } else {
          // Mask rows are stored bottom first, so y is flipped; a set bit makes the pixel
          // transparent, and bytes past the image count as opaque.
          const size_t Byte = MaskAt + MaskStride * (H - 1 - y) + x / 8;
          if (Byte < Image.size() && ((static_cast<uint8_t>(Image[Byte]) >> (7 - x % 8)) & 1))
            A = 0;
        }
        const uint32_t P = Dib.Pixels[I];
        // Colours are premultiplied for ARGB32: alpha 128 turns red 255 into 128.
        const uint32_t R = ((P >> 16) & 0xFF) * A / 255, G = ((P >> 8) & 0xFF) * A / 255,
                       B = (P & 0xFF) * A / 255;
        Pixels[I] = (A << 24) | (R << 16) | (G << 8) | B;
      }
    }
  }
  // The whole icon file is kept, not only the decoded image.
  FBytes = Bytes;
  FWidth = W;
  FHeight = H;
  FPixels = std::move(Pixels);
}

void TIcon::Assign(const TGraphic& Source) {
  const auto* I = dynamic_cast<const TIcon*>(&Source);
  if (!I) throw EInvalidGraphic("Cannot assign a picture of another class to an icon");
  if (I == this) return;
  FBytes = I->FBytes;
  FWidth = I->FWidth;
  FHeight = I->FHeight;
  FPixels = I->FPixels;
}

void TIcon::Draw(cairo_t* Cr, int X, int Y, int W, int H) const {
  // Pixels are premultiplied ARGB, as LoadFromBytes built them.
  PaintPixels(Cr, FPixels.data(), CAIRO_FORMAT_ARGB32, FWidth, FHeight, X, Y, W, H);
}

// ---- TJPEGImage ------------------------------------------------------------------------------

void TJPEGImage::LoadFromBytes(const std::string& Bytes) {
  int W = 0, H = 0;
  // Only the size is read on loading; the image is decoded again on each draw.
  if (!RVJpegGetSize(Bytes, W, H)) throw EInvalidGraphic("JPEG image is not valid");
  FBytes = Bytes;
  FWidth = W;
  FHeight = H;
}

void TJPEGImage::Assign(const TGraphic& Source) {
  const auto* J = dynamic_cast<const TJPEGImage*>(&Source);
  if (!J) throw EInvalidGraphic("Cannot assign a picture of another class to a JPEG image");
  if (J == this) return;
  FBytes = J->FBytes;
  FWidth = J->FWidth;
  FHeight = J->FHeight;
}

void TJPEGImage::Draw(cairo_t* Cr, int X, int Y, int W, int H) const {
  int DW = 0, DH = 0;
  std::vector<uint32_t> Pixels;
  // An image that cannot be decoded draws nothing.
  if (!RVJpegDecode(FBytes, DW, DH, Pixels)) return;
  PaintPixels(Cr, Pixels.data(), CAIRO_FORMAT_RGB24, DW, DH, X, Y, W, H);
}

// ---- Creating, copying and loading -------------------------------------------------------------

std::shared_ptr<TGraphic> RVCreateGraphic(TRVGraphicClass GraphicClass) {
  // A value outside the four classes gives nullptr.
  switch (GraphicClass) {
    case rvgcBitmap:
      return std::make_shared<TBitmap>();
    case rvgcMetafile:
      return std::make_shared<TMetafile>();
    case rvgcIcon:
      return std::make_shared<TIcon>();
    case rvgcJPEG:
      return std::make_shared<TJPEGImage>();
  }
  return nullptr;
}

std::shared_ptr<TGraphic> RVCopyGraphic(const TGraphic& Graphic) {
  // The copy is of the same class, so Assign accepts the source.
  std::shared_ptr<TGraphic> Copy = RVCreateGraphic(Graphic.GraphicClass());
  Copy->Assign(Graphic);
  return Copy;
}

std::shared_ptr<TGraphic> RVLoadGraphicFromFile(const std::string& FileName) {
  // The extension is what follows the last dot, and only when that dot comes after the last slash
  // or backslash: "dir.v/pic" is refused.
  const size_t Dot = FileName.rfind('.');
  const size_t Sep = FileName.find_last_of("/\\");
  if (Dot == std::string::npos || (Sep != std::string::npos && Dot < Sep))
    throw EInvalidGraphic("Unknown picture file extension");
  std::string Ext = FileName.substr(Dot + 1);
  // ASCII letters are lowered, so "PIC.BMP" is taken as bmp.
  for (char& C : Ext)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  TRVGraphicClass Class;
  if (Ext == "bmp" || Ext == "dib")
    Class = rvgcBitmap;
  else if (Ext == "wmf" || Ext == "emf")
    Class = rvgcMetafile;
  else if (Ext == "ico")
    Class = rvgcIcon;
  else if (Ext == "jpg" || Ext == "jpeg" || Ext == "jpe" || Ext == "jfif")
    Class = rvgcJPEG;
  else
    throw EInvalidGraphic("Unknown picture file extension");
  std::string Bytes;
  // Files larger than kMaxPictureFileBytes are not read.
  if (!PlatformReadFile(FileName, kMaxPictureFileBytes, Bytes))
    throw EInvalidGraphic("Cannot read picture file");
  std::shared_ptr<TGraphic> Graphic = RVCreateGraphic(Class);
  Graphic->LoadFromBytes(Bytes);
  return Graphic;
}

std::shared_ptr<TBitmap> RVFlattenGraphic(const TGraphic& Graphic, TColor Background, int W,
                                          int H) {
  // Sizes below 1 become 1, so a bitmap always exists.
  int64_t CW = std::max(W, 1), CH = std::max(H, 1);
  if (!SizeFits(CW, CH)) {
    // The smallest factor makes both sides and the area fit at once; sides within limits but an
    // area four times the pixel limit give 0.5 on each side.
    const double Scale =
        std::min({static_cast<double>(kMaxPictureDimension) / static_cast<double>(CW),
                  static_cast<double>(kMaxPictureDimension) / static_cast<double>(CH),
                  std::sqrt(static_cast<double>(kMaxPicturePixels) /
                            (static_cast<double>(CW) * static_cast<double>(CH)))});
    // Clamping keeps rounding from giving 0 or a side past the limit.
    CW = std::clamp<int64_t>(static_cast<int64_t>(static_cast<double>(CW) * Scale), 1,
                             kMaxPictureDimension);
    CH = std::clamp<int64_t>(static_cast<int64_t>(static_cast<double>(CH) * Scale), 1,
                             kMaxPictureDimension);
  }
  auto Bitmap = std::make_shared<TBitmap>();
  Bitmap->SetSize(static_cast<int>(CW), static_cast<int>(CH));
  // clNone fills with white.
  Bitmap->Fill(Background == clNone ? clWhite : Background);
  // For a size of 0 or less only the background is returned; the picture is not drawn.
  if (W > 0 && H > 0) {
    cairo_surface_t* S = Cairo().cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(Bitmap->Pixels().data()), CAIRO_FORMAT_RGB24,
        static_cast<int>(CW), static_cast<int>(CH), static_cast<int>(CW) * 4);
    cairo_t* Cr = Cairo().cairo_create(S);
    Graphic.Draw(Cr, 0, 0, static_cast<int>(CW), static_cast<int>(CH));
    Cairo().cairo_destroy(Cr);
    Cairo().cairo_surface_flush(S);
    Cairo().cairo_surface_destroy(S);
    // The top byte is cleared so the pixels are 0x00RRGGBB again.
    for (uint32_t& P : Bitmap->Pixels()) P &= 0xFFFFFF;
  }
  return Bitmap;
}

std::shared_ptr<TBitmap> RVLoadBadPictureBitmap() {
  // A 16-colour bitmap file built here: grey frame, white inside, red cross.
  constexpr int N = 32;
  std::string S = "BM";
  // 32 pixels at 4 bits take 16 bytes a row, already a multiple of 4, so rows need no padding: 512
  // bytes in all.
  const uint32_t BitsSize = N * N / 2;
  PutU32(S, 14 + 40 + 64 + BitsSize);
  PutU32(S, 0);
  // The bits start after the file header, a 40-byte info header and 16 table entries of 4 bytes.
  PutU32(S, 14 + 40 + 64);
  PutU32(S, 40);
  PutU32(S, N);
  PutU32(S, N);
  PutU16(S, 1);
  PutU16(S, 4);
  PutU32(S, 0);
  PutU32(S, BitsSize);
  PutU32(S, 3780);
  PutU32(S, 3780);
  // 16 colours used and 16 important.
  PutU32(S, 16);
  PutU32(S, 16);
  for (uint32_t C : kVgaColors) PutU32(S, C);  // 0x00RRGGBB is the table's B, G, R, 0
  for (int Row = N - 1; Row >= 0; --Row) {     // bottom row first
    for (int x = 0; x < N; x += 2) {
      auto Index = [&](int X) {
        // The cross is both diagonals, 3 pixels wide, kept 4 pixels from the left and right sides.
        if (X == 0 || Row == 0 || X == N - 1 || Row == N - 1) return 8;  // frame
        if (X >= 4 && X < N - 4 && (std::abs(X - Row) <= 1 || std::abs(X + Row - (N - 1)) <= 1))
          return 9;  // cross
        return 15;
      };
      // Two pixels a byte, the left one in the high nibble.
      S += static_cast<char>((Index(x) << 4) | Index(x + 1));
    }
  }
  auto Bitmap = std::make_shared<TBitmap>();
  // The built file goes through the normal bitmap decoder.
  Bitmap->LoadFromBytes(S);
  return Bitmap;
}

// ---- Files -----------------------------------------------------------------------------------

bool PlatformFileExists(const std::string& FileName) {
  struct stat St;
  // lstat, so a symbolic link counts even when what it points to is missing.
  return ::lstat(FileName.c_str(), &St) == 0;
}

bool PlatformFileIsReadOnly(const std::string& FileName) {
  struct stat St;
  if (::lstat(FileName.c_str(), &St) != 0) return false;
  if (S_ISLNK(St.st_mode)) return true;  // never written through
  // Read-only when nobody has write permission; a missing file gives false.
  return (St.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

void PlatformWriteFile(const std::string& FileName, const std::string& Bytes, bool Overwrite) {
  // O_NOFOLLOW refuses a symbolic link as the last path part; without Overwrite, O_EXCL fails when
  // the file exists. New files get 0644 less the umask.
  const int Flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (Overwrite ? O_TRUNC : O_EXCL);
  const int Fd = ::open(FileName.c_str(), Flags, 0644);
  if (Fd < 0) throw EInvalidGraphic("Cannot create file \"" + FileName + "\"");
  size_t Done = 0;
  while (Done < Bytes.size()) {
    const ssize_t N = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
    // Interrupted writes are retried; any other failure, or a write of 0 bytes, closes and throws.
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) {
      ::close(Fd);
      throw EInvalidGraphic("Cannot write file \"" + FileName + "\"");
    }
    Done += static_cast<size_t>(N);
  }
  // A failing close is reported too, since an earlier write error can first show up there.
  if (::close(Fd) != 0) throw EInvalidGraphic("Cannot write file \"" + FileName + "\"");
}

bool PlatformReadFile(const std::string& FileName, size_t MaxBytes, std::string& Bytes) {
  // Non-blocking open: a named pipe must not stall the load; only regular files count.
  const int Fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return false;
  struct stat St;
  // Only regular files whose stat size is within MaxBytes are read.
  if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode) || static_cast<size_t>(St.st_size) > MaxBytes) {
    ::close(Fd);
    return false;
  }
  Bytes.clear();
  char Buffer[65536];
  for (;;) {
    const ssize_t N = ::read(Fd, Buffer, sizeof Buffer);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) {
      ::close(Fd);
      return false;
    }
    if (N == 0) break;
    // The limit is checked again while reading, since the file can grow after fstat.
    if (Bytes.size() + static_cast<size_t>(N) > MaxBytes) {
      ::close(Fd);
      return false;
    }
    Bytes.append(Buffer, static_cast<size_t>(N));
  }
  ::close(Fd);
  return true;
}
