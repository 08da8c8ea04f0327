// The drawing state of a metafile's device context (mapping, objects, clipping, paths) and
// its drawing operations, rendered with cairo. Both record formats drive this player.
//
// Coordinates pass through: world transform (enhanced metafiles) -> page (window and
// viewport, mapping mode) -> device (pixels of the metafile's reference device) -> the
// caller's user space (deviceToTarget, which scales the frame onto the bitmap) -> the
// caller's own matrix (M0). Bitmap records are placed on whole pixels of M0's space and
// sampled nearest-neighbour, so that a bitmap drawn at its size comes out unchanged.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "CairoLibrary.h"
#include "MetafileInternal.h"
#include "Palettes.h"
#include "platform/Limits.h"

namespace {

// Pi spelled out in full, used for the radian angles of arcs, ellipses, rounded corners and font
// escapement.
constexpr double kPi = 3.14159265358979323846;

// Mapping modes
constexpr int kMmText = 1, kMmLoMetric = 2, kMmHiMetric = 3, kMmLoEnglish = 4, kMmHiEnglish = 5,
              kMmTwips = 6, kMmIsotropic = 7, kMmAnisotropic = 8;
// Background modes, fill modes, arc directions
constexpr uint32_t kOpaque = 2, kWinding = 2, kClockwise = 2;
// Raster operations
constexpr uint32_t kSrcCopy = 0xCC, kPatCopy = 0xF0, kBlackness = 0x00, kWhiteness = 0xFF;
// Text alignment and ExtTextOut options
constexpr uint32_t kTaUpdateCp = 1, kTaRight = 2, kTaCenter = 6, kTaBottom = 8, kTaBaseline = 24;
constexpr uint32_t kEtoOpaque = 2, kEtoClipped = 4;
// Clip combinations
constexpr uint32_t kRgnAnd = 1, kRgnOr = 2, kRgnXor = 3, kRgnDiff = 4, kRgnCopy = 5;

// Takes one 8-bit channel at the given bit shift and scales it to 0..1. For a 0x00BBGGRR colour,
// shift 0 is red: 0x0000FF80 at shift 0 gives 0x80 / 255, about 0.502.
double Rgb(uint32_t c, int shift) {
  return ((c >> shift) & 0xFF) / 255.0;
}

// A colour reference: RGB, or a palette index (0x01 high byte) taken from the default palette.
uint32_t ResolveColor(uint32_t c) {
  // The palette index sits in the low 16 bits and wraps modulo 16, so index 17 picks entry 1. For
  // plain colours, anything in the top byte is dropped and only the low 24 bits are kept.
  if ((c >> 24) == 1) return SwapRedBlue(kVgaColors[(c & 0xFFFF) % 16]);
  return c & 0xFFFFFF;
}
// 0x00BBGGRR -> 0x00RRGGBB as image surfaces keep it.
uint32_t ToPixel(uint32_t c) {
  c = ResolveColor(c);
  // Moves red from the low byte to bits 16..23 and blue the other way round. For example
  // 0x000080FF (red FF, green 80) becomes 0x00FF8000.
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

void SetSourceColor(cairo_t* cr, uint32_t c) {
  c = ResolveColor(c);
  // cairo takes red, green, blue, which in 0x00BBGGRR lie at shifts 0, 8 and 16.
  Cairo().cairo_set_source_rgb(cr, Rgb(c, 0), Rgb(c, 8), Rgb(c, 16));
}

bool Finite(const cairo_matrix_t& m) {
  return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
         std::isfinite(m.x0) && std::isfinite(m.y0);
}
// cairo puts a context into a permanent error state for a singular matrix; such mappings
// (zero extents, degenerate world transforms) draw nothing instead.
bool Usable(const cairo_matrix_t& m) {
  // Any infinite or NaN entry makes the matrix unusable before the determinant is even formed.
  if (!Finite(m)) return false;
  double det = m.xx * m.yy - m.xy * m.yx;
  // The determinant must not be near zero, and every entry must stay below 1e9 in size. A window
  // extent of 1e-12 against a viewport extent of 1 gives a scale of 1e12, so it draws nothing
  // instead of overflowing.
  return std::isfinite(det) && std::fabs(det) > 1e-18 && std::fabs(m.x0) < 1e9 &&
         std::fabs(m.y0) < 1e9 && std::fabs(m.xx) < 1e9 && std::fabs(m.yy) < 1e9 &&
         std::fabs(m.xy) < 1e9 && std::fabs(m.yx) < 1e9;
}
bool AxisAligned(const cairo_matrix_t& m) {
  return m.xy == 0 && m.yx == 0;
}

// With cairo's multiplication, the result applies first and then then. Multiply(World, page)
// therefore maps world coordinates to page coordinates.
cairo_matrix_t Multiply(const cairo_matrix_t& first, const cairo_matrix_t& then) {
  cairo_matrix_t r;
  Cairo().cairo_matrix_multiply(&r, &first, &then);
  return r;
}

TMfPoint Apply(const cairo_matrix_t& m, double x, double y) {
  Cairo().cairo_matrix_transform_point(&m, &x, &y);
  return {x, y};
}

// Regions are destroyed through cairo's region destructor when the last shared reference goes
// away.
struct TRegionDeleter {
  void operator()(cairo_region_t* r) const { Cairo().cairo_region_destroy(r); }
};
using TRegion = std::shared_ptr<cairo_region_t>;
// Saved states share region objects with the current state. Every clip change builds or copies a
// region rather than altering the stored one, so a state kept by SaveDC holds its clip unchanged.
TRegion MakeRegion(cairo_region_t* r) {
  return TRegion(r, TRegionDeleter());
}

// Clip regions keep whole pixels of M0's space; the universe stands for "no clip" when a
// rectangle is excluded from an unclipped context.
constexpr int kUniverse = 1 << 24;

// NaN fails both comparisons and becomes -kUniverse. Values past the universe are pinned to it, so
// 2e7 becomes 16777216. Everything else is rounded to the nearest integer.
int ClampInt(double v) {
  if (!(v > -kUniverse)) return -kUniverse;
  if (!(v < kUniverse)) return kUniverse;
  return int(std::lround(v));
}

// Orders each pair of corners and rounds them, so width and height are never negative. Corners
// (10.4, 5) and (2.6, 9) give left 3, right 10, top 5, bottom 9, which is {3, 5, 7, 4}.
cairo_rectangle_int_t RectInt(double x0, double y0, double x1, double y1) {
  int l = ClampInt(std::min(x0, x1)), r = ClampInt(std::max(x0, x1));
  int t = ClampInt(std::min(y0, y1)), b = ClampInt(std::max(y0, y1));
  return {l, t, r - l, b - t};
}

// Path data kept in M0's space (path brackets and clip paths).
struct TPathData {
  // cairo path elements: a header carrying its length, followed by that many minus one points.
  std::vector<cairo_path_data_t> Data;
  bool OpenFigure = false;  // the last figure is not closed
  // End point of the open figure. AppendToBracket compares the next operation's start with it to
  // decide whether to join the figure.
  double LastX = 0, LastY = 0;
  // Sum of points appended so far. It is capped by kMaxMetafilePolyPoints and charged to the
  // budget each time the path is used as a clip.
  int64_t Points = 0;
};

// The complete device-context state. SaveDC copies the whole struct and RestoreDC copies it back,
// so every field here follows save and restore. Only PolyFill 2 means winding, so the default 1
// fills even-odd. Rop2 13 is the value under which hatch and pattern brushes are drawn. ArcDir 1
// is not kClockwise, so arcs run counterclockwise on the page.
struct TState {
  int MapMode = kMmText;
  double WinOrgX = 0, WinOrgY = 0, WinExtX = 1, WinExtY = 1;
  double VpOrgX = 0, VpOrgY = 0, VpExtX = 1, VpExtY = 1;
  cairo_matrix_t World;
  uint32_t BkMode = kOpaque, BkColor = 0xFFFFFF, TextColor = 0, TextAlign = 0;
  uint32_t PolyFill = 1, Rop2 = 13, ArcDir = 1;
  double MiterLimit = 10, BrushOrgX = 0, BrushOrgY = 0, CharExtra = 0;
  // The constructor fills all three, and SelectObject only ever replaces them with non-null
  // objects of the matching kind. TextOut and the pen and brush helpers dereference them
  // unchecked.
  TMfObjectRef Pen, Brush, Font;
  TMfPoint Cur;
  // The region holds whole pixels of M0's space. The clip paths are intersected with it, one after
  // another, each time the clip is applied.
  TRegion Clip;  // none: not clipped
  std::vector<std::shared_ptr<const TPathData>> ClipPaths;
  TState() { Cairo().cairo_matrix_init_identity(&World); }
};

// Builds a fresh object for a stock index. Indexes 9 and 15, and any other unlisted one, become
// okOther objects, which SelectObject ignores.
TMfObjectRef MakeStock(uint32_t i) {
  auto o = std::make_shared<TMfObject>();
  switch (i) {
    case 0:     // WHITE_BRUSH
    case 1:     // LTGRAY_BRUSH
    case 2:     // GRAY_BRUSH
    case 3:     // DKGRAY_BRUSH
    case 4:     // BLACK_BRUSH
    case 18: {  // DC_BRUSH (white by default)
      // The table is indexed by the stock number 0..4. DC_BRUSH (18) is handled separately because
      // it would run past the table.
      static const uint32_t kGrey[5] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
      o->Kind = TMfObject::okBrush;
      o->Color = i == 18 ? 0xFFFFFF : kGrey[i];
      break;
    }
    case 5:  // NULL_BRUSH
      o->Kind = TMfObject::okBrush;
      // Brush style 1 is the one BrushSource and PatternPixel treat as the null brush.
      o->BrushStyle = 1;
      break;
    case 6:   // WHITE_PEN
    case 7:   // BLACK_PEN
    case 19:  // DC_PEN (black by default)
      o->Kind = TMfObject::okPen;
      o->Color = i == 6 ? 0xFFFFFF : 0;
      // Cosmetic, so PenWidthUser draws them one pixel wide at any scale.
      o->PenCosmetic = true;
      break;
    case 8:  // NULL_PEN
      o->Kind = TMfObject::okPen;
      // Style 5 in the low nibble is what PenWidthUser turns into a zero width, so nothing is
      // stroked.
      o->PenStyle = 5;
      break;
    case 10:  // OEM_FIXED_FONT
    case 11:  // ANSI_FIXED_FONT
    case 16:  // SYSTEM_FIXED_FONT
      o->Kind = TMfObject::okFont;
      o->FontFace = "monospace";
      // 16 logical units. TextOut multiplies this by the page's y scale and treats a positive
      // height as the cell height.
      o->FontHeight = 16;
      break;
    case 12:  // ANSI_VAR_FONT
    case 13:  // SYSTEM_FONT
    case 14:  // DEVICE_DEFAULT_FONT
    case 17:  // DEFAULT_GUI_FONT
      o->Kind = TMfObject::okFont;
      o->FontFace = "sans-serif";
      o->FontHeight = 16;
      // Only SYSTEM_FONT is 700, which TextOut's weight test (600 or more) turns into bold.
      o->FontWeight = i == 13 ? 700 : 400;
      break;
    default:  // DEFAULT_PALETTE and unknown indexes
      o->Kind = TMfObject::okOther;
      break;
  }
  return o;
}

}  // namespace

// Pairs a high surrogate with a following low surrogate into one code point. For example D83D DE00
// gives 0x10000 + (0x3D << 10) + 0x200, which is 0x1F600.
std::string MfUtf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    // cairo refuses text with noncharacters, and a refused call breaks the whole context.
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) c = 0xFFFD;
    if (c == 0) continue;  // cairo's text ends at a NUL
    // Standard UTF-8 with one to four bytes chosen by size. For example 0xE9 becomes 0xC3 0xA9,
    // and a combined pair always takes the four-byte branch.
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {

// Bit k of a ternary raster code is the result for pattern bit k&4, source bit k&2 and destination
// bit k&1. The loop applies this to all 24 colour bits at once. SRCCOPY 0xCC sets bits 2, 3, 6 and
// 7, exactly those with k&2, so the result is s. The mask removes the high bits that the
// complements set.
uint32_t EvalRop3(uint32_t code, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int k = 0; k < 8; ++k)
    if ((code >> k) & 1) r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
  // Only the colour bits are returned; ManualRopImpl sets the alpha byte itself.
  return r & 0xFFFFFF;
}
bool RopUsesSource(uint32_t code) {
  // Compares the result bits for source 1 (bits 2, 3, 6, 7, shifted down) with those for source 0.
  // For 0xF0 both give 0x30, so no source is needed. For 0xCC they give 0x33 and 0x00, so the
  // source is used.
  return ((code >> 2) & 0x33) != (code & 0x33);
}
bool RopUsesPattern(uint32_t code) {
  // Compares the high nibble (pattern 1) with the low nibble (pattern 0). DSTINVERT 0x55 gives 5
  // and 5, so it does not use the pattern.
  return ((code >> 4) & 0x0F) != (code & 0x0F);
}

