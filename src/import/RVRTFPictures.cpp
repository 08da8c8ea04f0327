// Picture items of the RTF import: every picture the reader offers becomes a picture
// item (a hot picture inside a hyperlink), sized by the picture's goal and scaling.
#include <climits>

#include "graphics/Graphics.h"
#include "import/RVRTFProps.h"
#include "model/RVClasses.h"

namespace {

// Round(W / 100 * Scale), halves to even, worked out exactly: W / 100 has no exact binary
// value, so in floating point an exact half such as 59 / 100 * 50 lands on either side.
int32_t ScaledSize(int64_t W, int32_t Scale) {
  const int64_t N = W * Scale;  // |W| <= 2^31 and |Scale| < 2^31: no overflow
  int64_t Q = N / 100;
  const int64_t R = N % 100;  // the sign of N
  if (R > 50 || (R == 50 && Q % 2 != 0)) ++Q;
  if (R < -50 || (R == -50 && Q % 2 != 0)) --Q;
  if (Q > INT32_MAX) return INT32_MAX;
  if (Q < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(Q);
}

}  // namespace

void TRVRTFReaderProperties::NewReaderPicture(TRVRTFReader* /*Sender*/, TRVRTFPicture* RTFPicture,
                                              const TRVGraphicRef& Graphic, TRVRTFPosition Position,
                                              const TRVRawByteString& FileName, bool& Inserted) {
  Inserted = false;
  std::shared_ptr<TGraphic> Image = Graphic;
  if (!Image) {
    // A shape picture without a decoder leaves the place to its \nonshppict alternative.
    if (RTFPicture && RTFPicture->InShapePicture) return;
    Image = RVCopyGraphic(*CurStyle->GetInvalidPicture());
  }
  Position = TakeSkippedPosition(Position);

  int StyleNo = ItemStylePicture;
  int32_t Tag = 0;
  TRVRawByteString Target, Hint, Extras, ItemName;
  std::unique_ptr<TRVGraphicItemInfo> Item;
  if (IsHypertext(Target, Hint, Extras)) {
    TargetRVData->ReadHyperlink(Target, Extras, rvlfRTF, StyleNo, Tag, ItemName);
    std::unique_ptr<TCustomRVItemInfo> Made = CreateRichDocItem(StyleNo, TargetRVData);
    auto* Picture = dynamic_cast<TRVGraphicItemInfo*>(Made.get());
    if (!Picture) throw ERichDocError("A hyperlink picture needs a picture item class");
    Made.release();
    Item.reset(Picture);
    Item->Image = Image;
    Item->Tag = Tag;
  } else {
    Item = std::make_unique<TRVGraphicItemInfo>(CurRVData, Image, rvvaBaseline);
  }

  if (RTFPicture) {
    const bool Metafile = Image->GraphicClass() == rvgcMetafile;
    if (Metafile || RTFPicture->ScaleX != 100) {
      const int64_t W = RTFPicture->DisplayWidth > 0 ? int64_t{RTFPicture->DisplayWidth} + 1
                                                     : int64_t{Image->GetWidth()};
      Item->ImageWidth = ScaledSize(W, RTFPicture->ScaleX);
    }
    if (Metafile || RTFPicture->ScaleY != 100) {
      const int64_t H = RTFPicture->DisplayHeight > 0 ? int64_t{RTFPicture->DisplayHeight} + 1
                                                      : int64_t{Image->GetHeight()};
      Item->ImageHeight = ScaledSize(H, RTFPicture->ScaleY);
    }
  }
  Item->ParaNo = ReturnParaNo(Position);
  Item->Hint = Hint;
  if (StoreImagesFileNames) Item->ImageFileName = FileName;
  Item->BeforeLoading(rvlfRTF);
  InsertItem(ItemName, std::move(Item), Position);
  Inserted = true;
}

void TRVRTFReaderProperties::ReaderImportPicture(TRVRTFReader* /*Sender*/,
                                                 const TRVRawByteString& Location,
                                                 TRVGraphicRef& Graphic, bool& Invalid) {
  Graphic = CurRVData->ImportPicture(Location, 0, 0, Invalid);
}
