// Paragraph formatting words in text destinations: indents, spacing, alignment, shading,
// the paragraph's borders (also those of the row or cell that a border word addresses)
// and tab stops.
#include "rtf/RVRTF.h"

namespace {

// Words that store their parameter in a field of the paragraph as it is.
struct TParaIntField {
  TRTFIPROP PropId;
  int32_t TRVRTFParaProperties::*Field;
};
constexpr TParaIntField kParaIntFields[] = {
    {ipropLeftInd, &TRVRTFParaProperties::LeftIndentTw},
    {ipropRightInd, &TRVRTFParaProperties::RightIndentTw},
    {ipropFirstInd, &TRVRTFParaProperties::FirstIndentTw},
    {ipropSpaceBefore, &TRVRTFParaProperties::SpaceBeforeTw},
    {ipropSpaceAfter, &TRVRTFParaProperties::SpaceAfterTw},
    {ipropSL, &TRVRTFParaProperties::LineSpacingValue},
    {ipropParaShading, &TRVRTFParaProperties::ShadingAmount},
};

}  // namespace

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_Para(TRTFIPROP PropId, int32_t Value) {
  TRVRTFParaProperties& pp = RTFState.ParaProperties;
  for (const TParaIntField& f : kParaIntFields) {
    if (f.PropId == PropId) {
      pp.*f.Field = Value;
      return rtf_ec_OK;
    }
  }
  switch (PropId) {
    case ipropJust:
      pp.ParaAlignment = static_cast<TRVRTFAlignment>(Value & 3);
      break;
    case ipropSLMult:
      pp.LineSpacingIsMultiple = static_cast<uint8_t>(Value);
      break;
    case ipropKeepLinesTogether:
      pp.KeepLinesTogether = Value != 0;
      break;
    case ipropKeepWithNext:
      pp.KeepWithNext = Value != 0;
      break;
    case ipropParaColor:
      if (ColorTable.InRange(Value)) pp.BackgroundColor = ColorTable.Get(Value);
      break;
    case ipropParaFColor:
      if (ColorTable.InRange(Value)) pp.PatternColor = ColorTable.Get(Value);
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_Border(TRTFIPROP PropId, int32_t Value) {
  TRVRTFReaderState& st = RTFState;
  TRVRTFParaProperties& pp = st.ParaProperties;
  switch (PropId) {
    case ipropParaBorderSide:
      st.CurrentBorderType = rtf_bt_Para;
      pp.ActiveSide = static_cast<TRVRTFSide>(Value & 3);
      break;
    case ipropParaBorderType: {
      TRVRTFBorderSide* side = st.GetCurrentBorderSide();
      // The first type word for a side wins.
      if (side && side->LineType == rtf_brdr_None)
        side->LineType = static_cast<TRVRTFBorderType>(Value);
      break;
    }
    case ipropParaBorderWidth: {
      TRVRTFBorderSide* side = st.GetCurrentBorderSide();
      if (side) side->LineWidthTw = Value;
      break;
    }
    case ipropParaBorderColor: {
      // An unknown colour leaves the border as it is: it does not even make the side.
      if (!ColorTable.InRange(Value)) break;
      TRVRTFBorderSide* side = st.GetCurrentBorderSide();
      if (side) side->SideColor = ColorTable.Get(Value);
      break;
    }
    case ipropParaBorderSpace:
      pp.GetBorder()->GetSides(pp.ActiveSide)->GapTw = Value;
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

// The tab list keeps one unfinished tab at its end: the words before a \tx describe it.
TRVRTFErrorCode TRVRTFReader::ApplyPropChange_Tab(TRTFIPROP PropId, int32_t Value) {
  TRVRTFTabList* tabs = RTFState.ParaProperties.GetTabs();
  if (tabs->Count() == 0) tabs->AddNew();
  TRVRTFTab* tab = tabs->GetLastTab();
  switch (PropId) {
    case ipropTX:
      tab->PositionTw = Value;
      tabs->AddNew();
      break;
    case ipropTabAlign:
      tab->TabAlign = static_cast<TRVRTFTabAlign>(Value & 3);
      break;
    case ipropTabLeader:
      tab->TabLeader = static_cast<TRVRTFTabLeader>(Value);
      break;
    case ipropListTab:
      tab->ListTab = true;
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}
