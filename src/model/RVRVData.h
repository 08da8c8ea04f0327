// The document of a host control: the top of a document tree whose other members
// are table cells. It answers the host's style sheet, options and import settings,
// and keeps the list-marker list of the whole tree.
#pragma once

#include <memory>

#include "CRVData.h"

class TCustomRichDoc;

class TRichDocRVData : public TCustomRVData {
 public:
  explicit TRichDocRVData(TCustomRichDoc* RichDoc);
  ~TRichDocRVData() override;

  TCustomRichDoc* RichDoc() const { return RichDoc_; }

  TRVStyle* GetRVStyle() override;
  TRVOptions GetOptions() override;
  TRVRTFReaderPropertiesIntf* GetRTFProperties() override;
  TRVFlags GetFlags() const override;
  // The host's page colour.
  TColor GetColor() override;
  // Maps a picture link (-3) to a hot picture (-10) and an image-list link (-6) to
  // a hotspot (-4).
  void ReadHyperlink(const std::string& Target, const std::string& Extras, TRVLoadFormat DocFormat,
                     int& StyleNo, int32_t& ItemTag, TRVRawByteString& ItemName) override;
  TRVMarkerList* GetMarkers(bool AllowCreate) override;
  void DestroyMarkers() override;
  // Drops the marker list first: clearing does not renumber.
  void Clear() override;

  // The list markers of the whole tree, in document order; created by the first
  // registration. Held through shared_ptr only because its class lives with the
  // marker items; this document is the sole owner.
  std::shared_ptr<TRVMarkerList> Markers;

 private:
  TCustomRichDoc* RichDoc_;
};
