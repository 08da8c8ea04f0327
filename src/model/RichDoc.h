// The document host: style sheet, options, import settings, page colour and
// margins, and the three operations the converter calls (Clear, LoadRTFFromStream,
// SaveHTMLToStreamEx).
#pragma once

#include <memory>
#include <string>

#include "CRVData.h"
#include "RVRTFImportIntf.h"
#include "RVRVData.h"

class TRVStyle;

class TCustomRichDoc {
 public:
  TCustomRichDoc();
  virtual ~TCustomRichDoc();
  TCustomRichDoc(const TCustomRichDoc&) = delete;
  TCustomRichDoc& operator=(const TCustomRichDoc&) = delete;

  TRVStyle* Style = nullptr;  // not owned; none until set
  TRVOptions Options{rvoAllowSelection,  rvoScrollToEnd,      rvoShowPageBreaks,
                     rvoAutoCopyText,    rvoAutoCopyRVF,      rvoAutoCopyImage,
                     rvoAutoCopyRTF,     rvoFormatInvalidate, rvoDblClickSelectsWord,
                     rvoRClickDeselects, rvoFastFormatting};
  TRVFOptions RVFOptions;
  TRVPaletteAction DoInPaletteMode = rvpaDoNothing;  // display only
  TColor Color = clNone;  // page background; no colour = the style sheet's Color
  int LeftMargin = 5;
  int TopMargin = 5;
  int RightMargin = 5;
  int BottomMargin = 5;
  TRVBackground Background;
  // State of the last HTML save.
  std::string ImagesPrefix;
  TRVSaveOptions SaveOptions;
  int ImageSaveNo = 0;
  TColor CurrentFileColor = clNone;
  // A second writer thread for the page of a long document (none by default).
  TRVHTMLSecondWriter SecondWriter;

  // The page colour: Color when it is a colour, else the style sheet's Color, else
  // the window colour.
  TColor GetColor() const;

  TRichDocRVData* RVData() const { return RVData_.get(); }
  // The RTF import settings; none until the converter gives one.
  TRVRTFReaderPropertiesIntf* RTFReadProperties() const { return RTFReadProperties_.get(); }
  void SetRTFReadProperties(std::unique_ptr<TRVRTFReaderPropertiesIntf> Properties);

  // Clears display state and the document.
  void Clear();
  // True exactly when the reader reports success; false without import settings.
  bool LoadRTFFromStream(TRVByteSource& Stream);
  bool SaveHTMLToStreamEx(TRVOutputStream& Stream, const std::string& Path,
                          const std::string& Title, const std::string& ImagesPrefix,
                          const std::string& ExtraStyles, const std::string& ExternalCSS,
                          const std::string& CPPrefix, TRVSaveOptions Options);
  // Whether saving the page may save files (TCustomRVData::HTMLMaySaveFiles).
  bool HTMLMaySaveFiles() const { return RVData_->HTMLMaySaveFiles(); }

 private:
  std::unique_ptr<TRVRTFReaderPropertiesIntf> RTFReadProperties_;
  std::unique_ptr<TRichDocRVData> RVData_;
};

class TRichDoc : public TCustomRichDoc {
 public:
  using TCustomRichDoc::TCustomRichDoc;
};