// Owns image surfaces made for hatches, pattern brushes and bitmaps; they are destroyed when the
// handle leaves scope.
struct TSurfaceDeleter {
  void operator()(cairo_surface_t* s) const { Cairo().cairo_surface_destroy(s); }
};
using TSurface = std::unique_ptr<cairo_surface_t, TSurfaceDeleter>;

// Keeps the current state in s_ and the SaveDC stack in saved_. An open path bracket collects into
// path_ while inPath_ is set. Every operation either appends its outline to the bracket or draws
// it through Begin or BeginDevice and then Restore, and charges the shared budget.
class TPlayer final : public TMfPlayer {
 public:
  TPlayer(cairo_t* cr, const cairo_matrix_t& deviceToTarget, double devPerMmX, double devPerMmY,
          TMfBudget& budget)
      : cr_(cr), d_(deviceToTarget), devPerMmX_(devPerMmX), devPerMmY_(devPerMmY), budget_(budget) {
    // M0 is read once here. Every operation returns the context to this matrix, so the caller must
    // set its matrix before creating the player.
    Cairo().cairo_get_matrix(cr_, &m0_);
    // Reference-device coordinates through deviceToTarget and then M0, in one step.
    dm0_ = Multiply(d_, m0_);
    // Start state: black cosmetic pen (7), white brush (0) and the bold sans-serif system font
    // (13).
    s_.Pen = Stock(7);
    s_.Brush = Stock(0);
    s_.Font = Stock(13);
  }

  bool Alive() const override {
    // Records and draw area must stay above zero, while decoded pixels may reach zero. A cairo
    // error state also ends playback, since the context would draw nothing more.
    return budget_.Records > 0 && budget_.DrawArea > 0 && budget_.DecodedPixels >= 0 &&
           Cairo().cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
  }

  // After locking, SetViewportOrg, SetViewportExt and OffsetViewportOrg return at once, and
  // SetMapMode restores these values. The mode starts as anisotropic, so window extents map onto
  // the locked viewport.
  void LockViewport(double orgX, double orgY, double extX, double extY) override {
    lockVp_ = true;
    lockOrgX_ = orgX;
    lockOrgY_ = orgY;
    lockExtX_ = extX;
    lockExtY_ = extY;
    s_.VpOrgX = orgX;
    s_.VpOrgY = orgY;
    s_.VpExtX = extX;
    s_.VpExtY = extY;
    s_.MapMode = kMmAnisotropic;
  }

  // ---- Mapping ----
  void SetMapMode(int mode) override {
    // Modes outside 1..8 leave the state unchanged.
    if (mode < kMmText || mode > kMmAnisotropic) return;
    // Entering isotropic or anisotropic from a fixed mode keeps the picture's scale. With LOMETRIC
    // and 4 device pixels per millimetre, the window extent becomes (1, 1) and the viewport extent
    // (0.4, -0.4), which is the same mapping as before.
    if (mode >= kMmIsotropic && s_.MapMode < kMmIsotropic && !lockVp_) {
      // Leaving a fixed mode keeps its scale as the extents.
      double sx, sy;
      FixedScale(s_.MapMode, sx, sy);
      s_.WinExtX = 1;
      s_.WinExtY = 1;
      s_.VpExtX = sx;
      s_.VpExtY = sy;
    }
    s_.MapMode = mode;
    if (lockVp_) {
      s_.VpOrgX = lockOrgX_;
      s_.VpOrgY = lockOrgY_;
      s_.VpExtX = lockExtX_;
      s_.VpExtY = lockExtY_;
    }
  }
  void SetWindowOrg(double x, double y) override {
    s_.WinOrgX = x;
    s_.WinOrgY = y;
  }
  void SetWindowExt(double x, double y) override {
    // Extents only matter in the two scalable modes. Zero is refused because Logical divides by
    // the window extent.
    if (s_.MapMode < kMmIsotropic || x == 0 || y == 0) return;
    s_.WinExtX = x;
    s_.WinExtY = y;
  }
  void SetViewportOrg(double x, double y) override {
    if (lockVp_) return;
    s_.VpOrgX = x;
    s_.VpOrgY = y;
  }
  void SetViewportExt(double x, double y) override {
    // Zero viewport extents would give a singular mapping that Usable rejects for every later
    // operation, so they are ignored as well.
    if (lockVp_ || s_.MapMode < kMmIsotropic || x == 0 || y == 0) return;
    s_.VpExtX = x;
    s_.VpExtY = y;
  }
  void OffsetWindowOrg(double dx, double dy) override {
    s_.WinOrgX += dx;
    s_.WinOrgY += dy;
  }
  void OffsetViewportOrg(double dx, double dy) override {
    if (lockVp_) return;
    s_.VpOrgX += dx;
    s_.VpOrgY += dy;
  }
  void ScaleWindowExt(double xNum, double xDen, double yNum, double yDen) override {
    if (xDen == 0 || yDen == 0) return;
    // Goes through SetWindowExt, so the mode and zero checks hold here too. Extent 100 scaled by
    // 1/2 gives 50.
    SetWindowExt(s_.WinExtX * xNum / xDen, s_.WinExtY * yNum / yDen);
  }
  void ScaleViewportExt(double xNum, double xDen, double yNum, double yDen) override {
    if (xDen == 0 || yDen == 0) return;
    SetViewportExt(s_.VpExtX * xNum / xDen, s_.VpExtY * yNum / yDen);
  }
  void SetWorldTransform(const cairo_matrix_t& m) override {
    // A non-finite matrix is ignored and the old transform kept. A singular one is stored, and
    // then Logical fails and drawing stops until it changes.
    if (Finite(m)) s_.World = m;
  }
  void ModifyWorldTransform(const cairo_matrix_t& m, uint32_t mode) override {
    if (!Finite(m)) return;
    switch (mode) {
      // Mode 1 resets to identity. The matrix is not used, but it must still be finite.
      case 1:
        Cairo().cairo_matrix_init_identity(&s_.World);
        break;
      case 2:  // left multiply: the new transform applies first
        s_.World = Multiply(m, s_.World);
        break;
      case 3:
        // Mode 3 applies the old transform first and the new one after it.
        s_.World = Multiply(s_.World, m);
        break;
      case 4:
        s_.World = m;
        break;
    }
  }
  void SaveDC() override {
    // Saves past kMaxMetafileSaveDepth are only counted, so level numbers given to RestoreDC still
    // match the ones the metafile expects.
    if (saved_.size() >= size_t(kMaxMetafileSaveDepth)) {
      ++lostSaves_;
      return;
    }
    saved_.push_back(s_);
  }
  void RestoreDC(int n) override {
    // Negative: relative to the current level; positive: the level of that SaveDC.
    int64_t depth = int64_t(saved_.size()) + lostSaves_;
    // A positive n counts levels from the bottom: with depth 3, n = 3 pops one level and n = 1
    // pops three. A negative n pops that many from the top. Zero, or a target beyond the depth,
    // does nothing.
    int64_t pops = n < 0 ? -int64_t(n) : depth - int64_t(n) + 1;
    if (n == 0 || pops <= 0 || pops > depth) return;
    // Levels past the depth cap were never kept; restoring one of them changes nothing.
    int64_t lost = std::min(pops, lostSaves_);
    lostSaves_ -= lost;
    pops -= lost;
    if (pops == 0) return;
    while (pops > 1) {
      saved_.pop_back();
      --pops;
    }
    s_ = saved_.back();
    saved_.pop_back();
  }

  // ---- Attributes ----
  void SetBkMode(uint32_t mode) override { s_.BkMode = mode; }
  void SetBkColor(uint32_t color) override { s_.BkColor = color; }
  void SetTextColor(uint32_t color) override { s_.TextColor = color; }
  uint32_t TextColor() const override { return s_.TextColor; }
  uint32_t BkColor() const override { return s_.BkColor; }
  void SetTextAlign(uint32_t align) override { s_.TextAlign = align; }
  void SetPolyFillMode(uint32_t mode) override { s_.PolyFill = mode; }
  void SetRop2(uint32_t rop) override { s_.Rop2 = rop; }
  void SetArcDirection(uint32_t dir) override { s_.ArcDir = dir; }
  void SetMiterLimit(double limit) override {
    // Limits outside 1..1000 (and NaN) keep the previous limit.
    if (limit >= 1 && limit < 1000) s_.MiterLimit = limit;
  }
  void SetBrushOrg(double x, double y) override {
    s_.BrushOrgX = x;
    s_.BrushOrgY = y;
  }
  void SetTextCharExtra(double extra) override { s_.CharExtra = extra; }
  void SelectObject(const TMfObjectRef& obj) override {
    // A null object changes nothing, so s_ keeps its non-null pen, brush and font.
    if (!obj) return;
    switch (obj->Kind) {
      case TMfObject::okPen:
        s_.Pen = obj;
        break;
      case TMfObject::okBrush:
        s_.Brush = obj;
        break;
      case TMfObject::okFont:
        s_.Font = obj;
        break;
      case TMfObject::okRegion: {
        // A selected region becomes the clip region; its rectangles are logical here.
        cairo_matrix_t l;
        // With an unusable mapping the selection is ignored and the old clip stays.
        if (!Logical(l)) return;
        TRegion rg = MakeRegion(Cairo().cairo_region_create());
        for (const TMfRect& r : obj->Rects) {
          // Only the two opposite corners are mapped. Each rectangle becomes the pixel box spanned
          // by their images, rounded by RectInt.
          TMfPoint a = Apply(l, r.left, r.top), b = Apply(l, r.right, r.bottom);
          cairo_rectangle_int_t ri = RectInt(a.x, a.y, b.x, b.y);
          Cairo().cairo_region_union_rectangle(rg.get(), &ri);
        }
        SetClip(rg);
        // A selected region replaces the whole clip, including clip paths taken from brackets.
        s_.ClipPaths.clear();
        break;
      }
      case TMfObject::okOther:
        break;
    }
  }
  // Stock drops the top bit of the index and caches one object per index.
  void SelectStock(uint32_t i) override { SelectObject(Stock(i)); }

