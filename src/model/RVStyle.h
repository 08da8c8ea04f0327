// The style sheet: text styles (this file), paragraph styles (RVParaStyle.h) and list
// styles (RVListStyle.h). Documents refer to styles by index; styles are only appended
// while a document loads, so indexes stay valid.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/RVListStyle.h"
#include "model/RVParaStyle.h"
#include "model/RVStyleBase.h"
#include "platform/ByteSink.h"
#include "platform/MemoryStream.h"
#include "platform/RVTypes.h"

enum TRVFontStyle : uint8_t { rvfsOverline, rvfsAllCaps };
using TRVFontStyles = TRVSet<TRVFontStyle>;

enum TRVProtectOption : uint8_t {
  rvprStyleProtect,
  rvprModifyProtect,
  rvprDeleteProtect,
  rvprConcateProtect,
  rvprRVFInsertProtect,
  rvprDoNotAutoSwitch,
  rvprParaStartProtect,
  rvprSticking,
  rvprStickToTop,
  rvprStickToBottom
};
using TRVProtectOptions = TRVSet<TRVProtectOption>;

enum TRVTextOption : uint8_t {
  rvteoHTMLCode,  // the text is HTML source, written without escaping
  rvteoRTFCode
};
using TRVTextOptions = TRVSet<TRVTextOption>;

enum TRVFontInfoProperty : uint8_t {
  rvfiFontName,
  rvfiSize,
  rvfiCharset,
  rvfiUnicode,
  rvfiBold,
  rvfiItalic,
  rvfiUnderline,
  rvfiStrikeout,
  rvfiOverline,
  rvfiAllCaps,
  rvfiVShift,
  rvfiColor,
  rvfiBackColor,
  rvfiJump,
  rvfiHoverBackColor,
  rvfiHoverColor,
  rvfiJumpCursor,
  rvfiNextStyleNo,
  rvfiProtection,
  rvfiCharScale,
  rvfiBaseStyleNo,
  rvfiBiDiMode,
  rvfiCharSpacing,
  rvfiHTMLCode,
  rvfiRTFCode,
  rvfiCustom
};
using TRVFontInfoProperties = TRVSet<TRVFontInfoProperty>;

// All 26 text style properties.
constexpr TRVFontInfoProperties RVAllFontInfoProperties = TRVFontInfoProperties::Range(rvfiCustom);

// Default character set of a text style; it stands for the style sheet's code page.
constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr uint8_t SYMBOL_CHARSET = 2;

// Character formatting. Size in points, VShift and CharScale in percent, CharSpacing
// in pixels at the document resolution.
class TCustomRVFontInfo : public TCustomRVInfo {
 public:
  explicit TCustomRVFontInfo(TCustomRVInfos* Collection = nullptr);

  void Assign(const TCustomRVInfo& Source) override;
  // Equal in every property not named in IgnoreList.
  virtual bool IsEqual(const TCustomRVFontInfo& Value, TRVFontInfoProperties IgnoreList) const;

  // Writes the CSS declarations of the style (each " name: value;"), all of them
  // without BaseStyle, else those that differ from it; CR LF after each when Multiline.
  // With UTF8 the font name is converted from the system code page to UTF-8.
  void SaveCSSToStream(TRVOutputStream& Stream, const TCustomRVFontInfo* BaseStyle, bool Multiline,
                       bool UTF8) const;

  TRVBiDiMode BiDiMode = rvbdUnspecified;
  bool Jump = false;  // the text is a hyperlink
  int16_t JumpCursor = 101;
  std::string FontName = "Arial";
  int Size = 10;
  TColor Color = clWindowText;
  TColor BackColor = clNone;
  TColor HoverColor = clNone;  // no colour: the style sheet's HoverColor
  TColor HoverBackColor = clNone;
  TFontStyles Style;
  TRVFontStyles StyleEx;
  int VShift = 0;  // positive raises the text
  uint8_t Charset = DEFAULT_CHARSET;
  TRVProtectOptions Protection;
  TRVTextOptions Options;
  int CharScale = 100;
  int CharSpacing = 0;
};

// The class of the style sheet's text styles.
class TFontInfo : public TCustomRVFontInfo {
 public:
  explicit TFontInfo(TCustomRVInfos* Collection = nullptr) : TCustomRVFontInfo(Collection) {}

  void Assign(const TCustomRVInfo& Source) override;
  bool IsEqual(const TCustomRVFontInfo& Value, TRVFontInfoProperties IgnoreList) const override;

  bool Unicode = false;  // text items of this style hold UTF-16 text
  int NextStyleNo = -1;  // style after a paragraph end when editing; -1 none
  TRVFontInfoProperties ModifiedProperties;
};

// The text styles of a style sheet. Out-of-range numbers answer the invalid style.
class TFontInfos : public TRVInfoCollection<TFontInfo> {
 public:
  using TRVInfoCollection<TFontInfo>::TRVInfoCollection;

