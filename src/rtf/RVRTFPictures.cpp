// Pictures of the reader: the graphic made for a finished \pict group by its kind, the
// pixel size that its goal or metafile extents ask for, and linked picture files.
#include <climits>
#include <cmath>

#include "platform/Graphics.h"
#include "rtf/RVRTF.h"

namespace {

// Round to nearest, halves to even, of a value computed in extended precision.
int32_t RoundToInt32(long double V) {
  V = std::nearbyint(V);
  if (V > INT32_MAX) return INT32_MAX;
  if (V < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(V);
}

}  // namespace

TRVRTFErrorCode TRVRTFReader::MakePictureGraphic(TRVRTFPicture& Picture, TRVGraphicRef& Graphic) {
  Graphic.reset();
  const int PPI = PixelsPerInch;
  try {
    switch (Picture.Kind) {
      case rtf_pict_EMF:
      case rtf_pict_JPEG: {
        Graphic = RVCreateGraphic(Picture.Kind == rtf_pict_EMF ? rvgcMetafile : rvgcJPEG);
        Picture.Data.SetPosition(0);
        Graphic->LoadFromBytes(Picture.Data.Data());
        break;
      }
      case rtf_pict_WMF: {
        auto Metafile = std::make_shared<TMetafile>();
        Metafile->LoadFromWMFBits(Picture.Data.Data(), Picture.MetafileMode, Picture.SourceWidth,
                                  Picture.SourceHeight);
        if (Picture.SourceWidth > 0 && Picture.SourceHeight > 0 &&
            (Picture.MetafileMode == 7 || Picture.MetafileMode == 8)) {
          Picture.DisplayWidth =
              RoundToInt32(static_cast<long double>(Picture.SourceWidth) / 2540 * PPI);
          Picture.DisplayHeight =
              RoundToInt32(static_cast<long double>(Picture.SourceHeight) / 2540 * PPI);
        }
        Graphic = Metafile;
        break;
      }
      case rtf_pict_DIB: {
        // A file header in front of the packed bitmap; the data offset stays 0, so the
        // bitmap loader finds the bits after the colour table.
        std::string Header = "BM";
        const uint32_t Size = static_cast<uint32_t>(std::max<int64_t>(Picture.Data.Size(), 14));
        for (int i = 0; i < 4; ++i) Header += static_cast<char>((Size >> (8 * i)) & 0xFF);
        Header.append(8, '\0');
        Picture.Data.SetPosition(0);
        Picture.Data.Write(Header.data(), Header.size());
        Picture.Data.SetPosition(0);
        Graphic = RVCreateGraphic(rvgcBitmap);
        Graphic->LoadFromBytes(Picture.Data.Data());
        break;
      }
      case rtf_pict_DDB: {
        auto Bitmap = std::make_shared<TBitmap>();
        Bitmap->LoadFromDDB(Picture.SourceWidth, Picture.SourceHeight, Picture.BitmapPlanes,
                            Picture.BitmapBitsPerPixel, Picture.Data.Data());
        Graphic = Bitmap;
        break;
      }
      case rtf_pict_PNG:  // no PNG picture class is registered
      case rtf_pict_MacPict:
      case rtf_pict_PmMetafile:
        return rtf_ec_OK;
    }
    if (Picture.GoalWidthTw != 0 && Picture.GoalHeightTw != 0) {
      Picture.DisplayWidth =
          RoundToInt32(static_cast<long double>(int64_t{Picture.GoalWidthTw} * PPI) / 1440);
      Picture.DisplayHeight =
          RoundToInt32(static_cast<long double>(int64_t{Picture.GoalHeightTw} * PPI) / 1440);
    }
  } catch (...) {
    Graphic.reset();
    return rtf_ec_InvalidPicture;
  }
  return rtf_ec_OK;
}

TRVGraphicRef TRVRTFReader::LoadPictureFile(const TRVRawByteString& FileName) {
  try {
    std::shared_ptr<TGraphic> Loaded = RVLoadGraphicFromFile(FileName);
    return RVCopyGraphic(*Loaded);
  } catch (...) {
    return TRVGraphicRef();  // an unreadable linked picture is left out
  }
}