  // ---- Lines and shapes ----
  void MoveTo(double x, double y) override { s_.Cur = {x, y}; }
  // The segment starts at the current position in logical units, which is the matrix Begin sets.
  // Inside a bracket, End joins it to the open figure.
  void LineTo(double x, double y) override {
    if (Begin()) {
      Cairo().cairo_move_to(cr_, s_.Cur.x, s_.Cur.y);
      Cairo().cairo_line_to(cr_, x, y);
      End(false, true, true);
    }
    // The current position moves even when drawing is skipped, so later relative operations stay
    // in step.
    s_.Cur = {x, y};
  }
  void Polyline(const std::vector<TMfPoint>& pts, bool fromCurrent) override {
    if (pts.empty()) return;
    if (Begin()) {
      size_t i = 0;
      if (fromCurrent)
        Cairo().cairo_move_to(cr_, s_.Cur.x, s_.Cur.y);
      else
        Cairo().cairo_move_to(cr_, pts[i].x, pts[i].y), ++i;
      for (; i < pts.size(); ++i) Cairo().cairo_line_to(cr_, pts[i].x, pts[i].y);
      End(false, true, true);
    }
    // Only the PolylineTo form moves the current position, to the last point.
    if (fromCurrent) s_.Cur = pts.back();
  }
  void PolyBezier(const std::vector<TMfPoint>& pts, bool fromCurrent) override {
    if (pts.empty()) return;
    if (Begin()) {
      size_t i = 0;
      if (fromCurrent)
        Cairo().cairo_move_to(cr_, s_.Cur.x, s_.Cur.y);
      else
        Cairo().cairo_move_to(cr_, pts[i].x, pts[i].y), ++i;
      // Curves take three points each, and one or two points left over are ignored.
      for (; i + 2 < pts.size(); i += 3)
        Cairo().cairo_curve_to(cr_, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x,
                               pts[i + 2].y);
      End(false, true, true);
    }
    // The current position moves to the end of the last whole curve.
    if (fromCurrent && pts.size() >= 3) s_.Cur = pts[pts.size() / 3 * 3 - 1];
  }
  void PolyPolygon(const std::vector<TMfPoint>& pts, const std::vector<uint32_t>& counts,
                   bool closed) override {
    if (!Begin()) return;
    size_t p = 0;
    for (uint32_t n : counts) {
      // A count larger than the points left ends the polygon list; the subtraction is never
      // negative because p never passes the size. Earlier polygons are still drawn, and a zero
      // count draws nothing.
      if (n > pts.size() - p) break;
      if (n >= 1) {
        Cairo().cairo_move_to(cr_, pts[p].x, pts[p].y);
        for (uint32_t i = 1; i < n; ++i) Cairo().cairo_line_to(cr_, pts[p + i].x, pts[p + i].y);
        if (closed) Cairo().cairo_close_path(cr_);
      }
      p += n;
    }
    // Closed polygons are filled and outlined. Open polylines (closed false) are only stroked.
    End(closed, true, false);
  }
  void PolyDraw(const std::vector<TMfPoint>& pts, const std::vector<uint8_t>& types) override {
    if (!Begin()) return;
    // The path starts at the current position, so the first line or curve segment leaves from
    // there.
    Cairo().cairo_move_to(cr_, s_.Cur.x, s_.Cur.y);
    for (size_t i = 0; i < pts.size() && i < types.size(); ++i) {
      // Bits 1 and 2 give the point type: both set for a move, 0x02 for a line and 0x04 for a
      // curve. Bit 0 closes the figure after the point.
      uint8_t t = types[i] & 0x06;
      if (t == 0x06) {
        Cairo().cairo_move_to(cr_, pts[i].x, pts[i].y);
      } else if (t == 0x02) {
        Cairo().cairo_line_to(cr_, pts[i].x, pts[i].y);
      } else if (t == 0x04 && i + 2 < pts.size()) {
        Cairo().cairo_curve_to(cr_, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x,
                               pts[i + 2].y);
        // Skips the two control points consumed by the curve, so the close bit is read from the
        // curve's end point.
        i += 2;
      }
      if (i < types.size() && (types[i] & 1)) Cairo().cairo_close_path(cr_);
      // The current position follows the last point used, drawn or not.
      s_.Cur = pts[std::min(i, pts.size() - 1)];
    }
    End(false, true, true);
  }
  void Rectangle(const TMfRect& r) override {
    cairo_matrix_t l;
    if (!Logical(l)) return;
    // Inside a bracket, or when the mapping rotates or skews, the rectangle becomes a plain
    // logical path with no pixel snapping.
    if (inPath_ || !AxisAligned(l)) {
      if (!Begin()) return;
      Cairo().cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
      Cairo().cairo_close_path(cr_);
      End(true, true, false);
      return;
    }
    // Whole pixels: the fill covers the rectangle without its right and bottom edges, a
    // thin pen runs along the inside of the rectangle.
    TMfPoint a = Apply(l, r.left, r.top), b = Apply(l, r.right, r.bottom);
    // Corners round to whole pixels. Logical (0, 0)-(10, 5) at scale 1.5 maps to (0, 0)-(15, 7.5)
    // and then to 0..15 by 0..8, so the fill covers columns 0..14 and rows 0..7.
    double x0 = std::round(std::min(a.x, b.x)), x1 = std::round(std::max(a.x, b.x));
    double y0 = std::round(std::min(a.y, b.y)), y1 = std::round(std::max(a.y, b.y));
    // A rectangle that rounds to no width or height draws nothing, not even its pen.
    if (x1 <= x0 || y1 <= y0) return;
    if (!BeginDevice()) return;
    Cairo().cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
    if (BrushSource()) FillCurrent(false);
    double w = PenWidthUser();
    if (w > 0) {
      Cairo().cairo_new_path(cr_);
      // A thin pen is set half a pixel inside, so its centre lies on the outermost pixels. For x0
      // = 0 and x1 = 15, the lines run at 0.5 and 14.5, covering columns 0 and 14.
      if (w <= 1.0)
        Cairo().cairo_rectangle(cr_, x0 + 0.5, y0 + 0.5, x1 - x0 - 1, y1 - y0 - 1);
      else
        Cairo().cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
      StrokeCurrent();
    }
    Restore();
  }
  void RoundRect(const TMfRect& r, double w, double h) override {
    // The corner ellipse is w by h, so each radius is half of it, capped at half the rectangle. A
    // zero or NaN radius falls back to a square-cornered Rectangle.
    double rx = std::min(std::fabs(w) / 2, std::fabs(r.right - r.left) / 2);
    double ry = std::min(std::fabs(h) / 2, std::fabs(r.bottom - r.top) / 2);
    if (rx <= 0 || ry <= 0) {
      Rectangle(r);
      return;
    }
    if (!ArcFits(rx, ry) || !Begin()) return;
    double l = std::min(r.left, r.right), t = std::min(r.top, r.bottom);
    double rr = std::max(r.left, r.right), b = std::max(r.top, r.bottom);
    Cairo().cairo_new_sub_path(cr_);
    // Four quarter arcs, clockwise on a y-down page from the top-right corner. cairo joins them
    // with the straight edges between.
    EllipseArc(rr - rx, t + ry, rx, ry, -kPi / 2, 0, false);
    EllipseArc(rr - rx, b - ry, rx, ry, 0, kPi / 2, false);
    EllipseArc(l + rx, b - ry, rx, ry, kPi / 2, kPi, false);
    EllipseArc(l + rx, t + ry, rx, ry, kPi, 3 * kPi / 2, false);
    Cairo().cairo_close_path(cr_);
    End(true, true, false);
  }
  void Ellipse(const TMfRect& r) override {
    double rx = std::fabs(r.right - r.left) / 2, ry = std::fabs(r.bottom - r.top) / 2;
    // A rectangle with no width or height, or an ellipse too large once mapped, draws nothing.
    if (rx <= 0 || ry <= 0 || !ArcFits(rx, ry) || !Begin()) return;
    Cairo().cairo_new_sub_path(cr_);
    EllipseArc((r.left + r.right) / 2, (r.top + r.bottom) / 2, rx, ry, 0, 2 * kPi, false);
    Cairo().cairo_close_path(cr_);
    End(true, true, false);
  }
  void ArcShape(int kind, const TMfRect& r, TMfPoint start, TMfPoint end) override {
    double cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    double rx = std::fabs(r.right - r.left) / 2, ry = std::fabs(r.bottom - r.top) / 2;
    if (rx <= 0 || ry <= 0 || !ArcFits(rx, ry)) return;
    cairo_matrix_t l;
    if (!Logical(l)) return;
    // Angles are taken from the centre in radius-scaled space, so the start and end points only
    // give directions and need not lie on the ellipse. For a rect 0,0,20,10, the start (20, 5)
    // gives 0 and the end (10, 0) gives -pi/2.
    double a1 = std::atan2((start.y - cy) / ry, (start.x - cx) / rx);
    double a2 = std::atan2((end.y - cy) / ry, (end.x - cx) / rx);
    // Arcs run counterclockwise as seen on the page unless the direction says otherwise;
    // a mapping that flips an axis turns the logical direction round.
    bool flipped = (l.xx * l.yy - l.xy * l.yx) < 0;
    // Negative selects cairo_arc_negative, whose decreasing angles run counterclockwise on a
    // y-down page. Either a clockwise direction or an axis-flipping mapping inverts it.
    bool negative = (s_.ArcDir != kClockwise) != flipped;
    if (negative) {
      // The end angle moves by a turn so it lies on the chosen side of the start. With a1 = 0 and
      // a2 = -pi/2, a positive arc becomes 0 to 3*pi/2, while a negative arc keeps -pi/2.
      if (a2 >= a1) a2 -= 2 * kPi;
    } else if (a2 <= a1) {
      a2 += 2 * kPi;
    }
    // The point on the ellipse at the end angle, which an arc-to leaves as the current position.
    TMfPoint arcEnd{cx + rx * std::cos(a2), cy + ry * std::sin(a2)};
    if (Begin()) {
      // An arc-to starts from the current position, so a line joins it to the arc. Other kinds
      // begin a separate sub-path.
      if (kind == 3)
        Cairo().cairo_move_to(cr_, s_.Cur.x, s_.Cur.y);
      else
        Cairo().cairo_new_sub_path(cr_);
      EllipseArc(cx, cy, rx, ry, a1, a2, negative);
      if (kind == 2) Cairo().cairo_line_to(cr_, cx, cy);
      if (kind == 1 || kind == 2) Cairo().cairo_close_path(cr_);
      // Chords and pies are filled. Only the arc-to continues the open figure of a bracket.
      End(kind == 1 || kind == 2, true, kind == 3);
    }
    if (kind == 3) s_.Cur = arcEnd;
  }
  void AngleArc(TMfPoint c, double radius, double startDeg, double sweepDeg) override {
    // The negated test also refuses a NaN radius.
    if (!(radius > 0) || !std::isfinite(startDeg) || !std::isfinite(sweepDeg) ||
        !ArcFits(radius, radius))
      return;
    // Ten turns either way bound the arc's length and the work of building it.
    sweepDeg = std::clamp(sweepDeg, -3600.0, 3600.0);
    // Angles count counterclockwise with the y axis pointing up on the page.
    double a1 = -startDeg * kPi / 180, a2 = -(startDeg + sweepDeg) * kPi / 180;
    if (Begin()) {
      Cairo().cairo_move_to(cr_, s_.Cur.x, s_.Cur.y);
      EllipseArc(c.x, c.y, radius, radius, a1, a2, sweepDeg > 0);
      End(false, true, true);
    }
    s_.Cur = {c.x + radius * std::cos(a2), c.y + radius * std::sin(a2)};
  }
  void SetPixel(double x, double y, uint32_t color) override {
    cairo_matrix_t l;
    if (!Logical(l)) return;
    TMfPoint p = Apply(l, x, y);
    // A pixel covers at least one M0 pixel, or the device-to-M0 scale when it is larger.
    double sx = std::max(1.0, std::fabs(dm0_.xx)), sy = std::max(1.0, std::fabs(dm0_.yy));
    double x0 = std::floor(p.x), y0 = std::floor(p.y);
    // The logical point is mapped before this check, but inside a bracket a pixel adds nothing to
    // the path.
    if (inPath_ || !BeginDevice()) return;
    Cairo().cairo_rectangle(cr_, x0, y0, std::round(sx), std::round(sy));
    SetSourceColor(cr_, color);
    FillCurrent(false);
    Restore();
  }

