// Insides of the metafile player shared by its source files: decoded bitmaps, GDI objects,
// the drawing-state machine (TMfPlayer) that both record formats drive.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A bitmap of a bitmap record or pattern brush: top-down rows of 0xAARRGGBB. Alpha is
// 0xFF except for 32-bit bitmaps, whose fourth byte is kept for AlphaBlend.
struct TMfImage {
  int32_t Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
};

// Decodes a device-independent bitmap whose header (with masks and colour table) and bits
// lie apart, as enhanced-metafile records keep them. Usage 1 (DIB_PAL_COLORS) reads the
// colour table as palette indexes. False for unsupported or truncated data.
// heightOverride > 0 reads only that many rows (the band of SetDIBitsToDevice).
bool MfDecodeDib(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
                 uint32_t usage, TMfImage& out, int heightOverride = 0);
// Decodes a packed bitmap (header, colour table and bits in a row), as Windows-metafile
// records and pattern brushes keep them.
bool MfDecodePackedDib(const uint8_t* dib, size_t size, uint32_t usage, TMfImage& out,
                       int heightOverride = 0);
// Decodes a device-dependent bitmap of the old Windows-metafile bitmap records: one plane
// of 1, 4, 8, 16, 24 or 32 bits. Monochrome bits take the text and background colours.
bool MfDecodeDdb(int32_t width, int32_t height, int32_t widthBytes, int planes, int bitsPixel,
                 const uint8_t* bits, size_t bitsSize, uint32_t textColor, uint32_t bkColor,
                 TMfImage& out);

struct TMfPoint {
  double x = 0, y = 0;
};
struct TMfRect {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// GDI objects as the records create them. Colours are 0x00BBGGRR.
struct TMfObject {
  enum TKind { okPen, okBrush, okFont, okRegion, okOther } Kind = okOther;
  // Pen
  uint32_t PenStyle = 0;
  double PenWidth = 0;  // logical units
  bool PenCosmetic = false;
  std::vector<double> PenDashes;  // user style, in logical units
  // Pen and brush
  uint32_t Color = 0;
  uint32_t BrushStyle = 0, BrushHatch = 0;
  std::shared_ptr<const TMfImage> BrushPattern;
  // Font
  double FontHeight = 0, FontWidth = 0;
  int FontEscapement = 0, FontWeight = 400;
  bool FontItalic = false, FontUnderline = false, FontStrikeOut = false;
  uint8_t FontCharSet = 0;
  std::string FontFace;  // UTF-8
  // Region (logical rectangles)
  std::vector<TMfRect> Rects;
};
using TMfObjectRef = std::shared_ptr<const TMfObject>;

// Work left for one metafile; shared by the ink-bounds pass and the drawing pass.
struct TMfBudget {
  int64_t Records = 0;
  int64_t DecodedPixels = 0;
  int64_t DrawArea = 0;
};

// Parameters of a bitmap record after parsing: where the source lies in the bitmap (top-down
// pixel coordinates, negative extents mirror) and where it goes (logical units).
struct TMfBlt {
  double DestX = 0, DestY = 0, DestW = 0, DestH = 0;
  bool DestInDevicePixels = false;  // SetDIBitsToDevice: extents are device pixels
  double SrcX = 0, SrcY = 0, SrcW = 0, SrcH = 0;
  uint32_t Rop = 0x00CC0020;
  // AlphaBlend: constant alpha and whether the source has per-pixel alpha.
  bool Alpha = false;
  int ConstAlpha = 255;
  bool SrcAlpha = false;
  // TransparentBlt: the colour left out.
  bool Transparent = false;
  uint32_t TransparentColor = 0;
};

class TMfPlayer;
std::unique_ptr<TMfPlayer> MfCreatePlayer(cairo_t* cr, const cairo_matrix_t& deviceToTarget,
                                          double devPerMmX, double devPerMmY, TMfBudget& budget);

// The drawing state of a device context and the operations the records call, in logical
// units unless said otherwise. Implemented in MetafilePlayer.cpp.
class TMfPlayer {
 public:
  virtual ~TMfPlayer() = default;
  // False once a budget is used up: the caller stops reading records.
  virtual bool Alive() const = 0;
  // Windows metafiles own no viewport: the player keeps it (SetViewport* are ignored and
  // the isotropic and anisotropic modes map onto it).
  virtual void LockViewport(double orgX, double orgY, double extX, double extY) = 0;

