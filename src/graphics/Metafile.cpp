// Reading Windows metafiles (with or without the placeable header) and enhanced metafiles:
// the frame that sizes the picture, and the records, which drive TMfPlayer.
#include "Metafile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MetafileInternal.h"
#include "MetafileRecords.h"
#include "platform/Limits.h"
#include "platform/Platform.h"

namespace {

// ---- Little-endian reads over one record; reads past its end answer 0 ----------------
struct TRec {
  const uint8_t* P = nullptr;
  size_t N = 0;
  bool Has(size_t off, size_t len) const { return off <= N && len <= N - off; }
  uint8_t U8(size_t o) const { return Has(o, 1) ? P[o] : 0; }
  uint16_t U16(size_t o) const { return Has(o, 2) ? uint16_t(P[o] | (P[o + 1] << 8)) : 0; }
  int16_t I16(size_t o) const { return int16_t(U16(o)); }
  uint32_t U32(size_t o) const {
    return Has(o, 4) ? uint32_t(P[o]) | (uint32_t(P[o + 1]) << 8) | (uint32_t(P[o + 2]) << 16) |
                           (uint32_t(P[o + 3]) << 24)
                     : 0;
  }
  int32_t I32(size_t o) const { return int32_t(U32(o)); }
  float F32(size_t o) const {
    uint32_t v = U32(o);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
};

constexpr double kRefPixelsPerInch = 96;  // the reference device of Windows metafiles
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEmfSignature = 0x464D4520;

std::u16string Decode8(const uint8_t* p, size_t n, uint8_t charSet) {
  std::string bytes(reinterpret_cast<const char*>(p), n);
  std::u16string out;
  if (PlatformDecode(PlatformResolveCodePage(RVU_Charset2CodePage(charSet)), bytes, out))
    return out;
  out.clear();
  for (unsigned char c : bytes) out += char16_t(c);
  return out;
}

// A face name of 32 bytes (Windows metafile) or 32 UTF-16 units (enhanced), NUL-ended.
std::string FaceName8(const TRec& r, size_t off) {
  size_t n = 0;
  while (n < 32 && r.Has(off + n, 1) && r.P[off + n]) ++n;
  return n && r.Has(off, n) ? MfUtf8(Decode8(r.P + off, n, 0)) : std::string();
}
std::string FaceName16(const TRec& r, size_t off) {
  std::u16string s;
  for (size_t i = 0; i < 32; ++i) {
    uint16_t c = r.U16(off + 2 * i);
    if (!c) break;
    s += char16_t(c);
  }
  return MfUtf8(s);
}

TMfBudget FreshBudget() {
  TMfBudget b;
  b.Records = kMaxMetafileRecords;
  b.DecodedPixels = kMaxMetafileDecodedPixels;
  b.DrawArea = kMaxMetafileDrawArea;
  return b;
}

// Charges a decoded bitmap to the budget; false (and the bitmap dropped) when exhausted.
bool ChargeImage(TMfBudget& budget, const TMfImage& img) {
  budget.DecodedPixels -= int64_t(img.Width) * img.Height;
  return budget.DecodedPixels >= 0;
}

// Whether a device-independent bitmap header describes a top-down bitmap.
bool DibTopDown(const uint8_t* info, size_t n) {
  TRec r{info, n};
  return r.U32(0) >= 40 && r.I32(8) < 0;
}

// Object tables: a new object takes a slot (Windows metafiles: the lowest free one).
class TObjectTable {
 public:
  explicit TObjectTable(size_t initial) : objs_(std::min<size_t>(initial, kMaxMetafileObjects)) {}
  void AddLowest(TMfObjectRef o) {
    for (auto& slot : objs_)
      if (!slot) {
        slot = std::move(o);
        return;
      }
    if (objs_.size() < size_t(kMaxMetafileObjects)) objs_.push_back(std::move(o));
  }
  void Put(uint32_t i, TMfObjectRef o) {
    if (i >= uint32_t(kMaxMetafileObjects)) return;
    if (i >= objs_.size()) objs_.resize(i + 1);
    objs_[i] = std::move(o);
  }
  TMfObjectRef Get(uint32_t i) const { return i < objs_.size() ? objs_[i] : nullptr; }
  void Delete(uint32_t i) {
    if (i < objs_.size()) objs_[i].reset();
  }