  // ---- Paths ----
  void BeginPath() override {
    // Starting a bracket discards any bracket that was not yet used.
    path_ = TPathData();
    inPath_ = true;
  }
  // The path stays kept for FillPath or SelectClipPath, which use it and then clear it.
  void EndPath() override { inPath_ = false; }
  void CloseFigure() override {
    // With nothing collected there is no figure to close.
    if (!inPath_ || path_.Data.empty()) return;
    cairo_path_data_t h;
    // cairo's close element has only a header, hence length 1.
    h.header.type = CAIRO_PATH_CLOSE_PATH;
    h.header.length = 1;
    path_.Data.push_back(h);
    path_.OpenFigure = false;
  }
  void AbortPath() override {
    inPath_ = false;
    path_ = TPathData();
  }
  void FillPath(bool fill, bool stroke) override {
    inPath_ = false;
    // An empty bracket draws nothing. The path is in M0's space, so it is drawn with BeginDevice
    // and not with the logical matrix.
    if (path_.Data.empty() || !BeginDevice()) return;
    AppendPath(path_);
    bool filled = fill && BrushSource();
    // The fill keeps the path, so the stroke below outlines the same figure.
    if (filled) FillCurrent(true);
    if (stroke) {
      if (!filled) {
        Cairo().cairo_new_path(cr_);
        AppendPath(path_);
      }
      StrokeCurrent();
    }
    Restore();
    // A bracket is used once; a second FillPath with no new bracket draws nothing.
    path_ = TPathData();
  }
  void SelectClipPath(uint32_t mode) override {
    inPath_ = false;
    // The bracket moves into shared storage, so saved states that hold it keep it as it is.
    auto p = std::make_shared<TPathData>(std::move(path_));
    path_ = TPathData();
    // COPY makes this path the only clip, dropping the rectangle region. AND adds it until
    // kMaxMetafileClipPaths is reached. XOR, DIFF, and AND past the cap leave the clip unchanged.
    if (mode == kRgnCopy) {
      s_.Clip.reset();
      s_.ClipPaths.clear();
      s_.ClipPaths.push_back(p);
    } else if (mode == kRgnAnd && s_.ClipPaths.size() < kMaxMetafileClipPaths) {
      s_.ClipPaths.push_back(p);
    } else if (mode == kRgnOr) {
      // A union with a path cannot be kept as rectangles; clipping less draws too much
      // rather than losing parts of the picture.
      s_.Clip.reset();
      s_.ClipPaths.clear();
    }
  }

  // ---- Clipping ----
  void IntersectClipRect(const TMfRect& r) override {
    cairo_matrix_t l;
    if (!Logical(l)) return;
    TMfPoint a = Apply(l, r.left, r.top), b = Apply(l, r.right, r.bottom);
    cairo_rectangle_int_t ri = RectInt(a.x, a.y, b.x, b.y);
    // With no clip yet, the start is the rectangle itself, and intersecting it again changes
    // nothing.
    TRegion rg = MakeRegion(s_.Clip ? Cairo().cairo_region_copy(s_.Clip.get())
                                    : Cairo().cairo_region_create_rectangle(&ri));
    Cairo().cairo_region_intersect_rectangle(rg.get(), &ri);
    SetClip(rg);
  }
  void ExcludeClipRect(const TMfRect& r) override {
    cairo_matrix_t l;
    if (!Logical(l)) return;
    TMfPoint a = Apply(l, r.left, r.top), b = Apply(l, r.right, r.bottom);
    cairo_rectangle_int_t ri = RectInt(a.x, a.y, b.x, b.y);
    // Excluding from an unclipped context needs something finite to cut from, so the universe
    // square stands in for everything.
    TRegion rg = s_.Clip ? MakeRegion(Cairo().cairo_region_copy(s_.Clip.get())) : UniverseRegion();
    Cairo().cairo_region_subtract_rectangle(rg.get(), &ri);
    SetClip(rg);
  }
  void SelectClipRects(const std::vector<TMfRect>& deviceRects, uint32_t mode) override {
    // COPY with no rectangles returns to the unclipped state.
    if (deviceRects.empty() && mode == kRgnCopy) {
      s_.Clip.reset();
      s_.ClipPaths.clear();
      return;
    }
    TRegion add = MakeRegion(Cairo().cairo_region_create());
    for (const TMfRect& r : deviceRects) {
      // These rectangles are in reference-device units, so only the device-to-M0 mapping applies.
      // The world transform and page mapping are left out.
      TMfPoint a = Apply(dm0_, r.left, r.top), b = Apply(dm0_, r.right, r.bottom);
      cairo_rectangle_int_t ri = RectInt(a.x, a.y, b.x, b.y);
      Cairo().cairo_region_union_rectangle(add.get(), &ri);
    }
    // AND with no clip is just the new rectangles. Only COPY also drops clip paths; AND keeps
    // them.
    if (mode == kRgnCopy || (!s_.Clip && mode == kRgnAnd)) {
      SetClip(add);
      if (mode == kRgnCopy) s_.ClipPaths.clear();
      return;
    }
    TRegion rg = s_.Clip ? MakeRegion(Cairo().cairo_region_copy(s_.Clip.get())) : UniverseRegion();
    switch (mode) {
      case kRgnAnd:
        Cairo().cairo_region_intersect(rg.get(), add.get());
        break;
      case kRgnOr:
        Cairo().cairo_region_union(rg.get(), add.get());
        break;
      case kRgnXor:
        Cairo().cairo_region_xor(rg.get(), add.get());
        break;
      case kRgnDiff:
        Cairo().cairo_region_subtract(rg.get(), add.get());
        break;
      // Unknown modes leave the clip as it was.
      default:
        return;
    }
    SetClip(rg);
  }
  void OffsetClip(double dx, double dy) override {
    if (!s_.Clip) return;
    cairo_matrix_t l;
    if (!Logical(l)) return;
    // The offset is mapped as a vector, the image of (dx, dy) minus the image of the origin, then
    // rounded. At a scale of 2, dx = 3 moves the region 6 pixels.
    TMfPoint a = Apply(l, 0, 0), b = Apply(l, dx, dy);
    TRegion rg = MakeRegion(Cairo().cairo_region_copy(s_.Clip.get()));
    Cairo().cairo_region_translate(rg.get(), ClampInt(b.x - a.x), ClampInt(b.y - a.y));
    SetClip(rg);
  }

  // ---- Regions and pattern blits ----
  void FillRects(const std::vector<TMfRect>& rects, const TMfObjectRef& brush) override {
    // The given brush is used only for these rectangles; the selected one is put back afterwards.
    TMfObjectRef keep = s_.Brush;
    if (brush) s_.Brush = brush;
    for (const TMfRect& r : rects) FillRectSnapped(r);
    s_.Brush = keep;
  }
  void FrameRects(const std::vector<TMfRect>& rects, const TMfObjectRef& brush, double w,
                  double h) override {
    TMfObjectRef keep = s_.Brush;
    if (brush) s_.Brush = brush;
    w = std::fabs(w);
    h = std::fabs(h);
    for (const TMfRect& r : rects) {
      // Four bands drawn inside the rectangle, each w or h thick, with overlapping corners. With r
      // = 0,0,10,10 and w = h = 1, the top band covers y 0..1 and the bottom band 9..10.
      FillRectSnapped({r.left, r.top, r.right, r.top + h});
      FillRectSnapped({r.left, r.bottom - h, r.right, r.bottom});
      FillRectSnapped({r.left, r.top, r.left + w, r.bottom});
      FillRectSnapped({r.right - w, r.top, r.right, r.bottom});
    }
    s_.Brush = keep;
  }
  void InvertRects(const std::vector<TMfRect>& rects) override {
    // 0x00550009 carries raster code 0x55 (DSTINVERT) in bits 16..23, the part PatBlt reads.
    for (const TMfRect& r : rects) PatBlt(r, 0x00550009);
  }
  void PatBlt(const TMfRect& r, uint32_t rop) override {
    // Only the raster code in bits 16..23 is read; the low word is ignored.
    uint32_t code = (rop >> 16) & 0xFF;
    if (code == kPatCopy) {
      FillRectSnapped(r);
      return;
    }
    int x0, y0, x1, y1;
    // Rotated mappings and empty rectangles draw nothing here.
    if (!DeviceRect(r.left, r.top, r.right, r.bottom, x0, y0, x1, y1)) return;
    uint32_t pat = PatternPixel();
    // The exact per-pixel path runs with the source fixed at 0. It declines, returning false, when
    // the target cannot be written pixel by pixel, and cairo is used below.
    if (ManualRop(x0, y0, x1, y1, code, nullptr, pat)) return;
    if (!BeginDevice()) return;
    Cairo().cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
    if (code == kBlackness || code == kWhiteness) {
      // BLACKNESS 0x00 paints black and WHITENESS 0xFF paints white.
      Cairo().cairo_set_source_rgb(cr_, code ? 1 : 0, code ? 1 : 0, code ? 1 : 0);
    } else if (code == 0x55 || code == 0x5A) {  // DSTINVERT, PATINVERT
      // DIFFERENCE with white inverts each channel. With the brush, it mixes the brush colour in
      // as the exclusive-or does for black and white. A null brush leaves the destination as it is
      // (difference with black).
      Cairo().cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
      if (code == 0x55)
        Cairo().cairo_set_source_rgb(cr_, 1, 1, 1);
      else if (!BrushSource())
        Cairo().cairo_set_source_rgb(cr_, 0, 0, 0);
    } else if (!RopUsesPattern(code) || !BrushSource()) {
      Restore();
      return;
    }
    FillCurrent(false);
    Restore();
  }