  virtual void SetMapMode(int mode) = 0;
  virtual void SetWindowOrg(double x, double y) = 0;
  virtual void SetWindowExt(double x, double y) = 0;
  virtual void SetViewportOrg(double x, double y) = 0;
  virtual void SetViewportExt(double x, double y) = 0;
  virtual void OffsetWindowOrg(double dx, double dy) = 0;
  virtual void OffsetViewportOrg(double dx, double dy) = 0;
  virtual void ScaleWindowExt(double xNum, double xDen, double yNum, double yDen) = 0;
  virtual void ScaleViewportExt(double xNum, double xDen, double yNum, double yDen) = 0;
  virtual void SetWorldTransform(const cairo_matrix_t& m) = 0;
  virtual void ModifyWorldTransform(const cairo_matrix_t& m, uint32_t mode) = 0;
  virtual void SaveDC() = 0;
  virtual void RestoreDC(int n) = 0;

  virtual void SetBkMode(uint32_t mode) = 0;
  virtual void SetBkColor(uint32_t color) = 0;
  virtual void SetTextColor(uint32_t color) = 0;
  virtual uint32_t TextColor() const = 0;
  virtual uint32_t BkColor() const = 0;
  virtual void SetTextAlign(uint32_t align) = 0;
  virtual void SetPolyFillMode(uint32_t mode) = 0;
  virtual void SetRop2(uint32_t rop) = 0;
  virtual void SetArcDirection(uint32_t dir) = 0;
  virtual void SetMiterLimit(double limit) = 0;
  virtual void SetBrushOrg(double x, double y) = 0;
  virtual void SetTextCharExtra(double extra) = 0;
  // Selecting an object of a kind replaces the selected one of that kind; other kinds
  // (palettes) are ignored. Regions select as the clip region.
  virtual void SelectObject(const TMfObjectRef& obj) = 0;
  virtual void SelectStock(uint32_t stockIndex) = 0;

  virtual void MoveTo(double x, double y) = 0;
  virtual void LineTo(double x, double y) = 0;
  virtual void Polyline(const std::vector<TMfPoint>& pts, bool fromCurrent) = 0;
  virtual void PolyBezier(const std::vector<TMfPoint>& pts, bool fromCurrent) = 0;
  virtual void PolyPolygon(const std::vector<TMfPoint>& pts, const std::vector<uint32_t>& counts,
                           bool closed) = 0;
  virtual void PolyDraw(const std::vector<TMfPoint>& pts, const std::vector<uint8_t>& types) = 0;
  virtual void Rectangle(const TMfRect& r) = 0;
  virtual void RoundRect(const TMfRect& r, double w, double h) = 0;
  virtual void Ellipse(const TMfRect& r) = 0;
  // kind: 0 arc, 1 chord, 2 pie, 3 arc-to (moves the current position along)
  virtual void ArcShape(int kind, const TMfRect& r, TMfPoint start, TMfPoint end) = 0;
  virtual void AngleArc(TMfPoint c, double radius, double startDeg, double sweepDeg) = 0;
  virtual void SetPixel(double x, double y, uint32_t color) = 0;

  virtual void BeginPath() = 0;
  virtual void EndPath() = 0;
  virtual void CloseFigure() = 0;
  virtual void AbortPath() = 0;
  virtual void FillPath(bool fill, bool stroke) = 0;
  virtual void SelectClipPath(uint32_t mode) = 0;

  virtual void IntersectClipRect(const TMfRect& r) = 0;
  virtual void ExcludeClipRect(const TMfRect& r) = 0;
  // Rectangles in device units (enhanced metafiles); none with RGN_COPY resets the clip.
  virtual void SelectClipRects(const std::vector<TMfRect>& deviceRects, uint32_t mode) = 0;
  virtual void OffsetClip(double dx, double dy) = 0;

  // Fills rectangles (logical) with a brush object, or the selected brush when none.
  virtual void FillRects(const std::vector<TMfRect>& rects, const TMfObjectRef& brush) = 0;
  virtual void FrameRects(const std::vector<TMfRect>& rects, const TMfObjectRef& brush, double w,
                          double h) = 0;
  virtual void InvertRects(const std::vector<TMfRect>& rects) = 0;
  virtual void PatBlt(const TMfRect& r, uint32_t rop) = 0;

  // Text in UTF-16; dx are the advances of each code unit (logical), may be empty.
  virtual void TextOut(TMfPoint ref, const std::u16string& text, const std::vector<double>& dx,
                       uint32_t options, const TMfRect* rect) = 0;
  // Character set of the selected font, for 8-bit text.
  virtual uint8_t FontCharSet() const = 0;

  virtual void Blt(const TMfBlt& blt, const TMfImage* image) = 0;
};

// UTF-16 to UTF-8 for cairo's text calls; NULs dropped, lone surrogates and noncharacters
// become U+FFFD.
std::string MfUtf8(const std::u16string& s);
