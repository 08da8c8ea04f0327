// Test host for the RTF import: a fresh style sheet and a document host with the
// converter's import settings, loading RTF text.
#pragma once

#include <memory>
#include <string>

#include "import/RVRTFProps.h"
#include "model/CRVData.h"
#include "model/RVStyle.h"
#include "model/RichDoc.h"

struct ImportHost {
  TRVStyle Style;
  TRichDoc Doc;
  TRVRTFReaderProperties* Props = nullptr;

  ImportHost() {
    Doc.Style = &Style;
    auto P = std::make_unique<TRVRTFReaderProperties>();
    P->UnicodeMode = rvruMixed;
    P->TextStyleMode = rvrsAddIfNeeded;
    P->ParaStyleMode = rvrsAddIfNeeded;
    P->ExtractMetafileBitmaps = false;
    Props = P.get();
    Doc.SetRTFReadProperties(std::move(P));
  }
  // Clears the document and loads the RTF text; the host's answer.
  bool LoadRTF(const std::string& Rtf) {
    Doc.Clear();
    TMemoryStream S(Rtf);
    return Doc.LoadRTFFromStream(S);
  }
  TCustomRVData& Data() { return *Doc.RVData(); }
  int Count() { return Data().GetItemCount(); }
};