 private:
  std::vector<TMfObjectRef> objs_;
};

// ---- Windows metafiles --------------------------------------------------------------------

struct TWmfLayout {
  size_t Records = 0;  // offset of the first record
  bool Placeable = false;
  int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  uint16_t Inch = 0;
  uint16_t Objects = 0;
};

bool ParseWmf(const std::string& bytes, TWmfLayout& lay) {
  TRec r{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  size_t h = 0;
  if (r.U32(0) == kPlaceableKey) {
    if (!r.Has(0, 22)) return false;
    lay.Placeable = true;
    lay.Left = r.I16(6);
    lay.Top = r.I16(8);
    lay.Right = r.I16(10);
    lay.Bottom = r.I16(12);
    lay.Inch = r.U16(14);
    h = 22;
  }
  if (!r.Has(h, 18)) return false;
  uint16_t type = r.U16(h), words = r.U16(h + 2);
  if ((type != 1 && type != 2) || words < 9 || !r.Has(h, size_t(words) * 2)) return false;
  lay.Objects = r.U16(h + 10);
  lay.Records = h + size_t(words) * 2;
  return true;
}

// The regions of Windows metafiles: scans of x-intervals.
void ParseWmfRegion(const TRec& r, size_t off, std::vector<TMfRect>& rects) {
  uint16_t scans = r.U16(off + 10);
  TMfRect bound{double(r.I16(off + 14)), double(r.I16(off + 16)), double(r.I16(off + 18)),
                double(r.I16(off + 20))};
  size_t p = off + 22;
  for (uint16_t s = 0; s < scans && r.Has(p, 6); ++s) {
    uint16_t count = r.U16(p);
    double top = r.I16(p + 2), bottom = r.I16(p + 4);
    if (!r.Has(p + 6, size_t(count) * 2 + 2)) break;
    for (uint16_t i = 0; i + 1 < count; i += 2)
      rects.push_back({double(r.I16(p + 6 + 2 * i)), top, double(r.I16(p + 8 + 2 * i)), bottom});
    p += 6 + size_t(count) * 2 + 2;
  }
  if (scans == 0 && bound.right > bound.left && bound.bottom > bound.top) rects.push_back(bound);
}

// Looks for the first window origin and extent the records set.
void ScanWmfWindow(const std::string& bytes, const TWmfLayout& lay, bool& hasOrg, double& orgX,
                   double& orgY, bool& hasExt, double& extX, double& extY) {
  const uint8_t* d = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t pos = lay.Records, n = bytes.size();
  int64_t guard = kMaxMetafileRecords;
  hasOrg = hasExt = false;
  while (pos + 6 <= n && guard-- > 0 && !hasExt) {
    TRec h{d + pos, n - pos};
    uint32_t words = h.U32(0);
    uint16_t fn = h.U16(4);
    if (words < 3 || words > (n - pos) / 2 || fn == 0) break;
    TRec r{d + pos + 6, size_t(words) * 2 - 6};
    if (fn == META_SETWINDOWORG && !hasOrg && r.Has(0, 4)) {
      hasOrg = true;
      orgY = r.I16(0);
      orgX = r.I16(2);
    } else if (fn == META_SETWINDOWEXT && r.Has(0, 4) && r.I16(0) != 0 && r.I16(2) != 0) {
      hasExt = true;
      extY = r.I16(0);
      extX = r.I16(2);
    }
    pos += size_t(words) * 2;
  }
}

// Bitmap16 of the old bitmap records: type, width, height, width in bytes, planes, bits.
bool DecodeBitmap16(const TRec& r, size_t off, TMfPlayer& pl, TMfImage& img) {
  if (!r.Has(off, 10)) return false;
  return MfDecodeDdb(r.I16(off + 2), r.I16(off + 4), r.I16(off + 6), r.U8(off + 8), r.U8(off + 9),
                     r.P + off + 10, r.N - off - 10, pl.TextColor(), pl.BkColor(), img);
}

void PlayWmf(const std::string& bytes, const TWmfLayout& lay, TMfPlayer& pl, TMfBudget& budget) {
  const uint8_t* d = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  TObjectTable objects(lay.Objects);
  size_t pos = lay.Records;
  auto pts16 = [](const TRec& r, size_t off, size_t count, std::vector<TMfPoint>& pts) {
    pts.resize(count);
    for (size_t i = 0; i < count; ++i)
      pts[i] = {double(r.I16(off + 4 * i)), double(r.I16(off + 4 * i + 2))};
  };
  while (pos + 6 <= n && pl.Alive()) {
    TRec h{d + pos, n - pos};
    uint32_t words = h.U32(0);
    uint16_t fn = h.U16(4);
    // A record shorter than its own header, or running past the data, ends the picture.
    if (words < 3 || words > (n - pos) / 2 || fn == 0) break;
    --budget.Records;
    TRec r{d + pos + 6, size_t(words) * 2 - 6};
    pos += size_t(words) * 2;
    auto S = [&](size_t i) { return double(r.I16(2 * i)); };
    // A record of function F carries F >> 8 parameter words when it holds no bitmap.
    const bool noBitmap = words == 3u + (fn >> 8);
    switch (fn) {
      case META_SETMAPMODE:
        pl.SetMapMode(r.U16(0));
        break;
      case META_SETWINDOWORG:
        pl.SetWindowOrg(S(1), S(0));
        break;
      case META_SETWINDOWEXT:
        pl.SetWindowExt(S(1), S(0));
        break;
      case META_SETVIEWPORTORG:
        pl.SetViewportOrg(S(1), S(0));
        break;
      case META_SETVIEWPORTEXT:
        pl.SetViewportExt(S(1), S(0));
        break;
      case META_OFFSETWINDOWORG:
        pl.OffsetWindowOrg(S(1), S(0));
        break;
      case META_OFFSETVIEWPORTORG:
        pl.OffsetViewportOrg(S(1), S(0));
        break;
      case META_SCALEWINDOWEXT:
        pl.ScaleWindowExt(S(3), S(2), S(1), S(0));
        break;
      case META_SCALEVIEWPORTEXT:
        pl.ScaleViewportExt(S(3), S(2), S(1), S(0));
        break;
      case META_SAVEDC:
        pl.SaveDC();
        break;
      case META_RESTOREDC:
        pl.RestoreDC(r.I16(0));
        break;
      case META_SETBKMODE:
        pl.SetBkMode(r.U16(0));
        break;
      case META_SETBKCOLOR:
        pl.SetBkColor(r.U32(0));
        break;
      case META_SETTEXTCOLOR:
        pl.SetTextColor(r.U32(0));
        break;
      case META_SETTEXTALIGN:
        pl.SetTextAlign(r.U16(0));
        break;
      case META_SETPOLYFILLMODE:
        pl.SetPolyFillMode(r.U16(0));
        break;
      case META_SETROP2:
        pl.SetRop2(r.U16(0));
        break;
      case META_SETTEXTCHAREXTRA:
        pl.SetTextCharExtra(S(0));
        break;
      case META_SELECTOBJECT:
        pl.SelectObject(objects.Get(r.U16(0)));
        break;
      case META_DELETEOBJECT:
        objects.Delete(r.U16(0));
        break;
      case META_CREATEPENINDIRECT: {
        auto o = std::make_shared<TMfObject>();
        o->Kind = TMfObject::okPen;
        o->PenStyle = r.U16(0);
        o->PenWidth = std::fabs(S(1));
        o->Color = r.U32(6);
        objects.AddLowest(o);
        break;
      }
      case META_CREATEBRUSHINDIRECT: {
        auto o = std::make_shared<TMfObject>();
        o->Kind = TMfObject::okBrush;
        o->BrushStyle = r.U16(0);
        o->Color = r.U32(2);
        o->BrushHatch = r.U16(6);
        if (o->BrushStyle > 2) o->BrushStyle = 0;  // patterns without a bitmap: solid
        objects.AddLowest(o);
        break;
      }
      case META_CREATEFONTINDIRECT: {
        auto o = std::make_shared<TMfObject>();
        o->Kind = TMfObject::okFont;
        o->FontHeight = S(0);
        o->FontWidth = S(1);
        o->FontEscapement = r.I16(4);
        o->FontWeight = r.I16(8);
        o->FontItalic = r.U8(10) != 0;
        o->FontUnderline = r.U8(11) != 0;
        o->FontStrikeOut = r.U8(12) != 0;
        o->FontCharSet = r.U8(13);
        o->FontFace = FaceName8(r, 18);
        objects.AddLowest(o);
        break;
      }
      case META_DIBCREATEPATTERNBRUSH: {
        auto o = std::make_shared<TMfObject>();
        o->Kind = TMfObject::okBrush;
        o->BrushStyle = 5;
        auto img = std::make_shared<TMfImage>();
        if (r.Has(4, 12) && MfDecodePackedDib(r.P + 4, r.N - 4, r.U16(2), *img) &&
            ChargeImage(budget, *img))
          o->BrushPattern = img;
        else
          o->BrushStyle = 0;
        objects.AddLowest(o);
        break;
      }
      case META_CREATEPATTERNBRUSH: {  // a device-dependent bitmap
        auto o = std::make_shared<TMfObject>();
        o->Kind = TMfObject::okBrush;
        o->BrushStyle = 3;
        auto img = std::make_shared<TMfImage>();
        if (r.Has(0, 28) &&
            MfDecodeDdb(r.I16(2), r.I16(4), r.I16(6), r.U8(8), r.U8(9), r.P + 28, r.N - 28,
                        pl.TextColor(), pl.BkColor(), *img) &&
            ChargeImage(budget, *img))
          o->BrushPattern = img;
        else
          o->BrushStyle = 0;
        objects.AddLowest(o);
        break;
      }
      case META_CREATEPALETTE: {  // takes a slot, draws nothing
        objects.AddLowest(std::make_shared<TMfObject>());
        break;
      }
      case META_CREATEREGION: {
        auto o = std::make_shared<TMfObject>();
        o->Kind = TMfObject::okRegion;
        ParseWmfRegion(r, 0, o->Rects);
        objects.AddLowest(o);
        break;
      }
      case META_LINETO:
        pl.LineTo(S(1), S(0));
        break;
      case META_MOVETO:
        pl.MoveTo(S(1), S(0));
        break;
      case META_POLYGON:
      case META_POLYLINE: {
        size_t count = std::max<int16_t>(r.I16(0), 0);
        if (!r.Has(2, count * 4)) break;
        std::vector<TMfPoint> pts;
        pts16(r, 2, count, pts);
        if (fn == META_POLYGON)
          pl.PolyPolygon(pts, {uint32_t(count)}, true);
        else
          pl.Polyline(pts, false);
        break;
      }
      case META_POLYPOLYGON: {
        size_t polys = r.U16(0);
        if (!r.Has(2, polys * 2)) break;
        std::vector<uint32_t> counts(polys);
        size_t total = 0;
        for (size_t i = 0; i < polys; ++i) total += counts[i] = r.U16(2 + 2 * i);
        size_t off = 2 + polys * 2;
        if (total > size_t(kMaxMetafilePolyPoints) || !r.Has(off, total * 4)) break;
        std::vector<TMfPoint> pts;
        pts16(r, off, total, pts);
        pl.PolyPolygon(pts, counts, true);
        break;
      }
      case META_RECTANGLE:
        pl.Rectangle({S(3), S(2), S(1), S(0)});
        break;
      case META_ELLIPSE:
        pl.Ellipse({S(3), S(2), S(1), S(0)});
        break;
      case META_ROUNDRECT:
        pl.RoundRect({S(5), S(4), S(3), S(2)}, S(1), S(0));
        break;
      case META_ARC:
      case META_PIE:
      case META_CHORD:
        pl.ArcShape(fn == META_ARC     ? 0
                    : fn == META_CHORD ? 1
                                       : 2,
                    {S(7), S(6), S(5), S(4)}, {S(3), S(2)}, {S(1), S(0)});
        break;
      case META_SETPIXEL:
        pl.SetPixel(S(3), S(2), r.U32(0));
        break;
      case META_PATBLT:
        pl.PatBlt({S(5), S(4), S(5) + S(3), S(4) + S(2)}, r.U32(0));
        break;
      case META_INTERSECTCLIPRECT:
        pl.IntersectClipRect({S(3), S(2), S(1), S(0)});
        break;
      case META_EXCLUDECLIPRECT:
        pl.ExcludeClipRect({S(3), S(2), S(1), S(0)});
        break;
      case META_OFFSETCLIPRGN:
        pl.OffsetClip(S(1), S(0));
        break;
      case META_SELECTCLIPREGION: {
        TMfObjectRef o = objects.Get(r.U16(0));
        if (o && o->Kind == TMfObject::okRegion)
          pl.SelectObject(o);
        else
          pl.SelectClipRects({}, 5);
        break;
      }
      case META_FILLREGION:
      case META_PAINTREGION: {
        TMfObjectRef rg = objects.Get(r.U16(0));
        if (rg && rg->Kind == TMfObject::okRegion)
          pl.FillRects(rg->Rects, fn == META_FILLREGION ? objects.Get(r.U16(2)) : nullptr);
        break;
      }
      case META_FRAMEREGION: {
        TMfObjectRef rg = objects.Get(r.U16(0));
        if (rg && rg->Kind == TMfObject::okRegion)
          pl.FrameRects(rg->Rects, objects.Get(r.U16(2)), S(3), S(2));
        break;
      }
      case META_INVERTREGION: {
        TMfObjectRef rg = objects.Get(r.U16(0));
        if (rg && rg->Kind == TMfObject::okRegion) pl.InvertRects(rg->Rects);
        break;
      }
      case META_TEXTOUT: {
        size_t len = std::max<int16_t>(r.I16(0), 0);
        size_t padded = (len + 1) & ~size_t(1);
        if (!r.Has(2, padded + 4)) break;
        std::u16string text = Decode8(r.P + 2, len, pl.FontCharSet());
        pl.TextOut({double(r.I16(4 + padded)), double(r.I16(2 + padded))}, text, {}, 0, nullptr);
        break;
      }
      case META_EXTTEXTOUT: {
        TMfPoint ref{S(1), S(0)};
        size_t len = std::max<int16_t>(r.I16(4), 0);
        uint16_t opts = r.U16(6);
        size_t off = 8;
        TMfRect rect;
        bool hasRect = (opts & 6) != 0 && r.Has(8, 8);
        if (hasRect) {
          rect = {S(4), S(5), S(6), S(7)};
          off = 16;
        }
        if (!r.Has(off, len)) break;
        std::u16string text = Decode8(r.P + off, len, pl.FontCharSet());
        std::vector<double> dx;
        size_t dxOff = off + ((len + 1) & ~size_t(1));
        if (len > 0 && text.size() == len && r.Has(dxOff, len * 2)) {
          dx.resize(len);
          for (size_t i = 0; i < len; ++i) dx[i] = r.I16(dxOff + 2 * i);
        }
        pl.TextOut(ref, text, dx, opts, hasRect ? &rect : nullptr);
        break;
      }
      case META_STRETCHDIB: {
        TMfImage img;
        if (!r.Has(22, 12) || !MfDecodePackedDib(r.P + 22, r.N - 22, r.U16(4), img) ||
            !ChargeImage(budget, img))
          break;
        TMfBlt b;
        b.Rop = r.U32(0);
        b.SrcH = S(3);
        b.SrcW = S(4);
        b.SrcX = S(6);
        // Bitmap coordinates start at the bottom row of a bottom-up bitmap.
        b.SrcY = DibTopDown(r.P + 22, r.N - 22) ? S(5) : img.Height - S(5) - b.SrcH;
        b.DestH = S(7);
        b.DestW = S(8);
        b.DestY = S(9);
        b.DestX = S(10);
        pl.Blt(b, &img);
        break;
      }
      case META_DIBSTRETCHBLT:
      case META_DIBBITBLT:
      case META_STRETCHBLT:
      case META_BITBLT: {
        bool stretch = fn == META_DIBSTRETCHBLT || fn == META_STRETCHBLT;
        bool dib = fn == META_DIBSTRETCHBLT || fn == META_DIBBITBLT;
        TMfBlt b;
        b.Rop = r.U32(0);
        if (noBitmap) {
          // Pattern form: a reserved word before the destination.
          size_t k = stretch ? 7 : 5;
          b.DestH = S(k);
          b.DestW = S(k + 1);
          b.DestY = S(k + 2);
          b.DestX = S(k + 3);
          pl.Blt(b, nullptr);
          break;
        }
        size_t k = 2;
        if (stretch) {
          b.SrcH = S(k++);
          b.SrcW = S(k++);
        }
        b.SrcY = S(k++);
        b.SrcX = S(k++);
        b.DestH = S(k++);
        b.DestW = S(k++);
        b.DestY = S(k++);
        b.DestX = S(k++);
        if (!stretch) {
          b.SrcW = b.DestW;
          b.SrcH = b.DestH;
        }
        // The DIB forms carry a packed device-independent bitmap, the others an old
        // device-dependent one.
        TMfImage img;
        size_t off = 2 * k;
        bool decoded = dib ? r.Has(off, 12) && MfDecodePackedDib(r.P + off, r.N - off, 0, img)
                           : DecodeBitmap16(r, off, pl, img);
        if (!decoded || !ChargeImage(budget, img)) break;
        pl.Blt(b, &img);
        break;
      }
      case META_SETDIBTODEV: {
        uint16_t usage = r.U16(0), scans = r.U16(2), start = r.U16(4);
        if (!r.Has(18, 12)) break;
        // The bits hold only the given band of scan lines.
        TMfImage img;
        bool topDown = DibTopDown(r.P + 18, r.N - 18);
        if (!MfDecodePackedDib(r.P + 18, r.N - 18, usage, img, scans) || !ChargeImage(budget, img))
          break;
        TMfBlt b;
        b.DestInDevicePixels = true;
        b.DestY = S(7);
        b.DestX = S(8);
        b.DestH = b.SrcH = S(5);
        b.DestW = b.SrcW = S(6);
        b.SrcX = S(4);
        b.SrcY = topDown ? S(3) : img.Height - (S(3) - start) - b.SrcH;
        pl.Blt(b, &img);
        break;
      }
      default:
        break;  // palettes, escapes, mapper flags and the like draw nothing
    }
  }
}

// ---- Enhanced metafiles -------------------------------------------------------------------

struct TEmfHeader {
  int32_t BoundsL = 0, BoundsT = 0, BoundsR = 0, BoundsB = 0;
  int32_t FrameL = 0, FrameT = 0, FrameR = 0, FrameB = 0;
  uint32_t Handles = 0;
  double DevPerMmX = kRefPixelsPerInch / 25.4, DevPerMmY = kRefPixelsPerInch / 25.4;
};

bool ParseEmf(const std::string& bytes, TEmfHeader& h) {
  TRec r{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  if (r.U32(0) != 1 || r.U32(40) != kEmfSignature) return false;
  uint32_t size = r.U32(4);
  if (size < 88 || size > bytes.size()) return false;
  h.BoundsL = r.I32(8);
  h.BoundsT = r.I32(12);
  h.BoundsR = r.I32(16);
  h.BoundsB = r.I32(20);
  h.FrameL = r.I32(24);
  h.FrameT = r.I32(28);
  h.FrameR = r.I32(32);
  h.FrameB = r.I32(36);
  h.Handles = r.U16(56);
  int32_t devX = r.I32(72), devY = r.I32(76), mmX = r.I32(80), mmY = r.I32(84);
  // A reference device without a size falls back to the display's resolution.
  if (devX > 0 && devY > 0 && mmX > 0 && mmY > 0) {
    h.DevPerMmX = double(devX) / mmX;
    h.DevPerMmY = double(devY) / mmY;
  }
  return true;
}

// The frame in device pixels of the reference device (left, top, width, height).
bool EmfFramePixels(const TEmfHeader& h, double& x, double& y, double& w, double& fy) {
  double fw = (double(h.FrameR) - h.FrameL), fh = (double(h.FrameB) - h.FrameT);
  if (fw > 0 && fh > 0) {
    x = h.FrameL / 100.0 * h.DevPerMmX;
    y = h.FrameT / 100.0 * h.DevPerMmY;
    w = fw / 100.0 * h.DevPerMmX;
    fy = fh / 100.0 * h.DevPerMmY;
    return true;
  }
  // No frame: the bounds (inclusive device pixels) stand in.
  double bw = double(h.BoundsR) - h.BoundsL + 1, bh = double(h.BoundsB) - h.BoundsT + 1;
  if (bw > 0 && bh > 0) {
    x = h.BoundsL;
    y = h.BoundsT;
    w = bw;
    fy = bh;
    return true;
  }
  return false;
}

// Region data (RGNDATA): header, then rectangles.
void ParseRgnData(const TRec& r, size_t off, size_t size, std::vector<TMfRect>& rects) {
  if (!r.Has(off, size) || size < 32) return;
  uint32_t count = r.U32(off + 8);
  size_t hdr = std::max<uint32_t>(r.U32(off), 32);
  if (hdr > size) return;
  for (uint32_t i = 0; i < count && hdr + 16 * size_t(i) + 16 <= size; ++i) {
    size_t p = off + hdr + 16 * size_t(i);
    rects.push_back(
        {double(r.I32(p)), double(r.I32(p + 4)), double(r.I32(p + 8)), double(r.I32(p + 12))});
  }
}

// A device-independent bitmap kept apart from its header inside a record.
bool EmfDib(const TRec& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
            uint32_t usage, TMfBudget& budget, TMfImage& img, bool* topDown = nullptr) {
  if (cbBmi == 0 || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) return false;
  if (topDown) *topDown = DibTopDown(r.P + offBmi, cbBmi);
  return MfDecodeDib(r.P + offBmi, cbBmi, r.P + offBits, cbBits, usage, img) &&
         ChargeImage(budget, img);
}

cairo_matrix_t XForm(const TRec& r, size_t off) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, r.F32(off), r.F32(off + 4), r.F32(off + 8), r.F32(off + 12),
                    r.F32(off + 16), r.F32(off + 20));
  return m;
}

void PlayEmf(const std::string& bytes, const TEmfHeader& hdr, TMfPlayer& pl, TMfBudget& budget) {
  const uint8_t* d = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  TObjectTable objects(hdr.Handles);
  size_t pos = 0;
  while (pos + 8 <= n && pl.Alive()) {
    TRec h{d + pos, n - pos};
    uint32_t type = h.U32(0), size = h.U32(4);
    if (size < 8 || size > n - pos || type == EMR_EOF) break;  // EOF, or no progress possible
    --budget.Records;
    TRec r{d + pos, size};
    pos += size;
    auto I = [&](size_t o) { return double(r.I32(o)); };
    auto rectAt = [&](size_t o) { return TMfRect{I(o), I(o + 4), I(o + 8), I(o + 12)}; };
    switch (type) {
      case EMR_POLYBEZIER:
      case EMR_POLYGON:
      case EMR_POLYLINE:
      case EMR_POLYBEZIERTO:
      case EMR_POLYLINETO:
      case EMR_POLYBEZIER16:
      case EMR_POLYGON16:
      case EMR_POLYLINE16:
      case EMR_POLYBEZIERTO16:
      case EMR_POLYLINETO16: {
        // The 16-bit forms follow in the same order, with points of two 16-bit values.
        bool small = type >= EMR_POLYBEZIER16;
        uint32_t kind = small ? type - (EMR_POLYBEZIER16 - EMR_POLYBEZIER) : type;
        size_t count = r.U32(24), ps = small ? 4 : 8;
        if (count > size_t(kMaxMetafilePolyPoints) || !r.Has(28, count * ps)) break;
        std::vector<TMfPoint> pts(count);
        for (size_t i = 0; i < count; ++i)
          pts[i] = small ? TMfPoint{double(r.I16(28 + 4 * i)), double(r.I16(30 + 4 * i))}
                         : TMfPoint{I(28 + 8 * i), I(32 + 8 * i)};
        switch (kind) {
          case EMR_POLYBEZIER:
            pl.PolyBezier(pts, false);
            break;
          case EMR_POLYGON:
            pl.PolyPolygon(pts, {uint32_t(count)}, true);
            break;
          case EMR_POLYLINE:
            pl.Polyline(pts, false);
            break;
          case EMR_POLYBEZIERTO:
            pl.PolyBezier(pts, true);
            break;
          case EMR_POLYLINETO:
            pl.Polyline(pts, true);
            break;
        }
        break;
      }
      case EMR_POLYPOLYLINE:
      case EMR_POLYPOLYGON:
      case EMR_POLYPOLYLINE16:
      case EMR_POLYPOLYGON16: {
        bool small = type >= EMR_POLYPOLYLINE16;
        size_t polys = r.U32(24), total = r.U32(28), ps = small ? 4 : 8;
        if (polys > size_t(kMaxMetafilePolyPoints) || total > size_t(kMaxMetafilePolyPoints) ||
            !r.Has(32, polys * 4))
          break;
        std::vector<uint32_t> counts(polys);
        size_t sum = 0;
        for (size_t i = 0; i < polys; ++i) sum += counts[i] = r.U32(32 + 4 * i);
        size_t off = 32 + polys * 4;
        if (sum > total || !r.Has(off, total * ps)) break;
        std::vector<TMfPoint> pts(total);
        for (size_t i = 0; i < total; ++i)
          pts[i] = small ? TMfPoint{double(r.I16(off + 4 * i)), double(r.I16(off + 4 * i + 2))}
                         : TMfPoint{I(off + 8 * i), I(off + 8 * i + 4)};
        pl.PolyPolygon(pts, counts, type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16);
        break;
      }
      case EMR_POLYDRAW:
      case EMR_POLYDRAW16: {
        size_t count = r.U32(24), ps = type == EMR_POLYDRAW16 ? 4 : 8;
        if (count > size_t(kMaxMetafilePolyPoints) || !r.Has(28, count * (ps + 1))) break;
        std::vector<TMfPoint> pts(count);
        std::vector<uint8_t> types(count);
        for (size_t i = 0; i < count; ++i) {
          pts[i] = ps == 4 ? TMfPoint{double(r.I16(28 + 4 * i)), double(r.I16(30 + 4 * i))}
                           : TMfPoint{I(28 + 8 * i), I(32 + 8 * i)};
          types[i] = r.U8(28 + ps * count + i);
        }
        pl.PolyDraw(pts, types);
        break;
      }
      case EMR_SETWINDOWEXTEX:
        pl.SetWindowExt(I(8), I(12));
        break;
      case EMR_SETWINDOWORGEX:
        pl.SetWindowOrg(I(8), I(12));
        break;
      case EMR_SETVIEWPORTEXTEX:
        pl.SetViewportExt(I(8), I(12));
        break;
      case EMR_SETVIEWPORTORGEX:
        pl.SetViewportOrg(I(8), I(12));
        break;
      case EMR_SETBRUSHORGEX:
        pl.SetBrushOrg(I(8), I(12));
        break;
      case EMR_SETPIXELV:
        pl.SetPixel(I(8), I(12), r.U32(16));
        break;
      case EMR_SETMAPMODE:
        pl.SetMapMode(r.I32(8));
        break;
      case EMR_SETBKMODE:
        pl.SetBkMode(r.U32(8));
        break;
      case EMR_SETPOLYFILLMODE:
        pl.SetPolyFillMode(r.U32(8));
        break;
      case EMR_SETROP2:
        pl.SetRop2(r.U32(8));
        break;
      case EMR_SETTEXTALIGN:
        pl.SetTextAlign(r.U32(8));
        break;
      case EMR_SETTEXTCOLOR:
        pl.SetTextColor(r.U32(8));
        break;
      case EMR_SETBKCOLOR:
        pl.SetBkColor(r.U32(8));
        break;
      case EMR_OFFSETCLIPRGN:
        pl.OffsetClip(I(8), I(12));
        break;
      case EMR_MOVETOEX:
        pl.MoveTo(I(8), I(12));
        break;
      case EMR_LINETO:
        pl.LineTo(I(8), I(12));
        break;
      case EMR_EXCLUDECLIPRECT:
        pl.ExcludeClipRect(rectAt(8));
        break;
      case EMR_INTERSECTCLIPRECT:
        pl.IntersectClipRect(rectAt(8));
        break;
      case EMR_SCALEVIEWPORTEXTEX:
        pl.ScaleViewportExt(I(8), I(12), I(16), I(20));
        break;
      case EMR_SCALEWINDOWEXTEX:
        pl.ScaleWindowExt(I(8), I(12), I(16), I(20));
        break;
      case EMR_SAVEDC:
        pl.SaveDC();
        break;
      case EMR_RESTOREDC:
        pl.RestoreDC(r.I32(8));
        break;
      case EMR_SETWORLDTRANSFORM:
        if (r.Has(8, 24)) pl.SetWorldTransform(XForm(r, 8));
        break;
      case EMR_MODIFYWORLDTRANSFORM:
        if (r.Has(8, 28)) pl.ModifyWorldTransform(XForm(r, 8), r.U32(32));
        break;
      case EMR_SELECTOBJECT: {
        uint32_t ih = r.U32(8);
        if (ih & 0x80000000u)
          pl.SelectStock(ih);
        else
          pl.SelectObject(objects.Get(ih));
        break;
      }
      case EMR_DELETEOBJECT:
        objects.Delete(r.U32(8));
        break;
      case EMR_CREATEPEN: {
        auto o = std::make_shared<TMfObject>();
        o->Kind = TMfObject::okPen;
        o->PenStyle = r.U32(12);
        o->PenWidth = std::fabs(I(16));
        o->Color = r.U32(24);
        objects.Put(r.U32(8), o);
        break;
      }
      case EMR_EXTCREATEPEN: {
        auto o = std::make_shared<TMfObject>();
        o->Kind = TMfObject::okPen;
        o->PenStyle = r.U32(28);
        o->PenWidth = r.U32(32);
        o->PenCosmetic = (o->PenStyle & 0x000F0000u) == 0;  // not PS_GEOMETRIC
        o->Color = r.U32(40);
        if (r.U32(36) == 1) o->PenStyle = (o->PenStyle & ~0x0Fu) | 5;  // a null brush
        uint32_t entries = r.U32(48);
        if (entries <= 16 && r.Has(52, entries * 4))
          for (uint32_t i = 0; i < entries; ++i) o->PenDashes.push_back(r.U32(52 + 4 * i));
        objects.Put(r.U32(8), o);
        break;
      }
      case EMR_CREATEBRUSHINDIRECT: {
        auto o = std::make_shared<TMfObject>();
        o->Kind = TMfObject::okBrush;
        o->BrushStyle = r.U32(12);
        o->Color = r.U32(16);
        o->BrushHatch = r.U32(20);
        if (o->BrushStyle > 2) o->BrushStyle = 0;
        objects.Put(r.U32(8), o);
        break;
      }
      case EMR_CREATEMONOBRUSH:
      case EMR_CREATEDIBPATTERNBRUSHPT: {
        auto o = std::make_shared<TMfObject>();
        o->Kind = TMfObject::okBrush;
        o->BrushStyle = 5;
        auto img = std::make_shared<TMfImage>();
        if (EmfDib(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28), r.U32(12), budget, *img))
          o->BrushPattern = img;
        else
          o->BrushStyle = 0;
        objects.Put(r.U32(8), o);
        break;
      }
      case EMR_CREATEPALETTE: {
        objects.Put(r.U32(8), std::make_shared<TMfObject>());
        break;
      }
      case EMR_EXTCREATEFONTINDIRECTW: {
        auto o = std::make_shared<TMfObject>();
        o->Kind = TMfObject::okFont;
        o->FontHeight = I(12);
        o->FontWidth = I(16);
        o->FontEscapement = r.I32(20);
        o->FontWeight = r.I32(28);
        o->FontItalic = r.U8(32) != 0;
        o->FontUnderline = r.U8(33) != 0;
        o->FontStrikeOut = r.U8(34) != 0;
        o->FontCharSet = r.U8(35);
        o->FontFace = FaceName16(r, 40);
        objects.Put(r.U32(8), o);
        break;
      }
      case EMR_ANGLEARC:
        pl.AngleArc({I(8), I(12)}, r.U32(16), r.F32(20), r.F32(24));
        break;
      case EMR_ELLIPSE:
        pl.Ellipse(rectAt(8));
        break;
      case EMR_RECTANGLE:
        pl.Rectangle(rectAt(8));
        break;
      case EMR_ROUNDRECT:
        pl.RoundRect(rectAt(8), I(24), I(28));
        break;
      case EMR_ARC:
      case EMR_CHORD:
      case EMR_PIE:
      case EMR_ARCTO:
        pl.ArcShape(type == EMR_ARC     ? 0
                    : type == EMR_CHORD ? 1
                    : type == EMR_PIE   ? 2
                                        : 3,
                    rectAt(8), {I(24), I(28)}, {I(32), I(36)});
        break;
      case EMR_SETARCDIRECTION:
        pl.SetArcDirection(r.U32(8));
        break;
      case EMR_SETMITERLIMIT:
        pl.SetMiterLimit(r.U32(8));
        break;
      case EMR_BEGINPATH:
        pl.BeginPath();
        break;
      case EMR_ENDPATH:
        pl.EndPath();
        break;
      case EMR_CLOSEFIGURE:
        pl.CloseFigure();
        break;
      case EMR_FILLPATH:
        pl.FillPath(true, false);
        break;
      case EMR_STROKEANDFILLPATH:
        pl.FillPath(true, true);
        break;
      case EMR_STROKEPATH:
        pl.FillPath(false, true);
        break;
      case EMR_SELECTCLIPPATH:
        pl.SelectClipPath(r.U32(8));
        break;
      case EMR_ABORTPATH:
        pl.AbortPath();
        break;
      case EMR_FILLRGN:
      case EMR_FRAMERGN:
      case EMR_INVERTRGN:
      case EMR_PAINTRGN: {
        std::vector<TMfRect> rects;
        size_t cb = r.U32(24);
        size_t off = type == EMR_FILLRGN ? 32 : type == EMR_FRAMERGN ? 40 : 28;
        ParseRgnData(r, off, cb, rects);
        if (type == EMR_FILLRGN)
          pl.FillRects(rects, objects.Get(r.U32(28)));
        else if (type == EMR_FRAMERGN)
          pl.FrameRects(rects, objects.Get(r.U32(28)), I(32), I(36));
        else if (type == EMR_INVERTRGN)
          pl.InvertRects(rects);
        else
          pl.FillRects(rects, nullptr);
        break;
      }
      case EMR_EXTSELECTCLIPRGN: {
        std::vector<TMfRect> rects;
        ParseRgnData(r, 16, r.U32(8), rects);
        pl.SelectClipRects(rects, r.U32(12));
        break;
      }
      case EMR_BITBLT:
      case EMR_STRETCHBLT:
      case EMR_MASKBLT:  // the mask is not applied
      case EMR_ALPHABLEND:
      case EMR_TRANSPARENTBLT: {
        TMfBlt b;
        b.DestX = I(24);
        b.DestY = I(28);
        b.DestW = I(32);
        b.DestH = I(36);
        uint32_t op = r.U32(40);
        b.Rop = type == EMR_MASKBLT ? (op & 0x00FF0000u) | 0x20u : op;
        double sx = I(44), sy = I(48), sw = b.DestW, sh = b.DestH;
        if (type == EMR_STRETCHBLT || type == EMR_ALPHABLEND || type == EMR_TRANSPARENTBLT) {
          sw = I(100);
          sh = I(104);
        }
        if (type == EMR_ALPHABLEND) {
          b.Alpha = true;
          b.Rop = 0x00CC0020;
          b.ConstAlpha = (op >> 16) & 0xFF;
          b.SrcAlpha = ((op >> 24) & 0x01) != 0;
        } else if (type == EMR_TRANSPARENTBLT) {
          b.Transparent = true;
          b.TransparentColor = op;
          b.Rop = 0x00CC0020;
        }
        TMfImage img;
        if (r.U32(88) == 0) {  // no source: a pattern operation
          pl.Blt(b, nullptr);
          break;
        }
        if (!EmfDib(r, r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80), budget, img)) break;
        // Source coordinates are those of the source device, taken to pixels by its transform.
        cairo_matrix_t xf = XForm(r, 52);
        double det = xf.xx * xf.yy - xf.xy * xf.yx;
        if (!std::isfinite(det) || std::fabs(det) < 1e-12) cairo_matrix_init_identity(&xf);
        double x0 = sx, y0 = sy, x1 = sx + sw, y1 = sy + sh;
        cairo_matrix_transform_point(&xf, &x0, &y0);
        cairo_matrix_transform_point(&xf, &x1, &y1);
        b.SrcX = x0;
        b.SrcY = y0;
        b.SrcW = x1 - x0;
        b.SrcH = y1 - y0;
        pl.Blt(b, &img);
        break;
      }
      case EMR_SETDIBITSTODEVICE: {
        uint32_t cbBmi = r.U32(52), offBmi = r.U32(48), start = r.U32(68), scans = r.U32(72);
        if (cbBmi < 12 || !r.Has(offBmi, cbBmi)) break;
        // The bits hold only the given band of scan lines.
        bool topDown = DibTopDown(r.P + offBmi, cbBmi);
        TMfImage img;
        uint32_t offBits = r.U32(56), cbBits = r.U32(60);
        if (!r.Has(offBits, cbBits) ||
            !MfDecodeDib(r.P + offBmi, cbBmi, r.P + offBits, cbBits, r.U32(64), img,
                         int(std::min<uint32_t>(scans, 1u << 30))) ||
            !ChargeImage(budget, img))
          break;
        TMfBlt b;
        b.DestInDevicePixels = true;
        b.DestX = I(24);
        b.DestY = I(28);
        b.SrcX = I(32);
        b.DestW = b.SrcW = I(40);
        b.DestH = b.SrcH = I(44);
        b.SrcY = topDown ? I(36) : img.Height - (I(36) - double(start)) - b.SrcH;
        pl.Blt(b, &img);
        break;
      }
      case EMR_STRETCHDIBITS: {
        TMfBlt b;
        b.DestX = I(24);
        b.DestY = I(28);
        b.SrcX = I(32);
        b.SrcW = I(40);
        b.SrcH = I(44);
        b.Rop = r.U32(68);
        b.DestW = I(72);
        b.DestH = I(76);
        TMfImage img;
        bool topDown = false;
        if (r.U32(52) == 0) {
          pl.Blt(b, nullptr);
          break;
        }
        if (!EmfDib(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), r.U32(64), budget, img,
                    &topDown))
          break;
        // Bitmap coordinates start at the bottom row of a bottom-up bitmap.
        b.SrcY = topDown ? I(36) : img.Height - I(36) - b.SrcH;
        pl.Blt(b, &img);
        break;
      }
      case EMR_EXTTEXTOUTA:
      case EMR_EXTTEXTOUTW: {
        TMfPoint ref{I(36), I(40)};
        size_t chars = r.U32(44), offStr = r.U32(48), offDx = r.U32(72);
        uint32_t opts = r.U32(52);
        TMfRect rect = rectAt(56);
        size_t unit = type == EMR_EXTTEXTOUTW ? 2 : 1;
        if (chars > size || !r.Has(offStr, chars * unit)) break;
        std::u16string text;
        if (opts & 0x10) {
          text.clear();  // glyph indexes cannot be drawn without the font's own tables
        } else if (type == EMR_EXTTEXTOUTW) {
          for (size_t i = 0; i < chars; ++i) text += char16_t(r.U16(offStr + 2 * i));
        } else {
          text = Decode8(r.P + offStr, chars, pl.FontCharSet());
        }
        std::vector<double> dx;
        size_t step = (opts & 0x2000) ? 8 : 4;  // ETO_PDY: x and y advances
        if (offDx && text.size() == chars && r.Has(offDx, chars * step)) {
          dx.resize(chars);
          for (size_t i = 0; i < chars; ++i) dx[i] = r.I32(offDx + step * i);
        }
        pl.TextOut(ref, text, dx, opts, &rect);
        break;
      }
      default:
        break;  // comments, palettes, colour management and the like draw nothing
    }
  }
}

