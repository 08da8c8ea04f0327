// Windows metafiles (with or without the placeable header): the header, the window the
// records set, and the records, which drive TMfPlayer.
#include <algorithm>
#include <cmath>

#include "MetafileRecords.h"
#include "platform/Limits.h"

namespace {

// The key at offset 0 is the only test that tells a placeable header from a plain one.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;

// The regions of Windows metafiles: scans of x-intervals.
void ParseWmfRegion(const TMfRec& r, size_t off, std::vector<TMfRect>& rects) {
  // Layout: scan count at +10, bounding box at +14 to +20, scans from +22. Each scan holds a
  // count, top, bottom, count x values and a trailing word, hence the extra 2 bytes in the sizes
  // below.
  uint16_t scans = r.U16(off + 10);
  TMfRect bound{double(r.I16(off + 14)), double(r.I16(off + 16)), double(r.I16(off + 18)),
                double(r.I16(off + 20))};
  size_t p = off + 22;
  for (uint16_t s = 0; s < scans && r.Has(p, 6); ++s) {
    uint16_t count = r.U16(p);
    double top = r.I16(p + 2), bottom = r.I16(p + 4);
    // A truncated scan ends the parse; rectangles from the earlier scans are kept.
    if (!r.Has(p + 6, size_t(count) * 2 + 2)) break;
    // x values are taken in pairs, so a count of 4 gives two rectangles and an odd last value is
    // ignored.
    for (uint16_t i = 0; i + 1 < count; i += 2)
      rects.push_back({double(r.I16(p + 6 + 2 * i)), top, double(r.I16(p + 8 + 2 * i)), bottom});
    p += 6 + size_t(count) * 2 + 2;
  }
  // When there are no scans, a non-empty bounding box stands in as the region's one rectangle.
  if (scans == 0 && bound.right > bound.left && bound.bottom > bound.top) rects.push_back(bound);
}

// Bitmap16 of the old bitmap records: type, width, height, width in bytes, planes, bits.
bool DecodeBitmap16(const TMfRec& r, size_t off, TMfPlayer& pl, TMfImage& img) {
  // The Bitmap16 header takes 10 bytes: width at 2, height at 4, bytes per row at 6, planes at 8,
  // bits per pixel at 9, and bits after it. The player's current text and background colours go to
  // the decoder.
  if (!r.Has(off, 10)) return false;
  return MfDecodeDdb(r.I16(off + 2), r.I16(off + 4), r.I16(off + 6), r.U8(off + 8), r.U8(off + 9),
                     r.P + off + 10, r.N - off - 10, pl.TextColor(), pl.BkColor(), img);
}

// Plays the records of one Windows metafile: each member handles one group of record
// functions and answers false for a function outside its group.
class TWmfRecordPlayer {
 public:
  // The table starts with the slot count from the header, which TMfObjectTable caps.
  TWmfRecordPlayer(TMfPlayer& player, TMfBudget& workLeft, size_t slots)
      : pl(player), budget(workLeft), objects(slots) {}

  // Stores the record in the members, then asks each group in turn. Short-circuiting stops at the
  // first group that claims the function, and a function no group claims is ignored.
  void Play(uint16_t function, const TMfRec& record, bool withoutBitmap) {
    fn = function;
    r = record;
    noBitmap = withoutBitmap;
    // Palettes, escapes, mapper flags and the like draw nothing.
    (void)(State() || Objects() || Shapes() || ClipAndRegions() || Text() || Bitmaps());
  }

 private:
  // Mapping and drawing state.
  bool State() {
    switch (fn) {
      case META_SETMAPMODE:
        pl.SetMapMode(r.U16(0));
        break;
      case META_SETWINDOWORG:
        // Parameters are stored y before x, so S(1) is x and S(0) is y; the same order holds
        // through the other origin and extent calls.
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
        // The four scale words are passed in the reverse of their stored order.
        pl.ScaleWindowExt(S(3), S(2), S(1), S(0));
        break;
      case META_SCALEVIEWPORTEXT:
        pl.ScaleViewportExt(S(3), S(2), S(1), S(0));
        break;
      case META_SAVEDC:
        pl.SaveDC();
        break;
      case META_RESTOREDC:
        // The index is read signed, so negative values reach the player unchanged.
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
      default:
        return false;
    }
    return true;
  }

