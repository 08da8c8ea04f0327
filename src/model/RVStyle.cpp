/*
 * Implements the style sheet's text-style side: copying and comparing character formats, the
 * text-style collection and its lookups, and the sheet's default styles and hover queries.
 * TCustomRVFontInfo holds the shared character properties, and TFontInfo adds the fields the
 * collection keeps. TFontInfos::FindSuchStyle builds on the virtual IsEqual, which takes a list of
 * properties to ignore. Any out-of-range style number resolves to one invalid style, made on first
 * request, so GetHoverColor and StyleHoverSensitive work for bad numbers too.
 */
#include "model/RVStyle.h"

// ---- TCustomRVFontInfo ------------------------------------------------------------------

TCustomRVFontInfo::TCustomRVFontInfo(TCustomRVInfos* Collection) : TCustomRVInfo(Collection) {
  StyleName = "Font Style";
}

void TCustomRVFontInfo::Assign(const TCustomRVInfo& Source) {
  // Self-assignment returns at once, before the base Assign runs.
  if (&Source == this) return;
  TCustomRVInfo::Assign(Source);
  // A source that is not a font info has only its base fields copied; every character property
  // keeps its value.
  auto* src = dynamic_cast<const TCustomRVFontInfo*>(&Source);
  if (!src) return;
  BiDiMode = src->BiDiMode;
  Jump = src->Jump;
  JumpCursor = src->JumpCursor;
  FontName = src->FontName;
  Size = src->Size;
  Color = src->Color;
  BackColor = src->BackColor;
  HoverColor = src->HoverColor;
  HoverBackColor = src->HoverBackColor;
  Style = src->Style;
  StyleEx = src->StyleEx;
  VShift = src->VShift;
  Charset = src->Charset;
  Protection = src->Protection;
  Options = src->Options;
  CharScale = src->CharScale;
  CharSpacing = src->CharSpacing;
}

bool TCustomRVFontInfo::IsEqual(const TCustomRVFontInfo& Value,
                                TRVFontInfoProperties IgnoreList) const {
  // A property counts only when it is not ignored.
  auto differs = [&](TRVFontInfoProperty p, bool unequal) { return !IgnoreList.Has(p) && unequal; };
  // Each test is skipped when its property is in IgnoreList. The font name goes through
  // RV_AnsiSameText, while every other field uses plain inequality.
  if (differs(rvfiSize, Size != Value.Size) || differs(rvfiCharset, Charset != Value.Charset) ||
      differs(rvfiBold, Style.Has(fsBold) != Value.Style.Has(fsBold)) ||
      differs(rvfiItalic, Style.Has(fsItalic) != Value.Style.Has(fsItalic)) ||
      differs(rvfiUnderline, Style.Has(fsUnderline) != Value.Style.Has(fsUnderline)) ||
      differs(rvfiStrikeout, Style.Has(fsStrikeOut) != Value.Style.Has(fsStrikeOut)) ||
      differs(rvfiOverline, StyleEx.Has(rvfsOverline) != Value.StyleEx.Has(rvfsOverline)) ||
      differs(rvfiAllCaps, StyleEx.Has(rvfsAllCaps) != Value.StyleEx.Has(rvfsAllCaps)) ||
      differs(rvfiFontName, !RV_AnsiSameText(FontName, Value.FontName)) ||
      differs(rvfiVShift, VShift != Value.VShift) || differs(rvfiColor, Color != Value.Color) ||
      differs(rvfiBackColor, BackColor != Value.BackColor) || differs(rvfiJump, Jump != Value.Jump))
    return false;
  // Hover colours and the cursor only matter for links.
  if (Jump && (differs(rvfiHoverColor, HoverColor != Value.HoverColor) ||
               differs(rvfiHoverBackColor, HoverBackColor != Value.HoverBackColor) ||
               differs(rvfiJumpCursor, JumpCursor != Value.JumpCursor)))
    return false;
  // BaseStyleNo takes part unless rvfiBaseStyleNo is ignored, so two styles can match on format
  // yet differ here.
  return !(differs(rvfiProtection, Protection != Value.Protection) ||
           differs(rvfiRTFCode, Options.Has(rvteoRTFCode) != Value.Options.Has(rvteoRTFCode)) ||
           differs(rvfiHTMLCode, Options.Has(rvteoHTMLCode) != Value.Options.Has(rvteoHTMLCode)) ||
           differs(rvfiCharScale, CharScale != Value.CharScale) ||
           differs(rvfiCharSpacing, CharSpacing != Value.CharSpacing) ||
           differs(rvfiBiDiMode, BiDiMode != Value.BiDiMode) ||
           differs(rvfiBaseStyleNo, BaseStyleNo != Value.BaseStyleNo));
}

// ---- TFontInfo ---------------------------------------------------------------------------

void TFontInfo::Assign(const TCustomRVInfo& Source) {
  if (&Source == this) return;
  TCustomRVFontInfo::Assign(Source);
  if (auto* src = dynamic_cast<const TFontInfo*>(&Source)) {
    NextStyleNo = src->NextStyleNo;
    Unicode = src->Unicode;
    ModifiedProperties = src->ModifiedProperties;
  }
}

// The hover and cursor test above depends on this style's Jump only, so a link compared with a
// non-link skips those properties.
bool TFontInfo::IsEqual(const TCustomRVFontInfo& Value, TRVFontInfoProperties IgnoreList) const {
  if (!TCustomRVFontInfo::IsEqual(Value, IgnoreList)) return false;
  auto* v = dynamic_cast<const TFontInfo*>(&Value);
  // A Value that is not a TFontInfo is judged on the shared properties alone.
  if (!v) return true;
  if (!IgnoreList.Has(rvfiUnicode) && Unicode != v->Unicode) return false;
  if (!IgnoreList.Has(rvfiNextStyleNo) && NextStyleNo != v->NextStyleNo) return false;
  // StyleTemplateId and ModifiedProperties are compared whatever IgnoreList holds, so
  // FindSuchStyle never matches across style templates.
  return StyleTemplateId == v->StyleTemplateId && ModifiedProperties == v->ModifiedProperties;
}