  // The style, or the invalid style (white on red) for an index outside the collection.
  TFontInfo& GetItem(int Index) const { return IsValidIndex(Index) ? Items(Index) : InvalidItem(); }
  TFontInfo& operator[](int Index) const { return GetItem(Index); }
  // Assigns Value to the existing style at Index (ignored for an index outside).
  void SetItem(int Index, const TFontInfo& Value);
  TFontInfo& AddFont(const std::string& FontName, int Size, TColor Color, TColor BackColor,
                     TFontStyles Style);
  TFontInfo& AddFontEx(const std::string& FontName, int Size, TColor Color, TColor BackColor,
                       TFontStyles Style, uint8_t Charset);
  // First style equal to Style in every property of Mapping: BaseStyle first, then the
  // others in ascending order; -1 when none.
  int FindSuchStyle(int BaseStyle, const TFontInfo& Style, TRVFontInfoProperties Mapping) const;

 private:
  TFontInfo& InvalidItem() const;
  mutable std::unique_ptr<TFontInfo> FInvalidItem;
};

enum TRVSelectionMode : uint8_t { rvsmChar, rvsmWord, rvsmParagraph };
enum TRVSelectionStyle : uint8_t { rvssItems, rvssLines };

// The style sheet of a document.
class TRVStyle {
 public:
  TRVStyle();
  virtual ~TRVStyle();
  TRVStyle(const TRVStyle&) = delete;
  TRVStyle& operator=(const TRVStyle&) = delete;

  // Empty the collection and add the six default text styles / two paragraph styles.
  void ResetTextStyles();
  void ResetParaStyles();
  // Appends a text style with the initial values; answers its index.
  int AddTextStyle();
  // Removes a text style; later indexes shift down (items are not renumbered).
  void DeleteTextStyle(int Index);

  // The collections are never replaced: these copy Value into them style by style.
  void SetTextStyles(const TFontInfos& Value) { TextStyles.Assign(Value); }
  void SetParaStyles(const TParaInfos& Value) { ParaStyles.Assign(Value); }
  void SetListStyles(const TRVListInfos& Value) { ListStyles.Assign(Value); }

  // The style's HoverColor, or the sheet's when the style has none.
  TColor GetHoverColor(int StyleNo) const;
  TColor GetHoverColorByColor(TColor Color) const;
  bool StyleHoverSensitive(int StyleNo);

  // Colours: window background for the page; the rest serve display only.
  TColor Color = clWindow;
  TColor HoverColor = clNone;
  TColor CurrentItemColor = clNone;
  TColor SelColor = clHighlight;
  TColor SelTextColor = clHighlightText;
  TColor InactiveSelColor = clHighlight;
  TColor InactiveSelTextColor = clHighlightText;
  TColor CheckpointColor = 0x008000;
  TColor CheckpointEvColor = 0x00FF00;
  int16_t JumpCursor = 101;  // copied into link text styles

  TFontInfos TextStyles{this};
  TParaInfos ParaStyles{this};
  TRVListInfos ListStyles{this};

  // The inline CSS of text and paragraph styles while a page is being written: styles
  // do not change during a save, so each is built once. Filled while Saves > 0 and
  // emptied when the outermost save ends (RVHTMLWriter.cpp).
  struct TCSSCache {
    int Saves = 0;
    std::vector<std::string> Text[2];  // by UTF-8 output
    std::vector<std::string> Para[2];  // by ignoring left indents
    std::vector<bool> TextMade[2];
    std::vector<bool> ParaMade[2];
  };
  TCSSCache CSSCache;

  bool FullRedraw = false;
  // Spaces a tab becomes; 0 makes the import keep tabs as tab items.
  int SpacesInTab = 0;
  int DefTabWidth = 48;
  TColor PageBreakColor = clBtnShadow;
  TColor SoftPageBreakColor = clBtnFace;
  TColor LiveSpellingColor = clRed;
  // May change the answer of StyleHoverSensitive.
  std::function<void(TRVStyle* Sender, int StyleNo, bool& Sensitive)> OnStyleHoverSensitive;
  int DefUnicodeStyle = -1;
  // Code page of text styles with the default character set; 0 = the system's.
  int DefCodePage = 0;
  bool UseSound = true;
  TRVSelectionMode SelectionMode = rvsmWord;
  TRVSelectionStyle SelectionStyle = rvssItems;
  int16_t LineSelectCursor = 106;

  // The picture shown for pictures that cannot be read: the 32 x 32, 16-colour
  // placeholder bitmap, made on first request (RVGraphicQueries.cpp). The setter copies
  // the given picture into it.
  const std::shared_ptr<TGraphic>& GetInvalidPicture();
  void SetInvalidPicture(const TGraphic& Value);

 private:
  std::shared_ptr<TGraphic> FInvalidPicture;
};
