// The HTML writer's operations on a document: the text of a run, the attributes of
// runs and paragraphs, hyperlink and checkpoint anchors, and the shared-picture record.
// The page itself is written by TCustomRVData::SaveHTMLToStreamEx.
#pragma once

#include <string>

#include "html/RVHTMLTypes.h"
#include "model/CRVData.h"
#include "model/RVItem.h"
#include "platform/ByteSink.h"
#include "platform/MemoryStream.h"
#include "platform/RVTypes.h"

// One picture file written for an image-list image or a list-level picture, so that
// the same image is saved once per page.
class TRVHTMLBulletInfo {
 public:
  std::string FileName;  // location written in src
  TColor BackColor = clNone;
  TCustomImageList* ImageList = nullptr;  // not owned
  int ImageIndex = 0;
  TGraphic* Graphic = nullptr;  // not owned
};

// Sets Location to the picture file of an image-list image (ImageList, ImageIndex) or of
// Graphic, flattened onto CurrentFileColor and saved once per page: a record of Bullets
// with the same image and colour gives its file, else a new JPEG file is written and
// recorded (RVItemHTMLPictures.cpp).
void RVSaveImageSharedImageInHTML(TCustomImageList* ImageList, int ImageIndex, TGraphic* Graphic,
                                  std::string& Location, TCustomRVData* RVData,
                                  const std::string& Path, const std::string& ImagesPrefix,
                                  int& ImageSaveNo, TColor CurrentFileColor, TRVSaveOptions Options,
                                  TRVHTMLBullets* Bullets);

// False when the text style is meant for RTF only (rvteoRTFCode without rvteoHTMLCode).
bool ShouldSaveTextToHTML(TCustomRVData* RVData, int StyleNo);

// The HTML text of text item ItemNo: escaped 8-bit text, Unicode as references, the
// Symbol font as entities, or "<br>" for an empty line.
TRVRawByteString GetTextForHTML(TCustomRVData* RVData, const std::string& Path, int ItemNo,
                                bool CSSVersion, TRVSaveOptions Options);

// The run style of an item: the actual style of a text item, the associated text style
// of a non-text item when it has one, else its StyleNo.
int GetRunStyleNo(TCustomRVData* RVData, int ItemNo);

// "style=\"...\"" with the CSS of text style StyleNo (inline CSS), or the class.
std::string GetTextStyleAttribute(TCustomRVData* RVData, int StyleNo, TRVSaveOptions Options);
// The CSS of the item's paragraph style (inline CSS only) and its page break.
std::string GetParaCSS(TCustomRVData* RVData, const TCustomRVItemInfo* Item, bool IgnoreLeftIndents,
                       TRVSaveOptions Options);
// "page-break-before: always;" for an item with rvioPageBreakBefore, else empty.
std::string GetPageBreakCSS(const TCustomRVItemInfo* Item);
// The attribute of a paragraph, list item or table paragraph element.
std::string GetParaStyleAttribute(TCustomRVData* RVData, const TCustomRVItemInfo* Item,
                                  bool IgnoreLeftIndents, TRVSaveOptions Options);

// The opening a tag of a hyperlink item, or empty when it has neither target nor title.
std::string GetHTMLATag(TCustomRVData* RVData, int ItemNo, const std::string& CSS, bool UTF8);

// Writes the anchor of a checkpoint (nothing for none) and advances the counter.
void SaveHTMLCheckpoint(TRVOutputStream& Stream, const TRVCPInfo* Checkpoint, int& CheckpointCounter,
                        const std::string& Prefix, bool FromNewLine, TRVSaveOptions Options);
