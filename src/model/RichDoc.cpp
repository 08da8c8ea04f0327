/*
 * Implements the document host by forwarding Clear, RTF loading and HTML saving to its data
 * object, which is built with a pointer back to this host. Loading reports success only when the
 * reader returns RVRTFImportOK. Saving first records the images prefix and options and resets the
 * image counter, then hands over the page colour, margins, background and second writer.
 */
#include "RichDoc.h"

#include "RVStyle.h"

TCustomRichDoc::TCustomRichDoc() : RVData_(std::make_unique<TRichDocRVData>(this)) {}

TCustomRichDoc::~TCustomRichDoc() = default;

void TCustomRichDoc::SetRTFReadProperties(std::unique_ptr<TRVRTFReaderPropertiesIntf> Properties) {
  RTFReadProperties_ = std::move(Properties);
}

TColor TCustomRichDoc::GetColor() const {
  // For example, with Color at clNone and a style sheet whose Color is also clNone, the result is
  // clWindow.
  if (Color != clNone) return Color;
  if (Style && Style->Color != clNone) return Style->Color;
  return clWindow;
}

void TCustomRichDoc::Clear() {
  // Display state (word marks, animations, formatting) is not kept by this host.
  RVData_->Clear();
}

bool TCustomRichDoc::LoadRTFFromStream(TRVByteSource& Stream) {
  return RVData_->LoadRTFFromStream(Stream) == RVRTFImportOK;
}

bool TCustomRichDoc::SaveHTMLToStreamEx(TRVOutputStream& Stream, const std::string& Path,
                                        const std::string& Title, const std::string& AImagesPrefix,
                                        const std::string& ExtraStyles,
                                        const std::string& ExternalCSS, const std::string& CPPrefix,
                                        TRVSaveOptions AOptions) {
  ImagesPrefix = AImagesPrefix;
  SaveOptions = AOptions;
  // Reset before every save so each page's count starts again from zero.
  ImageSaveNo = 0;
  return RVData_->SaveHTMLToStreamEx(Stream, Path, Title, AImagesPrefix, ExtraStyles, ExternalCSS,
                                     CPPrefix, AOptions, GetColor(), CurrentFileColor, ImageSaveNo,
                                     LeftMargin, TopMargin, RightMargin, BottomMargin, &Background,
                                     nullptr, &SecondWriter);
}
