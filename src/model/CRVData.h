// The document container: items in order with their strings, the checkpoint chain,
// and the operations the RTF import and the HTML writer call on a document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RVError.h"
#include "RVItem.h"
#include "html/RVHTMLTypes.h"
#include "platform/ByteSink.h"
#include "platform/MemoryStream.h"
#include "platform/Platform.h"
#include "platform/RVRTFErrorCode.h"
#include "platform/RVTypes.h"

class TRVStyle;
class TRVMarkerList;
class TRVMarkerItemInfo;
class TRVRTFReaderPropertiesIntf;

// Options of a document host.
enum TRVOption {
  rvoAllowSelection,
  rvoSingleClick,
  rvoScrollToEnd,
  rvoClientTextWidth,
  rvoShowCheckpoints,
  rvoShowPageBreaks,
  rvoShowSpecialCharacters,
  rvoTagsArePChars,
  rvoAutoCopyText,
  rvoAutoCopyRVF,
  rvoAutoCopyImage,
  rvoAutoCopyRTF,
  rvoFormatInvalidate,
  rvoDblClickSelectsWord,
  rvoRClickDeselects,
  rvoDisallowDrag,
  rvoShowItemHints,
  rvoFastFormatting
};
using TRVOptions = TRVSet<TRVOption>;

// Settings of the native document format (kept, never used by the conversion).
enum TRVFOption {
  rvfoSavePicturesBody,
  rvfoSaveControlsBody,
  rvfoIgnoreUnknownPicFmt,
  rvfoIgnoreUnknownCtrls,
  rvfoConvUnknownStylesToZero,
  rvfoConvLargeImageIdxToZero,
  rvfoSaveBinary,
  rvfoUseStyleNames,
  rvfoSaveBack,
  rvfoLoadBack,
  rvfoSaveTextStyles,
  rvfoSaveParaStyles,
  rvfoSaveLayout,
  rvfoLoadLayout,
  rvfoSaveDocProperties,
  rvfoLoadDocProperties
};
using TRVFOptions = TRVSet<TRVFOption>;

// Transient document states.
enum TRVState { rvstClearing, rvstFirstParaAborted, rvstLastParaAborted };
using TRVStates = TRVSet<TRVState>;

// Flags a document answers about itself.
enum TRVFlag {
  rvflUseJumps,
  rvflTrim,
  rvflShareContents,
  rvflUseExternalLeading,
  rvflMouseXYAlwaysCorrect,
  rvflAllowCustomDrawItems,
  rvflPrinting,
  rvflRootEditor,
  rvflRoot,
  rvflCanUseCustomPPI,
  rvflCanProcessGetText
};
using TRVFlags = TRVSet<TRVFlag>;

// Long operations reported through DoProgress.
enum TRVLongOperation { rvloLoading, rvloFormatting, rvloSaving };
enum TRVProgressStage { rvpstgStarting, rvpstgRunning, rvpstgEnding };

// Areas of a page for which the host may supply extra HTML.
enum TRVHTMLSaveArea { rv_thms_Head, rv_thms_BodyAttribute, rv_thms_Body, rv_thms_End };

// Background picture settings of a host. Background pictures are not supported:
// a host keeps the style "none" and no picture.
enum TBackgroundStyle {
  bsNoBitmap,
  bsStretched,
  bsTiled,
  bsTiledAndScrolled,
  bsCentered,
  bsTopLeft,
  bsTopRight,
  bsBottomLeft,
  bsBottomRight
};
struct TRVBackground {
  TBackgroundStyle Style = bsNoBitmap;
};

