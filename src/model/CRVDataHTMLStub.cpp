// Placeholder for the HTML writer's operations, which live in the writer's own files:
// until they are there a save writes nothing and reports failure.
#include "CRVData.h"

bool TCustomRVData::SaveHTMLToStreamEx(
    TMemoryStream& /*Stream*/, const std::string& /*Path*/, const std::string& /*Title*/,
    const std::string& /*ImagesPrefix*/, const std::string& /*ExtraStyles*/,
    const std::string& /*ExternalCSS*/, const std::string& /*CPPrefix*/, TRVSaveOptions /*Options*/,
    TColor /*Color*/, TColor& /*CurrentFileColor*/, int& /*ImageSaveNo*/, int /*LeftMargin*/,
    int /*TopMargin*/, int /*RightMargin*/, int /*BottomMargin*/,
    const TRVBackground* /*Background*/, TRVHTMLBullets* /*Bullets*/) {
  return false;
}

std::string TRVRectItemInfo::GetVShiftCSS(const TRVStyle* /*RVStyle*/) const {
  return {};
}

#define RV_NO_HTML(Class)                                                                      \
  void Class::SaveToHTML(TMemoryStream&, TCustomRVData*, int, const TRVRawByteString&,         \
                         const std::string&, const std::string&, int&, TColor, TRVSaveOptions, \
                         bool, TRVHTMLBullets*) {}

RV_NO_HTML(TRVTabItemInfo)
RV_NO_HTML(TRVControlItemInfo)
RV_NO_HTML(TRVGraphicItemInfo)
RV_NO_HTML(TRVBulletItemInfo)
RV_NO_HTML(TRVBreakItemInfo)
