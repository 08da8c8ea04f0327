// Destinations: what a group starting with a destination word reads into (the document
// tables, fields, headers and footers, pictures and objects; the list destinations are
// RVRTFLists.cpp's), and what happens when such a group closes.
#include "rtf/RVRTF.h"

TRVRTFErrorCode TRVRTFReader::ChangeDest(TRTFIDEST Dest, int32_t Param) {
  // A destination word inside a skipped group changes nothing, so every nested table, field or
  // picture in it is dropped with the group. Otherwise the word is sent to one of four helpers by
  // kind; Param is the word's number and is used only by style entries and list words.
  if (RTFState.Destination == rdsSkip) return rtf_ec_OK;  // a skipped group stays skipped
  switch (Dest) {
    case idestFontTable:
    case idestColorTable:
    case idestStyleSheet:
    case idestStyleSheetParaStyle:
    case idestStyleSheetCharStyle:
    case idestStyleSheetSectStyle:
      // The document tables cannot fail to open, so this helper returns nothing and the result is
      // always OK.
      ChangeDest_DocTable(Dest, Param);
      return rtf_ec_OK;
    case idestField:
    case idestFldInst:
    case idestFldRslt:
    case idestNestedTableProps:
    case idestHeader:
    case idestFooter:
      return ChangeDest_Text(Dest);
    case idestShpPict:
    case idestNonShpPict:
    case idestPict:
    case idestObject:
    case idestObjData:
    case idestObjResult:
      return ChangeDest_Embedded(Dest);
    case idestPN:
    case idestPNTextAfter:
    case idestPNTextBefore:
    case idestPNSecLvl:
    case idestListTable:
    case idestList:
    case idestListName:
    case idestListLevel:
    case idestLevelText:
    case idestLevelNumbers:
    case idestLOTable:
    case idestLO:
    case idestLOLevel:
      return ChangeDest_List(Dest, Param);
    case idestSkip:
    // Words mapped to idestSkip, and any destination this switch does not name, drop the whole
    // group's contents.
    default:
      RTFState.Destination = rdsSkip;
      return rtf_ec_OK;
  }
}

void TRVRTFReader::ChangeDest_DocTable(TRTFIDEST Dest, int32_t Param) {
  TRVRTFReaderState& st = RTFState;
  switch (Dest) {
    case idestFontTable:
      // Each table is cleared when its group opens, so a second table of the same kind replaces
      // the first instead of adding to it.
      FontList.Clear();
      st.Destination = rdsFontTable;
      break;
    case idestColorTable:
      ColorTable.Clear();
      // The colour table starts with one entry added before any of the group's own words are read.
      ColorTable.Add();
      st.Destination = rdsColorTable;
      break;
    case idestStyleSheet:
      StyleSheet.Clear();
      st.Destination = rdsStyleSheet;
      break;
    default:  // a style's entry: \s, \cs or \ds
      // Without an entry already in the style sheet, the number and kind are dropped but the group
      // is still read as a style entry. \s gives a paragraph style, \cs a character style and
      // anything else a section style.
      if (TRVRTFStyleSheetEntry* e = StyleSheet.Last()) {
        e->StyleNumber = Param;
        e->StyleKind = Dest == idestStyleSheetParaStyle   ? rtf_sst_Par
                       : Dest == idestStyleSheetCharStyle ? rtf_sst_Char
                                                          : rtf_sst_Sect;
      }
      st.Destination = rdsStyleSheetEntry;
      break;
  }
}

