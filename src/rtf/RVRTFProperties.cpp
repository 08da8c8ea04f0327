// Property words: ApplyPropChange hands a word to the handler of the destination it comes
// in; in text destinations ApplyPropChange_General hands it on by what it is about
// (character, font, paragraph, border, tab, section, document, break, encoding, list,
// table). The handlers of each concern live in files of their own: RVRTFCharProps.cpp,
// RVRTFParaProps.cpp, RVRTFDocProps.cpp, RVRTFLists.cpp, RVRTFTables.cpp.
#include <array>
#include <initializer_list>

#include "rtf/RVRTF.h"

namespace {

// What a property word in a text destination is about.
enum TRVRTFPropConcern : uint8_t {
  // The zero value, so every entry of a value-initialised concern table starts out ignored.
  pcIgnored,  // no meaning in text
  pcChar,
  pcFont,
  pcPara,
  pcBorder,
  pcTab,
  pcSection,
  pcDocument,
  pcBreak,
  pcEncoding,
  // Reset words go to ParseSpecialProperty rather than to a handler of their own.
  pcReset,
  pcList,
  pcTable
};

// Builds, at compile time, one concern per word id below ipropMax; ids not named here stay
// pcIgnored.
constexpr std::array<TRVRTFPropConcern, ipropMax> MakeConcernTable() {
  std::array<TRVRTFPropConcern, ipropMax> t{};
  auto set = [&t](std::initializer_list<TRTFIPROP> props, TRVRTFPropConcern c) {
    for (TRTFIPROP p : props) {
      // Naming one word in two lists makes the constant evaluation fail, so every word has at most
      // one concern.
      if (t[p] != pcIgnored) throw "a word given two concerns";  // stops the compile
      t[p] = c;
    }
  };
  set({ipropBold, ipropItalic, ipropUnderline, ipropStrike, ipropAllCaps, ipropCharScaleX,
       ipropCharSpacing, ipropSScript, ipropFontSize, ipropTextColor, ipropTextBackColor,
       ipropHighlight, ipropLanguage, ipropDefLanguage, ipropHidden},
      pcChar);
  set({ipropF, ipropDefF, ipropFontFamily, ipropFCharset}, pcFont);
  set({ipropLeftInd, ipropRightInd, ipropFirstInd, ipropSpaceBefore, ipropSpaceAfter, ipropJust,
       ipropSL, ipropSLMult, ipropKeepLinesTogether, ipropKeepWithNext, ipropParaColor,
       ipropParaFColor, ipropParaShading},
      pcPara);
  set({ipropParaBorderSide, ipropParaBorderType, ipropParaBorderWidth, ipropParaBorderColor,
       ipropParaBorderSpace},
      pcBorder);
  set({ipropTX, ipropTabAlign, ipropTabLeader, ipropListTab}, pcTab);
  set({ipropCols, ipropSbk, ipropPgnX, ipropPgnY, ipropHeaderY, ipropFooterY, ipropPgnFormat},
      pcSection);
  set({ipropXaPage, ipropYaPage, ipropXaLeft, ipropXaRight, ipropYaTop, ipropYaBottom,
       ipropPgnStart, ipropFacingp, ipropLandscape},
      pcDocument);
  set({ipropSect, ipropPage}, pcBreak);
  set({ipropAnsiCodePage, ipropU, ipropUC}, pcEncoding);
  // \trowd resets the row definition like \pard, \plain and \sectd reset theirs.
  set({ipropPlain, ipropPard, ipropSectd, ipropTRowD}, pcReset);
  set({ipropPNSecLvl, ipropLONumber, ipropLevel}, pcList);
  // Words from ipropRowEnd to ipropNoTableEv become table words only if no list above gave them a
  // concern; such a word keeps its earlier concern.
  for (int p = ipropRowEnd; p <= ipropNoTableEv; p++)
    if (t[p] == pcIgnored) t[p] = pcTable;
  // This range is overwritten unconditionally, so these words are always table words whatever was
  // set before.
  for (int p = ipropRVCellBestWidth; p <= ipropRVTableBestWidth; p++) t[p] = pcTable;
  return t;
}
constexpr std::array<TRVRTFPropConcern, ipropMax> kConcernOf = MakeConcernTable();

}  // namespace

