#include "RVRVData.h"

#include "RVMarker.h"
#include "RichDoc.h"

TRichDocRVData::TRichDocRVData(TCustomRichDoc* RichDoc) : RichDoc_(RichDoc) {}

// Items go before the marker list they may be registered in.
TRichDocRVData::~TRichDocRVData() {
  Clear();
}

TRVStyle* TRichDocRVData::GetRVStyle() {
  return RichDoc_ ? RichDoc_->Style : nullptr;
}

TRVOptions TRichDocRVData::GetOptions() {
  return RichDoc_ ? RichDoc_->Options : TRVOptions{};
}

TRVRTFReaderPropertiesIntf* TRichDocRVData::GetRTFProperties() {
  return RichDoc_ ? RichDoc_->RTFReadProperties() : nullptr;
}

TRVFlags TRichDocRVData::GetFlags() const {
  return {rvflUseJumps, rvflTrim, rvflRoot, rvflCanUseCustomPPI, rvflCanProcessGetText};
}

void TRichDocRVData::ReadHyperlink(const std::string& /*Target*/, const std::string& /*Extras*/,
                                   TRVLoadFormat /*DocFormat*/, int& StyleNo, int32_t& /*ItemTag*/,
                                   TRVRawByteString& /*ItemName*/) {
  // A picture or image-list item inside a link becomes its hypertext kind; no
  // hyperlink-reading handler is ever installed.
  if (StyleNo == ItemStyleBullet)
    StyleNo = ItemStyleHotspot;
  else if (StyleNo == ItemStylePicture)
    StyleNo = ItemStyleHotPicture;
}

TRVMarkerList* TRichDocRVData::GetMarkers(bool AllowCreate) {
  if (!Markers && AllowCreate) Markers = std::make_shared<TRVMarkerList>();
  return Markers.get();
}

void TRichDocRVData::DestroyMarkers() {
  Markers.reset();
}

void TRichDocRVData::Clear() {
  DestroyMarkers();
  TCustomRVData::Clear();
}

TColor TRichDocRVData::GetColor() {
  return RichDoc_ ? RichDoc_->GetColor() : clNone;
}
