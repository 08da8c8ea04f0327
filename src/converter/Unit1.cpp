// The document host the filter drives: a style sheet and a host, configured once.
#include "Unit1.h"

#include <memory>
#include <stdexcept>

#include "import/RVRTFProps.h"
#include "model/RVStyle.h"
#include "model/RichDoc.h"

namespace {

// The process-wide style sheet and host. They live until the process ends; the host
// is declared last so that it goes before the style sheet it refers to.
std::unique_ptr<TRVStyle> GStyle;
std::unique_ptr<TRichDoc> GRichDoc;

}  // namespace

void CreateDocumentHost() {
  try {
    // A second call (tests run the pipeline more than once per process) starts afresh.
    GRichDoc.reset();
    GStyle.reset();
    auto Style = std::make_unique<TRVStyle>();
    auto RichDoc = std::make_unique<TRichDoc>();
    RichDoc->DoInPaletteMode = rvpaCreateCopies;
    for (TRVOption O : {rvoClientTextWidth, rvoShowPageBreaks, rvoAutoCopyText, rvoAutoCopyRVF,
                        rvoAutoCopyImage, rvoAutoCopyRTF, rvoFormatInvalidate,
                        rvoDblClickSelectsWord, rvoRClickDeselects, rvoFastFormatting})
      RichDoc->Options.Include(O);

    auto Props = std::make_unique<TRVRTFReaderProperties>();
    Props->UnicodeMode = rvruMixed;
    Props->TextStyleMode = rvrsAddIfNeeded;
    Props->ParaStyleMode = rvrsAddIfNeeded;
    Props->ExtractMetafileBitmaps = false;
    RichDoc->SetRTFReadProperties(std::move(Props));

    for (TRVFOption O :
         {rvfoSavePicturesBody, rvfoSaveControlsBody, rvfoSaveBinary, rvfoSaveTextStyles,
          rvfoSaveParaStyles, rvfoSaveDocProperties, rvfoLoadDocProperties})
      RichDoc->RVFOptions.Include(O);
    RichDoc->Style = Style.get();
    GStyle = std::move(Style);
    GRichDoc = std::move(RichDoc);
  } catch (...) {
    // A host that could not be made fails at its first use.
  }
}

bool ConvertRTF(TMemoryStream& rtfStream, TRVOutputStream& htmlStream) {
  if (!GRichDoc) throw std::runtime_error("no document host");
  const TRVSaveOptions Options{rvsoInlineCSS};
  GRichDoc->Clear();
  if (!GRichDoc->LoadRTFFromStream(rtfStream)) return false;
  // The text is not read again; its memory goes before the page is written.
  rtfStream.Clear();
  std::string().swap(rtfStream.Data());
  // A writer that stopped on the way (a picture file that could not be written) left a
  // truncated page: that is a failure, and a failure prints nothing.
  if (!GRichDoc->SaveHTMLToStreamEx(htmlStream, "", "", "", "", "", "", Options))
    throw std::runtime_error("the page could not be written");
  return true;
}