// Whether the page writer writes the top-level items of a page in parts on two threads
// (see THTMLBodyPass in RVHTMLWriter.cpp): for documents of at least MinItems items (0:
// never), in parts of about PartItems items. Only a document whose writing hooks are the
// ones of this class may ask for it: the parts call them from two threads.
struct TRVHTMLSecondWriter {
  int MinItems = 0;
  int PartItems = 2048;
  // Set when the caller has found that the page saves no file (HTMLMaySaveFiles), so
  // that the writer need not look again where parts may start; cleared by a save.
  bool SavesNoFiles = false;
  // For tests: the second thread writes every part after the first (the page's own
  // thread only waits for them); with MistakeStarts, those parts expect a state no part
  // leaves, so that the page's own thread writes each of them again.
  bool SecondWritesAll = false;
  bool MistakeStarts = false;
  // What writing the last page came to: its parts (0 when written in one), parts written
  // ahead whose bytes followed, and parts written again because the parts before them
  // left another state.
  int Parts = 0;
  int PartsFollowed = 0;
  int PartsRewritten = 0;
};

// Result codes of an RTF load (TRVRTFErrorCode): the document answers the assertion code
// when it has no import settings.
constexpr int RVRTFImportOK = rtf_ec_OK;
constexpr int RVRTFImportAssertion = rtf_ec_Assertion;
// Answered when the import lets an exception escape.
constexpr int RVRTFImportException = rtf_ec_Exception;

// The items of a document: entry i is the string of item i and the item object,
// which the list owns.
class TRVItemList {
 public:
  struct TEntry {
    TRVRawByteString Text;
    std::unique_ptr<TCustomRVItemInfo> Item;
  };

  int Count() const { return static_cast<int>(entries_.size()); }
  TCustomRVItemInfo* GetObject(int Index) const { return entries_[Index].Item.get(); }
  const TRVRawByteString& GetString(int Index) const { return entries_[Index].Text; }
  TRVRawByteString& Str(int Index) { return entries_[Index].Text; }
  void Add(TRVRawByteString Text, std::unique_ptr<TCustomRVItemInfo> Item);
  void Insert(int Index, TRVRawByteString Text, std::unique_ptr<TCustomRVItemInfo> Item);
  // Removes entry Index and hands its item back without freeing it.
  std::unique_ptr<TCustomRVItemInfo> Extract(int Index);
  // Index of the object, -1 when absent.
  int IndexOfObject(const TCustomRVItemInfo* Item) const;

  std::vector<TEntry>& Entries() { return entries_; }
  const std::vector<TEntry>& Entries() const { return entries_; }

 private:
  // Lists of at least this many bytes have their memory mapped in bulk, 64 KB ahead of
  // their end, or up to 1 MB ahead by the heap's mapping thread while it runs.
  static constexpr size_t kMappedFrom = 256 * 1024;
  void MakeRoom();

  std::vector<TEntry> entries_;
  TPrefaultAhead mapping_{64 * 1024, 1024 * 1024};
};

class TCustomRVData {
 public:
  TCustomRVData();
  virtual ~TCustomRVData();
  TCustomRVData(const TCustomRVData&) = delete;
  TCustomRVData& operator=(const TCustomRVData&) = delete;

  int32_t FirstJumpNo = 0;  // added to items' JumpIndex for hyperlink numbers
  TRVItemList Items;
  bool AddParagraphMode = true;  // when false, AddItem turns paragraph starts into breaks
  TRVCPInfo* FirstCheckpoint = nullptr;
  TRVCPInfo* LastCheckpoint = nullptr;
  std::unique_ptr<TRVCPInfo> PendingCheckpoint;  // the next added item takes it
  int32_t CheckpointCount = 0;
  TRVStates State;

  // ---- Document tree ----
  virtual TCustomRVData* GetParentData() const { return nullptr; }
  virtual TCustomRVData* GetRootData() { return this; }
  virtual TCustomRVData* GetAbsoluteParentData() const { return GetParentData(); }
  // Walks the parents up to the top document.
  TCustomRVData* GetAbsoluteRootData();
  // The style sheet (asked from the top document); none without one.
  virtual TRVStyle* GetRVStyle();
  virtual TRVOptions GetOptions();
  virtual TRVRTFReaderPropertiesIntf* GetRTFProperties();
  virtual TRVFlags GetFlags() const { return {}; }
  // Background colour of the document; no colour in the base.
  virtual TColor GetColor() { return clNone; }
  // A document that shares another's item list neither creates nor frees it.
  virtual bool ShareItems() const { return false; }

