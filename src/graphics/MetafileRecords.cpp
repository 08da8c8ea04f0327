// Reading metafile records: text, bitmaps and points, and the objects both formats create.
#include "MetafileRecords.h"

#include "platform/Platform.h"

// Tries the platform decoder with the code page mapped from the character set. When that fails,
// any partial output is dropped and each byte becomes the UTF-16 unit of the same value, so byte
// 0xE9 gives U+00E9.
std::u16string MfDecode8(const uint8_t* p, size_t n, uint8_t charSet) {
  std::string bytes(reinterpret_cast<const char*>(p), n);
  std::u16string out;
  if (PlatformDecode(PlatformResolveCodePage(RVU_Charset2CodePage(charSet)), bytes, out))
    return out;
  out.clear();
  for (unsigned char c : bytes) out += char16_t(c);
  return out;
}

bool MfChargeImage(TMfBudget& budget, const TMfImage& img) {
  // Width times height is computed in 64 bits, so a 40000 by 40000 bitmap (1.6e9 pixels) cannot
  // wrap. The charge stays taken even when the answer is false, so every later image fails too.
  budget.DecodedPixels -= int64_t(img.Width) * img.Height;
  return budget.DecodedPixels >= 0;
}

bool MfDibTopDown(const uint8_t* info, size_t n) {
  TMfRec r{info, n};
  // Needs a header size of at least 40 bytes and a negative height at offset 8; a 12-byte header
  // is always read as bottom-up.
  return r.U32(0) >= 40 && r.I32(8) < 0;
}

// Takes 4 bytes a point when small and 8 otherwise, with no bounds check of its own. The vector of
// count points is allocated up front, so callers must bound count and check the record with Has
// first; unchecked reads past the end give 0.
std::vector<TMfPoint> MfReadPoints(const TMfRec& r, size_t off, size_t count, bool small) {
  std::vector<TMfPoint> pts(count);
  for (size_t i = 0; i < count; ++i)
    pts[i] = small ? TMfPoint{double(r.I16(off + 4 * i)), double(r.I16(off + 4 * i + 2))}
                   : TMfPoint{double(r.I32(off + 8 * i)), double(r.I32(off + 8 * i + 4))};
  return pts;
}

std::shared_ptr<TMfObject> MfPen(uint32_t style, double width, uint32_t color) {
  auto o = std::make_shared<TMfObject>();
  o->Kind = TMfObject::okPen;
  o->PenStyle = style;
  o->PenWidth = width;
  o->Color = color;
  return o;
}

std::shared_ptr<TMfObject> MfBrush(uint32_t style, uint32_t color, uint32_t hatch) {
  auto o = std::make_shared<TMfObject>();
  o->Kind = TMfObject::okBrush;
  o->BrushStyle = style;
  o->Color = color;
  o->BrushHatch = hatch;
  // Any style above 2 becomes 0 (solid); a style 3 request without a bitmap, for example, draws
  // solid.
  if (o->BrushStyle > 2) o->BrushStyle = 0;
  return o;
}

std::shared_ptr<TMfObject> MfPatternBrush(uint32_t style, std::shared_ptr<const TMfImage> pattern) {
  auto o = std::make_shared<TMfObject>();
  o->Kind = TMfObject::okBrush;
  // A null pattern turns the brush solid, so the brush never refers to a bitmap it lacks.
  o->BrushStyle = pattern ? style : 0;
  o->BrushPattern = std::move(pattern);
  return o;
}

namespace {

// A face name of 32 bytes (Windows metafile) or 32 UTF-16 units (enhanced), NUL-ended.
std::string FaceName8(const TMfRec& r, size_t off) {
  // Stops at 32 bytes, at the first NUL, or at the end of the record. Character set 0 is passed to
  // MfDecode8.
  size_t n = 0;
  while (n < 32 && r.Has(off + n, 1) && r.P[off + n]) ++n;
  return n && r.Has(off, n) ? MfUtf8(MfDecode8(r.P + off, n, 0)) : std::string();
}
std::string FaceName16(const TMfRec& r, size_t off) {
  std::u16string s;
  for (size_t i = 0; i < 32; ++i) {
    uint16_t c = r.U16(off + 2 * i);
    if (!c) break;
    s += char16_t(c);
  }
  return MfUtf8(s);
}

}  // namespace

std::shared_ptr<TMfObject> MfFont(const TMfRec& r, size_t off, bool wide) {
  // height, width, escapement, orientation, weight; then italic, underline, strike-out and
  // character set bytes, four more bytes, and the face name.
  const size_t k = wide ? 4 : 2;
  // Field i sits at off + k*i. Field 3 is skipped. The flag bytes start at off + 5k (10 narrow, 20
  // wide) and the face name at off + 5k + 8 (18 narrow, 28 wide).
  auto field = [&](size_t i) { return wide ? r.I32(off + k * i) : int32_t(r.I16(off + k * i)); };
  auto o = std::make_shared<TMfObject>();
  o->Kind = TMfObject::okFont;
  o->FontHeight = field(0);
  o->FontWidth = field(1);
  o->FontEscapement = field(2);
  o->FontWeight = field(4);
  o->FontItalic = r.U8(off + 5 * k) != 0;
  o->FontUnderline = r.U8(off + 5 * k + 1) != 0;
  o->FontStrikeOut = r.U8(off + 5 * k + 2) != 0;
  o->FontCharSet = r.U8(off + 5 * k + 3);
  o->FontFace = wide ? FaceName16(r, off + 5 * k + 8) : FaceName8(r, off + 5 * k + 8);
  return o;
}
