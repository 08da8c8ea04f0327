// The document host of one conversion: a style sheet and a host, configured afresh.
#include "DocumentHost.h"

#include <stdexcept>

#include "import/RVRTFProps.h"
#include "model/RVStyle.h"
#include "model/RichDoc.h"

TDocumentHost::TDocumentHost() = default;

TDocumentHost::~TDocumentHost() {
  RichDoc.reset();  // before the style sheet it refers to
}

std::unique_ptr<TDocumentHost> CreateDocumentHost() {
  try {
    auto Host = std::make_unique<TDocumentHost>();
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
    // The host's document keeps the writing hooks of its class, so a long page may be
    // written by two threads.
    RichDoc->SecondWriter.MinItems = kSecondWriterMinItems;
    RichDoc->Style = Style.get();
    Host->Style = std::move(Style);
    Host->RichDoc = std::move(RichDoc);
    return Host;
  } catch (...) {
    return nullptr;  // fails at its first use
  }
}

namespace {

// The folder part the page writer puts in front of picture names: nothing for the
// current directory, otherwise the folder with one separator after it.
std::string PicturePath(const std::string& Folder) {
  if (Folder.empty() || Folder == ".") return {};
  return Folder.back() == '/' ? Folder : Folder + '/';
}

}  // namespace

bool LoadDocument(TDocumentHost* Host, TRVByteSource& Source) {
  if (!Host || !Host->RichDoc) throw std::runtime_error("no document host");
  Host->RichDoc->Clear();
  return Host->RichDoc->LoadRTFFromStream(Source);
}

bool PageMaySaveFiles(TDocumentHost* Host) {
  if (!Host || !Host->RichDoc) return true;
  const bool may = Host->RichDoc->HTMLMaySaveFiles();
  // The writer of a page in parts need not look for the last such item again.
  Host->RichDoc->SecondWriter.SavesNoFiles = !may;
  return may;
}

void SaveDocument(TDocumentHost* Host, TRVOutputStream& htmlStream, const std::string& Folder) {
  if (!Host || !Host->RichDoc) throw std::runtime_error("no document host");
  const TRVSaveOptions Options{rvsoInlineCSS};
  // A writer that stopped on the way (a picture file that could not be written) left a
  // truncated page: that is a failure, and a failure prints nothing.
  if (!Host->RichDoc->SaveHTMLToStreamEx(htmlStream, PicturePath(Folder), "", "", "", "", "",
                                         Options))
    throw std::runtime_error("the page could not be written");
}
