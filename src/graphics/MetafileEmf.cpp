// Enhanced metafiles: the header, the frame that sizes the picture, and the records, which
// drive TMfPlayer.
#include <algorithm>
#include <cmath>

#include "CairoLibrary.h"
#include "MetafileRecords.h"
#include "platform/Limits.h"

namespace {

constexpr uint32_t kEmfSignature = 0x464D4520;

// Region data (RGNDATA): header, then rectangles.
void ParseRgnData(const TMfRec& r, size_t off, size_t size, std::vector<TMfRect>& rects) {
  // A region's data is a header whose first 32-bit value is its own size (taken as at least 32
  // bytes) and whose value at offset 8 is the rectangle count, then 16-byte rectangles; data under
  // 32 bytes or outside the record adds nothing.
  if (!r.Has(off, size) || size < 32) return;
  uint32_t count = r.U32(off + 8);
  size_t hdr = std::max<uint32_t>(r.U32(off), 32);
  if (hdr > size) return;
  // Stops at the stated count or at the last rectangle that fits whole in size, whichever comes
  // first, so an oversized count only yields the rectangles actually present.
  for (uint32_t i = 0; i < count && hdr + 16 * size_t(i) + 16 <= size; ++i) {
    size_t p = off + hdr + 16 * size_t(i);
    rects.push_back(
        {double(r.I32(p)), double(r.I32(p + 4)), double(r.I32(p + 8)), double(r.I32(p + 12))});
  }
}

// A device-independent bitmap kept apart from its header inside a record.
bool EmfDib(const TMfRec& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
            uint32_t usage, TMfBudget& budget, TMfImage& img, bool* topDown = nullptr) {
  // The header and the bits must each lie inside the record, and an empty header is refused; the
  // decoded image is then charged against the shared budget, and a failed charge fails the call.
  if (cbBmi == 0 || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) return false;
  if (topDown) *topDown = MfDibTopDown(r.P + offBmi, cbBmi);
  return MfDecodeDib(r.P + offBmi, cbBmi, r.P + offBits, cbBits, usage, img) &&
         MfChargeImage(budget, img);
}

// Reads six 32-bit floats at off through off+20 into cairo's order xx, yx, xy, yy, x0, y0, so the
// last two are the translation.
cairo_matrix_t XForm(const TMfRec& r, size_t off) {
  cairo_matrix_t m;
  Cairo().cairo_matrix_init(&m, r.F32(off), r.F32(off + 4), r.F32(off + 8), r.F32(off + 12),
                            r.F32(off + 16), r.F32(off + 20));
  return m;
}

// Plays the records of one enhanced metafile: each member handles one group of record
// types and answers false for a type outside its group.
class TEmfRecordPlayer {
 public:
  // slots comes from the header's handle count and sizes the object table that record indexes
  // refer to.
  TEmfRecordPlayer(TMfPlayer& player, TMfBudget& workLeft, size_t slots)
      : pl(player), budget(workLeft), objects(slots) {}

  // The groups are tried in order, and the chain stops at the first that accepts the type; a type
  // none accepts, including the header record itself, is skipped without effect.
  void Play(uint32_t recordType, const TMfRec& record) {
    type = recordType;
    r = record;
    size = r.N;
    // Comments, palettes, colour management and the like draw nothing.
    (void)(State() || Objects() || Shapes() || Paths() || ClipAndRegions() || Bitmaps() || Text());
  }

 private:
  // Mapping, transforms and drawing state.
  bool State() {
    // Coordinate pairs of these records sit at offsets 8 and 12, right after the 8-byte type and
    // size, and are read as signed 32-bit values.
    switch (type) {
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
        // 28 bytes cover the 24-byte transform at 8 and the 32-bit mode at 32 that says how it
        // combines with the current one.
        if (r.Has(8, 28)) pl.ModifyWorldTransform(XForm(r, 8), r.U32(32));
        break;
      case EMR_SETARCDIRECTION:
        pl.SetArcDirection(r.U32(8));
        break;
      case EMR_SETMITERLIMIT:
        pl.SetMiterLimit(r.U32(8));
        break;
      default:
        return false;
    }
    return true;
  }

