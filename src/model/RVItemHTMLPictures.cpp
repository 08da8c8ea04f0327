// Pictures and image-list images in a page need the picture-file saver (JPEG files
// named by the page's counter), which is not written yet: until then these items
// leave no trace in the page.
#include "model/RVItem.h"

void TRVGraphicItemInfo::SaveToHTML(TMemoryStream& /*Stream*/, TCustomRVData* /*RVData*/,
                                    int /*ItemNo*/, const TRVRawByteString& /*Text*/,
                                    const std::string& /*Path*/,
                                    const std::string& /*ImagesPrefix*/, int& /*ImageSaveNo*/,
                                    TColor /*CurrentFileColor*/, TRVSaveOptions /*SaveOptions*/,
                                    bool /*UseCSS*/, TRVHTMLBullets* /*Bullets*/) {}

void TRVBulletItemInfo::SaveToHTML(TMemoryStream& /*Stream*/, TCustomRVData* /*RVData*/,
                                   int /*ItemNo*/, const TRVRawByteString& /*Text*/,
                                   const std::string& /*Path*/, const std::string& /*ImagesPrefix*/,
                                   int& /*ImageSaveNo*/, TColor /*CurrentFileColor*/,
                                   TRVSaveOptions /*SaveOptions*/, bool /*UseCSS*/,
                                   TRVHTMLBullets* /*Bullets*/) {}
