// The picture classes the filter's platform supplies: bitmaps, metafiles (Windows and
// enhanced), icons and JPEG images. Pictures are loaded from bytes or files, report their
// size in pixels, copy themselves, and draw onto a bitmap through cairo. Bitmaps encode as
// JPEG files; JPEG images keep their own bytes. Files of pictures live here as well.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/RVTypes.h"

// Raised for picture data or files that cannot be read, and for pictures that cannot be
// encoded or written.
class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The classes of pictures; "creating a graphic of the class of another" goes through it.
enum TRVGraphicClass { rvgcBitmap, rvgcMetafile, rvgcIcon, rvgcJPEG };

class TGraphic {
 public:
  virtual ~TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;

  virtual TRVGraphicClass GraphicClass() const = 0;
  // Size in pixels at 96 pixels per inch; 0 for an empty graphic.
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual bool Empty() const = 0;
  // Replaces the picture with the one encoded in Bytes (the file format of the class);
  // EInvalidGraphic when the bytes cannot be read. The graphic is unchanged on failure.
  virtual void LoadFromBytes(const std::string& Bytes) = 0;
  // The picture in the file format of the class (a bitmap as a .bmp file).
  virtual std::string SaveToBytes() const = 0;
  // Takes a copy of Source, which must be of the same class (EInvalidGraphic otherwise).
  virtual void Assign(const TGraphic& Source) = 0;
  // Draws the picture scaled to W x H pixels with its top left corner at (X, Y).
  virtual void Draw(cairo_t* Cr, int X, int Y, int W, int H) const = 0;
  // The file extension of the class, without the dot.
  virtual std::string DefaultExtension() const = 0;

 protected:
  TGraphic() = default;
};

// A bitmap: opaque pixels, optionally drawn with one colour transparent.
class TBitmap : public TGraphic {
 public:
  TBitmap() = default;
  TRVGraphicClass GraphicClass() const override { return rvgcBitmap; }
  int GetWidth() const override { return FWidth; }
  int GetHeight() const override { return FHeight; }
  bool Empty() const override { return FWidth == 0 || FHeight == 0; }
  // A .bmp file, or a packed device-independent bitmap after a 14-byte file header
  // whose data offset may be 0 (then the pixels follow the header and colour table).
  void LoadFromBytes(const std::string& Bytes) override;
  // A 24-bit .bmp file.
  std::string SaveToBytes() const override;
  void Assign(const TGraphic& Source) override;
  void Draw(cairo_t* Cr, int X, int Y, int W, int H) const override;
  std::string DefaultExtension() const override { return "bmp"; }

  // Resizes to W x H pixels (contents become black); EInvalidGraphic past the picture
  // limits. 0 x 0 empties the bitmap.
  void SetSize(int W, int H);
  // Fills the whole bitmap with a colour (0x00BBGGRR or a system colour).
  void Fill(TColor Color);
  // Draws a graphic at its own size with its top left corner at (X, Y).
  void DrawGraphic(const TGraphic& Graphic, int X, int Y);
  // Loads raw device-dependent bits: rows of W pixels, top row first, each row padded to
  // 16 bits. Bits per pixel 1 (0 black, 1 white), 4 (the 16 standard colours), 8 (the
  // 20 static colours of the system palette at 0-9 and 246-255), 16 (5-5-5), 24 or 32;
  // Planes above 1 multiply the bits per pixel. EInvalidGraphic for other formats, too
  // few bits or sizes past the limits.
  void LoadFromDDB(int W, int H, int Planes, int BitsPerPixel, const std::string& Bits);
  // Baseline JPEG of the pixels, 24-bit colour, at the given quality.
  std::string EncodeJPEG(int Quality) const;

  // Pixels as cairo's RGB24: 0x00RRGGBB per pixel, rows top first, Width pixels a row.
  const std::vector<uint32_t>& Pixels() const { return FPixels; }
  std::vector<uint32_t>& Pixels() { return FPixels; }

  // Transparency when drawn: with Transparent, pixels of the transparent colour are
  // left out. TransparentMode 0 (automatic) takes the colour of the bottom left pixel,
  // 1 (fixed) TransparentColor.
  bool Transparent = false;
  int TransparentMode = 0;
  TColor TransparentColor = clDefault;
  // The colour left out under Transparent, as 0x00RRGGBB.
  uint32_t ActualTransparentRGB() const;

 private:
  int FWidth = 0, FHeight = 0;
  std::vector<uint32_t> FPixels;
};

// A Windows metafile (placeable, or the bits of an RTF picture with their mapping mode and
// extents) or an enhanced metafile; holds its bytes and is drawn by the record player.
class TMetafile : public TGraphic {
 public:
  TMetafile() = default;
  TRVGraphicClass GraphicClass() const override { return rvgcMetafile; }
  int GetWidth() const override { return FWidth; }
  int GetHeight() const override { return FHeight; }
  bool Empty() const override { return FBytes.empty(); }
  // An enhanced metafile when the bytes start with an enhanced header, else a Windows
  // metafile (placeable or bare).
  void LoadFromBytes(const std::string& Bytes) override;
  std::string SaveToBytes() const override { return FBytes; }
  void Assign(const TGraphic& Source) override;
  void Draw(cairo_t* Cr, int X, int Y, int W, int H) const override;
  std::string DefaultExtension() const override { return Enhanced ? "emf" : "wmf"; }

