// Pictures of the reader: the words of a \pict group, the end of the group (the picture
// offered to the owner), the graphic made for it by its kind, the pixel size that its goal
// or metafile extents ask for, and linked picture files.
#include <climits>
#include <cmath>

#include "graphics/Graphics.h"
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

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_Picture(TRTFIPROP PropId, int32_t Value) {
  TRVRTFPicture* pic = CurrentPicture.get();
  if (!pic) return rtf_ec_OK;
  switch (PropId) {
    case ipropPicW:
      pic->SourceWidth = Value;
      break;
    case ipropPicH:
      pic->SourceHeight = Value;
      break;
    case ipropPicScaleX:
      pic->ScaleX = Value;
      break;
    case ipropPicScaleY:
      pic->ScaleY = Value;
      break;
    case ipropPicWGoal:
      pic->GoalWidthTw = Value;
      break;
    case ipropPicHGoal:
      pic->GoalHeightTw = Value;
      break;
    case ipropWBMWidthBytes:
      pic->BitmapWidthBytes = Value;
      break;
    case ipropWBMBitsPixel:
      pic->BitmapBitsPerPixel = Value;
      break;
    case ipropWBMPlanes:
      pic->BitmapPlanes = Value;
      break;
    case ipropPictureType:
      pic->Kind = static_cast<TRVRTFPictureType>(Value & 7);
      if (pic->Kind == rtf_pict_DIB) {
        // Room for the bitmap file header written when the group closes.
        if (pic->Data.Size() < 14) pic->Data.Data().resize(14, '\0');
        pic->Data.SetPosition(14);
      }
      break;
    case ipropMetafile:
      pic->Kind = rtf_pict_WMF;
      pic->MetafileMode = (Value >= 2 && Value <= 8) ? Value : 1;
      break;
    case ipropPicBmp:
      pic->HasBitmapMetafile = true;
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::EndPicture() {
  TRVRTFErrorCode r = OutputChar(0, false, true);
  if (r != rtf_ec_OK) return r;
  if (!CurrentPicture) return OnNewPicture ? rtf_ec_InvalidPicture : rtf_ec_OK;
  std::unique_ptr<TRVRTFPicture> pic = std::move(CurrentPicture);
  TRVRTFReaderState& st = RTFState;
  if (!st.FieldPictureInserted) {  // else the field's linked file was used instead
    // A picture without data shows nothing; one whose data cannot be decoded is
    // offered without a graphic (the owner shows its placeholder), and the document
    // goes on.
    const int64_t headerRoom = pic->Kind == rtf_pict_DIB ? 14 : 0;
    bool inserted = false;
    if (pic->Data.Size() > headerRoom) {
      TRVGraphicRef graphic;
      if (!pic->DataInvalid) {
        r = MakePictureGraphic(*pic, graphic);
        if (r != rtf_ec_OK && r != rtf_ec_InvalidPicture) return r;
      }
      r = OfferGraphic(pic.get(), graphic, TRVRawByteString(), inserted);
      if (r != rtf_ec_OK) return r;
    }
    if (pic->InShapePicture) ShpPictInserted = inserted;
    if (!inserted && st.PendingFieldPicture) {
      TRVGraphicRef fieldGraphic = st.PendingFieldPicture;
      bool fieldInserted = false;
      r = OfferGraphic(nullptr, fieldGraphic, TRVRawByteString(), fieldInserted);
      if (r != rtf_ec_OK) return r;
    }
  }
  st.PendingFieldPicture.reset();
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::OfferGraphic(TRVRTFPicture* Picture, TRVGraphicRef& Graphic,
                                           const TRVRawByteString& FileName, bool& Inserted) {
  Inserted = false;
  if (!OnNewPicture) return rtf_ec_OK;
  RTFState.ParaProperties.Finalize();
  if (Picture) Picture->Data.SetPosition(0);
  try {
    OnNewPicture(this, Picture, Graphic, PendingPosition, FileName, Inserted);
  } catch (...) {
    return rtf_ec_Aborted;
  }
  if (Inserted) PendingPosition = rtf_ts_ContinuePara;
  return rtf_ec_OK;
}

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