// ---- Frames and playing ---------------------------------------------------------------

// How a Windows metafile is put on the page: the frame, and the mapping onto it.
struct TWmfPlan {
  TWmfLayout Layout;
  double FrameW01 = 0, FrameH01 = 0;  // 0.01 mm
  int MapMode = 8;
  bool Locked = true;  // isotropic/anisotropic onto the frame
  double WinOrgX = 0, WinOrgY = 0, WinExtX = 1, WinExtY = 1;
  double FramePxW = 0, FramePxH = 0;  // reference pixels
  double InkX = 0, InkY = 0;          // fixed modes: the frame's corner in device pixels
};

void StartWmf(TMfPlayer& pl, const TWmfPlan& plan) {
  if (plan.Locked) {
    pl.LockViewport(0, 0, plan.FramePxW, plan.FramePxH);
    pl.SetMapMode(plan.MapMode);
    pl.SetWindowOrg(plan.WinOrgX, plan.WinOrgY);
    pl.SetWindowExt(plan.WinExtX, plan.WinExtY);
  } else {
    pl.LockViewport(0, 0, 1, 1);
    pl.SetMapMode(plan.MapMode);
  }
}

// The ink extents of a picture played with a mapping; false when nothing was drawn.
bool InkBounds(const std::string& bytes, const TWmfPlan& plan, double& x, double& y, double& w,
               double& h) {
  cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* cr = cairo_create(rec);
  {
    cairo_matrix_t id;
    cairo_matrix_init_identity(&id);
    TMfBudget budget = FreshBudget();
    double ppmm = kRefPixelsPerInch / 25.4;
    std::unique_ptr<TMfPlayer> pl = MfCreatePlayer(cr, id, ppmm, ppmm, budget);
    StartWmf(*pl, plan);
    PlayWmf(bytes, plan.Layout, *pl, budget);
  }
  cairo_destroy(cr);
  cairo_recording_surface_ink_extents(rec, &x, &y, &w, &h);
  cairo_surface_destroy(rec);
  return w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h);
}