  // Objects: created into the slot the record names, selected, deleted.
  bool Objects() {
    switch (type) {
      case EMR_SELECTOBJECT: {
        uint32_t ih = r.U32(8);
        // An index with the high bit set names a stock object; any other value is a slot in this
        // metafile's object table.
        if (ih & 0x80000000u)
          pl.SelectStock(ih);
        else
          pl.SelectObject(objects.Get(ih));
        break;
      }
      case EMR_DELETEOBJECT:
        objects.Delete(r.U32(8));
        break;
      case EMR_CREATEPEN:
        // The pen width is the absolute x of the width point at 16; the y at 20 is not read.
        objects.Put(r.U32(8), MfPen(r.U32(12), std::fabs(I(16)), r.U32(24)));
        break;
      case EMR_EXTCREATEPEN: {
        auto o = MfPen(r.U32(28), r.U32(32), r.U32(40));
        o->PenCosmetic = (o->PenStyle & 0x000F0000u) == 0;             // not PS_GEOMETRIC
        // A pen whose brush style is 1 gets its low four style bits replaced by 5, per the
        // comment, treating it as drawing nothing.
        if (r.U32(36) == 1) o->PenStyle = (o->PenStyle & ~0x0Fu) | 5;  // a null brush
        uint32_t entries = r.U32(48);
        // At most 16 dash lengths, and only when all of them fit; otherwise the pen keeps no dash
        // pattern.
        if (entries <= 16 && r.Has(52, entries * 4))
          for (uint32_t i = 0; i < entries; ++i) o->PenDashes.push_back(r.U32(52 + 4 * i));
        objects.Put(r.U32(8), o);
        break;
      }
      case EMR_CREATEBRUSHINDIRECT:
        objects.Put(r.U32(8), MfBrush(r.U32(12), r.U32(16), r.U32(20)));
        break;
      case EMR_CREATEMONOBRUSH:
      case EMR_CREATEDIBPATTERNBRUSHPT: {
        auto img = std::make_shared<TMfImage>();
        // On a failed decode the slot still receives a pattern brush with no image, so later
        // selects and deletes of that index find an object.
        bool ok = EmfDib(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28), r.U32(12), budget, *img);
        objects.Put(r.U32(8), MfPatternBrush(5, ok ? img : nullptr));
        break;
      }
      case EMR_CREATEPALETTE: {
        // Palettes are not played, but the slot is filled so selecting or deleting that index
        // behaves like any other object.
        objects.Put(r.U32(8), std::make_shared<TMfObject>());
        break;
      }
      case EMR_EXTCREATEFONTINDIRECTW:
        objects.Put(r.U32(8), MfFont(r, 12, true));
        break;
      default:
        return false;
    }
    return true;
  }