// Words are routed by the destination of the current group; anything not matched below counts as a
// text destination and goes to ApplyPropChange_General.
TRVRTFErrorCode TRVRTFReader::ApplyPropChange(TRTFIPROP PropId, int32_t Value) {
  switch (RTFState.Destination) {
    // Every word in a skipped group is dropped.
    case rdsSkip:
      return rtf_ec_OK;
    case rdsColorTable:
      // \red, \green and \blue set one component of the last colour entry; any other word in the
      // colour table is ignored.
      if (PropId == ipropRed)
        ColorTable.SetLastRed(Value);
      else if (PropId == ipropGreen)
        ColorTable.SetLastGreen(Value);
      else if (PropId == ipropBlue)
        ColorTable.SetLastBlue(Value);
      return rtf_ec_OK;
    case rdsStyleSheetEntry:
      return ApplyPropChange_StyleSheet(PropId, Value);
    case rdsPict:
      return ApplyPropChange_Picture(PropId, Value);
    case rdsObject:
      return ApplyPropChange_Object(PropId, Value);
    case rdsPN:
    // \pn groups and \pnseclvl defaults share one handler.
    case rdsPNSecLvl:
      return ApplyPropChange_PN(PropId, Value);
    case rdsList:
      return ApplyPropChange_List(PropId, Value);
    case rdsListLevel:
      return ApplyPropChange_ListLevel(PropId, Value);
    case rdsLO:
      return ApplyPropChange_LO(PropId, Value);
    case rdsLOLevel:
      return ApplyPropChange_LOLevel(PropId, Value);
    default:
      return ApplyPropChange_General(PropId, Value);
  }
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_General(TRTFIPROP PropId, int32_t Value) {
  // Ids at or above ipropMax would index past the table, so they are treated as ignored.
  switch (PropId < ipropMax ? kConcernOf[PropId] : pcIgnored) {
    case pcChar:
      return ApplyPropChange_Char(PropId, Value);
    case pcFont:
      return ApplyPropChange_Font(PropId, Value);
    case pcPara:
      return ApplyPropChange_Para(PropId, Value);
    case pcBorder:
      return ApplyPropChange_Border(PropId, Value);
    case pcTab:
      return ApplyPropChange_Tab(PropId, Value);
    case pcSection:
      return ApplyPropChange_Section(PropId, Value);
    case pcDocument:
      return ApplyPropChange_Document(PropId, Value);
    case pcBreak:
      return ApplyPropChange_Break(PropId, Value);
    case pcEncoding:
      return ApplyPropChange_Encoding(PropId, Value);
    case pcReset:
      return ParseSpecialProperty(PropId, Value);
    case pcList:
      // \pnseclvl opens its own destination with the level as parameter; the other list words
      // describe the paragraph's list membership.
      if (PropId == ipropPNSecLvl) return ChangeDest(idestPNSecLvl, Value);
      return ApplyPropChange_ParaList(PropId, Value);
    case pcTable:
      return ApplyPropChange_Table(PropId, Value);
    case pcIgnored:
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ParseSpecialProperty(TRTFIPROP PropId, int32_t Value) {
  switch (PropId) {
    // Only the four reset words reach this function from ApplyPropChange_General; any other id
    // returns rtf_ec_BadTable.
    case ipropPard:
      RTFState.ParaProperties.Reset();
      return rtf_ec_OK;
    case ipropPlain:
      // The default font's index is looked up once per parse.
      if (RTFState.DefaultFontIndex < 0)
        RTFState.DefaultFontIndex =
            FontList.GetFontIndex(RTFState.DefaultFontNumber, RTFState.DefaultFontNumber);
      // The character reset takes the document's default language and font index rather than fixed
      // values.
      RTFState.CharProperties.Reset(RTFState.DefaultLanguage, RTFState.DefaultFontIndex);
      return rtf_ec_OK;
    case ipropSectd:
      RTFState.SectionProperties.Reset();
      return rtf_ec_OK;
    case ipropTRowD:
      return ApplyPropChange_Table(ipropTRowD, Value);
    default:
      return rtf_ec_BadTable;
  }
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_StyleSheet(TRTFIPROP PropId, int32_t Value) {
  // Entry is null before the style sheet has any entry; the flag words below are then ignored.
  TRVRTFStyleSheetEntry* entry = StyleSheet.Last();
  switch (PropId) {
    // \s, \cs and \ds open the destination for a paragraph, character or section style, with the
    // style number as parameter.
    case ipropS:
      return ChangeDest(idestStyleSheetParaStyle, Value);
    case ipropCS:
      return ChangeDest(idestStyleSheetCharStyle, Value);
    case ipropDS:
      return ChangeDest(idestStyleSheetSectStyle, Value);
    case ipropSBasedOn:
      if (entry) entry->BasedOnEntry = StyleSheet.GetEntry(Value);
      break;
    case irpropSNext:
      if (entry) entry->NextEntry = StyleSheet.GetEntry(Value);
      break;
    case ipropAdditive:
      if (entry) entry->IsAdditive = true;
      break;
    case ipropSHidden:
      if (entry) entry->IsHiddenStyle = true;
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_Object(TRTFIPROP PropId, int32_t Value) {
  TRVRTFObject* obj = CurrentObject.get();
  if (!obj) return rtf_ec_OK;
  switch (PropId) {
    case ipropObjType:
      // Masking keeps the kind within 0..7 whatever the parameter is.
      obj->Kind = static_cast<TRVRTFObjectType>(Value & 7);
      break;
    case ipropObjWidth:
      obj->WidthTw = Value;
      break;
    case ipropObjHeight:
      obj->HeightTw = Value;
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_Encoding(TRTFIPROP PropId, int32_t Value) {
  switch (PropId) {
    case ipropAnsiCodePage:
      CodePage = static_cast<uint32_t>(Value);
      break;
    case ipropU:
      return DoUnicodeChar(Value);
    case ipropUC:
      RTFState.FallbackLength = Value;
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::DoUnicodeChar(int32_t Value) {
  char16_t ch = static_cast<char16_t>(Value & 0xFFFF);
  switch (RTFState.Destination) {
    case rdsNorm:
      // Without a Unicode handler the fallback bytes are read as the text.
      if (!OnNewUnicodeText) return rtf_ec_OK;
      SkipCount = RTFState.FallbackLength;
      return OutputWideChar(ch);
    case rdsPNTextAfter:
    case rdsPNTextBefore:
      return DoUnicodeChar_PNText(ch);
    case rdsListLevelText:
      // List level text always takes the character, whether or not a Unicode handler is set.
      SkipCount = RTFState.FallbackLength;
      return OutputWideChar(ch);
    default: {
      if (RTFState.FallbackLength <= 0) return rtf_ec_OK;
      SkipCount = RTFState.FallbackLength;
      // The character is converted by UnicodeToAnsi and its bytes are fed through ParseChar as if
      // read from the input, while the document's own fallback bytes are skipped.
      std::string bytes = UnicodeToAnsi(TRVUnicodeString(1, ch));
      for (char b : bytes) {
        // The first byte that fails ends the loop with that byte's code.
        TRVRTFErrorCode r = ParseChar(static_cast<uint8_t>(b));
        if (r != rtf_ec_OK) return r;
      }
      return rtf_ec_OK;
    }
  }
}