  // ---- Text ----
  uint8_t FontCharSet() const override { return s_.Font ? s_.Font->FontCharSet : 0; }
  void TextOut(TMfPoint ref, const std::u16string& text, const std::vector<double>& dx,
               uint32_t options, const TMfRect* rect) override {
    cairo_matrix_t l;
    if (!Logical(l)) return;
    // The opaque rectangle is filled in the background colour before the text, and is filled even
    // when the text is empty.
    if ((options & kEtoOpaque) && rect && !inPath_ && BeginDevice()) {
      TMfPoint a = Apply(l, rect->left, rect->top), b = Apply(l, rect->right, rect->bottom);
      Cairo().cairo_rectangle(cr_, std::round(std::min(a.x, b.x)), std::round(std::min(a.y, b.y)),
                              std::round(std::max(a.x, b.x)) - std::round(std::min(a.x, b.x)),
                              std::round(std::max(a.y, b.y)) - std::round(std::min(a.y, b.y)));
      SetSourceColor(cr_, s_.BkColor);
      FillCurrent(false);
      Restore();
    }
    if (text.empty()) return;
    const TMfObject& f = *s_.Font;
    bool updateCp = (s_.TextAlign & kTaUpdateCp) != 0;
    // With TA_UPDATECP, the given reference point is ignored and the text starts at the current
    // position.
    if (updateCp) ref = s_.Cur;
    TMfPoint p = Apply(l, ref.x, ref.y);
    // Sizes along the page axes, in M0's units.
    double sx = std::hypot(l.xx, l.yx), sy = std::hypot(l.xy, l.yy);
    double height = f.FontHeight;
    // A zero height stands for 16 reference-device pixels: divided by sy here and multiplied by sy
    // below, it gives px = 16 times the device's y scale into M0.
    if (height == 0) height = 16 * std::hypot(dm0_.xy, dm0_.yy) / std::max(sy, 1e-9);
    if (!BeginDevice(!inPath_ && (options & kEtoClipped) && rect ? rect : nullptr)) return;
    Cairo().cairo_select_font_face(
        cr_, f.FontFace.empty() ? "sans-serif" : f.FontFace.c_str(),
        f.FontItalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
        f.FontWeight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // A negative height is the em size directly; a positive one is corrected below.
    double px = std::fabs(height) * sy;
    cairo_font_extents_t fe;
    if (height > 0) {
      // A positive height is the cell height (ascent and descent), not the em size.
      Cairo().cairo_set_font_size(cr_, 100);
      Cairo().cairo_font_extents(cr_, &fe);
      double cell = (fe.ascent + fe.descent) / 100;
      if (cell > 0.1) px /= cell;
    }
    // NaN, near-zero and oversized sizes draw nothing, including the background box below.
    if (!(px > 0.05) || px > kMaxMetafileFontSize) {
      Restore();
      return;
    }
    Cairo().cairo_set_font_size(cr_, px);
    Cairo().cairo_font_extents(cr_, &fe);
    // Glyph runs: one per code point when advances are given, the whole text otherwise.
    std::vector<std::pair<std::string, double>> runs;
    double advance = 0;
    // Character extra spacing is logical, so it scales with the x axis.
    double extra = s_.CharExtra * sx;
    if (!dx.empty() || extra != 0) {
      for (size_t i = 0; i < text.size(); ++i) {
        // A high surrogate takes the next unit with it. The advances of both units add up, so dx
        // {10, 0} for a pair gives 10 * sx.
        size_t n = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
        std::string u = MfUtf8(text.substr(i, n));
        double a = 0;
        if (!dx.empty()) {
          // When dx is shorter than the text, the units past its end add nothing to the advance.
          for (size_t k = i; k < i + n && k < dx.size(); ++k) a += dx[k] * sx;
        } else {
          cairo_text_extents_t te;
          Cairo().cairo_text_extents(cr_, u.c_str(), &te);
          // With no dx, each code point advances by its measured width plus the extra spacing.
          a = te.x_advance + extra;
        }
        // Each run stores its offset from the start of the text, not from the previous run.
        runs.emplace_back(u, advance);
        advance += a;
        i += n - 1;
      }
    } else {
      // Without advances or spacing, the whole string is one run and cairo spaces the glyphs
      // itself.
      std::string u = MfUtf8(text);
      cairo_text_extents_t te;
      Cairo().cairo_text_extents(cr_, u.c_str(), &te);
      runs.emplace_back(u, 0);
      advance = te.x_advance;
    }
    double startX = 0;
    // TA_CENTER (6) includes the TA_RIGHT bit, so the mask is compared whole; 0 means left.
    uint32_t h = s_.TextAlign & kTaCenter;
    if (h == kTaCenter)
      startX = -advance / 2;
    else if (h == kTaRight)
      startX = -advance;
    double baseY = 0;
    // TA_BASELINE (24) includes the TA_BOTTOM bit. Top (0) lowers the baseline by the ascent,
    // bottom raises it by the descent, and baseline leaves it at 0.
    uint32_t v = s_.TextAlign & kTaBaseline;
    if (v == 0)
      baseY = fe.ascent;
    else if (v == kTaBottom)
      baseY = -fe.descent;
    Cairo().cairo_translate(cr_, p.x, p.y);
    // Escapement is in tenths of a degree counterclockwise, while cairo rotates clockwise on a
    // y-down page. 900 gives -pi/2, and the text runs upward.
    if (f.FontEscapement != 0) Cairo().cairo_rotate(cr_, -f.FontEscapement * kPi / 1800.0);
    // The background box is filled only in opaque mode, and not when ETO_OPAQUE has already filled
    // the rectangle.
    if (!inPath_ && s_.BkMode == kOpaque && !(options & kEtoOpaque)) {
      Cairo().cairo_rectangle(cr_, startX, baseY - fe.ascent, advance, fe.ascent + fe.descent);
      SetSourceColor(cr_, s_.BkColor);
      FillCurrent(false);
    }
    Cairo().cairo_new_path(cr_);
    for (const auto& run : runs) {
      Cairo().cairo_move_to(cr_, startX + run.second, baseY);
      Cairo().cairo_text_path(cr_, run.first.c_str());
    }
    if (f.FontUnderline || f.FontStrikeOut) {
      // Underline and strike-out are rectangles one fourteenth of the size thick, at least one
      // unit, added to the same path as the glyphs.
      double t = std::max(1.0, px / 14);
      if (f.FontUnderline) Cairo().cairo_rectangle(cr_, startX, baseY + t, advance, t);
      if (f.FontStrikeOut) Cairo().cairo_rectangle(cr_, startX, baseY - fe.ascent / 3, advance, t);
    }
    if (inPath_) {
      // Back to M0 so the glyph outlines are copied into the bracket in M0's space, without the
      // translation and rotation.
      Cairo().cairo_set_matrix(cr_, &m0_);
      AppendToBracket();
    } else {
      SetSourceColor(cr_, s_.TextColor);
      // Glyph outlines overlap in places, so they always fill with the winding rule, whatever the
      // polygon fill mode.
      Cairo().cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
      FillCurrent(false);
    }
    Restore();
    if (updateCp && sx > 0) {
      // The advance is converted back to logical units and applied along the sign of the x axis. A
      // mirrored x mapping therefore moves the position left.
      double back = advance / sx;
      s_.Cur.x += (l.xx < 0 ? -back : back);
    }
  }

  // ---- Bitmaps ----
  void Blt(const TMfBlt& b, const TMfImage* img) override {
    // With no bitmap, the record is a pattern-only blit on the destination rectangle.
    if (!img) {
      PatBlt({b.DestX, b.DestY, b.DestX + b.DestW, b.DestY + b.DestH}, b.Rop);
      return;
    }
    // An empty source rectangle or bitmap draws nothing.
    if (b.SrcW == 0 || b.SrcH == 0 || img->Width <= 0 || img->Height <= 0) return;
    cairo_matrix_t l;
    if (!Logical(l)) return;
    TMfPoint a = Apply(l, b.DestX, b.DestY), c;
    // SetDIBitsToDevice extents are device pixels, so only the device-to-M0 scale applies to them.
    if (b.DestInDevicePixels)
      c = {a.x + b.DestW * dm0_.xx, a.y + b.DestH * dm0_.yy};
    else
      c = Apply(l, b.DestX + b.DestW, b.DestY + b.DestH);
    uint32_t code = (b.Rop >> 16) & 0xFF;
    // Codes that ignore the source, such as PATCOPY or BLACKNESS, go to PatBlt even when a bitmap
    // is given.
    if (!b.Alpha && !b.Transparent && !RopUsesSource(code)) {
      PatBlt({b.DestX, b.DestY, b.DestX + b.DestW, b.DestY + b.DestH}, b.Rop);
      return;
    }
    // A device-pixel destination counts as aligned even under a rotating mapping.
    bool aligned = AxisAligned(l) || b.DestInDevicePixels;
    // Corners on whole pixels; source coordinates follow the destination linearly, so a
    // destination that runs backwards mirrors the bitmap.
    double x0 = aligned ? std::round(a.x) : a.x, x1 = aligned ? std::round(c.x) : c.x;
    double y0 = aligned ? std::round(a.y) : a.y, y1 = aligned ? std::round(c.y) : c.y;
    // A destination that rounds to no size draws nothing, and bitmaps are never added to a path
    // bracket.
    if (x0 == x1 || y0 == y1 || inPath_) return;
    cairo_matrix_t toSrc;  // M0 space -> source pixels
    if (aligned) {
      // Maps M0 pixels back to source pixels. Destination 10..30 with SrcX 0 and SrcW 10 gives kx
      // 0.5 and offset -5, so pixel centre 10.5 reads column 0 and 29.5 reads column 9. Swapped as
      // 30..10, kx becomes -0.5 and the columns run backwards.
      double kx = b.SrcW / (x1 - x0), ky = b.SrcH / (y1 - y0);
      Cairo().cairo_matrix_init(&toSrc, kx, 0, 0, ky, b.SrcX - x0 * kx, b.SrcY - y0 * ky);
    } else {
      // Source rectangle -> logical destination -> M0 space, inverted.
      cairo_matrix_t srcToLog;
      // Source pixels to logical destination; followed by the logical mapping and then inverted
      // below.
      Cairo().cairo_matrix_init(&srcToLog, b.DestW / b.SrcW, 0, 0, b.DestH / b.SrcH,
                                b.DestX - b.SrcX * b.DestW / b.SrcW,
                                b.DestY - b.SrcY * b.DestH / b.SrcH);
      toSrc = Multiply(srcToLog, l);
      if (!Usable(toSrc) || Cairo().cairo_matrix_invert(&toSrc) != CAIRO_STATUS_SUCCESS) return;
    }
    if (!Usable(toSrc)) return;
    // Aligned raster operations other than a copy are done exactly on the pixels when the target
    // allows it.
    if (aligned && !b.Alpha && !b.Transparent && code != kSrcCopy) {
      int ix0 = ClampInt(std::min(x0, x1)), ix1 = ClampInt(std::max(x0, x1));
      int iy0 = ClampInt(std::min(y0, y1)), iy1 = ClampInt(std::max(y0, y1));
      auto src = [&](int x, int y, uint32_t& out) {
        // Samples the source pixel under each destination pixel's centre, nearest-neighbour.
        // Destination pixels that fall outside the bitmap are skipped and keep their colour.
        double sxp = toSrc.xx * (x + 0.5) + toSrc.x0, syp = toSrc.yy * (y + 0.5) + toSrc.y0;
        double fx = std::floor(sxp), fy = std::floor(syp);
        if (fx < 0 || fy < 0 || fx >= img->Width || fy >= img->Height) return false;
        // The alpha byte is dropped; the raster operation works on colour only.
        out = img->Pixels[size_t(fy) * img->Width + size_t(fx)] & 0xFFFFFF;
        return true;
      };
      if (ManualRop(ix0, iy0, ix1, iy1, code, src, PatternPixel())) return;
    }
    // An opaque surface for plain copies; transparency and alpha give an ARGB surface.
    TSurface surf = MakeSurface(*img, b);
    if (!surf) return;
    if (!BeginDevice()) return;
    cairo_pattern_t* pat = Cairo().cairo_pattern_create_for_surface(surf.get());
    Cairo().cairo_pattern_set_matrix(pat, &toSrc);
    Cairo().cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
    Cairo().cairo_pattern_set_extend(pat, CAIRO_EXTEND_NONE);
    if (aligned) {
      // The rectangle spans the rounded corners in M0's space, in either order.
      Cairo().cairo_rectangle(cr_, std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0),
                              std::fabs(y1 - y0));
    } else {
      // The logical rectangle is added under the logical matrix, then the matrix goes back to M0.
      // The path keeps its transformed shape.
      Cairo().cairo_set_matrix(cr_, &l);
      Cairo().cairo_rectangle(cr_, b.DestX, b.DestY, b.DestW, b.DestH);
      Cairo().cairo_set_matrix(cr_, &m0_);
    }
    if (!b.Alpha && !b.Transparent) {
      switch (code) {
        // These blend operators stand in for the bitwise operations on whole channels. Any other
        // code is drawn as a plain copy.
        case 0x88:  // SRCAND: the usual mask half of a transparent bitmap
          Cairo().cairo_set_operator(cr_, CAIRO_OPERATOR_MULTIPLY);
          break;
        case 0xEE:  // SRCPAINT
          Cairo().cairo_set_operator(cr_, CAIRO_OPERATOR_LIGHTEN);
          break;
        case 0x66:  // SRCINVERT
          Cairo().cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
          break;
        default:
          break;
      }
    }
    Cairo().cairo_set_source(cr_, pat);
    // Constant alpha needs paint with alpha, so the rectangle becomes the clip. Its area is
    // charged here because FillCurrent is not used on this path.
    if (b.Alpha && b.ConstAlpha < 255) {
      Cairo().cairo_clip(cr_);
      Spend(std::fabs((x1 - x0) * (y1 - y0)));
      Cairo().cairo_paint_with_alpha(cr_, b.ConstAlpha / 255.0);
    } else {
      FillCurrent(false);
    }
    Cairo().cairo_pattern_destroy(pat);
    Restore();
  }