  // ---- Queries ----
  int GetItemCount() const { return Items.Count(); }
  TCustomRVItemInfo* GetItem(int ItemNo) const { return Items.GetObject(ItemNo); }
  int GetItemNo(const TCustomRVItemInfo* Item) const { return Items.IndexOfObject(Item); }
  const TRVRawByteString& GetItemText(int ItemNo) const { return Items.GetString(ItemNo); }
  // Sets the stored string; an odd byte count for a Unicode item raises ERichDocError.
  void SetItemText(int ItemNo, const TRVRawByteString& Text);
  // The text as 8-bit text in the code page of the item's style, or as UTF-16.
  TRVRawByteString GetItemTextA(int ItemNo);
  std::u16string GetItemTextW(int ItemNo);
  int GetItemStyle(int ItemNo);
  int GetActualStyle(const TCustomRVItemInfo* Item);
  int GetActualStyle2(int StyleNo, int ParaNo);
  int GetItemPara(int ItemNo) const { return GetItem(ItemNo)->ParaNo; }
  int32_t GetItemTag(int ItemNo) const { return GetItem(ItemNo)->Tag; }
  void SetItemTag(int ItemNo, int32_t Tag) { GetItem(ItemNo)->Tag = Tag; }
  TRVItemOptions GetItemOptions(int ItemNo) const { return GetItem(ItemNo)->ItemOptions; }
  TRVCPInfo* GetItemCheckpoint(int ItemNo) const { return GetItem(ItemNo)->Checkpoint.get(); }
  bool IsParaStart(int ItemNo) const;
  bool IsFromNewLine(int ItemNo) const;
  int GetFirstParaItem(int ItemNo) const;
  int GetFirstParaSectionItem(int ItemNo) const;
  // Page break before the item, or before the list marker in front of it; raises
  // ERichDocError for an index outside the list.
  bool GetPageBreaksBeforeItems(int ItemNo);
  void SetPageBreaksBeforeItems(int ItemNo, bool Value);
  int GetStyleCodePage(int StyleNo);
  int GetDefaultCodePage();
  // 1 for a non-text item, the character count of a text item.
  int ItemLength(int ItemNo);

  // ---- Building ----
  // Appends an item (paragraph flags and ParaNo -1 handled as a new item needs);
  // the document takes ownership.
  void AddItem(TRVRawByteString Text, std::unique_ptr<TCustomRVItemInfo> Item);
  // Appends without touching ParaNo or the paragraph flags.
  void AddItemAsIs(TRVRawByteString Text, std::unique_ptr<TCustomRVItemInfo> Item);
  void AddNL(const TRVRawByteString& Text, int StyleNo, int ParaNo);
  void AddNLTag(const TRVRawByteString& Text, int StyleNo, int ParaNo, int32_t Tag);
  void AddNLTag_(const TRVRawByteString& Text, int StyleNo, int ParaNo, int32_t Tag);
  void AddNLATag(const TRVRawByteString& Text, int StyleNo, int ParaNo, int32_t Tag);
  void AddNLWTag(const std::u16string& Text, int StyleNo, int ParaNo, int32_t Tag);
  void AddNLWTagRaw(const TRVRawByteString& Text, int StyleNo, int ParaNo, int32_t Tag);
  void AddTab(int TextStyleNo, int ParaNo);
  void AddBreakExTag(uint8_t LineWidth, TRVBreakStyle Style, TColor Color, int32_t Tag);
  void AddBreak();
  void AddPictureExTag(const TRVRawByteString& Name, std::shared_ptr<TGraphic> Image, int ParaNo,
                       TRVVAlign VAlign, int32_t Tag);
  void AddHotPictureTag(const TRVRawByteString& Name, std::shared_ptr<TGraphic> Image, int ParaNo,
                        TRVVAlign VAlign, int32_t Tag);
  void AddBulletExTag(const TRVRawByteString& Name, int ImageIndex, TCustomImageList* ImageList,
                      int ParaNo, int32_t Tag);
  void AddHotspotExTag(const TRVRawByteString& Name, int ImageIndex, int HotImageIndex,
                       TCustomImageList* ImageList, int ParaNo, int32_t Tag);
  // Creates the pending checkpoint unless one is pending; answers its number.
  int AddNamedCheckpointExTag(const std::string& Name, bool RaiseEvent, int32_t Tag);
  void SetAddParagraphMode(bool Value) { AddParagraphMode = Value; }
  // Text with each tab replaced by SpacesInTab spaces of the style sheet (UTF-16
  // spaces for a Unicode text style); removed when SpacesInTab is 0.
  TRVRawByteString ReplaceTabs(const TRVRawByteString& Text, int StyleNo, bool DefaultUnicode);
  // Inserts the first item of a load at Index (the insertion protocol plus marker
  // registration); answers true. On return Item is empty: the document holds it.
  bool InsertFirstRVFItem(int& Index, TRVRawByteString& Text,
                          std::unique_ptr<TCustomRVItemInfo>& Item, bool EditFlag,
                          bool& FullReformat, int& NewListNo);
  // Moves all items of Source to the end of this document.
  void DrainFrom(TCustomRVData& Source);
  void NormalizeParas(int ItemNo);
  // Merges neighbouring text items between First and Last (and inside the
  // sub-documents of the items there).
  void MassSimpleConcate(int First, int Last);
  bool RV_CanConcateItems(int ItemNo, const TCustomRVItemInfo* Item1,
                          const TCustomRVItemInfo* Item2, bool IgnorePara);
  void SimpleConcateSubitems(int ItemNo);