  // Lines, polygons, curves, rectangles, ellipses, arcs and pixels.
  bool Shapes() {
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
        // Maps a 16-bit type to its 32-bit twin by the fixed distance between the two runs, which
        // relies on both runs being in the same order; EMR_POLYGON16 gives EMR_POLYGON.
        uint32_t kind = small ? type - (EMR_POLYBEZIER16 - EMR_POLYBEZIER) : type;
        // The count at 24 follows a 16-byte bounds rectangle at 8; points start at 28 and take 8
        // bytes each, or 4 in the 16-bit forms.
        size_t count = r.U32(24), ps = small ? 4 : 8;
        // The count is capped before count * ps so the product cannot overflow; a record that
        // fails is skipped but still counts as handled.
        if (count > size_t(kMaxMetafilePolyPoints) || !r.Has(28, count * ps)) break;
        std::vector<TMfPoint> pts = MfReadPoints(r, 28, count, small);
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
        // Layout: polygon count at 24, total points at 28, one 32-bit count per polygon from 32,
        // then the points; with 2 polygons the points start at 40.
        size_t polys = r.U32(24), total = r.U32(28), ps = small ? 4 : 8;
        if (polys > size_t(kMaxMetafilePolyPoints) || total > size_t(kMaxMetafilePolyPoints) ||
            !r.Has(32, polys * 4))
          break;
        std::vector<uint32_t> counts(polys);
        size_t sum = 0;
        for (size_t i = 0; i < polys; ++i) sum += counts[i] = r.U32(32 + 4 * i);
        size_t off = 32 + polys * 4;
        // The per-polygon counts may add up to less than total but never more, so every polygon
        // reads only from the points present.
        if (sum > total || !r.Has(off, total * ps)) break;
        std::vector<TMfPoint> pts = MfReadPoints(r, off, total, small);
        pl.PolyPolygon(pts, counts, type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16);
        break;
      }
      case EMR_POLYDRAW:
      case EMR_POLYDRAW16: {
        size_t count = r.U32(24), ps = type == EMR_POLYDRAW16 ? 4 : 8;
        // Needs count points followed by count one-byte types; the types start right after the
        // last point, at 28 + ps * count.
        if (count > size_t(kMaxMetafilePolyPoints) || !r.Has(28, count * (ps + 1))) break;
        std::vector<TMfPoint> pts = MfReadPoints(r, 28, count, ps == 4);
        std::vector<uint8_t> types(count);
        for (size_t i = 0; i < count; ++i) types[i] = r.U8(28 + ps * count + i);
        pl.PolyDraw(pts, types);
        break;
      }
      case EMR_SETPIXELV:
        pl.SetPixel(I(8), I(12), r.U32(16));
        break;
      case EMR_MOVETOEX:
        pl.MoveTo(I(8), I(12));
        break;
      case EMR_LINETO:
        pl.LineTo(I(8), I(12));
        break;
      case EMR_ANGLEARC:
        // Centre at 8 and 12, radius at 16, then the start and sweep angles as 32-bit floats at 20
        // and 24.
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
        // Kinds 0 to 3 stand for arc, chord, pie and arc-to in that order; the box is at 8, the
        // start point at 24 and the end point at 32.
        pl.ArcShape(type == EMR_ARC     ? 0
                    : type == EMR_CHORD ? 1
                    : type == EMR_PIE   ? 2
                                        : 3,
                    rectAt(8), {I(24), I(28)}, {I(32), I(36)});
        break;
      default:
        return false;
    }
    return true;
  }

  // Paths.
  bool Paths() {
    switch (type) {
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
        // FillPath's arguments say whether to fill and whether to stroke.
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
      default:
        return false;
    }
    return true;
  }

  // The clip region, and region fills.
  bool ClipAndRegions() {
    switch (type) {
      case EMR_OFFSETCLIPRGN:
        pl.OffsetClip(I(8), I(12));
        break;
      case EMR_EXCLUDECLIPRECT:
        pl.ExcludeClipRect(rectAt(8));
        break;
      case EMR_INTERSECTCLIPRECT:
        pl.IntersectClipRect(rectAt(8));
        break;
      case EMR_FILLRGN:
      case EMR_FRAMERGN:
      case EMR_INVERTRGN:
      case EMR_PAINTRGN: {
        std::vector<TMfRect> rects;
        size_t cb = r.U32(24);
        // All four carry the region size at 24; the region data starts at 32 after the brush index
        // at 28 for a fill, at 40 after the brush index and the 32/36 frame sizes for a frame, and
        // at 28 otherwise.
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
        // The region size is at 8, the combine mode at 12 and the data at 16; when the size is
        // under 32 the list stays empty and the mode still reaches the player.
        ParseRgnData(r, 16, r.U32(8), rects);
        pl.SelectClipRects(rects, r.U32(12));
        break;
      }
      default:
        return false;
    }
    return true;
  }

  // Bitmaps.
  bool Bitmaps() {
    switch (type) {
      case EMR_BITBLT:
      case EMR_STRETCHBLT:
      case EMR_MASKBLT:  // the mask is not applied
      case EMR_ALPHABLEND:
      case EMR_TRANSPARENTBLT: {
        TMfBlt b;
        // Layout shared by these records: destination box 24 to 36, operation 40, source origin 44
        // and 48, source transform 52 to 75, usage 80, header offset and size 84 and 88, bits
        // offset and size 92 and 96, and for the stretching forms the source size at 100 and 104.
        b.DestX = I(24);
        b.DestY = I(28);
        b.DestW = I(32);
        b.DestH = I(36);
        uint32_t op = r.U32(40);
        // For a masked blit only bits 16 to 23 of the operation are kept and the low bits are set
        // to 0x20.
        b.Rop = type == EMR_MASKBLT ? (op & 0x00FF0000u) | 0x20u : op;
        // Blits that do not stretch take a source as large as the destination.
        double sx = I(44), sy = I(48), sw = b.DestW, sh = b.DestH;
        if (type == EMR_STRETCHBLT || type == EMR_ALPHABLEND || type == EMR_TRANSPARENTBLT) {
          sw = I(100);
          sh = I(104);
        }
        if (type == EMR_ALPHABLEND) {
          b.Alpha = true;
          b.Rop = 0x00CC0020;
          // The operation field is packed blend parameters here: constant alpha in bits 16 to 23
          // and the per-pixel alpha flag in bit 24; the raster operation becomes a fixed value, as
          // for transparent blits.
          b.ConstAlpha = (op >> 16) & 0xFF;
          b.SrcAlpha = ((op >> 24) & 0x01) != 0;
        } else if (type == EMR_TRANSPARENTBLT) {
          b.Transparent = true;
          // For a transparent blit the operation field holds the colour to leave out.
          b.TransparentColor = op;
          b.Rop = 0x00CC0020;
        }
        TMfImage img;
        // A zero header size means the record has no source bitmap, so only the destination and
        // operation are played.
        if (r.U32(88) == 0) {  // no source: a pattern operation
          pl.Blt(b, nullptr);
          break;
        }
        if (!EmfDib(r, r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80), budget, img)) break;
        // Source coordinates are those of the source device, taken to pixels by its transform.
        cairo_matrix_t xf = XForm(r, 52);
        double det = xf.xx * xf.yy - xf.xy * xf.yx;
        // A singular or non-finite source transform is replaced by identity, so the source box is
        // then taken as pixels as written; an all-zero transform has determinant 0 and ends up
        // here.
        if (!std::isfinite(det) || std::fabs(det) < 1e-12) Cairo().cairo_matrix_init_identity(&xf);
        // Only the two opposite corners are transformed; with a scale of 2, sx = 10 and sw = 5
        // give SrcX = 20 and SrcW = 10.
        double x0 = sx, y0 = sy, x1 = sx + sw, y1 = sy + sh;
        Cairo().cairo_matrix_transform_point(&xf, &x0, &y0);
        Cairo().cairo_matrix_transform_point(&xf, &x1, &y1);
        b.SrcX = x0;
        b.SrcY = y0;
        b.SrcW = x1 - x0;
        b.SrcH = y1 - y0;
        pl.Blt(b, &img);
        break;
      }
      case EMR_SETDIBITSTODEVICE: {
        uint32_t cbBmi = r.U32(52), offBmi = r.U32(48), start = r.U32(68), scans = r.U32(72);
        // A header under 12 bytes is skipped before its orientation is read.
        if (cbBmi < 12 || !r.Has(offBmi, cbBmi)) break;
        // The bits hold only the given band of scan lines.
        bool topDown = MfDibTopDown(r.P + offBmi, cbBmi);
        TMfImage img;
        uint32_t offBits = r.U32(56), cbBits = r.U32(60);
        if (!r.Has(offBits, cbBits) ||
            !MfDecodeDib(r.P + offBmi, cbBmi, r.P + offBits, cbBits, r.U32(64), img,
                         int(std::min<uint32_t>(scans, 1u << 30))) ||
            !MfChargeImage(budget, img))
          break;
        TMfBlt b;
        // The destination is given in device pixels and is drawn at the source's size, with no
        // stretching.
        b.DestInDevicePixels = true;
        b.DestX = I(24);
        b.DestY = I(28);
        b.SrcX = I(32);
        b.DestW = b.SrcW = I(40);
        b.DestH = b.SrcH = I(44);
        b.SrcY = MfSourceTop(topDown, I(36), b.SrcH, img.Height, start);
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
        // Layout: destination 24 and 28, source origin 32 and 36, source size 40 and 44, header 48
        // and 52, bits 56 and 60, usage 64, operation 68 and destination size 72 and 76.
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
        b.SrcY = MfSourceTop(topDown, I(36), b.SrcH, img.Height);
        pl.Blt(b, &img);
        break;
      }
      default:
        return false;
    }
    return true;
  }

  // Text.
  bool Text() {
    switch (type) {
      case EMR_EXTTEXTOUTA:
      case EMR_EXTTEXTOUTW: {
        // Reference point at 36 and 40, character count 44, string offset 48, options 52, clip and
        // opaque rectangle 56 to 71 and advances offset 72.
        TMfPoint ref{I(36), I(40)};
        size_t chars = r.U32(44), offStr = r.U32(48), offDx = r.U32(72);
        uint32_t opts = r.U32(52);
        TMfRect rect = rectAt(56);
        size_t unit = type == EMR_EXTTEXTOUTW ? 2 : 1;
        // Bounding the count by the record size keeps chars * unit from overflowing before the
        // range check.
        if (chars > size || !r.Has(offStr, chars * unit)) break;
        std::u16string text;
        if (opts & 0x10) {
          text.clear();  // glyph indexes cannot be drawn without the font's own tables
        } else if (type == EMR_EXTTEXTOUTW) {
          for (size_t i = 0; i < chars; ++i) text += char16_t(r.U16(offStr + 2 * i));
        } else {
          text = MfDecode8(r.P + offStr, chars, pl.FontCharSet());
        }
        std::vector<double> dx;
        size_t step = (opts & 0x2000) ? 8 : 4;  // ETO_PDY: x and y advances
        // Advances are read only when the decoded text has exactly chars units, so text cleared
        // for glyph indexes, or decoded to a different length, is drawn without them.
        if (offDx && text.size() == chars && r.Has(offDx, chars * step)) {
          dx.resize(chars);
          // Only the x advance of each entry is read; with 8-byte entries the y advance is passed
          // over.
          for (size_t i = 0; i < chars; ++i) dx[i] = r.I32(offDx + step * i);
        }
        pl.TextOut(ref, text, dx, opts, &rect);
        break;
      }
      default:
        return false;
    }
    return true;
  }

  // The 32-bit value at offset o, and the rectangle of four of them.
  double I(size_t o) const { return double(r.I32(o)); }
  // Four consecutive signed 32-bit values from offset o, in the order they appear in the record.
  TMfRect rectAt(size_t o) const { return TMfRect{I(o), I(o + 4), I(o + 8), I(o + 12)}; }

  // The player and the budget belong to the caller and outlive this object; the budget is also
  // drawn down by bitmap decoding here.
  TMfPlayer& pl;
  TMfBudget& budget;
  TMfObjectTable objects;
  // Set by Play for each record and read by the group members; size is the record's length, also
  // r.N.
  uint32_t type = 0;
  TMfRec r;
  size_t size = 0;  // of the whole record
};

}  // namespace

