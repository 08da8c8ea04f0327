// What the readers of the two metafile formats share: the record types by their published
// names, reads over a record, the object table and the objects both formats create.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MetafileInternal.h"
#include "platform/Limits.h"

// Windows metafiles: the record function word. Its high byte is the number of parameter
// words a record of the function carries when it holds no bitmap.
enum TWmfRecord : uint16_t {
  META_EOF = 0x0000,
  META_SAVEDC = 0x001E,
  META_CREATEPALETTE = 0x00F7,
  META_SETBKMODE = 0x0102,
  META_SETMAPMODE = 0x0103,
  META_SETROP2 = 0x0104,
  META_SETPOLYFILLMODE = 0x0106,
  META_SETTEXTCHAREXTRA = 0x0108,
  META_RESTOREDC = 0x0127,
  META_INVERTREGION = 0x012A,
  META_PAINTREGION = 0x012B,
  META_SELECTCLIPREGION = 0x012C,
  META_SELECTOBJECT = 0x012D,
  META_SETTEXTALIGN = 0x012E,
  META_DIBCREATEPATTERNBRUSH = 0x0142,
  META_DELETEOBJECT = 0x01F0,
  META_CREATEPATTERNBRUSH = 0x01F9,
  META_SETBKCOLOR = 0x0201,
  META_SETTEXTCOLOR = 0x0209,
  META_SETWINDOWORG = 0x020B,
  META_SETWINDOWEXT = 0x020C,
  META_SETVIEWPORTORG = 0x020D,
  META_SETVIEWPORTEXT = 0x020E,
  META_OFFSETWINDOWORG = 0x020F,
  META_OFFSETVIEWPORTORG = 0x0211,
  META_LINETO = 0x0213,
  META_MOVETO = 0x0214,
  META_OFFSETCLIPRGN = 0x0220,
  META_FILLREGION = 0x0228,
  META_CREATEPENINDIRECT = 0x02FA,
  META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC,
  META_POLYGON = 0x0324,
  META_POLYLINE = 0x0325,
  META_SCALEWINDOWEXT = 0x0410,
  META_SCALEVIEWPORTEXT = 0x0412,
  META_EXCLUDECLIPRECT = 0x0415,
  META_INTERSECTCLIPRECT = 0x0416,
  META_ELLIPSE = 0x0418,
  META_RECTANGLE = 0x041B,
  META_SETPIXEL = 0x041F,
  META_FRAMEREGION = 0x0429,
  META_TEXTOUT = 0x0521,
  META_POLYPOLYGON = 0x0538,
  META_ROUNDRECT = 0x061C,
  META_PATBLT = 0x061D,
  META_CREATEREGION = 0x06FF,
  META_ARC = 0x0817,
  META_PIE = 0x081A,
  META_CHORD = 0x0830,
  META_BITBLT = 0x0922,
  META_DIBBITBLT = 0x0940,
  META_EXTTEXTOUT = 0x0A32,
  META_STRETCHBLT = 0x0B23,
  META_DIBSTRETCHBLT = 0x0B41,
  META_SETDIBTODEV = 0x0D33,
  META_STRETCHDIB = 0x0F43,
};

// Enhanced metafiles: the record type.
enum TEmfRecord : uint32_t {
  EMR_HEADER = 1,
  EMR_POLYBEZIER = 2,
  EMR_POLYGON = 3,
  EMR_POLYLINE = 4,
  EMR_POLYBEZIERTO = 5,
  EMR_POLYLINETO = 6,
  EMR_POLYPOLYLINE = 7,
  EMR_POLYPOLYGON = 8,
  EMR_SETWINDOWEXTEX = 9,
  EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11,
  EMR_SETVIEWPORTORGEX = 12,
  EMR_SETBRUSHORGEX = 13,
  EMR_EOF = 14,
  EMR_SETPIXELV = 15,
  EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19,
  EMR_SETROP2 = 20,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_OFFSETCLIPRGN = 26,
  EMR_MOVETOEX = 27,
  EMR_EXCLUDECLIPRECT = 29,
  EMR_INTERSECTCLIPRECT = 30,
  EMR_SCALEVIEWPORTEXTEX = 31,
  EMR_SCALEWINDOWEXTEX = 32,
  EMR_SAVEDC = 33,
  EMR_RESTOREDC = 34,
  EMR_SETWORLDTRANSFORM = 35,
  EMR_MODIFYWORLDTRANSFORM = 36,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_ANGLEARC = 41,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_ROUNDRECT = 44,
  EMR_ARC = 45,
  EMR_CHORD = 46,
  EMR_PIE = 47,
  EMR_CREATEPALETTE = 49,
  EMR_LINETO = 54,
  EMR_ARCTO = 55,
  EMR_POLYDRAW = 56,
  EMR_SETARCDIRECTION = 57,
  EMR_SETMITERLIMIT = 58,
  EMR_BEGINPATH = 59,
  EMR_ENDPATH = 60,
  EMR_CLOSEFIGURE = 61,
  EMR_FILLPATH = 62,
  EMR_STROKEANDFILLPATH = 63,
  EMR_STROKEPATH = 64,
  EMR_SELECTCLIPPATH = 67,
  EMR_ABORTPATH = 68,
  EMR_FILLRGN = 71,
  EMR_FRAMERGN = 72,
  EMR_INVERTRGN = 73,
  EMR_PAINTRGN = 74,
  EMR_EXTSELECTCLIPRGN = 75,
  EMR_BITBLT = 76,
  EMR_STRETCHBLT = 77,
  EMR_MASKBLT = 78,
  EMR_SETDIBITSTODEVICE = 80,
  EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTA = 83,
  EMR_EXTTEXTOUTW = 84,
  EMR_POLYBEZIER16 = 85,
  EMR_POLYGON16 = 86,
  EMR_POLYLINE16 = 87,
  EMR_POLYBEZIERTO16 = 88,
  EMR_POLYLINETO16 = 89,
  EMR_POLYPOLYLINE16 = 90,
  EMR_POLYPOLYGON16 = 91,
  EMR_POLYDRAW16 = 92,
  EMR_CREATEMONOBRUSH = 93,
  EMR_CREATEDIBPATTERNBRUSHPT = 94,
  EMR_EXTCREATEPEN = 95,
  EMR_ALPHABLEND = 114,
  EMR_TRANSPARENTBLT = 116,
};

