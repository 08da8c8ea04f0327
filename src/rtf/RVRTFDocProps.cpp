// Section and document words in text destinations (columns, page numbering, header and
// footer offsets, paper size and margins) and the section and page breaks.
#include "rtf/RVRTF.h"

namespace {

// Words that store their parameter in a field as it is.
struct TSectionIntField {
  TRTFIPROP PropId;
  int32_t TRVRTFSectionProperties::*Field;
};
constexpr TSectionIntField kSectionIntFields[] = {
    {ipropCols, &TRVRTFSectionProperties::Columns},
    {ipropPgnX, &TRVRTFSectionProperties::PageNumberLeftTw},
    {ipropPgnY, &TRVRTFSectionProperties::PageNumberTopTw},
    {ipropHeaderY, &TRVRTFSectionProperties::HeaderOffsetTw},
    {ipropFooterY, &TRVRTFSectionProperties::FooterOffsetTw},
};

struct TDocIntField {
  TRTFIPROP PropId;
  int32_t TRVRTFDocProperties::*Field;
};
constexpr TDocIntField kDocIntFields[] = {
    {ipropXaPage, &TRVRTFDocProperties::PaperWidthTw},
    {ipropYaPage, &TRVRTFDocProperties::PaperHeightTw},
    {ipropXaLeft, &TRVRTFDocProperties::LeftMarginTw},
    {ipropXaRight, &TRVRTFDocProperties::RightMarginTw},
    {ipropYaTop, &TRVRTFDocProperties::TopMarginTw},
    {ipropYaBottom, &TRVRTFDocProperties::BottomMarginTw},
    {ipropPgnStart, &TRVRTFDocProperties::FirstPageNumber},
};

}  // namespace

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_Section(TRTFIPROP PropId, int32_t Value) {
  TRVRTFSectionProperties& sp = RTFState.SectionProperties;
  for (const TSectionIntField& f : kSectionIntFields) {
    if (f.PropId == PropId) {
      sp.*f.Field = Value;
      return rtf_ec_OK;
    }
  }
  if (PropId == ipropSbk)
    sp.BreakKind = static_cast<TRVRTFSectionBreakType>(Value);
  else if (PropId == ipropPgnFormat)
    sp.NumberFormat = static_cast<TRVRTFPageNumberFormat>(Value);
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_Document(TRTFIPROP PropId, int32_t Value) {
  TRVRTFDocProperties& dp = RTFState.DocProperties;
  for (const TDocIntField& f : kDocIntFields) {
    if (f.PropId == PropId) {
      dp.*f.Field = Value;
      return rtf_ec_OK;
    }
  }
  if (PropId == ipropFacingp)
    dp.FacingPages = (Value & 0xFF) != 0;
  else if (PropId == ipropLandscape)
    dp.Landscape = (Value & 0xFF) != 0;
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_Break(TRTFIPROP PropId, int32_t /*Value*/) {
  switch (PropId) {
    case ipropSect:
      // A section break ends the paragraph it stands in; after a paragraph end it adds
      // nothing.
      if (RTFState.Destination != rdsNorm) break;
      if (PendingText.empty() && PendingWideText.empty() && PendingPosition == rtf_ts_NewPara)
        break;
      return ParseChar(10);
    case ipropPage:
      if (OnRequiredPageBreak) {
        TRVRTFErrorCode r = OutputChar(0, true, true);
        if (r != rtf_ec_OK) return r;
        OnRequiredPageBreak(this);
      }
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}
