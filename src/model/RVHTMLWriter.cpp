// The HTML page of a document: head, the body pass over the items, and the end.
#include "model/RVHTMLWriter.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "html/RVHTMLColor.h"
#include "html/RVHTMLStream.h"
#include "html/RVHTMLText.h"
#include "model/CRVData.h"
#include "model/RVItem.h"
#include "model/RVMarker.h"
#include "model/RVStyle.h"
#include "model/RVTable.h"
#include "platform/Platform.h"

namespace {

constexpr const char* kDefaultCheckpointPrefix = "RichDocCheckpoint";

// 8-bit text of a code page as UTF-8 (for rvsoUTF8); unchanged when the page is unknown.
std::string CodePageToUTF8(const std::string& S, int CodePage) {
  std::u16string wide;
  std::string utf8;
  if (PlatformDecode(CodePage, S, wide) && PlatformEncode(65001, wide, utf8)) return utf8;
  return S;
}

// 8-bit text of a code page other than the page's own (1252) as UTF-16, so that it can
// be written as character references; false when the text keeps its bytes.
bool CodePageToWide(const std::string& S, int CodePage, std::u16string& Wide) {
  const int Resolved = PlatformResolveCodePage(CodePage);
  return Resolved != 1252 && PlatformDecode(Resolved, S, Wide);
}

void AppendUTF8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Raw UTF-16LE text for a UTF-8 page: the ASCII part escaped exactly as the ASCII form
// does it, every other character as UTF-8 (surrogate pairs joined, lone ones as U+FFFD).
std::string UnicodeToUTF8HTML(const std::string& Source, bool HTMLCode) {
  std::string buffer;
  const std::string& Raw = HTMLCode ? Source : RVU_WithoutHTMLControls(Source, buffer);
  std::string out;
  std::string asciiRun;  // raw bytes of the pending run below 128 and U+00A0
  auto flushAscii = [&] {
    out += RVU_GetHTMLEncodedUnicode(asciiRun, HTMLCode);
    asciiRun.clear();
  };
  const size_t n = Raw.size() / 2;
  for (size_t k = 0; k < n; ++k) {
    const uint32_t c = static_cast<unsigned char>(Raw[2 * k]) |
                       (static_cast<uint32_t>(static_cast<unsigned char>(Raw[2 * k + 1])) << 8);
    if (c < 128 || c == 160) {
      asciiRun.append(Raw, 2 * k, 2);
      continue;
    }
    // The space rules look at neighbours only through the run itself; a non-ASCII
    // character ends a run as it clears the previous-space flag.
    if (!asciiRun.empty()) flushAscii();
    uint32_t cp = c;
    if (c >= 0xD800 && c <= 0xDBFF && k + 1 < n) {
      const uint32_t d = static_cast<unsigned char>(Raw[2 * k + 2]) |
                         (static_cast<uint32_t>(static_cast<unsigned char>(Raw[2 * k + 3])) << 8);
      if (d >= 0xDC00 && d <= 0xDFFF) {
        cp = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
        ++k;
      } else {
        cp = 0xFFFD;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUTF8(out, cp);
  }
  if (!asciiRun.empty()) flushAscii();
  return out;
}

// The CSS cache of a style sheet for this thread: the sheet's own, or, on the thread of a
// page's second writer, one of that thread's (THTMLBodyPass::WriteInParts), so that the two
// writers never share one.
struct TThreadCSSCache {
  const TRVStyle* Style = nullptr;
  TRVStyle::TCSSCache* Cache = nullptr;
};
thread_local TThreadCSSCache tThreadCSSCache;

TRVStyle::TCSSCache& CSSCacheOf(TRVStyle* Style) {
  return tThreadCSSCache.Style == Style ? *tThreadCSSCache.Cache : Style->CSSCache;
}

// The cached CSS of a style while a save runs (see TRVStyle::CSSCache), made by make
// on first use; made afresh outside a save and for indexes out of range.
template <typename Make>
const std::string& CachedCSS(TRVStyle::TCSSCache& Cache, std::vector<std::string>& Texts,
                             std::vector<bool>& Made, int Index, int Count, std::string& Scratch,
                             Make make) {
  if (Cache.Saves == 0 || Index < 0 || Index >= Count) {
    Scratch = make();
    return Scratch;
  }
  const auto i = static_cast<size_t>(Index);
  if (Texts.size() < static_cast<size_t>(Count)) {
    Texts.resize(static_cast<size_t>(Count));
    Made.resize(static_cast<size_t>(Count));
  }
  if (!Made[i]) {
    Texts[i] = make();
    Made[i] = true;
  }
  return Texts[i];
}

// The CSS of text style StyleNo, cached during a save; Scratch holds it otherwise.
const std::string& TextStyleCSS(TRVStyle* Style, int StyleNo, bool UTF8, std::string& Scratch) {
  TRVStyle::TCSSCache& Cache = CSSCacheOf(Style);
  return CachedCSS(Cache, Cache.Text[UTF8], Cache.TextMade[UTF8], StyleNo,
                   Style->TextStyles.Count(), Scratch, [&] {
                     TRVOutputStream css;
                     Style->TextStyles[StyleNo].SaveCSSToStream(css, nullptr, false, UTF8);
                     return css.Data();
                   });
}

// GetTextStyleAttribute's text appended to Out.
void AppendTextStyleAttribute(std::string& Out, TCustomRVData* RVData, int StyleNo,
                              TRVSaveOptions Options) {
  if (Options.Has(rvsoInlineCSS)) {
    std::string scratch;
    Out.append("style=\"", 7);
    Out += TextStyleCSS(RVData->GetRVStyle(), StyleNo, Options.Has(rvsoUTF8), scratch);
    Out += '"';
    return;
  }
  Out.append("class=");
  Out += RV_HTMLGetStrAttrVal("rvts" + std::to_string(StyleNo), Options);
}

// GetParaCSS's text appended to Out.
void AppendParaCSS(std::string& Out, TCustomRVData* RVData, const TCustomRVItemInfo* Item,
                   bool IgnoreLeftIndents, TRVSaveOptions Options) {
  const size_t start = Out.size();
  if (Options.Has(rvsoInlineCSS)) {
    TRVStyle* st = RVData->GetRVStyle();
    TRVStyle::TCSSCache& Cache = CSSCacheOf(st);
    std::string scratch;
    Out += CachedCSS(Cache, Cache.Para[IgnoreLeftIndents], Cache.ParaMade[IgnoreLeftIndents],
                     Item->ParaNo, st->ParaStyles.Count(), scratch, [&] {
                       TRVOutputStream m;
                       st->ParaStyles[Item->ParaNo].SaveCSSToStream(m, nullptr, false, false,
                                                                    IgnoreLeftIndents);
                       return m.Data();
                     });
  }
  if (Item->GetPageBreakBefore()) {
    if (Out.size() != start) Out += ' ';
    Out += "page-break-before: always;";
  }
}

// GetParaStyleAttribute's text appended to Out.
void AppendParaStyleAttribute(std::string& Out, TCustomRVData* RVData,
                              const TCustomRVItemInfo* Item, bool IgnoreLeftIndents,
                              TRVSaveOptions Options) {
  if (Options.Has(rvsoInlineCSS)) {
    Out.append("style=\"", 7);
    AppendParaCSS(Out, RVData, Item, IgnoreLeftIndents, Options);
    Out += '"';
    return;
  }
  const size_t start = Out.size();
  if (Item->ParaNo > 0 || Options.Has(rvsoNoDefCSSStyle)) {
    Out.append("class=");
    Out += RV_HTMLGetStrAttrVal("rvps" + std::to_string(Item->ParaNo), Options);
  }
  if (Item->GetPageBreakBefore()) {
    if (Out.size() != start) Out += ' ';
    Out += "style=\"page-break-before: always;\"";
  }
}

// Writes the HTML text of text item ItemNo (GetTextForHTML), escaping 8-bit and Unicode
// text straight into the stream.
void WriteTextForHTML(TRVOutputStream& Stream, TCustomRVData* RVData, const std::string& Path,
                      int ItemNo, bool CSSVersion, TRVSaveOptions Options) {
  TCustomRVItemInfo* item = RVData->GetItem(ItemNo);
  const TRVRawByteString& text = RVData->GetItemText(ItemNo);
  TRVRawByteString hooked;
  if (RVData->GetAbsoluteRootData()->SaveItemToFile(Path, RVData, ItemNo, rvsfHTML, false,
                                                    hooked)) {
    RVWrite(Stream, hooked);
    return;
  }
  // An empty line is written as a line break.
  if (text.empty() && !item->GetSameAsPrev() &&
      (ItemNo + 1 >= RVData->GetItemCount() || !RVData->GetItem(ItemNo + 1)->GetSameAsPrev())) {
    RVWrite(Stream, "<br");
    if (Options.Has(rvsoXHTML)) RVWrite(Stream, " /");
    RVWrite(Stream, ">");
    return;
  }
  TRVStyle* st = RVData->GetRVStyle();
  if (!st) {
    RV_AppendHTMLStr(Stream.Buffer(), text, false);
    Stream.Commit();
    return;
  }
  const int s = RVData->GetActualStyle(item);
  const TFontInfo& font = st->TextStyles[s];
  const bool htmlCode = font.Options.Has(rvteoHTMLCode);
  const bool symbol =
      CSSVersion && font.FontName.size() == 6 && RV_AnsiSameText(font.FontName, "Symbol");
  const bool utf8 = Options.Has(rvsoUTF8);
  if (item->ItemOptions.Has(rvioUnicode)) {
    if (symbol) {
      RVWrite(Stream, RV_MakeHTMLSymbolStrRaw(text));
    } else if (utf8) {
      RVWrite(Stream, UnicodeToUTF8HTML(text, htmlCode));
    } else {
      RVU_AppendHTMLEncodedUnicode(Stream.Buffer(), text, htmlCode);
      Stream.Commit();
    }
    return;
  }
  if (symbol) {
    RVWrite(Stream, RV_MakeHTMLSymbolStr(text));
    return;
  }
  // The code page of the style's character set (TCustomRVData::GetStyleCodePage).
  const int codePage = s < 0 || font.Charset == DEFAULT_CHARSET
                           ? st->DefCodePage
                           : RVU_Charset2CodePage(font.Charset);
  if (utf8) {
    RVWrite(Stream, CodePageToUTF8(RV_MakeHTMLStr(text, htmlCode), codePage));
    return;
  }
  // The fragment names no character set: text of another code page goes out as
  // character references, as Unicode text does.
  std::u16string wide;
  if (CodePageToWide(text, codePage, wide))
    RVU_AppendHTMLEncodedUnicode(Stream.Buffer(), std::u16string_view(wide), htmlCode);
  else
    RV_AppendHTMLStr(Stream.Buffer(), text, htmlCode);
  Stream.Commit();
}

// Turns the style sheet's CSS cache on for the duration of a save.
class TCSSCacheScope {
 public:
  explicit TCSSCacheScope(TRVStyle* Style) : cache_(CSSCacheOf(Style)) { ++cache_.Saves; }
  ~TCSSCacheScope() {
    if (--cache_.Saves == 0) cache_ = TRVStyle::TCSSCache();
  }
  TCSSCacheScope(const TCSSCacheScope&) = delete;
  TCSSCacheScope& operator=(const TCSSCacheScope&) = delete;

 private:
  TRVStyle::TCSSCache& cache_;
};

// Whether writing items First to Last - 1 (their table cells' too) may save files.
bool MaySaveFiles(TCustomRVData* D, const TRVStyle* Style, int First, int Last);

// One walk over the items of a document, writing its paragraphs, spans and items.
class THTMLBodyPass {
 public:
  THTMLBodyPass(TCustomRVData* RVData, TRVStyle* Style, TRVOutputStream& Stream,
                const std::string& APath, const std::string& AImagesPrefix,
                const std::string& ACPPrefix, TRVSaveOptions AOptions, TColor AColor,
                TColor& ACurrentFileColor, int& AImageSaveNo, TRVHTMLBullets* ABullets)
      : D(RVData),
        Root(RVData->GetAbsoluteRootData()),
        St(Style),
        S(Stream),
        Path(APath),
        ImagesPrefix(AImagesPrefix),
        CPPrefix(ACPPrefix.empty() ? kDefaultCheckpointPrefix : ACPPrefix),
        Options(AOptions),
        Color(AColor),
        CurrentFileColor(ACurrentFileColor),
        ImageSaveNo(AImageSaveNo),
        Bullets(ABullets) {
    if (!ABullets) {
      OwnBullets = std::make_unique<TRVHTMLBullets>();
      this->Bullets = OwnBullets.get();
    }
    InlineCSS = Options.Has(rvsoInlineCSS);
    UTF8 = Options.Has(rvsoUTF8);
    DefaultStyleIsPlain = St->TextStyles.Count() > 0 && !St->TextStyles[0].Jump &&
                          St->TextStyles[0].BackColor == clNone && !Options.Has(rvsoNoDefCSSStyle);
  }

  void Run(TRVHTMLSecondWriter* SecondWriter) {
    const int count = D->GetItemCount();
    if (SecondWriter) {
      SecondWriter->Parts = 0;
      SecondWriter->PartsFollowed = 0;
      SecondWriter->PartsRewritten = 0;
      const bool savesNoFiles = std::exchange(SecondWriter->SavesNoFiles, false);
      if (WriteInParts(*SecondWriter, savesNoFiles, count)) return;
    }
    WriteItems(0, count, count);
    WriteEnd(count);
  }

 private:
  // What a pass carries from one item to the next, besides the bytes written.
  struct TCarried {
    int OpenParaNo = -1;
    bool OpenParaIsDiv = false;
    TRVMarkerItemInfo* OpenListMarker = nullptr;
    int OpenSpanStyle = -1;
    int CheckpointCounter = 0;
    bool operator==(const TCarried&) const = default;
  };
  TCarried Carried() const {
    return {OpenParaNo, OpenParaIsDiv, OpenListMarker, OpenSpanStyle, CheckpointCounter};
  }
  void SetCarried(const TCarried& C) {
    OpenParaNo = C.OpenParaNo;
    OpenParaIsDiv = C.OpenParaIsDiv;
    OpenListMarker = C.OpenListMarker;
    OpenSpanStyle = C.OpenSpanStyle;
    CheckpointCounter = C.CheckpointCounter;
  }

  // The blocks of a part written ahead, kept until the parts before it are in the page;
  // the stream hands its full blocks over whole.
  class TKeptBlocks final : public TRVBlockSink {
   public:
    void Write(const char* Data, size_t Count) override { Blocks.emplace_back(Data, Count); }
    void TakeBlock(std::string& Block) override {
      Blocks.push_back(std::move(Block));
      Block = std::string();
    }
    std::vector<std::string> Blocks;
  };

  // A run of the page's top-level items written on its own, into kept blocks, from the
  // state the part before leaves when written in the usual way (see WriteInParts).
  struct TPart {
    int First = 0, Last = 0;
    TCarried Start;  // what the pass carries into First
    TCarried End;    // what writing the part left
    TColor FileColor = clNone;
    std::vector<std::string> Blocks;
    bool Failed = false;
    std::atomic<bool> Done{false};
  };

  // Whether item i starts a paragraph written as a p or div element.
  bool OpensTextParagraph(int i) const {
    const TCustomRVItemInfo* Item = D->GetItem(i);
    return Item->ParaStart(false) && Item->StyleNo != ItemStyleBreak &&
           Item->StyleNo != ItemStyleListMarker;
  }

  // The parts of a page written by two threads: the first from the first item, then one about
  // every PartItems items, each starting at a paragraph of text that follows one, after
  // the last item that may save a file (the threads share no picture counter). Each part
  // after the first expects the paragraph before it to be open, no span, and one anchor
  // written per checkpoint before it. Fewer than two parts: the page is written in one.
  std::unique_ptr<TPart[]> MakeParts(const TRVHTMLSecondWriter& SecondWriter, bool SavesNoFiles,
                                     int Count, int& PartCount) const {
    PartCount = 0;
    if (SecondWriter.MinItems <= 0 || Count < SecondWriter.MinItems) return nullptr;
    const int step = std::max(SecondWriter.PartItems, 1);
    int from = SavesNoFiles ? 0 : Count;
    while (from > 0 && !MaySaveFiles(D, St, from - 1, from)) --from;
    std::vector<std::pair<int, TCarried>> starts{{0, TCarried()}};
    int paragraph = 0;    // the start of the paragraph item i stands in
    int checkpoints = 0;  // items with a checkpoint before item i
    for (int i = 1; i < Count; ++i) {
      const TCustomRVItemInfo* Prev = D->GetItem(i - 1);
      if (Prev->Checkpoint) ++checkpoints;
      if (Prev->ParaStart(false)) paragraph = i - 1;
      if (i < from || i - starts.back().first < step || !OpensTextParagraph(i) ||
          !OpensTextParagraph(paragraph))
        continue;
      const TCustomRVItemInfo* Start = D->GetItem(paragraph);
      TCarried c;
      c.OpenParaNo = Start->ParaNo;
      c.OpenParaIsDiv = Start->GetBoolValue(rvbpNoHTML_P);
      c.CheckpointCounter = SecondWriter.MistakeStarts ? -1 : checkpoints;
      starts.emplace_back(i, c);
    }
    if (starts.size() < 2) return nullptr;
    PartCount = static_cast<int>(starts.size());
    auto parts = std::make_unique<TPart[]>(starts.size());
    for (size_t j = 0; j < starts.size(); ++j) {
      parts[j].First = starts[j].first;
      parts[j].Last = j + 1 < starts.size() ? starts[j + 1].first : Count;
      parts[j].Start = starts[j].second;
    }
    return parts;
  }

  // Writes part P into its kept blocks with a pass of its own.
  void WriteKept(TPart& P, int Count) {
    try {
      TKeptBlocks kept;
      TRVOutputStream out(kept, S.BlockSize());
      // A part written ahead saves no file: its picture counter is its own.
      TColor fileColor = Color;
      int saveNo = 0;
      THTMLBodyPass pass(D, St, out, Path, ImagesPrefix, CPPrefix, Options, Color, fileColor,
                         saveNo, nullptr);
      pass.SetCarried(P.Start);
      pass.WriteItems(P.First, P.Last, Count);
      out.Flush();
      P.End = pass.Carried();
      P.FileColor = fileColor;
      P.Blocks = std::move(kept.Blocks);
    } catch (...) {
      // Written again by this page's own thread, which meets the same failure.
      P.Failed = true;
    }
    P.Done.store(true);
    P.Done.notify_all();
  }

  // Writes the page's items in parts, on this thread and a second one: each thread takes
  // the next part nobody has taken. A part taken when all before it are in the page is
  // written straight into it; any other is written into kept blocks from the state it
  // expects, and its blocks follow in order when the parts before it have left exactly
  // that state (else this thread writes it again). False when the page is not written in
  // parts.
  bool WriteInParts(TRVHTMLSecondWriter& SecondWriter, bool SavesNoFiles, int Count) {
    int partCount = 0;
    std::unique_ptr<TPart[]> parts = MakeParts(SecondWriter, SavesNoFiles, Count, partCount);
    if (!parts) return false;
    // Parts are taken at most kLead ahead of the first one not yet in the page, so that
    // few kept blocks wait at any time.
    constexpr int kLead = 3;
    std::atomic<int> next{1};    // the first part nobody has taken
    std::atomic<int> inPage{1};  // the parts in the page
    TRVStyle::TCSSCache secondCache;
    secondCache.Saves = 1;
    // Made once here, not by whichever thread first meets a bad style number.
    St->TextStyles.GetItem(-1);
    St->ParaStyles.GetItem(-1);
    std::jthread second;
    try {
      second = std::jthread([&](std::stop_token Stop) {
        // A page that fails on the way stops this thread, wherever it waits.
        std::stop_callback wake(Stop, [&] {
          inPage.store(partCount);
          inPage.notify_all();
        });
        tThreadCSSCache = {St, &secondCache};
        while (!Stop.stop_requested()) {
          int j = next.load();
          if (j >= partCount) break;
          const int in = inPage.load();
          if (j >= in + kLead) {
            inPage.wait(in);
          } else if (next.compare_exchange_weak(j, j + 1)) {
            WriteKept(parts[j], Count);
          }
        }
        tThreadCSSCache = {};
      });
    } catch (const std::system_error&) {
      return false;
    }
    SecondWriter.Parts = partCount;
    WriteItems(parts[0].First, parts[0].Last, Count);
    int written = 1;  // parts in the page
    while (written < partCount) {
      // The parts finished ahead, in order.
      for (; written < partCount && parts[written].Done.load(); ++written) {
        TPart& P = parts[written];
        if (!P.Failed && P.Start == Carried()) {
          for (std::string& block : P.Blocks) S.PassBlock(block);
          SetCarried(P.End);
          CurrentFileColor = P.FileColor;
          ++SecondWriter.PartsFollowed;
        } else {
          WriteItems(P.First, P.Last, Count);
          ++SecondWriter.PartsRewritten;
        }
        std::vector<std::string>().swap(P.Blocks);
        inPage.store(written + 1);
        inPage.notify_all();
      }
      if (written == partCount) break;
      int j = next.load();
      if (SecondWriter.SecondWritesAll || j >= partCount || j >= written + kLead) {
        // Nothing to take: wait for the next part in order, which the other thread has.
        parts[written].Done.wait(false);
      } else if (next.compare_exchange_weak(j, j + 1)) {
        if (j == written) {
          WriteItems(parts[j].First, parts[j].Last, Count);
          ++written;
          inPage.store(written);
          inPage.notify_all();
        } else {
          WriteKept(parts[j], Count);
        }
      }
    }
    WriteEnd(Count);
    return true;
  }

  void WriteItems(int First, int Last, int Count) {
    for (int i = First; i < Last; ++i) WriteItem(i, Count);
  }

  // End of the pass: closes what is still open.
  void WriteEnd(int count) {
    if (OpenListMarker) {
      RVWriteLn(S, "</li>");
      WriteParaCode(count, false);
      CloseOpenList();
    }
    if (OpenParaNo != -1) {
      RVWriteLn(S, OpenParaIsDiv ? "</div>" : "</p>");
      WriteParaCode(count, false);
      OpenParaNo = -1;
      OpenParaIsDiv = false;
    }
    SaveHTMLCheckpoint(S, D->PendingCheckpoint.get(), CheckpointCounter, CPPrefix, false, Options);
  }

  // Appends " " and the attribute that append adds to Out, or nothing when it adds none.
  template <typename Append>
  static void AppendAttribute(std::string& Out, Append append) {
    Out += ' ';
    const size_t at = Out.size();
    append();
    if (Out.size() == at) Out.pop_back();
  }

  void WriteParaCode(int ItemNo, bool ParaStart) {
    RVWrite(S, Root->GetParaHTMLCode(D, ItemNo, ParaStart, true));
  }

  // Closes every list level the open list item stands in.
  void CloseOpenList() {
    if (!OpenListMarker) return;
    OpenListMarker->HTMLOpenOrCloseTags(S, OpenListMarker->Level, -1, St, true);
    OpenListMarker = nullptr;
  }

  // A list marker with a resolved level opens or adjusts the list elements and its li.
  bool OpenListItem(int i, TCustomRVItemInfo* Item) {
    auto* M = dynamic_cast<TRVMarkerItemInfo*>(Item);
    const TRVListLevel* V = M ? M->GetLevelInfo(St) : nullptr;
    if (!V) return false;
    M->SaveHTMLSpecial(S, OpenListMarker, St, true);
    WriteParaCode(i, true);
    OpenListMarker = M;
    // The marker's CSS may save a picture and fail: nothing of the tag is written before.
    const std::string liCSS =
        M->GetLICSS(D, i, Path, ImagesPrefix, ImageSaveNo, CurrentFileColor, Options, Bullets);
    std::string& out = S.Buffer();
    out += "<li";
    if (V->HasNumbering()) {
      out += " value=";
      out += std::to_string(M->Counter);
    }
    AppendAttribute(out, [&] { AppendParaStyleAttribute(out, D, Item, true, Options); });
    out += liCSS;
    out += '>';
    S.Commit();
    OpenParaNo = -1;
    return true;
  }

  void StartLine(int i, TCustomRVItemInfo* Item) {
    const bool br = Item->GetBR();
    if ((OpenParaNo == -1 && !OpenListMarker) || br) RVWriteLn(S, "");
    if (br) {
      RVWrite(S, "<br" + RV_HTMLGetEndingSlash(Options) + ">");
      return;
    }
    // Close the open list item or paragraph.
    if (OpenListMarker) {
      RVWriteLn(S, "</li>");
      WriteParaCode(i, false);
    } else if (OpenParaNo != -1) {
      RVWriteLn(S, OpenParaIsDiv ? "</div>" : "</p>");
      OpenParaIsDiv = false;
      WriteParaCode(i, false);
    }
    const TColor paraColor = St->ParaStyles[Item->ParaNo].Background.Color;
    CurrentFileColor = paraColor == clNone ? Color : paraColor;
    if (Item->StyleNo == ItemStyleListMarker && OpenListItem(i, Item)) return;
    if (Item->StyleNo == ItemStyleBreak) {
      // A line writes its own element between paragraphs; it ends an open list, so
      // that the list item closed above is not closed again.
      CloseOpenList();
      OpenParaNo = -1;
      return;
    }
    CloseOpenList();
    WriteParaCode(i, true);
    const char* tag = "p";
    if (Item->GetBoolValue(rvbpNoHTML_P)) {
      tag = "div";
      OpenParaIsDiv = true;
    }
    std::string& out = S.Buffer();
    out += '<';
    out += tag;
    AppendAttribute(out, [&] { AppendParaStyleAttribute(out, D, Item, false, Options); });
    out += '>';
    S.Commit();
    OpenParaNo = Item->ParaNo;
  }

  // The item's own output, or what the host's item hook answers instead.
  void WriteItemContent(int i, TCustomRVItemInfo* Item) {
    TRVRawByteString hooked;
    if (Root->SaveItemToFile(Path, D, i, rvsfHTML, false, hooked)) {
      RVWrite(S, hooked);
      return;
    }
    Item->SaveToHTML(S, D, i, D->GetItemText(i), Path, ImagesPrefix, ImageSaveNo, CurrentFileColor,
                     Options, true, Bullets);
  }

  void WriteTextRun(int i, int Count, TCustomRVItemInfo* Item) {
    const int s = GetRunStyleNo(D, i);
    if (!ShouldSaveTextToHTML(D, s)) return;
    std::string aTag;
    if (Item->GetBoolValueEx(rvbpJump, St))
      aTag = GetHTMLATag(D, i, GetTextStyleAttribute(D, s, Options), UTF8);
    if (!aTag.empty()) {
      RVWrite(S, aTag);
    } else if (OpenSpanStyle != s) {
      if (!InlineCSS && s == 0 && DefaultStyleIsPlain) {
        OpenSpanStyle = -1;
      } else {
        OpenSpanStyle = s;
        std::string& out = S.Buffer();
        out.append("<span ", 6);
        AppendTextStyleAttribute(out, D, s, Options);
        out += '>';
        S.Commit();
      }
    }
    std::string title;
    if (aTag.empty()) {
      std::string hint;
      Item->GetExtraStrProperty(rvespHint, hint);
      if (!hint.empty()) title = RV_GetHintStr(rvsfHTML, hint, D->GetDefaultCodePage());
      if (!title.empty()) RVWrite(S, "<span " + title + ">");
    }
    if (Item->StyleNo >= 0)
      WriteTextForHTML(S, D, Path, i, true, Options);
    else
      WriteItemContent(i, Item);
    if (!title.empty()) RVWrite(S, "</span>");
    if (!aTag.empty()) {
      RVWrite(S, "</a>");
    } else if (OpenSpanStyle != -1) {
      // Neighbouring runs of one line in the same non-hyperlink style share the span.
      const bool keep = i + 1 < Count && D->GetItem(i + 1)->GetSameAsPrev() &&
                        GetRunStyleNo(D, i + 1) == s && !St->TextStyles[s].Jump;
      if (!keep) {
        RVWrite(S, "</span>");
        OpenSpanStyle = -1;
      }
    }
  }

  void WriteItem(int i, int Count) {
    TCustomRVItemInfo* item = D->GetItem(i);
    if (!item->GetSameAsPrev()) StartLine(i, item);
    SaveHTMLCheckpoint(S, item->Checkpoint.get(), CheckpointCounter, CPPrefix, false, Options);
    if (item->StyleNo >= 0 || item->GetAssociatedTextStyleNo() >= 0) {
      WriteTextRun(i, Count, item);
      return;
    }
    std::string aTag;
    if (item->GetBoolValueEx(rvbpJump, St)) {
      aTag = GetHTMLATag(D, i, "", UTF8);
      RVWrite(S, aTag);
    }
    WriteItemContent(i, item);
    if (!aTag.empty()) RVWrite(S, "</a>");
  }

  TCustomRVData* D;
  TCustomRVData* Root;
  TRVStyle* St;
  TRVOutputStream& S;
  const std::string& Path;
  const std::string& ImagesPrefix;
  std::string CPPrefix;
  TRVSaveOptions Options;
  TColor Color;
  TColor& CurrentFileColor;
  int& ImageSaveNo;
  TRVHTMLBullets* Bullets;
  std::unique_ptr<TRVHTMLBullets> OwnBullets;
  bool InlineCSS = false;
  bool UTF8 = false;
  bool DefaultStyleIsPlain = false;

  int OpenParaNo = -1;
  bool OpenParaIsDiv = false;
  TRVMarkerItemInfo* OpenListMarker = nullptr;
  int OpenSpanStyle = -1;
  int CheckpointCounter = 0;
};

// The class-based style sheet of a page saved without inline CSS.
void WriteStyleClasses(TRVOutputStream& S, TRVStyle* St, bool UTF8) {
  for (int i = 0; i < St->TextStyles.Count(); ++i) {
    RVWriteLn(S, ".rvts" + std::to_string(i));
    RVWriteLn(S, "{");
    St->TextStyles[i].SaveCSSToStream(S, nullptr, true, UTF8);
    RVWriteLn(S, "}");
  }
  for (int i = 0; i < St->ParaStyles.Count(); ++i) {
    RVWriteLn(S, ".rvps" + std::to_string(i));
    RVWriteLn(S, "{");
    St->ParaStyles[i].SaveCSSToStream(S, nullptr, true, false, false);
    RVWriteLn(S, "}");
  }
}

void WriteHead(TCustomRVData* D, TRVStyle* St, TRVOutputStream& S, const std::string& Title,
               const std::string& ExtraStyles, const std::string& ExternalCSS,
               TRVSaveOptions Options, TColor Color, int LeftMargin, int TopMargin, int RightMargin,
               int BottomMargin) {
  TCustomRVData* root = D->GetAbsoluteRootData();
  const std::string slash = RV_HTMLGetEndingSlash(Options);
  const bool inlineCSS = Options.Has(rvsoInlineCSS);
  if (Options.Has(rvsoXHTML)) {
    RVWriteLn(S, "<?xml version=\"1.0\"?>");
    RVWriteLn(S,
              "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
              "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">");
    RVWrite(S, "<html xmlns=\"http://www.w3.org/1999/xhtml\">");
  } else {
    RVWriteLn(S, "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
    RVWrite(S, "<html>");
  }
  RVWriteLn(S, "<head><title>" + Title + "</title>");
  const std::string charset =
      Options.Has(rvsoUTF8) ? std::string("utf-8") : RV_CharSet2HTMLLang(St->TextStyles[0].Charset);
  if (!charset.empty())
    RVWriteLn(S, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset +
                     "\"" + slash + ">");
  RVWrite(S, "<style type=\"text/css\">");
  RVWriteLn(S, "<!--");
  RVWriteLn(S, "body {");
  RVWriteLn(S, "  margin: " + std::to_string(TopMargin) + "px " + std::to_string(RightMargin) +
                   "px " + std::to_string(BottomMargin) + "px " + std::to_string(LeftMargin) +
                   "px;");
  const std::string colour = RV_GetHTMLRGBStr(Color, false);
  if (!colour.empty()) RVWriteLn(S, "  background-color: " + colour + ";");
  // Background pictures: hosts of this program never have one.
  RVWriteLn(S, "}");
  if (ExternalCSS.empty() && !inlineCSS) WriteStyleClasses(S, St, Options.Has(rvsoUTF8));
  if (!ExtraStyles.empty()) RVWriteLn(S, ExtraStyles);
  RVWrite(S, "-->");
  RVWriteLn(S, "</style>");
  if (!ExternalCSS.empty() && !inlineCSS)
    RVWriteLn(
        S, "<link type=\"text/css\" href=\"" + ExternalCSS + "\" rel=\"stylesheet\"" + slash + ">");
  RVWrite(S, root->GetExtraHTMLCode(rv_thms_Head, true));
  RVWriteLn(S, "</head>");
  RVWrite(S, "<body");
  const std::string bodyAttr = root->GetExtraHTMLCode(rv_thms_BodyAttribute, true);
  if (!bodyAttr.empty()) RVWrite(S, " " + bodyAttr);
  RVWriteLn(S, ">");
  RVWrite(S, root->GetExtraHTMLCode(rv_thms_Body, true));
}

void WriteEnd(TCustomRVData* D, TRVOutputStream& S) {
  RVWriteLn(S, "");
  RVWrite(S, D->GetAbsoluteRootData()->GetExtraHTMLCode(rv_thms_End, true));
  RVWriteLn(S, "</body></html>");
}

}  // namespace

bool ShouldSaveTextToHTML(TCustomRVData* RVData, int StyleNo) {
  TRVStyle* st = RVData->GetRVStyle();
  if (!st) return true;
  const TRVTextOptions o = st->TextStyles[StyleNo].Options;
  return !(o.Has(rvteoRTFCode) && !o.Has(rvteoHTMLCode));
}

TRVRawByteString GetTextForHTML(TCustomRVData* RVData, const std::string& Path, int ItemNo,
                                bool CSSVersion, TRVSaveOptions Options) {
  TRVOutputStream text;
  WriteTextForHTML(text, RVData, Path, ItemNo, CSSVersion, Options);
  return text.Data();
}

int GetRunStyleNo(TCustomRVData* RVData, int ItemNo) {
  TCustomRVItemInfo* item = RVData->GetItem(ItemNo);
  if (item->StyleNo >= 0) return RVData->GetActualStyle(item);
  const int assoc = item->GetAssociatedTextStyleNo();
  return assoc >= 0 ? assoc : item->StyleNo;
}

std::string GetTextStyleAttribute(TCustomRVData* RVData, int StyleNo, TRVSaveOptions Options) {
  std::string attr;
  AppendTextStyleAttribute(attr, RVData, StyleNo, Options);
  return attr;
}

std::string GetPageBreakCSS(const TCustomRVItemInfo* Item) {
  return Item->GetPageBreakBefore() ? "page-break-before: always;" : "";
}

std::string GetParaCSS(TCustomRVData* RVData, const TCustomRVItemInfo* Item, bool IgnoreLeftIndents,
                       TRVSaveOptions Options) {
  std::string css;
  AppendParaCSS(css, RVData, Item, IgnoreLeftIndents, Options);
  return css;
}

std::string GetParaStyleAttribute(TCustomRVData* RVData, const TCustomRVItemInfo* Item,
                                  bool IgnoreLeftIndents, TRVSaveOptions Options) {
  std::string attr;
  AppendParaStyleAttribute(attr, RVData, Item, IgnoreLeftIndents, Options);
  return attr;
}

std::string GetHTMLATag(TCustomRVData* RVData, int ItemNo, const std::string& CSS, bool UTF8) {
  TCustomRVItemInfo* item = RVData->GetItem(ItemNo);
  const int id = item->JumpIndex + RVData->FirstJumpNo;
  // The top document answers: the hint as a title, the target from the host.
  TCustomRVData* root = RVData->GetAbsoluteRootData();
  std::string extras;
  if (root->GetFlags().Has(rvflRoot)) {
    std::string hint;
    item->GetExtraStrProperty(rvespHint, hint);
    extras = RV_GetHintStr(rvsfHTML, hint, RVData->GetDefaultCodePage());
  }
  const std::string target = root->GetURL(id);
  if (target.empty() && extras.empty()) return "";
  std::string tag = "<a" + (CSS.empty() ? std::string() : " " + CSS) + " href=\"" +
                    RV_MakeHTMLAttrStr(target) + "\"" +
                    (extras.empty() ? std::string() : " " + extras) + ">";
  if (UTF8) {
    TRVStyle* st = RVData->GetRVStyle();
    tag = CodePageToUTF8(tag, st ? st->DefCodePage : 0);
  }
  return tag;
}

void SaveHTMLCheckpoint(TRVOutputStream& Stream, const TRVCPInfo* Checkpoint,
                        int& CheckpointCounter, const std::string& Prefix, bool FromNewLine,
                        TRVSaveOptions Options) {
  if (!Checkpoint) return;
  if (FromNewLine) RVWriteLn(Stream, "");
  if (Options.Has(rvsoUseCheckpointsNames) && !Checkpoint->Name.empty())
    RVWriteLn(Stream, "<a name=\"" + RV_MakeHTMLAttrStr(Checkpoint->Name) + "\"></a>");
  else
    RVWriteLn(Stream,
              "<a name=" + (Prefix.empty() ? std::string(kDefaultCheckpointPrefix) : Prefix) +
                  std::to_string(CheckpointCounter) + "></a>");
  ++CheckpointCounter;
}

namespace {

// Whether an item is exactly of the class the kind it claims is written by here.
template <typename Class>
bool Is(const TCustomRVItemInfo* Item) {
  return typeid(*Item) == typeid(Class);
}

bool MaySaveFiles(TCustomRVData* D, const TRVStyle* Style, int First, int Last) {
  // Items of exactly the classes known here; a class of an application's own (a text
  // item class it set, say) may do anything when written.
  for (int i = First; i < Last; i++) {
    const TCustomRVItemInfo* Item = D->GetItem(i);
    switch (Item->StyleNo) {
      case ItemStyleBreak:
        if (!Is<TRVBreakItemInfo>(Item)) return true;
        break;
      case ItemStyleTab:
        if (!Is<TRVTabItemInfo>(Item)) return true;
        break;
      case ItemStyleListMarker: {
        if (!Is<TRVMarkerItemInfo>(Item)) return true;
        const TRVListLevel* Level =
            static_cast<const TRVMarkerItemInfo*>(Item)->GetLevelInfo(Style);
        if (Level && Level->HasImageMarker()) return true;
        break;
      }
      case ItemStyleTable: {
        if (!Is<TRVTableItemInfo>(Item)) return true;
        const TRVTableRows& Rows = static_cast<const TRVTableItemInfo*>(Item)->Rows;
        for (int r = 0; r < Rows.Count(); r++) {
          const TRVTableRow* Row = Rows.Get(r);
          for (int c = 0; c < Row->Count(); c++)
            if (TRVTableCellData* Cell = Row->Get(c);
                Cell && MaySaveFiles(Cell, Style, 0, Cell->GetItemCount()))
              return true;
        }
        break;
      }
      default:
        if (Item->StyleNo < 0 || !Is<TRVTextItemInfo>(Item)) return true;
        break;
    }
  }
  return false;
}

}  // namespace

bool TCustomRVData::HTMLMaySaveFiles() {
  return MaySaveFiles(this, GetRVStyle(), 0, GetItemCount());
}

bool TCustomRVData::SaveHTMLToStreamEx(TRVOutputStream& Stream, const std::string& Path,
                                       const std::string& Title, const std::string& ImagesPrefix,
                                       const std::string& ExtraStyles,
                                       const std::string& ExternalCSS, const std::string& CPPrefix,
                                       TRVSaveOptions Options, TColor Color,
                                       TColor& CurrentFileColor, int& ImageSaveNo, int LeftMargin,
                                       int TopMargin, int RightMargin, int BottomMargin,
                                       const TRVBackground* /*Background*/, TRVHTMLBullets* Bullets,
                                       TRVHTMLSecondWriter* SecondWriter) {
  TRVStyle* st = GetRVStyle();
  if (!st) return false;
  CurrentFileColor = Color;
  const bool firstOnly = Options.Has(rvsoFirstOnly);
  const bool middleOnly = Options.Has(rvsoMiddleOnly);
  const bool lastOnly = Options.Has(rvsoLastOnly);
  TCSSCacheScope cssCache(st);
  try {
    if (!middleOnly && !lastOnly)
      WriteHead(this, st, Stream, Title, ExtraStyles, ExternalCSS, Options, Color, LeftMargin,
                TopMargin, RightMargin, BottomMargin);
    if (!firstOnly && !lastOnly)
      THTMLBodyPass(this, st, Stream, Path, ImagesPrefix, CPPrefix, Options, Color,
                    CurrentFileColor, ImageSaveNo, Bullets)
          .Run(SecondWriter);
    if (!firstOnly && !middleOnly) WriteEnd(this, Stream);
  } catch (const std::exception&) {
    // The page stays as far as it was written.
    Stream.Flush();
    return false;
  }
  // A part of a page (a table cell's content) leaves its bytes to the page's own writer,
  // which passes them on in full blocks and flushes at its end.
  if (!middleOnly) Stream.Flush();
  return true;
}