 private:
  TMfObjectRef Stock(uint32_t i) {
    // The top bit is dropped, so 0x80000007 selects the black pen.
    i &= 0x7FFFFFFF;
    // Indexes past 19 use slot 15, an okOther object that selecting ignores.
    if (i > 19) i = 15;
    if (!stock_[i]) stock_[i] = MakeStock(i);
    return stock_[i];
  }

  // Device pixels per logical unit of a fixed mapping mode (y grows upwards except in text).
  void FixedScale(int mode, double& sx, double& sy) const {
    double mm;  // millimetres per logical unit
    switch (mode) {
      case kMmLoMetric:
        mm = 0.1;
        break;
      case kMmHiMetric:
        mm = 0.01;
        break;
      case kMmLoEnglish:
        mm = 0.254;
        break;
      case kMmHiEnglish:
        mm = 0.0254;
        break;
      case kMmTwips:
        mm = 25.4 / 1440;
        break;
      default:
        sx = sy = 1;
        return;
    }
    sx = mm * devPerMmX_;
    sy = -mm * devPerMmY_;
  }

  // World -> page -> device -> M0 user space -> device of the surface.
  bool Logical(cairo_matrix_t& out) const {
    double sx, sy;
    if (s_.MapMode >= kMmIsotropic) {
      sx = s_.VpExtX / s_.WinExtX;
      sy = s_.VpExtY / s_.WinExtY;
      if (s_.MapMode == kMmIsotropic) {
        // Isotropic mode keeps the smaller magnitude on both axes with each axis keeping its sign.
        // Scales 2 and -1 become 1 and -1.
        double m = std::min(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
      }
    } else {
      FixedScale(s_.MapMode, sx, sy);
    }
    cairo_matrix_t page;
    Cairo().cairo_matrix_init(&page, sx, 0, 0, sy, s_.VpOrgX - s_.WinOrgX * sx,
                              s_.VpOrgY - s_.WinOrgY * sy);
    out = Multiply(Multiply(s_.World, page), dm0_);
    return Usable(out);
  }

  // Opens a drawing operation: clip applied, path cleared, matrix set to logical units.
  bool Begin() {
    cairo_matrix_t l;
    if (!Logical(l)) return false;
    Cairo().cairo_save(cr_);
    if (!inPath_) ApplyClip();
    Cairo().cairo_new_path(cr_);
    Cairo().cairo_set_matrix(cr_, &l);
    return true;
  }
  // The same with the matrix left at M0 (whole-pixel work). clipRect: logical rectangle
  // that clips the operation too (ExtTextOut with ETO_CLIPPED).
  bool BeginDevice(const TMfRect* clipRect = nullptr) {
    Cairo().cairo_save(cr_);
    ApplyClip();
    if (clipRect) {
      cairo_matrix_t l;
      if (Logical(l)) {
        Cairo().cairo_set_matrix(cr_, &l);
        Cairo().cairo_rectangle(cr_, clipRect->left, clipRect->top,
                                clipRect->right - clipRect->left, clipRect->bottom - clipRect->top);
        Cairo().cairo_set_matrix(cr_, &m0_);
        Cairo().cairo_clip(cr_);
      }
    }
    Cairo().cairo_new_path(cr_);
    Cairo().cairo_set_matrix(cr_, &m0_);
    return true;
  }
  void Restore() {
    // cairo_restore does not restore the path, so it is cleared first and no partial path leaks
    // into the next operation.
    Cairo().cairo_new_path(cr_);
    Cairo().cairo_restore(cr_);
  }
  // Closes an operation built in logical units: into the open path bracket, or filled
  // with the brush and outlined with the pen.
  void End(bool fill, bool stroke, bool continues) {
    // Back to M0 before filling, stroking or copying, so pen widths are applied and the bracket is
    // stored in M0's space.
    Cairo().cairo_set_matrix(cr_, &m0_);
    if (inPath_) {
      AppendToBracket(continues);
      Restore();
      return;
    }
    bool filled = fill && BrushSource();
    // The fill keeps the path for the stroke that follows.
    if (filled) FillCurrent(true);
    if (stroke) StrokeCurrent();
    Restore();
  }

  TRegion UniverseRegion() const {
    cairo_rectangle_int_t u{-kUniverse, -kUniverse, 2 * kUniverse, 2 * kUniverse};
    return MakeRegion(Cairo().cairo_region_create_rectangle(&u));
  }

  // A clip region of too many pieces becomes its bounding box.
  void SetClip(const TRegion& rg) {
    // A region with more rectangles than kMaxMetafileClipRects is replaced by its bounding box.
    // This clips less, not more.
    if (Cairo().cairo_region_num_rectangles(rg.get()) > kMaxMetafileClipRects) {
      cairo_rectangle_int_t box;
      Cairo().cairo_region_get_extents(rg.get(), &box);
      s_.Clip = MakeRegion(Cairo().cairo_region_create_rectangle(&box));
      return;
    }
    s_.Clip = rg;
  }

  void ApplyClip() {
    Cairo().cairo_set_matrix(cr_, &m0_);
    // Applying the clip costs work in proportion to its pieces.
    int64_t pieces = s_.Clip ? Cairo().cairo_region_num_rectangles(s_.Clip.get()) : 0;
    for (const auto& p : s_.ClipPaths) pieces += p->Points;
    // Each region rectangle and each clip-path point costs 16 units of draw area every time the
    // clip is applied.
    budget_.DrawArea -= 16 * pieces;
    if (s_.Clip) {
      Cairo().cairo_new_path(cr_);
      int n = Cairo().cairo_region_num_rectangles(s_.Clip.get());
      for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        Cairo().cairo_region_get_rectangle(s_.Clip.get(), i, &r);
        Cairo().cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
      }
      // The region's rectangles do not overlap, and the winding rule covers each fully.
      Cairo().cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
      Cairo().cairo_clip(cr_);
    }
    for (const auto& p : s_.ClipPaths) {
      Cairo().cairo_new_path(cr_);
      AppendPath(*p);
      // Clip paths fill with the polygon fill mode current at drawing time, not the one in effect
      // when they were selected.
      Cairo().cairo_set_fill_rule(
          cr_, s_.PolyFill == kWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
      Cairo().cairo_clip(cr_);
    }
  }

  void AppendPath(const TPathData& p) {
    if (p.Data.empty()) return;
    cairo_path_t path;
    path.status = CAIRO_STATUS_SUCCESS;
    // cairo's path struct holds a non-const pointer, though the data here is only read when
    // appended.
    path.data = const_cast<cairo_path_data_t*>(p.Data.data());
    path.num_data = int(p.Data.size());
    Cairo().cairo_append_path(cr_, &path);
  }

  // Copies the current path (in M0's space) into the bracket. An operation that continues
  // from the current position joins the open figure instead of starting a new one.
  void AppendToBracket(bool continues = false) {
    cairo_path_t* p = Cairo().cairo_copy_path(cr_);
    if (!p) return;
    if (p->status == CAIRO_STATUS_SUCCESS) {
      int i = 0;
      // A continuing operation starts with a move to the open figure's end. That move is skipped,
      // so the new segments extend the figure instead of starting another.
      if (continues && path_.OpenFigure && p->num_data >= 2 &&
          p->data[0].header.type == CAIRO_PATH_MOVE_TO &&
          std::fabs(p->data[1].point.x - path_.LastX) < 1e-6 &&
          std::fabs(p->data[1].point.y - path_.LastY) < 1e-6)
        i = p->data[0].header.length;
      for (; i < p->num_data; i += p->data[i].header.length) {
        const cairo_path_data_t& h = p->data[i];
        // An element with a bad length, or one that runs past the data, ends the copy.
        if (h.header.length < 1 || i + h.header.length > p->num_data) break;
        path_.Points += h.header.length - 1;
        // Once the point total passes kMaxMetafilePolyPoints, the rest is dropped. The count keeps
        // that total, so later appends stop too.
        if (path_.Points > kMaxMetafilePolyPoints) break;
        for (int k = 0; k < h.header.length; ++k) path_.Data.push_back(p->data[i + k]);
        if (h.header.type == CAIRO_PATH_CLOSE_PATH) {
          path_.OpenFigure = false;
        } else {
          path_.OpenFigure = true;
          path_.LastX = p->data[i + h.header.length - 1].point.x;
          path_.LastY = p->data[i + h.header.length - 1].point.y;
        }
      }
    }
    Cairo().cairo_path_destroy(p);
    // The current path is always cleared, so the caller's Restore finds nothing left to draw.
    Cairo().cairo_new_path(cr_);
  }

  // Charges the area an operation covers (clipped to the clip extents) to the budget.
  bool Spend(double area) {
    // Negative or NaN areas count as zero and are capped at 1e15, so the conversion to an integer
    // stays in range.
    if (!(area >= 0)) area = 0;
    area = std::min(area, 1e15);
    // Each call costs at least 16 units, so many empty operations still use up the budget.
    budget_.DrawArea -= int64_t(area) + 16;
    return budget_.DrawArea > 0;
  }
  double ClippedArea(double x1, double y1, double x2, double y2) {
    double cx1, cy1, cx2, cy2;
    Cairo().cairo_clip_extents(cr_, &cx1, &cy1, &cx2, &cy2);
    // The area is cut to the clip extents in user space, so work outside the clip is not charged.
    // Disjoint boxes cost 0, plus the fixed 16 in Spend.
    double w = std::min(x2, cx2) - std::max(x1, cx1), h = std::min(y2, cy2) - std::max(y1, cy1);
    return w > 0 && h > 0 ? w * h : 0;
  }

  void FillCurrent(bool preserve) {
    double x1, y1, x2, y2;
    Cairo().cairo_fill_extents(cr_, &x1, &y1, &x2, &y2);
    // Over budget the fill is skipped. With preserve the path stays for the stroke that follows,
    // which is charged separately.
    if (!Spend(ClippedArea(x1, y1, x2, y2))) {
      if (!preserve) Cairo().cairo_new_path(cr_);
      return;
    }
    if (preserve)
      Cairo().cairo_fill_preserve(cr_);
    else
      Cairo().cairo_fill(cr_);
  }

  // Width of the selected pen in M0 units; 0 for the null pen. Thin and cosmetic pens are 1.
  double PenWidthUser() const {
    const TMfObject& p = *s_.Pen;
    // The null pen style, or R2_NOP, strokes nothing.
    if ((p.PenStyle & 0x0F) == 5 || s_.Rop2 == 11) return 0;
    if (p.PenCosmetic || p.PenWidth <= 0) return 1;
    cairo_matrix_t l;
    if (!Logical(l)) return 1;
    // Removes M0 from the logical mapping and uses the square root of the determinant's magnitude
    // as the scale. A width of 3 under a uniform scale of 2 gives 6, anything under 1 becomes 1,
    // and the result is capped at kMaxMetafilePenWidth.
    cairo_matrix_t wp = Multiply(l, InverseM0());
    double scale = std::sqrt(std::fabs(wp.xx * wp.yy - wp.xy * wp.yx));
    double w = p.PenWidth * scale;
    return w < 1 ? 1 : std::min(w, kMaxMetafilePenWidth);
  }
  cairo_matrix_t InverseM0() const {
    cairo_matrix_t inv = m0_;
    if (Cairo().cairo_matrix_invert(&inv) != CAIRO_STATUS_SUCCESS)
      Cairo().cairo_matrix_init_identity(&inv);
    return inv;
  }

  void StrokeCurrent() {
    double w = PenWidthUser();
    if (w <= 0) {
      Cairo().cairo_new_path(cr_);
      return;
    }
    const TMfObject& p = *s_.Pen;
    Cairo().cairo_set_line_width(cr_, w);
    // One-pixel lines are drawn without antialiasing, so they stay one pixel wide.
    if (w <= 1.0) Cairo().cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    // End cap in bits 8..11 and join in bits 12..15. Values not listed give round caps and joins.
    switch (p.PenStyle & 0x0F00) {
      case 0x100:
        Cairo().cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
        break;
      case 0x200:
        Cairo().cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
        break;
      default:
        Cairo().cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    }
    switch (p.PenStyle & 0xF000) {
      case 0x1000:
        Cairo().cairo_set_line_join(cr_, CAIRO_LINE_JOIN_BEVEL);
        break;
      case 0x2000:
        Cairo().cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
        break;
      default:
        Cairo().cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    }
    Cairo().cairo_set_miter_limit(cr_, s_.MiterLimit);
    std::vector<double> dashes;
    // Dash lengths for a one-unit pen; style 7 uses the pen's own dash list.
    switch (p.PenStyle & 0x0F) {
      case 1:
        dashes = {18, 6};
        break;
      case 2:
        dashes = {3, 3};
        break;
      case 3:
        dashes = {9, 6, 3, 6};
        break;
      case 4:
        dashes = {9, 3, 3, 3, 3, 3};
        break;
      case 7:
        dashes = p.PenDashes;
        break;
      case 8:
        dashes = {1, 1};
        break;
    }
    double px1, py1, px2, py2;
    Cairo().cairo_path_extents(cr_, &px1, &py1, &px2, &py2);
    // Paths wider or taller than kMaxMetafileDashedExtent are drawn solid, which bounds the number
    // of dashes.
    if (std::max(px2 - px1, py2 - py1) > kMaxMetafileDashedExtent) dashes.clear();
    if (!dashes.empty()) {
      // Wide pens scale dashes by a third of the width: width 6 turns 18,6 into 36,12. Lengths are
      // clamped to 0..1e6, and an all-zero pattern is not set.
      double k = w <= 1 ? 1 : w / 3;
      bool any = false;
      for (double& d : dashes) {
        d = std::clamp(d * k, 0.0, 1e6);
        any = any || d > 0;
      }
      if (any) {
        // Wide dashed lines get butt caps so their ends do not close the gaps.
        if (w > 1) Cairo().cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
        Cairo().cairo_set_dash(cr_, dashes.data(), int(dashes.size()), 0);
      }
    }
    if (!Rop2Source(p.Color)) {
      Cairo().cairo_new_path(cr_);
      return;
    }
    double x1, y1, x2, y2;
    Cairo().cairo_stroke_extents(cr_, &x1, &y1, &x2, &y2);
    // Over budget the stroke is skipped, but the path is still cleared.
    if (Spend(ClippedArea(x1, y1, x2, y2))) Cairo().cairo_stroke(cr_);
    Cairo().cairo_new_path(cr_);
  }

  // The source for pens and brushes under the binary raster operation; false for R2_NOP.
  bool Rop2Source(uint32_t color) {
    // Operations not listed, including R2_COPYPEN (13), draw the plain colour. R2_NOT is
    // difference with white, whatever the colour.
    switch (s_.Rop2) {
      case 1:  // R2_BLACK
        Cairo().cairo_set_source_rgb(cr_, 0, 0, 0);
        return true;
      case 16:  // R2_WHITE
        Cairo().cairo_set_source_rgb(cr_, 1, 1, 1);
        return true;
      case 11:  // R2_NOP
        return false;
      case 6:  // R2_NOT
        Cairo().cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
        Cairo().cairo_set_source_rgb(cr_, 1, 1, 1);
        return true;
      case 7:  // R2_XORPEN
        Cairo().cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
        break;
      case 9:  // R2_MASKPEN
        Cairo().cairo_set_operator(cr_, CAIRO_OPERATOR_MULTIPLY);
        break;
      case 15:  // R2_MERGEPEN
        Cairo().cairo_set_operator(cr_, CAIRO_OPERATOR_LIGHTEN);
        break;
      default:
        break;
    }
    SetSourceColor(cr_, color);
    return true;
  }

  // Sets the selected brush as the source and the fill rule; false for the null brush.
  bool BrushSource() {
    const TMfObject& b = *s_.Brush;
    Cairo().cairo_set_fill_rule(
        cr_, s_.PolyFill == kWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    // Null brushes and R2_NOP fill nothing.
    if (b.BrushStyle == 1 || s_.Rop2 == 11) return false;
    // Hatches are drawn only under R2_COPYPEN. A hatch index above 5, or another binary operation,
    // falls through to a solid fill in the brush colour.
    if (b.BrushStyle == 2 && b.BrushHatch <= 5 && s_.Rop2 == 13) {
      TSurface hatch(Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8));
      unsigned char* data = Cairo().cairo_image_surface_get_data(hatch.get());
      if (!data) return false;
      int stride = Cairo().cairo_image_surface_get_stride(hatch.get());
      uint32_t fg = 0xFF000000u | ToPixel(b.Color);
      // In transparent background mode, the gaps between hatch lines are fully transparent (0).
      uint32_t bg = s_.BkMode == kOpaque ? 0xFF000000u | ToPixel(s_.BkColor) : 0;
      // An 8 by 8 tile with the line on row or column 7 or on a diagonal. A cross sets all of row
      // 7 and column 7.
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          bool on = false;
          switch (b.BrushHatch) {
            case 0:  // horizontal
              on = y == 7;
              break;
            case 1:  // vertical
              on = x == 7;
              break;
            case 2:  // forward diagonal
              on = x == y;
              break;
            case 3:  // backward diagonal
              on = x + y == 7;
              break;
            case 4:  // cross
              on = x == 7 || y == 7;
              break;
            case 5:  // diagonal cross
              on = x == y || x + y == 7;
              break;
          }
          uint32_t v = on ? fg : bg;
          std::memcpy(data + y * stride + 4 * x, &v, 4);
        }
      Cairo().cairo_surface_mark_dirty(hatch.get());
      SetPatternSource(hatch.get());
      return true;
    }
    // Pattern and DIB brushes need their bitmap. A default blit description gives an opaque
    // surface.
    if ((b.BrushStyle == 3 || b.BrushStyle == 5 || b.BrushStyle == 6) && b.BrushPattern &&
        s_.Rop2 == 13) {
      TMfBlt none;
      TSurface surf = MakeSurface(*b.BrushPattern, none);
      if (!surf) return false;
      SetPatternSource(surf.get());
      return true;
    }
    return Rop2Source(b.Color);
  }
  // A repeating pattern whose pixels are device pixels, anchored at the brush origin.
  void SetPatternSource(cairo_surface_t* surf) {
    // A pattern pixel covers one reference-device pixel, and device point (BrushOrgX, BrushOrgY)
    // lands on the tile's corner. If that matrix cannot be inverted, the pattern keeps its default
    // matrix.
    cairo_pattern_t* pat = Cairo().cairo_pattern_create_for_surface(surf);
    cairo_matrix_t m = d_;
    Cairo().cairo_matrix_translate(&m, s_.BrushOrgX, s_.BrushOrgY);
    if (Usable(m) && Cairo().cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS)
      Cairo().cairo_pattern_set_matrix(pat, &m);
    Cairo().cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
    Cairo().cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
    Cairo().cairo_set_source(cr_, pat);
    Cairo().cairo_pattern_destroy(pat);
  }
  uint32_t PatternPixel() const {
    const TMfObject& b = *s_.Brush;
    // The colour used as the pattern in raster operations; a null brush counts as black.
    return b.BrushStyle == 1 ? 0 : ToPixel(b.Color);
  }