TRVRTFErrorCode TRVRTFReader::ChangeDest_Text(TRTFIDEST Dest) {
  TRVRTFReaderState& st = RTFState;
  switch (Dest) {
    case idestField: {
      // Pending text is delivered before the field's destination is entered, so it stays ahead of
      // the field; an output error stops the field from starting.
      TRVRTFErrorCode r = OutputChar(0, true, true);
      if (r != rtf_ec_OK) return r;
      st.Destination = rdsField;
      break;
    }
    case idestFldInst:
      // An instruction group counts only directly inside a field. It resets the instruction text
      // and the picture state that InsertExternalPicture and EndField use when the groups close.
      if (st.Destination == rdsField) {
        st.FieldInstruction.clear();
        st.FieldPictureInserted = false;
        st.PendingFieldPicture.reset();
        st.Destination = rdsFldInst;
      }
      break;
    case idestFldRslt:
    case idestNestedTableProps:
      // A field result and nested table properties are read as normal text.
      st.Destination = rdsNorm;
      break;
    case idestHeader:
    case idestFooter: {
      st.HeaderFooterType = Dest == idestHeader ? rtf_hf_Header : rtf_hf_Footer;
      bool supported = false;
      // Without a handler, or when the handler leaves supported false, the header or footer group
      // is skipped.
      if (OnHeaderFooter) OnHeaderFooter(this, st.HeaderFooterType, true, supported);
      if (!supported) st.Destination = rdsSkip;
      break;
    }
    default:
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ChangeDest_Embedded(TRTFIDEST Dest) {
  TRVRTFReaderState& st = RTFState;
  switch (Dest) {
    case idestShpPict:
      st.Destination = rdsShpPict;
      break;
    case idestNonShpPict:
      // The alternative to a shape picture is read only when no shape picture was inserted.
      st.Destination = ShpPictInserted ? rdsSkip : rdsNorm;
      break;
    case idestPict:
      // A picture inside a picture still being read fails the read. A picture object is made only
      // when a picture handler exists; without one the data is still read in the picture
      // destination.
      if (CurrentPicture) return rtf_ec_InvalidPicture;
      if (OnNewPicture) {
        CurrentPicture = std::make_unique<TRVRTFPicture>();
        CurrentPicture->InShapePicture = st.Destination == rdsShpPict;
      }
      st.Destination = rdsPict;
      // The hex decoder restarts, so the next hex digit is taken as a high half.
      DataHexHigh = true;
      DataHexValue = 0;
      break;
    case idestObject:
      // Without an object handler the object's contents are read as normal text.
      if (OnNewObject) {
        CurrentObject = std::make_unique<TRVRTFObject>();
        st.Destination = rdsObject;
      } else {
        st.Destination = rdsNorm;
      }
      break;
    case idestObjData:
      // Object data counts only directly inside an object. ObjectInserted is cleared here so that
      // a later \result is shown unless the handler inserts this object.
      if (st.Destination == rdsObject) {
        st.Destination = rdsObjData;
        ObjectInserted = false;
        DataHexHigh = true;
        DataHexValue = 0;
      } else {
        st.Destination = rdsSkip;
      }
      break;
    case idestObjResult:
      st.Destination = ObjectInserted ? rdsSkip : rdsNorm;
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::EndGroupAction(TRTFrds Dest) {
  switch (Dest) {
    case rdsFontTable:
      // Runs once the whole font table has been read.
      FontList.RemoveChasetFromNames();
      return rtf_ec_OK;
    case rdsPict:
      return EndPicture();
    case rdsObject:
      CurrentObject.reset();
      return rtf_ec_OK;
    case rdsObjData: {
      // Pending text is delivered first, so it comes before the object.
      TRVRTFErrorCode r = OutputChar(0, false, true);
      if (r != rtf_ec_OK) return r;
      if (CurrentObject && OnNewObject) {
        // The paragraph properties are finalized and the data is rewound before the handler sees
        // them. Any exception from the handler aborts the read, and after delivery the text that
        // follows continues the same paragraph.
        RTFState.ParaProperties.Finalize();
        CurrentObject->Data.SetPosition(0);
        try {
          OnNewObject(this, CurrentObject.get(), PendingPosition, ObjectInserted);
        } catch (...) {
          return rtf_ec_Aborted;
        }
        PendingPosition = rtf_ts_ContinuePara;
      }
      return rtf_ec_OK;
    }
    case rdsField:
      return EndField();
    case rdsFldInst: {
      // When an instruction group ends, a linked picture is tried first and then a SYMBOL field;
      // an error from the picture keeps the symbol from being tried.
      TRVRTFErrorCode r = InsertExternalPicture();
      if (r != rtf_ec_OK) return r;
      return InsertSymbol();
    }
    case rdsListLevelText:
    case rdsListLevelNumbers:
      return EndGroupAction_List(Dest);
    default:
      return rtf_ec_OK;
  }
}
