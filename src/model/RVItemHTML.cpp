// HTML of the items that write themselves without picture files: tabs, horizontal lines and
// controls, and the vertical shift of inline pictures.
#include <string>

#include "html/RVHTMLColor.h"
#include "html/RVHTMLStream.h"
#include "html/RVHTMLText.h"
#include "model/CRVData.h"
#include "model/RVItem.h"
#include "model/RVStyle.h"
#include "platform/Platform.h"

// A tab is as wide as SpacesInTab columns (8 when unset): " &nbsp;" pieces of two
// columns, or the leader repeated.
void TRVTabItemInfo::SaveToHTML(TRVOutputStream& Stream, TCustomRVData* RVData, int /*ItemNo*/,
                                const TRVRawByteString& /*Text*/, const std::string& /*Path*/,
                                const std::string& /*ImagesPrefix*/, int& /*ImageSaveNo*/,
                                TColor /*CurrentFileColor*/, TRVSaveOptions /*SaveOptions*/,
                                bool /*UseCSS*/, TRVHTMLBullets* /*Bullets*/) {
  TRVStyle* st = RVData ? RVData->GetRVStyle() : nullptr;
  int columns = st ? st->SpacesInTab : 0;
  if (columns <= 0) columns = 8;
  std::string piece = " &nbsp;";
  int width = 2;
  if (!Leader.empty()) {
    piece = RV_MakeHTMLStr(Leader, false);
    width = static_cast<int>(Leader.size());
  }
  const int times = (columns + width - 1) / width;
  for (int k = 0; k < times; ++k) RVWrite(Stream, piece);
}

void TRVBreakItemInfo::SaveToHTML(TRVOutputStream& Stream, TCustomRVData* RVData, int /*ItemNo*/,
                                  const TRVRawByteString& /*Text*/, const std::string& /*Path*/,
                                  const std::string& /*ImagesPrefix*/, int& /*ImageSaveNo*/,
                                  TColor /*CurrentFileColor*/, TRVSaveOptions SaveOptions,
                                  bool UseCSS, TRVHTMLBullets* /*Bullets*/) {
  std::string title = RV_GetHintStr(rvsfHTML, Hint, RVData ? RVData->GetDefaultCodePage() : 1252);
  if (!title.empty()) title += " ";
  const std::string start = "<hr " + RV_HTMLGetNoValueAttribute("noshade", SaveOptions) +
                            " size=" + RV_HTMLGetIntAttrVal(LineWidth, SaveOptions) + " ";
  const std::string ending = RV_HTMLGetEndingSlash(SaveOptions);
  if ((UseCSS || SaveOptions.Has(rvsoForceNonTextCSS)) && Color != clNone)
    RVWrite(Stream, start + title + "style=\"{color : " + RV_GetHTMLRGBStr(Color, false) + "}\"" +
                        ending + ">");
  else if (Color == clNone)
    RVWrite(Stream, start + title + ending + ">");
  else
    RVWrite(Stream, start + "color=" + RV_GetHTMLRGBStr(Color, true) + " " + title + ending + ">");
}

void TRVControlItemInfo::SaveToHTML(TRVOutputStream& Stream, TCustomRVData* RVData, int /*ItemNo*/,
                                    const TRVRawByteString& /*Text*/, const std::string& Path,
                                    const std::string& /*ImagesPrefix*/, int& /*ImageSaveNo*/,
                                    TColor /*CurrentFileColor*/, TRVSaveOptions /*SaveOptions*/,
                                    bool /*UseCSS*/, TRVHTMLBullets* /*Bullets*/) {
  if (!RVData) return;
  RVWrite(Stream, RVData->GetAbsoluteRootData()->SaveComponentToFile(Path, Control, rvsfHTML));
}

std::string TRVRectItemInfo::GetVShiftCSS(const TRVStyle* RVStyle) const {
  if (VShift == 0 || VAlign != rvvaBaseline) return "";
  const int height = GetImageHeight(RVStyle);
  if (height == 0) return "";
  const int64_t shift =
      VShiftAbs ? VShift : RoundHalfAway(static_cast<double>(height) * VShift / 100.0);
  return "vertical-align : " + std::to_string(shift);
}
