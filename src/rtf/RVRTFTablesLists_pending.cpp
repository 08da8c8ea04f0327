// PLACEHOLDER, to be deleted by whoever implements RVRTFTables.cpp and RVRTFLists.cpp.
//
// The reader (RVRTF.h) declares the table and list handlers as its own member functions
// and holds the table/list records through TRVRTFOwned (RVRTFTypes.h). Until
// RVRTFTables.cpp and RVRTFLists.cpp exist, the definitions below let rv_rtf link:
// they read no table or list at all (list destinations are skipped, table words are
// ignored, no table events are fired). When you implement one of the two units, delete
// its section below (and this file once both are gone); the real units must define
// every symbol of the section they replace, including the record classes and their
// TRVRTFRecordOps<...> specialisations.
#include "rtf/RVRTF.h"

// ================================ tables ================================================
class TRVRTFRowProperties {
 public:
  TRVRTFParaBorder Border;
};

TRVRTFRowProperties* TRVRTFRecordOps<TRVRTFRowProperties>::New() {
  return new TRVRTFRowProperties;
}
TRVRTFRowProperties* TRVRTFRecordOps<TRVRTFRowProperties>::Copy(const TRVRTFRowProperties& src) {
  return new TRVRTFRowProperties(src);
}
void TRVRTFRecordOps<TRVRTFRowProperties>::Free(TRVRTFRowProperties* p) {
  delete p;
}

TRVRTFRowProperties* TRVRTFReaderState::GetRowProps() {
  if (!RowProps) RowProps = RVRTFNewRecord<TRVRTFRowProperties>();
  return RowProps.get();
}

TRVRTFBorderSide* TRVRTFReaderState::GetCurrentBorderSide() {
  if (CurrentBorderType == rtf_bt_Para)
    return ParaProperties.GetBorder()->GetSides(ParaProperties.ActiveSide);
  return GetRowProps()->Border.GetSides(rtf_side_Left);
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_Table(TRTFIPROP, int32_t) {
  return rtf_ec_OK;
}
TRVRTFErrorCode TRVRTFReader::CheckTable(bool) {
  return rtf_ec_OK;
}
TRVRTFErrorCode TRVRTFReader::DoTable(TRVRTFTableEventKind WhatHappens) {
  UpdateMarker();
  if (OnTable) OnTable(this, WhatHappens);
  return rtf_ec_OK;
}

// ================================ lists ================================================
class TRVRTFMarkerProperties {};
class TRVRTFListTable97 {};
class TRVRTFListOverrideTable97 {};

#define RVRTF_PENDING_OPS(T)                  \
  T* TRVRTFRecordOps<T>::New() {              \
    return new T;                             \
  }                                           \
  T* TRVRTFRecordOps<T>::Copy(const T& src) { \
    return new T(src);                        \
  }                                           \
  void TRVRTFRecordOps<T>::Free(T* p) {       \
    delete p;                                 \
  }
RVRTF_PENDING_OPS(TRVRTFMarkerProperties)
RVRTF_PENDING_OPS(TRVRTFListTable97)
RVRTF_PENDING_OPS(TRVRTFListOverrideTable97)
#undef RVRTF_PENDING_OPS

void TRVRTFReader::UpdateMarker() {
  if (OnUpdateMarker) OnUpdateMarker(this);
}
TRVRTFErrorCode TRVRTFReader::ChangeDest_List(TRTFIDEST, int32_t) {
  RTFState.Destination = rdsSkip;
  return rtf_ec_OK;
}
TRVRTFErrorCode TRVRTFReader::EndGroupAction_List(TRTFrds) {
  return rtf_ec_OK;
}
void TRVRTFReader::EndPNGroup() {
  PNMarker.reset();
}
TRVRTFErrorCode TRVRTFReader::ParseChar_List(uint8_t) {
  return rtf_ec_OK;
}
TRVRTFErrorCode TRVRTFReader::OutputWideChar_ListLevel(char16_t) {
  return rtf_ec_OK;
}
TRVRTFErrorCode TRVRTFReader::DoUnicodeChar_PNText(char16_t) {
  return rtf_ec_OK;
}
TRVRTFErrorCode TRVRTFReader::ApplyPropChange_PN(TRTFIPROP, int32_t) {
  return rtf_ec_OK;
}
TRVRTFErrorCode TRVRTFReader::ApplyPropChange_List(TRTFIPROP, int32_t) {
  return rtf_ec_OK;
}
TRVRTFErrorCode TRVRTFReader::ApplyPropChange_ListLevel(TRTFIPROP, int32_t) {
  return rtf_ec_OK;
}
TRVRTFErrorCode TRVRTFReader::ApplyPropChange_LO(TRTFIPROP, int32_t) {
  return rtf_ec_OK;
}
TRVRTFErrorCode TRVRTFReader::ApplyPropChange_LOLevel(TRTFIPROP, int32_t) {
  return rtf_ec_OK;
}
TRVRTFErrorCode TRVRTFReader::ApplyPropChange_ParaList(TRTFIPROP, int32_t) {
  return rtf_ec_OK;
}