  // Windows metafile bits as an RTF \wmetafileN picture carries them, turned into an
  // enhanced metafile with mapping mode N and extents in 0.01 mm; EInvalidGraphic
  // ("Invalid metafile") when the bits are refused.
  void LoadFromWMFBits(const std::string& Bits, int MappingMode, int32_t XExt, int32_t YExt);

  bool Enhanced = false;
  // Frame in 0.01 mm.
  int32_t MMWidth() const { return FMMWidth; }
  int32_t MMHeight() const { return FMMHeight; }

 private:
  std::string FBytes;
  bool FBytesEnhanced = false;  // FBytes hold an enhanced metafile
  bool FWMFBits = false;        // FBytes are \wmetafile bits with the mode and extents below
  int FMappingMode = 1;
  int32_t FXExt = 0, FYExt = 0;
  int32_t FMMWidth = 0, FMMHeight = 0;
  int FWidth = 0, FHeight = 0;
};

// An icon file; shows its first image, with its transparency.
class TIcon : public TGraphic {
 public:
  TIcon() = default;
  TRVGraphicClass GraphicClass() const override { return rvgcIcon; }
  int GetWidth() const override { return FWidth; }
  int GetHeight() const override { return FHeight; }
  bool Empty() const override { return FBytes.empty(); }
  void LoadFromBytes(const std::string& Bytes) override;
  std::string SaveToBytes() const override { return FBytes; }
  void Assign(const TGraphic& Source) override;
  void Draw(cairo_t* Cr, int X, int Y, int W, int H) const override;
  std::string DefaultExtension() const override { return "ico"; }

 private:
  std::string FBytes;
  int FWidth = 0, FHeight = 0;
  std::vector<uint32_t> FPixels;  // cairo ARGB32, premultiplied
};

// A JPEG image: its own bytes, decoded for the size when loaded and for pixels when drawn.
class TJPEGImage : public TGraphic {
 public:
  TJPEGImage() = default;
  TRVGraphicClass GraphicClass() const override { return rvgcJPEG; }
  int GetWidth() const override { return FWidth; }
  int GetHeight() const override { return FHeight; }
  bool Empty() const override { return FBytes.empty(); }
  void LoadFromBytes(const std::string& Bytes) override;
  std::string SaveToBytes() const override { return FBytes; }
  void Assign(const TGraphic& Source) override;
  void Draw(cairo_t* Cr, int X, int Y, int W, int H) const override;
  std::string DefaultExtension() const override { return "jpg"; }

 private:
  std::string FBytes;
  int FWidth = 0, FHeight = 0;
};

// ---- Creating, copying and loading ---------------------------------------------------------

// An empty graphic of a class.
std::shared_ptr<TGraphic> RVCreateGraphic(TRVGraphicClass GraphicClass);
// A new graphic of the same class holding a copy of the picture.
std::shared_ptr<TGraphic> RVCopyGraphic(const TGraphic& Graphic);
// Loads a picture file, choosing the class by the extension (.bmp, .dib, .wmf, .emf,
// .ico, .jpg, .jpeg, .jpe, .jfif; any case). EInvalidGraphic for another extension, a
// file that is not a regular readable file, a file past the size limit or bad data.
std::shared_ptr<TGraphic> RVLoadGraphicFromFile(const std::string& FileName);

// A bitmap of W x H pixels filled with Background (white for clNone) with Graphic drawn
// over it, scaled to fill it. A size past the picture limits shrinks, keeping its
// proportions; an empty size becomes 1 x 1, so that every picture can be saved.
std::shared_ptr<TBitmap> RVFlattenGraphic(const TGraphic& Graphic, TColor Background, int W, int H);

// The placeholder for pictures that cannot be shown: a 32 x 32 bitmap in 16 colours, a
// framed white square with a red cross.
std::shared_ptr<TBitmap> RVLoadBadPictureBitmap();

// ---- JPEG (libjpeg) --------------------------------------------------------------------

// Reads the size from a JPEG header; false when the data is not a readable JPEG.
bool RVJpegGetSize(const std::string& Bytes, int& Width, int& Height);
// Decodes JPEG data to 0x00RRGGBB pixels, reduced by a power of two (up to 8) when the
// full size would pass the pixel limit. False on bad data.
bool RVJpegDecode(const std::string& Bytes, int& Width, int& Height, std::vector<uint32_t>& Pixels);
// Encodes 0x00RRGGBB pixels as a baseline JPEG with 24-bit colour; false on failure.
bool RVJpegEncode(const uint32_t* Pixels, int Width, int Height, int Quality, std::string& Out);

// ---- Files ---------------------------------------------------------------------------------

// Whether a name exists in the file system (a dangling link counts as existing).
bool PlatformFileExists(const std::string& FileName);
// Whether an existing file has no write permission at all.
bool PlatformFileIsReadOnly(const std::string& FileName);
// Creates the file and writes Bytes. Never follows a link at the name; an existing
// file is replaced only with Overwrite. EInvalidGraphic on any failure.
void PlatformWriteFile(const std::string& FileName, const std::string& Bytes, bool Overwrite);
// Reads a regular file of at most MaxBytes; false otherwise.
bool PlatformReadFile(const std::string& FileName, size_t MaxBytes, std::string& Bytes);