  // Logical rectangle -> whole pixels of M0 space (axis-aligned mappings only).
  bool DeviceRect(double l, double t, double r, double b, int& x0, int& y0, int& x1, int& y1) {
    cairo_matrix_t m;
    // Rotated or skewed mappings, and rectangles with no whole pixel inside, return false.
    if (!Logical(m) || !AxisAligned(m)) return false;
    TMfPoint a = Apply(m, l, t), c = Apply(m, r, b);
    x0 = ClampInt(std::min(a.x, c.x));
    x1 = ClampInt(std::max(a.x, c.x));
    y0 = ClampInt(std::min(a.y, c.y));
    y1 = ClampInt(std::max(a.y, c.y));
    return x1 > x0 && y1 > y0;
  }

  void FillRectSnapped(const TMfRect& r) {
    int x0, y0, x1, y1;
    // Inside a bracket, or when the mapping is not axis-aligned, the rectangle is added as a
    // logical path and only filled.
    if (inPath_ || !DeviceRect(r.left, r.top, r.right, r.bottom, x0, y0, x1, y1)) {
      if (!Begin()) return;
      Cairo().cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
      End(true, false, false);
      return;
    }
    if (!BeginDevice()) return;
    Cairo().cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
    if (BrushSource()) FillCurrent(false);
    Restore();
  }