bool PlanWmf(const std::string& bytes, int mode, int32_t xExt, int32_t yExt, TWmfPlan& plan) {
  if (!ParseWmf(bytes, plan.Layout)) return false;
  const TWmfLayout& lay = plan.Layout;
  const double pxPer01mm = kRefPixelsPerInch / 2540.0;
  if (lay.Placeable) {
    // The header's box, in logical units, with the units per inch.
    double inch = lay.Inch ? lay.Inch : 1440;
    plan.WinOrgX = lay.Left;
    plan.WinOrgY = lay.Top;
    plan.WinExtX = double(lay.Right) - lay.Left;
    plan.WinExtY = double(lay.Bottom) - lay.Top;
    plan.FrameW01 = std::fabs(plan.WinExtX) * 2540 / inch;
    plan.FrameH01 = std::fabs(plan.WinExtY) * 2540 / inch;
    plan.FramePxW = std::fabs(plan.WinExtX) * kRefPixelsPerInch / inch;
    plan.FramePxH = std::fabs(plan.WinExtY) * kRefPixelsPerInch / inch;
    if (plan.WinExtX == 0) plan.WinExtX = 1;
    if (plan.WinExtY == 0) plan.WinExtY = 1;
    return true;
  }
  if (mode < 1 || mode > 8) mode = 8;
  plan.MapMode = mode;
  if (mode >= 7) {
    bool hasOrg, hasExt;
    double ox = 0, oy = 0, ex = 1, ey = 1;
    ScanWmfWindow(bytes, lay, hasOrg, ox, oy, hasExt, ex, ey);
    if (hasExt) {
      plan.WinOrgX = hasOrg ? ox : 0;
      plan.WinOrgY = hasOrg ? oy : 0;
      plan.WinExtX = ex;
      plan.WinExtY = ey;
    } else {
      // No window: the drawing's own extent, one logical unit a pixel.
      TWmfPlan probe = plan;
      probe.FramePxW = probe.FramePxH = 1;
      double x, y, w, h;
      if (InkBounds(bytes, probe, x, y, w, h)) {
        plan.WinOrgX = x;
        plan.WinOrgY = y;
        plan.WinExtX = w;
        plan.WinExtY = h;
      }
    }
    if (xExt > 0 && yExt > 0) {
      plan.FrameW01 = xExt;
      plan.FrameH01 = yExt;
      plan.FramePxW = xExt * pxPer01mm;
      plan.FramePxH = yExt * pxPer01mm;
    } else {
      plan.FramePxW = std::fabs(plan.WinExtX);
      plan.FramePxH = std::fabs(plan.WinExtY);
      plan.FrameW01 = plan.FramePxW / pxPer01mm;
      plan.FrameH01 = plan.FramePxH / pxPer01mm;
    }
    return true;
  }
  // Fixed mapping modes: the picture is as large as what it draws.
  plan.Locked = false;
  double x, y, w, h;
  if (InkBounds(bytes, plan, x, y, w, h)) {
    plan.InkX = x;
    plan.InkY = y;
    plan.FramePxW = w;
    plan.FramePxH = h;
    plan.FrameW01 = w / pxPer01mm;
    plan.FrameH01 = h / pxPer01mm;
  }
  return true;
}