// The first record must have type 1 and the signature at offset 40, and its stated size must be at
// least 88 bytes and inside the data; the bounds (8 to 20) are device pixels and the frame (24 to
// 36) is in 0.01 mm.
bool MfParseEmf(const std::string& bytes, TEmfHeader& h) {
  TMfRec r{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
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
  // The number of object slots the records may use, which sizes the object table when playing.
  h.Handles = r.U16(56);
  int32_t devX = r.I32(72), devY = r.I32(76), mmX = r.I32(80), mmY = r.I32(84);
  // A reference device without a size falls back to the display's resolution.
  if (devX > 0 && devY > 0 && mmX > 0 && mmY > 0) {
    // For example 1920 device pixels over 508 mm gives about 3.78 pixels per mm; when any of the
    // four values is not positive, DevPerMm keeps the value it already had.
    h.DevPerMmX = double(devX) / mmX;
    h.DevPerMmY = double(devY) / mmY;
  }
  return true;
}

bool MfEmfFramePixels(const TEmfHeader& h, double& x, double& y, double& w, double& fy) {
  double fw = (double(h.FrameR) - h.FrameL), fh = (double(h.FrameB) - h.FrameT);
  if (fw > 0 && fh > 0) {
    // Frame values are 0.01 mm, so dividing by 100 gives mm and the resolution gives pixels; a
    // frame 2540 wide at 3.78 pixels per mm is about 96 pixels.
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
  // With neither a frame nor bounds there is no size; RVPlayMetafile then draws nothing and still
  // reports success.
  return false;
}

void MfPlayEmf(const std::string& bytes, const TEmfHeader& hdr, TMfPlayer& pl, TMfBudget& budget) {
  const uint8_t* d = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  TEmfRecordPlayer records(pl, budget, hdr.Handles);
  size_t pos = 0;
  // Stops when fewer than 8 bytes remain for a type and size, or when the player reports it can no
  // longer go on.
  while (pos + 8 <= n && pl.Alive()) {
    TMfRec h{d + pos, n - pos};
    uint32_t type = h.U32(0), size = h.U32(4);
    // A size under 8 would not advance pos, and one past the end cannot be read; both end the
    // loop, as does the end-of-file record.
    if (size < 8 || size > n - pos || type == EMR_EOF) break;  // the end, or no progress possible
    // Every record counts against the budget before it is played, whatever its type.
    --budget.Records;
    // The record view is cut to the record's own size, so reads past its end fall outside r.N
    // instead of into the next record.
    TMfRec r{d + pos, size};
    pos += size;
    records.Play(type, r);
  }
}