  // Raster operations other than a copy, done on the pixels when the target is an image
  // surface addressed in whole pixels; false when the caller must approximate with cairo.
  template <class F>
  bool ManualRopImpl(int x0, int y0, int x1, int y1, uint32_t code, F src, uint32_t pat) {
    // Clip paths cannot be tested per pixel, so any clip path hands the work back to cairo.
    if (!s_.ClipPaths.empty()) return false;
    // M0 must be an integer translation, so that M0 pixels are surface pixels.
    if (m0_.xx != 1 || m0_.yy != 1 || m0_.xy != 0 || m0_.yx != 0 || m0_.x0 != std::floor(m0_.x0) ||
        m0_.y0 != std::floor(m0_.y0))
      return false;
    cairo_surface_t* target = Cairo().cairo_get_target(cr_);
    if (Cairo().cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    cairo_format_t fmt = Cairo().cairo_image_surface_get_format(target);
    if (fmt != CAIRO_FORMAT_RGB24 && fmt != CAIRO_FORMAT_ARGB32) return false;
    Cairo().cairo_surface_flush(target);
    unsigned char* data = Cairo().cairo_image_surface_get_data(target);
    if (!data) return false;
    int w = Cairo().cairo_image_surface_get_width(target),
        h = Cairo().cairo_image_surface_get_height(target);
    int stride = Cairo().cairo_image_surface_get_stride(target);
    // Coordinates here are before M0's translation; adding ox and oy gives the surface column and
    // row.
    int ox = int(m0_.x0), oy = int(m0_.y0);
    TRegion area = MakeRegion(Cairo().cairo_region_create());
    cairo_rectangle_int_t rect{x0, y0, x1 - x0, y1 - y0};
    Cairo().cairo_region_union_rectangle(area.get(), &rect);
    if (s_.Clip) Cairo().cairo_region_intersect(area.get(), s_.Clip.get());
    // Surface bounds in the same pre-translation coordinates.
    cairo_rectangle_int_t bounds{-ox, -oy, w, h};
    Cairo().cairo_region_intersect_rectangle(area.get(), &bounds);
    // The caller's clip (the picture's rectangle on a larger bitmap) holds here too.
    double cx1, cy1, cx2, cy2;
    Cairo().cairo_clip_extents(cr_, &cx1, &cy1, &cx2, &cy2);
    cairo_rectangle_int_t clip =
        RectInt(std::ceil(cx1), std::ceil(cy1), std::floor(cx2), std::floor(cy2));
    Cairo().cairo_region_intersect_rectangle(area.get(), &clip);
    int n = Cairo().cairo_region_num_rectangles(area.get());
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t r;
      Cairo().cairo_region_get_rectangle(area.get(), i, &r);
      // Work is charged per rectangle; when the budget runs out the rest is skipped, yet true is
      // still returned, so nothing more is drawn.
      if (!Spend(double(r.width) * r.height)) break;
      for (int y = r.y; y < r.y + r.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y + oy) * stride);
        for (int x = r.x; x < r.x + r.width; ++x) {
          uint32_t s = 0;
          if (!src(x, y, s)) continue;
          uint32_t& d = row[x + ox];
          // The pattern, source and destination combine through the raster code, and the result is
          // forced opaque.
          d = 0xFF000000u | EvalRop3(code, pat, s, d & 0xFFFFFF);
        }
      }
    }
    Cairo().cairo_surface_mark_dirty(target);
    return true;
  }
  bool ManualRop(int x0, int y0, int x1, int y1, uint32_t code,
                 const std::function<bool(int, int, uint32_t&)>& src, uint32_t pat) {
    // Without a source function, every pixel's source is 0.
    if (src) return ManualRopImpl(x0, y0, x1, y1, code, src, pat);
    return ManualRopImpl(
        x0, y0, x1, y1, code, [](int, int, uint32_t& s) { return s = 0, true; }, pat);
  }

  // An image surface for a bitmap: opaque for plain copies, with alpha for AlphaBlend and
  // TransparentBlt.
  TSurface MakeSurface(const TMfImage& img, const TMfBlt& b) {
    bool alpha = b.Alpha || b.Transparent;
    TSurface s(Cairo().cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                  img.Width, img.Height));
    // A failed surface, for example one too large, yields null and the bitmap is not drawn.
    if (Cairo().cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    unsigned char* data = Cairo().cairo_image_surface_get_data(s.get());
    int stride = Cairo().cairo_image_surface_get_stride(s.get());
    uint32_t key = ToPixel(b.TransparentColor);
    for (int32_t y = 0; y < img.Height; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
      const uint32_t* src = &img.Pixels[size_t(y) * img.Width];
      for (int32_t x = 0; x < img.Width; ++x) {
        uint32_t v = src[x];
        if (b.Transparent) {
          // The key colour becomes fully transparent and every other pixel fully opaque.
          v = (v & 0xFFFFFF) == key ? 0 : (v | 0xFF000000u);
        } else if (b.Alpha) {
          if (!b.SrcAlpha) {
            v |= 0xFF000000u;
          } else {
            // Premultiplied already; channels above alpha would be invalid for cairo.
            uint32_t a = v >> 24;
            // Premultiplied channels are capped at alpha. 0x80FF4020 becomes 0x80804020.
            uint32_t r = std::min((v >> 16) & 0xFF, a), g = std::min((v >> 8) & 0xFF, a),
                     bl = std::min(v & 0xFF, a);
            v = (a << 24) | (r << 16) | (g << 8) | bl;
          }
        } else {
          v |= 0xFF000000u;
        }
        row[x] = v;
      }
    }
    Cairo().cairo_surface_mark_dirty(s.get());
    return s;
  }

  // Whether an ellipse of these logical radii stays within the radius cap on the bitmap.
  bool ArcFits(double rx, double ry) const {
    cairo_matrix_t l;
    if (!Logical(l)) return false;
    double scale = std::max(std::hypot(l.xx, l.yx), std::hypot(l.xy, l.yy));
    // The larger radius times the larger axis scale must stay within kMaxMetafileArcRadius. A
    // radius of 100 at scale 3 counts as 300.
    return std::max(rx, ry) * scale <= kMaxMetafileArcRadius;
  }

  // An elliptic arc in logical units, built in the current (logical) matrix.
  void EllipseArc(double cx, double cy, double rx, double ry, double a1, double a2, bool negative) {
    cairo_matrix_t keep;
    Cairo().cairo_get_matrix(cr_, &keep);
    // A unit circle drawn under translate and scale becomes the ellipse. cairo stores the path in
    // device space, so restoring the matrix keeps the shape and leaves later pen widths unscaled.
    Cairo().cairo_translate(cr_, cx, cy);
    Cairo().cairo_scale(cr_, rx, ry);
    if (negative)
      Cairo().cairo_arc_negative(cr_, 0, 0, 1, a1, a2);
    else
      Cairo().cairo_arc(cr_, 0, 0, 1, a1, a2);
    Cairo().cairo_set_matrix(cr_, &keep);
  }

  cairo_t* cr_;
  // d_ maps reference-device units to the caller's user space. m0_ is the caller's matrix when the
  // player was made, and dm0_ is the two combined.
  cairo_matrix_t d_, m0_, dm0_;
  double devPerMmX_, devPerMmY_;
  // A reference to the budget shared with the caller, which must outlive the player.
  TMfBudget& budget_;
  TState s_;
  std::vector<TState> saved_;
  // Counted separately so RestoreDC can match level numbers against saves that were not kept.
  int64_t lostSaves_ = 0;  // SaveDC calls past the depth cap
  // Set once by LockViewport and never cleared.
  bool lockVp_ = false;
  double lockOrgX_ = 0, lockOrgY_ = 0, lockExtX_ = 1, lockExtY_ = 1;
  // True between BeginPath and the end of the bracket: operations then append outlines to path_
  // instead of drawing.
  bool inPath_ = false;
  TPathData path_;
  // One lazily made object per stock index, shared by every selection of that index.
  TMfObjectRef stock_[20];
};

}  // namespace

std::unique_ptr<TMfPlayer> MfCreatePlayer(cairo_t* cr, const cairo_matrix_t& deviceToTarget,
                                          double devPerMmX, double devPerMmY, TMfBudget& budget) {
  // The player keeps the context and the budget by reference; both must outlive it.
  return std::make_unique<TPlayer>(cr, deviceToTarget, devPerMmX, devPerMmY, budget);
}