  // Objects: created into the lowest free slot, selected, deleted.
  bool Objects() {
    switch (fn) {
      case META_SELECTOBJECT:
        // An empty or out-of-range slot selects null.
        pl.SelectObject(objects.Get(r.U16(0)));
        break;
      case META_DELETEOBJECT:
        objects.Delete(r.U16(0));
        break;
      case META_CREATEPENINDIRECT:
        // Style at 0, width x at word 1, a word skipped, colour at byte 6. fabs makes a negative
        // width positive.
        objects.AddLowest(MfPen(r.U16(0), std::fabs(S(1)), r.U32(6)));
        break;
      case META_CREATEBRUSHINDIRECT:
        // Style at word 0, a 32-bit colour at byte 2, hatch at byte 6.
        objects.AddLowest(MfBrush(r.U16(0), r.U32(2), r.U16(6)));
        break;
      case META_CREATEFONTINDIRECT:
        objects.AddLowest(MfFont(r, 0, false));
        break;
      case META_DIBCREATEPATTERNBRUSH: {
        auto img = std::make_shared<TMfImage>();
        // Usage word at 2 and the packed DIB from byte 4. When the header check, the decode or the
        // budget fails, null goes in and the brush turns solid.
        bool ok = r.Has(4, 12) && MfDecodePackedDib(r.P + 4, r.N - 4, r.U16(2), *img) &&
                  MfChargeImage(budget, *img);
        objects.AddLowest(MfPatternBrush(5, ok ? img : nullptr));
        break;
      }
      // The 28 bytes hold the Bitmap16 fields at 2 to 9; the bits start at 28.
      case META_CREATEPATTERNBRUSH: {  // a device-dependent bitmap
        auto img = std::make_shared<TMfImage>();
        bool ok = r.Has(0, 28) &&
                  MfDecodeDdb(r.I16(2), r.I16(4), r.I16(6), r.U8(8), r.U8(9), r.P + 28, r.N - 28,
                              pl.TextColor(), pl.BkColor(), *img) &&
                  MfChargeImage(budget, *img);
        objects.AddLowest(MfPatternBrush(3, ok ? img : nullptr));
        break;
      }
      case META_CREATEPALETTE: {  // takes a slot, draws nothing
        // An empty object fills the slot, so the slot numbers later records use still line up.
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
      default:
        return false;
    }
    return true;
  }

  // Lines, polygons, rectangles, ellipses, arcs and pixels.
  bool Shapes() {
    switch (fn) {
      case META_LINETO:
        pl.LineTo(S(1), S(0));
        break;
      case META_MOVETO:
        pl.MoveTo(S(1), S(0));
        break;
      case META_POLYGON:
      case META_POLYLINE: {
        // A negative count becomes 0, and at most 32767 points keeps count * 4 small before the
        // Has check.
        size_t count = std::max<int16_t>(r.I16(0), 0);
        if (!r.Has(2, count * 4)) break;
        std::vector<TMfPoint> pts = MfReadPoints(r, 2, count, true);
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
        // Each count is at most 65535. The total is capped at kMaxMetafilePolyPoints before the
        // points vector is allocated.
        for (size_t i = 0; i < polys; ++i) total += counts[i] = r.U16(2 + 2 * i);
        size_t off = 2 + polys * 2;
        if (total > size_t(kMaxMetafilePolyPoints) || !r.Has(off, total * 4)) break;
        std::vector<TMfPoint> pts = MfReadPoints(r, off, total, true);
        pl.PolyPolygon(pts, counts, true);
        break;
      }
      case META_RECTANGLE:
        // Stored as bottom, right, top, left and passed as left, top, right, bottom.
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
        // Kind 0 is arc, 1 chord, 2 pie. Words 7 to 4 give the bounding box, then the start point
        // (S(3), S(2)) and the end point (S(1), S(0)).
        pl.ArcShape(fn == META_ARC     ? 0
                    : fn == META_CHORD ? 1
                                       : 2,
                    {S(7), S(6), S(5), S(4)}, {S(3), S(2)}, {S(1), S(0)});
        break;
      case META_SETPIXEL:
        // The colour fills words 0 and 1, so y is S(2) and x is S(3).
        pl.SetPixel(S(3), S(2), r.U32(0));
        break;
      case META_PATBLT:
        // Width S(3) and height S(2) are added to x S(5) and y S(4) to give right and bottom.
        pl.PatBlt({S(5), S(4), S(5) + S(3), S(4) + S(2)}, r.U32(0));
        break;
      default:
        return false;
    }
    return true;
  }

  // The clip region, and region fills.
  bool ClipAndRegions() {
    switch (fn) {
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
        // A missing or non-region object clears through SelectClipRects with an empty list and
        // mode 5.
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
      default:
        return false;
    }
    return true;
  }

  // Text.
  bool Text() {
    switch (fn) {
      case META_TEXTOUT: {
        size_t len = std::max<int16_t>(r.I16(0), 0);
        // The string is padded to an even byte count. For length 5 the padding is 6, so y is read
        // at 8 and x at 10.
        size_t padded = (len + 1) & ~size_t(1);
        if (!r.Has(2, padded + 4)) break;
        std::u16string text = MfDecode8(r.P + 2, len, pl.FontCharSet());
        pl.TextOut({double(r.I16(4 + padded)), double(r.I16(2 + padded))}, text, {}, 0, nullptr);
        break;
      }
      case META_EXTTEXTOUT: {
        TMfPoint ref{S(1), S(0)};
        size_t len = std::max<int16_t>(r.I16(4), 0);
        uint16_t opts = r.U16(6);
        size_t off = 8;
        TMfRect rect;
        // When either bit of mask 6 is set, a four-word rectangle follows at byte 8 and the text
        // moves to byte 16.
        bool hasRect = (opts & 6) != 0 && r.Has(8, 8);
        if (hasRect) {
          rect = {S(4), S(5), S(6), S(7)};
          off = 16;
        }
        if (!r.Has(off, len)) break;
        std::u16string text = MfDecode8(r.P + off, len, pl.FontCharSet());
        std::vector<double> dx;
        // The dx array follows the padded string.
        size_t dxOff = off + ((len + 1) & ~size_t(1));
        // dx is kept only when decoding gave one unit per byte; a multibyte code page gives fewer
        // units and the spacing is dropped.
        if (len > 0 && text.size() == len && r.Has(dxOff, len * 2)) {
          dx.resize(len);
          for (size_t i = 0; i < len; ++i) dx[i] = r.I16(dxOff + 2 * i);
        }
        pl.TextOut(ref, text, dx, opts, hasRect ? &rect : nullptr);
        break;
      }
      default:
        return false;
    }
    return true;
  }

  // Bitmaps.
  bool Bitmaps() {
    switch (fn) {
      case META_STRETCHDIB: {
        TMfImage img;
        // The DIB follows rop (bytes 0 to 3), usage (4) and eight coordinate words, so it starts
        // at byte 22.
        if (!r.Has(22, 12) || !MfDecodePackedDib(r.P + 22, r.N - 22, r.U16(4), img) ||
            !MfChargeImage(budget, img))
          break;
        TMfBlt b;
        b.Rop = r.U32(0);
        b.SrcH = S(3);
        b.SrcW = S(4);
        b.SrcX = S(6);
        // Bitmap coordinates start at the bottom row of a bottom-up bitmap.
        b.SrcY = MfSourceTop(MfDibTopDown(r.P + 22, r.N - 22), S(5), b.SrcH, img.Height);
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
        // Plain blits copy without scaling, so the source size is the destination size.
        if (!stretch) {
          b.SrcW = b.DestW;
          b.SrcH = b.DestH;
        }
        // The DIB forms carry a packed device-independent bitmap, the others an old
        // device-dependent one.
        TMfImage img;
        // k counts the parameter words read, so the bitmap starts at byte 16 (plain) or 20
        // (stretch).
        size_t off = 2 * k;
        bool decoded = dib ? r.Has(off, 12) && MfDecodePackedDib(r.P + off, r.N - off, 0, img)
                           : DecodeBitmap16(r, off, pl, img);
        if (!decoded || !MfChargeImage(budget, img)) break;
        pl.Blt(b, &img);
        break;
      }
      case META_SETDIBTODEV: {
        // Usage, the number of scan lines the bits hold, and the first of them.
        uint16_t usage = r.U16(0), scans = r.U16(2), start = r.U16(4);
        if (!r.Has(18, 12)) break;
        // The bits hold only the given band of scan lines.
        TMfImage img;
        // The orientation is read from the header before the band is decoded.
        bool topDown = MfDibTopDown(r.P + 18, r.N - 18);
        if (!MfDecodePackedDib(r.P + 18, r.N - 18, usage, img, scans) ||
            !MfChargeImage(budget, img))
          break;
        TMfBlt b;
        b.DestInDevicePixels = true;
        b.DestY = S(7);
        b.DestX = S(8);
        b.DestH = b.SrcH = S(5);
        b.DestW = b.SrcW = S(6);
        b.SrcX = S(4);
        // With image height 30, y 60, start 50 and height 10, the top row is 30 - (60 - 50) - 10 =
        // 10.
        b.SrcY = MfSourceTop(topDown, S(3), b.SrcH, img.Height, start);
        pl.Blt(b, &img);
        break;
      }
      default:
        return false;
    }
    return true;
  }

  // The n-th 16-bit parameter.
  double S(size_t n) const { return double(r.I16(2 * n)); }

  TMfPlayer& pl;
  TMfBudget& budget;
  // Holds this playback's objects; slots are freed by DELETEOBJECT.
  TMfObjectTable objects;
  uint16_t fn = 0;
  // The current record; Play replaces it before each group method reads it.
  TMfRec r;
  // A record of function F carries F >> 8 parameter words when it holds no bitmap.
  bool noBitmap = false;
};

}  // namespace

bool MfParseWmf(const std::string& bytes, TWmfLayout& lay) {
  TMfRec r{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  size_t h = 0;
  // The placeable header is 22 bytes: bounding box at 6 to 12 and units per inch at 14.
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
  // The type must be 1 or 2, and the header size in words must be at least 9 and fit the data.
  // Records start after the declared size, so a longer header is skipped.
  if ((type != 1 && type != 2) || words < 9 || !r.Has(h, size_t(words) * 2)) return false;
  // The object count at h + 10 sizes the object table.
  lay.Objects = r.U16(h + 10);
  lay.Records = h + size_t(words) * 2;
  return true;
}

void MfScanWmfWindow(const std::string& bytes, const TWmfLayout& lay, bool& hasOrg, double& orgX,
                     double& orgY, bool& hasExt, double& extX, double& extY) {
  const uint8_t* d = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t pos = lay.Records, n = bytes.size();
  // Caps the number of records scanned, whatever the data holds.
  int64_t guard = kMaxMetafileRecords;
  hasOrg = hasExt = false;
  // The scan stops once an extent is found, so an origin set after it is never seen.
  while (pos + 6 <= n && guard-- > 0 && !hasExt) {
    TMfRec h{d + pos, n - pos};
    uint32_t words = h.U32(0);
    uint16_t fn = h.U16(4);
    // words counts the 3-word header. Comparing against (n - pos) / 2 rejects an oversized record
    // without multiplying, and function 0 ends the list.
    if (words < 3 || words > (n - pos) / 2 || fn == 0) break;
    TMfRec r{d + pos + 6, size_t(words) * 2 - 6};
    if (fn == META_SETWINDOWORG && !hasOrg && r.Has(0, 4)) {
      hasOrg = true;
      // y is stored first.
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

void MfPlayWmf(const std::string& bytes, const TWmfLayout& lay, TMfPlayer& pl, TMfBudget& budget) {
  const uint8_t* d = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  TWmfRecordPlayer records(pl, budget, lay.Objects);
  size_t pos = lay.Records;
  // Playback stops early once the player reports it is no longer alive.
  while (pos + 6 <= n && pl.Alive()) {
    TMfRec h{d + pos, n - pos};
    uint32_t words = h.U32(0);
    uint16_t fn = h.U16(4);
    // A record shorter than its own header, or running past the data, ends the picture.
    if (words < 3 || words > (n - pos) / 2 || fn == META_EOF) break;
    // Counts down one record; this loop does not test the count.
    --budget.Records;
    TMfRec r{d + pos + 6, size_t(words) * 2 - 6};
    // pos moves on before playing, so nothing the record does can change where the next one
    // starts.
    pos += size_t(words) * 2;
    // A record of exactly 3 header words plus fn >> 8 holds no bitmap; for META_BITBLT (0x0922)
    // that is 3 + 9 = 12 words.
    records.Play(fn, r, words == 3u + (fn >> 8));
  }
}
