// Lists in a page: the ol/ul tags of list levels, the opening and closing of levels
// between two list markers, and the extra CSS of a list item. The body pass writes the
// li elements; the numbers themselves are left to the browser (value attributes).
#include <string>

#include "html/RVHTMLStream.h"
#include "model/CRVData.h"
#include "model/RVMarker.h"
#include "model/RVStyle.h"

// ---- TRVListLevel ---------------------------------------------------------------------------

void TRVListLevel::HTMLOpenTag(TRVOutputStream& Stream, bool UseCSS) const {
  std::string style;
  if (UseCSS) {
    // Nested lists sit inside their parent's margin: only the difference counts.
    int prevLeft = 0;
    const int index = GetIndex();
    if (FCollection && index > 0) prevLeft = FCollection->GetItem(index - 1).LeftIndent;
    const bool outside = MarkerIndent < LeftIndent;
    const int textIndent = outside ? FirstIndent : MarkerIndent - LeftIndent;
    style = " style=\"text-indent: " + std::to_string(textIndent) +
            "px; margin-left: " + std::to_string(LeftIndent - prevLeft) +
            "px; list-style-position: " + (outside ? "outside" : "inside") + ";\"";
  }
  if (!HasNumbering()) {
    RVWrite(Stream, "<ul" + style + ">");
    return;
  }
  std::string type;
  switch (ListType) {
    case rvlstLowerAlpha:
      type = " type=a";
      break;
    case rvlstUpperAlpha:
      type = " type=A";
      break;
    case rvlstLowerRoman:
      type = " type=i";
      break;
    case rvlstUpperRoman:
      type = " type=I";
      break;
    default:
      break;
  }
  RVWrite(Stream, "<ol" + type + style + ">");
}

void TRVListLevel::HTMLCloseTag(TRVOutputStream& Stream, bool /*UseCSS*/) const {
  RVWrite(Stream, HasNumbering() ? "</ol>" : "</ul>");
}

// ---- TRVMarkerItemInfo ------------------------------------------------------------------------

void TRVMarkerItemInfo::SaveToHTML(TRVOutputStream& /*Stream*/, TCustomRVData* /*RVData*/,
                                   int /*ItemNo*/, const TRVRawByteString& /*Text*/,
                                   const std::string& /*Path*/, const std::string& /*ImagesPrefix*/,
                                   int& /*ImageSaveNo*/, TColor /*CurrentFileColor*/,
                                   TRVSaveOptions /*SaveOptions*/, bool /*UseCSS*/,
                                   TRVHTMLBullets* /*Bullets*/) {}

void TRVMarkerItemInfo::HTMLOpenOrCloseTags(TRVOutputStream& Stream, int OldLevelNo, int NewLevelNo,
                                            const TRVStyle* RVStyle, bool UseCSS) const {
  for (int L = OldLevelNo; L > NewLevelNo; --L)
    if (const TRVListLevel* V = GetLevelInfoEx(RVStyle, L)) V->HTMLCloseTag(Stream, UseCSS);
  for (int L = OldLevelNo + 1; L <= NewLevelNo; ++L)
    if (const TRVListLevel* V = GetLevelInfoEx(RVStyle, L)) V->HTMLOpenTag(Stream, UseCSS);
  if (OldLevelNo != NewLevelNo) RVWriteLn(Stream, "");
}

void TRVMarkerItemInfo::SaveHTMLSpecial(TRVOutputStream& Stream, const TRVMarkerItemInfo* Prev,
                                        const TRVStyle* RVStyle, bool UseCSS) const {
  if (!Prev) {
    HTMLOpenOrCloseTags(Stream, -1, Level, RVStyle, UseCSS);
  } else if (Prev->ListNo == ListNo) {
    Prev->HTMLOpenOrCloseTags(Stream, Prev->Level, Level, RVStyle, UseCSS);
  } else {
    Prev->HTMLOpenOrCloseTags(Stream, Prev->Level, -1, RVStyle, UseCSS);
    HTMLOpenOrCloseTags(Stream, -1, Level, RVStyle, UseCSS);
  }
}

std::string TRVMarkerItemInfo::GetLICSS(TCustomRVData* RVData, int ItemNo, const std::string& Path,
                                        const std::string& /*ImagesPrefix*/, int& /*ImageSaveNo*/,
                                        TColor CurrentFileColor, TRVSaveOptions /*Options*/,
                                        TRVHTMLBullets* /*Bullets*/) const {
  std::string text;
  TRVStyle* Style = RVData->GetRVStyle();
  const TRVListLevel* V = GetLevelInfo(Style);
  if (V && V->HasImageMarker()) {
    // Picture markers: only the host's image hook can give a location. Lists of the
    // RTF import never have picture levels.
    std::string location;
    bool doDefault = true;
    RVData->GetAbsoluteRootData()->HTMLSaveImage(RVData, ItemNo, Path, CurrentFileColor, location,
                                                 doDefault);
    if (!location.empty()) text = "list-style-image: url('" + location + "')";
  }
  if (Style && ParaNo >= 0 && ParaNo < Style->ParaStyles.Count() &&
      Style->ParaStyles[ParaNo].LeftIndent != 0) {
    if (!text.empty()) text += "; ";
    text += "margin-left: 0";
  }
  return text.empty() ? std::string() : " style=\"{ " + text + " }\"";
}