  // ---- Clearing ----
  virtual void Clear();
  void DeleteItems(int First, int Count);
  // Frees item ItemNo; its entry stays in Items (empty) for the caller to remove.
  void FreeItem(int ItemNo, bool Clearing);
  void InternalFreeItem(std::unique_ptr<TCustomRVItemInfo> Item, bool Clearing);

  // ---- Loading and saving ----
  // Reads RTF through the import settings of the top document and merges text runs;
  // answers the reader's error code (RVRTFImportAssertion without import settings).
  int LoadRTFFromStream(TRVByteSource& Stream);
  // Writes the document as an HTML page (the HTML writer defines it).
  bool SaveHTMLToStreamEx(TRVOutputStream& Stream, const std::string& Path,
                          const std::string& Title, const std::string& ImagesPrefix,
                          const std::string& ExtraStyles, const std::string& ExternalCSS,
                          const std::string& CPPrefix, TRVSaveOptions Options, TColor Color,
                          TColor& CurrentFileColor, int& ImageSaveNo, int LeftMargin, int TopMargin,
                          int RightMargin, int BottomMargin, const TRVBackground* Background,
                          TRVHTMLBullets* Bullets, TRVHTMLSecondWriter* SecondWriter = nullptr);
  // Whether writing this document's page may save files, or hand an item to a hook that
  // could: true when it or one of its table cells holds a picture, a bullet, a hotspot, a
  // control, a list marker of a picture level, or an item of a kind not known here. A page
  // that saves no files is written whole, barring a fault of the writer itself.
  bool HTMLMaySaveFiles();
  // Asked by the import for every hypertext item; the top document turns a picture
  // into a hot picture and an image-list item into a hotspot.
  virtual void ReadHyperlink(const std::string& Target, const std::string& Extras,
                             TRVLoadFormat DocFormat, int& StyleNo, int32_t& ItemTag,
                             TRVRawByteString& ItemName);