bool FillInfo(double w01, double h01, bool enhanced, TRVMetafileInfo& info) {
  if (!(w01 >= 0 && h01 >= 0 && w01 < 2e9 && h01 < 2e9)) return false;
  info.FrameWidth01mm = int32_t(std::lround(w01));
  info.FrameHeight01mm = int32_t(std::lround(h01));
  info.Width = int32_t(std::lround(info.FrameWidth01mm * kRefPixelsPerInch / 2540.0));
  info.Height = int32_t(std::lround(info.FrameHeight01mm * kRefPixelsPerInch / 2540.0));
  info.Enhanced = enhanced;
  return true;
}

bool PlayPlannedWmf(const std::string& bytes, const TWmfPlan& plan, cairo_t* cr, int width,
                    int height) {
  if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
  if (width <= 0 || height <= 0 || !(plan.FramePxW > 0) || !(plan.FramePxH > 0)) return true;
  cairo_matrix_t d;
  cairo_matrix_init_scale(&d, width / plan.FramePxW, height / plan.FramePxH);
  if (!plan.Locked) cairo_matrix_translate(&d, -plan.InkX, -plan.InkY);
  cairo_save(cr);
  {
    TMfBudget budget = FreshBudget();
    double ppmm = kRefPixelsPerInch / 25.4;
    std::unique_ptr<TMfPlayer> pl = MfCreatePlayer(cr, d, ppmm, ppmm, budget);
    StartWmf(*pl, plan);
    PlayWmf(bytes, plan.Layout, *pl, budget);
  }
  cairo_restore(cr);
  return true;
}

}  // namespace