// ---- TFontInfos --------------------------------------------------------------------------

TFontInfo& TFontInfos::InvalidItem() const {
  if (!FInvalidItem) {
    // Text with a bad style number shows white on red.
    FInvalidItem = std::make_unique<TFontInfo>();
    // The copy is taken once, when the style is first built. Later edits to style 0 do not reach
    // it, and a sheet that was empty at that moment leaves it with the initial values.
    if (Count() > 0) FInvalidItem->Assign(Items(0));
    FInvalidItem->BackColor = clRed;
    FInvalidItem->Color = clWhite;
  }
  return *FInvalidItem;
}

void TFontInfos::SetItem(int Index, const TFontInfo& Value) {
  if (IsValidIndex(Index)) Items(Index).Assign(Value);
}

TFontInfo& TFontInfos::AddFont(const std::string& FontName, int Size, TColor Color,
                               TColor BackColor, TFontStyles Style) {
  TFontInfo& fi = Add();
  fi.FontName = FontName;
  fi.Size = Size;
  fi.Color = Color;
  fi.BackColor = BackColor;
  fi.Style = Style;
  return fi;
}

TFontInfo& TFontInfos::AddFontEx(const std::string& FontName, int Size, TColor Color,
                                 TColor BackColor, TFontStyles Style, uint8_t Charset) {
  TFontInfo& fi = AddFont(FontName, Size, Color, BackColor, Style);
  fi.Charset = Charset;
  return fi;
}

int TFontInfos::FindSuchStyle(int BaseStyle, const TFontInfo& Style,
                              TRVFontInfoProperties Mapping) const {
  // The mapping is turned into an ignore list. For example, Mapping {rvfiSize} compares only Size,
  // along with the template fields that TFontInfo always checks.
  TRVFontInfoProperties ignore = RVAllFontInfoProperties - Mapping;
  // Only a style that exists can be the answer.
  if (IsValidIndex(BaseStyle) && Style.IsEqual(Items(BaseStyle), ignore)) return BaseStyle;
  for (int i = 0; i < Count(); i++)
    if (i != BaseStyle && Style.IsEqual(Items(i), ignore)) return i;
  return -1;
}

// ---- TRVStyle ----------------------------------------------------------------------------

TRVStyle::TRVStyle() {
  // Both collections are filled here, so a new sheet has text styles 0 to 5 and paragraph styles 0
  // and 1.
  ResetParaStyles();
  ResetTextStyles();
}

TRVStyle::~TRVStyle() = default;

void TRVStyle::ResetTextStyles() {
  TextStyles.Clear();
  // Style 0 keeps every initial value, and the five entries below become styles 1 to 5.
  TextStyles.Add().StyleName = "Normal text";
  struct Def {
    const char* Name;
    TFontStyle Style;
    TColor Color;
    bool Jump;
  };
  static const Def defs[] = {{"Heading", fsBold, 0xFF0000, false},
                             {"Subheading", fsBold, 0x800000, false},
                             {"Keywords", fsItalic, 0x000080, false},
                             {"Jump 1", fsUnderline, 0x008000, true},
                             {"Jump 2", fsUnderline, 0x008000, true}};
  for (const Def& d : defs) {
    TFontInfo& fi = TextStyles.Add();
    fi.StyleName = d.Name;
    fi.Style.Include(d.Style);
    fi.Color = d.Color;
    if (d.Jump) {
      fi.Jump = true;
      // The sheet's cursor is copied at reset time. Changing JumpCursor later leaves existing link
      // styles unchanged.
      fi.JumpCursor = JumpCursor;
    }
  }
}

void TRVStyle::ResetParaStyles() {
  ParaStyles.Clear();
  // Paragraph style 0 keeps every initial value, and style 1 differs only by name and centre
  // alignment.
  ParaStyles.Add();
  TParaInfo& centered = ParaStyles.Add();
  centered.StyleName = "Centered";
  centered.Alignment = rvaCenter;
}

int TRVStyle::AddTextStyle() {
  return TextStyles.Add().GetIndex();
}

void TRVStyle::DeleteTextStyle(int Index) {
  TextStyles.Delete(Index);
}

TColor TRVStyle::GetHoverColor(int StyleNo) const {
  // An out-of-range StyleNo reads the invalid style's HoverColor, which comes from style 0 or is
  // clNone.
  return GetHoverColorByColor(TextStyles.GetItem(StyleNo).HoverColor);
}

TColor TRVStyle::GetHoverColorByColor(TColor AColor) const {
  // The sheet's HoverColor may itself be clNone, and callers get that back unchanged.
  return AColor == clNone ? HoverColor : AColor;
}

bool TRVStyle::StyleHoverSensitive(int StyleNo) {
  const TFontInfo& fi = TextStyles.GetItem(StyleNo);
  // A style is insensitive only when it resolves to no hover colour and its hover background
  // equals its background. With every initial value, including the sheet's clNone, the answer is
  // false. The handler runs last and may change that answer.
  bool sensitive = !(GetHoverColor(StyleNo) == clNone && fi.HoverBackColor == fi.BackColor);
  if (OnStyleHoverSensitive) OnStyleHoverSensitive(this, StyleNo, sensitive);
  return sensitive;
}