  // ---- Hooks (no handlers: fixed answers) ----
  virtual void ItemAction(TRVItemAction /*ItemAction*/, TCustomRVItemInfo* /*Item*/,
                          TRVRawByteString& /*Text*/, TCustomRVData* /*RVData*/) {}
  virtual bool IsAssignedOnProgress() { return false; }
  virtual void DoProgress(TRVLongOperation /*Operation*/, TRVProgressStage /*Stage*/,
                          int /*PercentDone*/) {}
  virtual std::string GetExtraHTMLCode(TRVHTMLSaveArea Area, bool CSSVersion);
  virtual std::string GetParaHTMLCode(TCustomRVData* RVData, int ItemNo, bool ParaStart,
                                      bool CSSVersion);
  virtual bool SaveItemToFile(const std::string& Path, TCustomRVData* RVData, int ItemNo,
                              TRVSaveFormat SaveFormat, bool Unicode, TRVRawByteString& OutStr);
  virtual void HTMLSaveImage(TCustomRVData* RVData, int ItemNo, const std::string& Path,
                             TColor BackgroundColor, std::string& Location, bool& DoDefault);
  virtual void SaveImage2(TGraphic* Graphic, TRVSaveFormat SaveFormat, const std::string& Path,
                          const std::string& ImagePrefix, int& ImageSaveNo, std::string& Location,
                          bool& DoDefault);
  virtual std::string SaveComponentToFile(const std::string& Path, TRVControl* Control,
                                          TRVSaveFormat SaveFormat);
  virtual std::string GetURL(int id);
  // A linked picture the host supplies for Location; none without a handler.
  virtual std::shared_ptr<TGraphic> ImportPicture(const std::string& /*Location*/, int /*Width*/,
                                                  int /*Height*/, bool& /*Invalid*/) {
    return nullptr;
  }

  // ---- Picture files of an HTML page (RVItemHTMLPictures.cpp) ----
  // The location of Graphic saved as a picture file: the SaveImage2 hook's, else
  // SavePicture's.
  std::string DoSavePicture(TRVSaveFormat SaveFormat, const std::string& ImagesPrefix,
                            const std::string& Path, int& ImageSaveNo, bool OverrideFiles,
                            TColor CurrentFileColor, TGraphic* Graphic);
  // Writes Graphic as the next free picture file (a JPEG file for rvsfHTML) and answers
  // its location.
  std::string SavePicture(TRVSaveFormat SaveFormat, const std::string& ImagesPrefix,
                          const std::string& Path, int& ImageSaveNo, bool OverrideFiles,
                          TColor CurrentFileColor, TGraphic* Graphic);
  // Path (or a drive-qualified ImagesPrefix alone) + ImagesPrefix + the next number
  // + Ext that names no file (or a writable one with OverrideFiles).
  std::string GetNextFileName(const std::string& ImagesPrefix, const std::string& Path,
                              const std::string& Ext, int& ImageSaveNo, bool OverrideFiles);

  // ---- List markers (the list lives in the top document) ----
  virtual TRVMarkerList* GetMarkers(bool AllowCreate);
  // Frees the marker list (the top document holds it).
  virtual void DestroyMarkers() {}
  // The item of the parent document that holds this document as a sub-document, and
  // its index there; -1 and none for a top document or when no item holds it. The
  // base looks through the parent's items.
  virtual void GetParentItemInfo(int& ParentItemNo, TCustomRVItemInfo*& ParentInfo);
  // Registers a newly inserted item when it is a list marker.
  void AddMarkerInList(int ItemNo);
  void DeleteMarkerFromList(TCustomRVItemInfo* Item, bool Clearing);
  // Renumbers from the marker at ItemNo (which must be registered).
  void RecalcMarker(int ItemNo, bool AllowCreate);
  // The nearest marker at or before item ItemNo in document order, through table
  // cells and up to the top document; none when there is none.
  TRVMarkerItemInfo* FindPreviousMarker(int ItemNo);
  // For the paragraph of ItemNo: the index of its marker and the marker's fields, or -1.
  int GetListMarkerInfo(int ItemNo, int& ListNo, int& Level, int& StartFrom, bool& Reset);

 private:
  // Merges the text items of this document between First and Last without looking
  // into sub-documents; collects the items left there that have sub-documents.
  void ConcateRange(int First, int Last, std::vector<TCustomRVItemInfo*>& WithSubData);
  void AttachPendingCheckpoint(TCustomRVItemInfo* Item);
  void FreeCheckpoint(TCustomRVItemInfo* Item);
  void InsertWithProtocol(int Index, TRVRawByteString Text,
                          std::unique_ptr<TCustomRVItemInfo> Item);
};