bool RVMetafileGetInfo(const std::string& bytes, bool enhanced, TRVMetafileInfo& info) {
  if (enhanced) {
    TEmfHeader h;
    if (!ParseEmf(bytes, h)) return false;
    double x, y, w, ht;
    if (h.FrameR > h.FrameL && h.FrameB > h.FrameT)
      return FillInfo(double(h.FrameR) - h.FrameL, double(h.FrameB) - h.FrameT, true, info);
    if (EmfFramePixels(h, x, y, w, ht))
      return FillInfo(w / h.DevPerMmX * 100, ht / h.DevPerMmY * 100, true, info);
    return FillInfo(0, 0, true, info);
  }
  return RVMetafileGetInfoWMF(bytes, 8, 0, 0, info) && ((info.Enhanced = false), true);
}

bool RVPlayMetafile(const std::string& bytes, bool enhanced, cairo_t* cr, int width, int height) {
  if (!enhanced) return RVPlayMetafileWMF(bytes, 8, 0, 0, cr, width, height);
  TEmfHeader h;
  if (!ParseEmf(bytes, h)) return false;
  if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
  double fx, fy, fw, fh;
  if (width <= 0 || height <= 0 || !EmfFramePixels(h, fx, fy, fw, fh)) return true;
  cairo_matrix_t d;
  cairo_matrix_init_scale(&d, width / fw, height / fh);
  cairo_matrix_translate(&d, -fx, -fy);
  cairo_save(cr);
  {
    TMfBudget budget = FreshBudget();
    std::unique_ptr<TMfPlayer> pl = MfCreatePlayer(cr, d, h.DevPerMmX, h.DevPerMmY, budget);
    PlayEmf(bytes, h, *pl, budget);
  }
  cairo_restore(cr);
  return true;
}

bool RVMetafileGetInfoWMF(const std::string& bytes, int mappingMode, int32_t xExt01mm,
                          int32_t yExt01mm, TRVMetafileInfo& info) {
  TWmfPlan plan;
  if (!PlanWmf(bytes, mappingMode, xExt01mm, yExt01mm, plan)) return false;
  // The bits become an enhanced metafile.
  return FillInfo(plan.FrameW01, plan.FrameH01, true, info);
}

bool RVPlayMetafileWMF(const std::string& bytes, int mappingMode, int32_t xExt01mm,
                       int32_t yExt01mm, cairo_t* cr, int width, int height) {
  TWmfPlan plan;
  if (!PlanWmf(bytes, mappingMode, xExt01mm, yExt01mm, plan)) return false;
  return PlayPlannedWmf(bytes, plan, cr, width, height);
}

// Text goes through cairo's font selection, whose font configuration library keeps parsed
// configuration and font patterns for the life of the process and never frees some of it.
// Leak-checked builds of every program that links this library ignore leaks from inside it.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