// ---- Reading records ------------------------------------------------------------------------

inline constexpr double kRefPixelsPerInch = 96;  // the reference device of Windows metafiles

// Little-endian reads over one record; reads past its end answer 0.
struct TMfRec {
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

// 8-bit text in the code page of a character set; bytes as Latin-1 when it has none.
std::u16string MfDecode8(const uint8_t* p, size_t n, uint8_t charSet);
// Charges a decoded bitmap to the budget; false (and the bitmap dropped) when exhausted.
bool MfChargeImage(TMfBudget& budget, const TMfImage& img);
// Whether a device-independent bitmap header describes a top-down bitmap.
bool MfDibTopDown(const uint8_t* info, size_t n);
// The top row of a source rectangle in the top-down image of a bitmap. Records give rows
// from the bitmap's first row, which is the bottom one of a bottom-up bitmap; start is the
// first scan line that bits holding only a band of them begin with.
inline double MfSourceTop(bool topDown, double y, double h, int32_t imageHeight, double start = 0) {
  return topDown ? y : imageHeight - (y - start) - h;
}
// count points from off: pairs of 16-bit values (small) or of 32-bit values.
std::vector<TMfPoint> MfReadPoints(const TMfRec& r, size_t off, size_t count, bool small);

// Object tables: a new object takes a slot (Windows metafiles: the lowest free one).
class TMfObjectTable {
 public:
  explicit TMfObjectTable(size_t initial) : objs_(std::min<size_t>(initial, kMaxMetafileObjects)) {}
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

// ---- Objects both formats create ------------------------------------------------------------

std::shared_ptr<TMfObject> MfPen(uint32_t style, double width, uint32_t color);
// Styles past hatched (patterns without a bitmap) become solid.
std::shared_ptr<TMfObject> MfBrush(uint32_t style, uint32_t color, uint32_t hatch);
// A brush of a pattern bitmap; solid when the bitmap could not be had.
std::shared_ptr<TMfObject> MfPatternBrush(uint32_t style, std::shared_ptr<const TMfImage> pattern);
// A logical font at off: fields of 16 bits and an 8-bit face name (Windows metafiles), or of
// 32 bits and a UTF-16 face name (wide, enhanced metafiles).
std::shared_ptr<TMfObject> MfFont(const TMfRec& r, size_t off, bool wide);

// ---- Windows metafiles (MetafileWmf.cpp) ----------------------------------------------------

struct TWmfLayout {
  size_t Records = 0;  // offset of the first record
  bool Placeable = false;
  int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  uint16_t Inch = 0;
  uint16_t Objects = 0;
};

bool MfParseWmf(const std::string& bytes, TWmfLayout& lay);
// Looks for the first window origin and extent the records set.
void MfScanWmfWindow(const std::string& bytes, const TWmfLayout& lay, bool& hasOrg, double& orgX,
                     double& orgY, bool& hasExt, double& extX, double& extY);
void MfPlayWmf(const std::string& bytes, const TWmfLayout& lay, TMfPlayer& pl, TMfBudget& budget);

// ---- Enhanced metafiles (MetafileEmf.cpp) ---------------------------------------------------

struct TEmfHeader {
  int32_t BoundsL = 0, BoundsT = 0, BoundsR = 0, BoundsB = 0;
  int32_t FrameL = 0, FrameT = 0, FrameR = 0, FrameB = 0;
  uint32_t Handles = 0;
  double DevPerMmX = kRefPixelsPerInch / 25.4, DevPerMmY = kRefPixelsPerInch / 25.4;
};

bool MfParseEmf(const std::string& bytes, TEmfHeader& h);
// The frame in device pixels of the reference device (left, top, width, height).
bool MfEmfFramePixels(const TEmfHeader& h, double& x, double& y, double& w, double& fy);
void MfPlayEmf(const std::string& bytes, const TEmfHeader& hdr, TMfPlayer& pl, TMfBudget& budget);
