// Character formatting words in text destinations (\b, \i, \fs, \cf, \highlight, \v, ...)
// and the font words, whose meaning depends on the destination (\f selects a font in
// text, starts an entry in the font table).
#include "rtf/RVRTF.h"
#include "rtf/RVRTFParseFailure.h"

namespace {

// The colours of \highlight when read as fixed colours (index 1 to 16).
constexpr TColor kHighlightColors[17] = {clNone,   0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF,
                                         0x0000FF, 0x00FFFF, 0xFFFFFF, 0x800000, 0x808000, 0x008000,
                                         0x800080, 0x000080, 0x008080, 0x808080, 0xC0C0C0};

}  // namespace

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_Char(TRTFIPROP PropId, int32_t Value) {
  TRVRTFReaderState& st = RTFState;
  TRVRTFCharProperties& cp = st.CharProperties;
  switch (PropId) {
    case ipropBold:
      st.ChangeFontStyle(fsBold, Value);
      break;
    case ipropItalic:
      st.ChangeFontStyle(fsItalic, Value);
      break;
    case ipropUnderline:
      st.ChangeFontStyle(fsUnderline, Value);
      break;
    case ipropStrike:
      st.ChangeFontStyle(fsStrikeOut, Value);
      break;
    case ipropAllCaps:
      st.ChangeFontStyleEx(rtf_fs_AllCaps, Value);
      break;
    case ipropCharScaleX:
      cp.HorizontalScale = Value;
      break;
    case ipropCharSpacing:
      cp.LetterSpacingTw = Value;
      break;
    case ipropSScript:
      cp.ScriptPosition = static_cast<TRVRTFSScriptType>(Value);
      break;
    case ipropFontSize:
      cp.PointSize = static_cast<int32_t>(RoundHalfEven(Value / 2.0));
      break;
    case ipropTextColor:
      if (ColorTable.InRange(Value)) cp.TextColor = ColorTable.Get(Value);
      break;
    case ipropTextBackColor:
      if (ColorTable.InRange(Value)) cp.BackgroundColor = ColorTable.Get(Value);
      if (cp.BackgroundColor == clWindowText) cp.BackgroundColor = clNone;
      break;
    case ipropHighlight:
      switch (ConvertHighlight) {
        case rtf_hl_Ignore:
          break;
        case rtf_hl_ColorTable:
          if (ColorTable.InRange(Value)) cp.BackgroundColor = ColorTable.Get(Value);
          if (cp.BackgroundColor == clWindowText) cp.BackgroundColor = clNone;
          break;
        case rtf_hl_FixedColors:
          cp.BackgroundColor = (Value >= 1 && Value <= 16) ? kHighlightColors[Value] : clNone;
          break;
      }
      break;
    case ipropLanguage:
      cp.LanguageId = Value;
      break;
    case ipropDefLanguage:
      st.DefaultLanguage = Value;
      break;
    case ipropHidden:
      return DoHidden(Value);
    default:
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::DoHidden(int32_t Value) {
  TRVRTFCharProperties& cp = RTFState.CharProperties;
  bool newHidden = Value != 0;
  bool oldHidden = cp.IsHidden;
  if (newHidden != oldHidden) {
    // Hidden text beginning with nothing pending is announced by an empty run that
    // carries the hidden flag and the pending position.
    ForceTextEvent = !oldHidden;
    if (newHidden && PendingText.empty() && PendingWideText.empty()) cp.IsHidden = true;
    TRVRTFErrorCode r = OutputChar(0, false, false);
    ForceTextEvent = false;
    if (r != rtf_ec_OK) return r;
  }
  cp.IsHidden = newHidden;
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_Font(TRTFIPROP PropId, int32_t Value) {
  TRVRTFReaderState& st = RTFState;
  const TRTFrds dest = st.Destination;
  switch (PropId) {
    case ipropF:
      if (dest == rdsNorm) {
        st.CharProperties.FontTableIndex = FontList.GetFontIndex(Value, st.DefaultFontNumber);
      } else if (dest == rdsFontTable) {
        FontList.Add(Value);
      } else if (dest == rdsStyleSheet && StyleSheet.Last()) {
        StyleSheet.Last()->CharProperties.FontTableIndex =
            FontList.GetFontIndex(Value, st.DefaultFontNumber);
      }
      break;
    case ipropDefF:
      if (dest == rdsNorm) st.DefaultFontNumber = Value;
      break;
    case ipropFontFamily:
      // A family word may come before the \f of its entry; the family is not used.
      if (dest == rdsFontTable && FontList.Count() > 0)
        FontList.Last()->FontFamily = static_cast<TRVRTFFontFamily>(Value & 7);
      break;
    case ipropFCharset:
      if (dest == rdsFontTable) {
        if (FontList.Count() == 0) throw ERVRTFParseFailure();
        FontList.Last()->CharsetCode = Value > 255 ? 77 : static_cast<uint8_t>(Value);
      }
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}
