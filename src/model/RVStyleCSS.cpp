// CSS declarations of text and paragraph styles: inline "style" attributes of spans and
// paragraphs, and the class rules of a style sheet (only the differences from a base).
#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <string>
#include <string_view>

#include "html/RVHTMLColor.h"
#include "html/RVHTMLStream.h"
#include "html/RVHTMLText.h"
#include "model/RVStyle.h"
#include "platform/Platform.h"

namespace {

// "Npx" without a string of its own.
class TPx {
 public:
  explicit TPx(int Value) {
    // to_chars writes at most 11 characters for an int, counting the sign, so the two suffix
    // letters still fit in the 20-byte buffer. The text has no terminating null, so len_ marks its
    // end.
    char* p = std::to_chars(buf_, buf_ + 16, Value).ptr;
    *p++ = 'p';
    *p++ = 'x';
    len_ = static_cast<size_t>(p - buf_);
  }
  // The view points into buf_, so a TPx must outlive its use; the temporaries passed to write last
  // until the end of that statement.
  operator std::string_view() const { return {buf_, len_}; }

 private:
  char buf_[20];
  size_t len_;
};

// Writes one declaration given in pieces, on its own line when Multiline.
class TDeclarationWriter {
 public:
  TDeclarationWriter(TRVOutputStream& Stream, bool Multiline)
      : stream_(Stream), multiline_(Multiline) {}
  // The pieces are written back to back, and a line break follows only the whole declaration.
  void operator()(std::initializer_list<std::string_view> Pieces) const {
    for (std::string_view piece : Pieces) stream_.WriteString(piece);
    if (multiline_) stream_.WriteString("\r\n");
  }

 private:
  TRVOutputStream& stream_;
  bool multiline_;
};

// ---- Text styles -------------------------------------------------------------------------

// The name is read in the code page of the style's character set (the style sheet's code
// page for the default set).
std::string FontFamily(const std::string& FontName, int CodePage, bool UTF8) {
  // Symbol text is written as Unicode characters, which these fonts show.
  if (RV_AnsiSameText(FontName, "Symbol"))
    return "'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial'";
  // The name is document text: escaped so that it cannot end the string or the attribute.
  const std::string chars = RV_MakeCSSStringChars(FontName, CodePage);
  std::string quoted;
  quoted.reserve(chars.size() + 2);
  // The escaped characters are wrapped in single quotes, e.g. Arial becomes 'Arial'.
  quoted.append(1, '\'').append(chars).append(1, '\'');
  if (!UTF8) return quoted;
  std::u16string wide;
  std::string utf8;
  // For UTF-8 output the quoted name is converted through UTF-16. If either conversion fails, the
  // quoted bytes are returned as they are.
  if (!PlatformDecode(0, quoted, wide) || !PlatformEncode(65001, wide, utf8)) return quoted;
  return utf8;
}

const char* VerticalAlign(int VShift) {
  // Only the sign of VShift counts. 0 gives an empty string, which means no vertical-align is
  // written.
  if (VShift > 0) return "super";
  if (VShift < 0) return "sub";
  return "";
}

std::string TextDecoration(const TCustomRVFontInfo& fi) {
  std::string s;
  // Words are joined by single spaces, so underline plus strike-out gives "underline
  // line-through"; no flags gives "none".
  auto add = [&s](const char* word) {
    if (!s.empty()) s += ' ';
    s += word;
  };
  if (fi.Style.Has(fsUnderline)) add("underline");
  if (fi.Style.Has(fsStrikeOut)) add("line-through");
  if (fi.StyleEx.Has(rvfsOverline)) add("overline");
  return s.empty() ? "none" : s;
}

// ---- Paragraph styles ----------------------------------------------------------------------

bool HasVisibleBorder(const TCustomRVParaInfo& p) {
  // A border is drawn only when both its style and its color are set.
  return p.Border.Style != rvbNone && p.Border.Color != clNone;
}

// Border width as CSS draws it (one value for all the lines of the border).
int CSSBorderWidth(const TRVBorder& b) {
  // Double with Width 1 and InternalWidth 2 gives 3. Thick with Width 3 and InternalWidth 2 gives
  // 3*3/2 + 2 = 4 + 2 = 6, because the division is integer. Unlisted styles give 0.
  switch (b.Style) {
    case rvbSingle:
      return b.Width;
    case rvbDouble:
      return b.Width + b.InternalWidth;
    case rvbTriple:
      return b.Width + 2 * b.InternalWidth;
    case rvbThickInside:
    case rvbThickOutside:
      return 3 * b.Width / 2 + b.InternalWidth;
    default:
      return 0;
  }
}

// The border's offsets when it is drawn, else nothing.
TRVRect BorderPadding(const TCustomRVParaInfo& p) {
  return HasVisibleBorder(p) ? p.Border.BorderOffsets : TRVRect();
}

// The padding rectangle: the border's offsets, widened to the background's reach.
TRVRect Padding(const TCustomRVParaInfo& p) {
  // The rectangle starts from the border offsets, which are zero when no border is drawn. A
  // colored background widens each side to the larger value: border top 2 and background top 5
  // give 5.
  TRVRect r = BorderPadding(p);
  if (p.Background.Color != clNone) {
    const TRVRect& bo = p.Background.BorderOffsets;
    r.Top = std::max(r.Top, bo.Top);
    r.Left = std::max(r.Left, bo.Left);
    r.Right = std::max(r.Right, bo.Right);
    r.Bottom = std::max(r.Bottom, bo.Bottom);
  }
  return r;
}

// The model's indents include the padding; CSS margins lie outside it.
TRVRect Margins(const TCustomRVParaInfo& p, const TRVRect& pad) {
  // The result can be negative when the padding exceeds the indent. LeftIndent 20 with padding 5
  // gives a left margin of 15.
  TRVRect m;
  m.Top = p.SpaceBefore - pad.Top;
  m.Right = p.RightIndent - pad.Right;
  m.Bottom = p.SpaceAfter - pad.Bottom;
  m.Left = p.LeftIndent - pad.Left;
  return m;
}

// Percent as a factor with two decimals: 150 gives "1.50", 105 gives "1.05".
std::string LineHeight(int LineSpacing) {
  // A negative spacing keeps one sign in front (-150 gives "-1.50").
  long long v = LineSpacing;
  // The value is held in long long, so negating INT_MIN cannot overflow.
  std::string sign = v < 0 ? "-" : "";
  if (v < 0) v = -v;
  // A remainder below 10 gets a leading zero: 105 gives "1" "." "0" "5" = "1.05", and 7 gives
  // "0.07".
  long long frac = v % 100;
  return sign + std::to_string(v / 100) + "." + (frac < 10 ? "0" : "") + std::to_string(frac);
}

const char* AlignmentName(TRVAlignment a) {
  switch (a) {
    case rvaRight:
      return "right";
    case rvaCenter:
      return "center";
    case rvaJustify:
      return "justify";
    default:
      // rvaLeft and any value not listed above map to "left".
      return "left";
  }
}

}  // namespace

void TCustomRVFontInfo::SaveCSSToStream(TRVOutputStream& Stream, const TCustomRVFontInfo* BaseStyle,
                                        bool Multiline, bool UTF8) const {
  // Without a base style every property is written. With one, a property is written only where it
  // differs from the base.
  const TCustomRVFontInfo* base = BaseStyle;
  const TDeclarationWriter write(Stream, Multiline);

  // Sizes are compared exactly and written as a whole number of points.
  if (!base || base->Size != Size) {
    char size[16];
    const char* end = std::to_chars(size, size + sizeof size, Size).ptr;
    write({" font-size: ", std::string_view(size, static_cast<size_t>(end - size)), "pt;"});
  }
  if (!base || !RV_AnsiSameText(base->FontName, FontName)) {
    // The owner is asked only for the default character set. A style without a collection then
    // uses code page 0.
    const TRVStyle* owner = GetCollection() ? GetCollection()->GetOwner() : nullptr;
    const int codePage = Charset != DEFAULT_CHARSET ? RVU_Charset2CodePage(Charset)
                         : owner                    ? owner->DefCodePage
                                                    : 0;
    write({" font-family: ", FontFamily(FontName, codePage, UTF8), ";"});
  }
  bool italic = Style.Has(fsItalic);
  if (!base || base->Style.Has(fsItalic) != italic)
    write({" font-style: ", italic ? "italic" : "normal", ";"});
  bool bold = Style.Has(fsBold);
  if (!base || base->Style.Has(fsBold) != bold)
    write({" font-weight: ", bold ? "bold" : "normal", ";"});
  if (!base || base->Color != Color) write({" color: ", RV_GetHTMLRGBStr(Color, false), ";"});
  // Without a base, letter-spacing is written only when it is not 0.
  if (base ? base->CharSpacing != CharSpacing : CharSpacing != 0)
    write({" letter-spacing: ", TPx(CharSpacing), ";"});
  bool caps = StyleEx.Has(rvfsAllCaps);
  // "uppercase" is written when this style has caps and the base lacks them or there is no base.
  // "none" is written only to undo a base's caps. No caps and no base writes nothing.
  if (caps && !(base && base->StyleEx.Has(rvfsAllCaps)))
    write({" text-transform: uppercase;"});
  else if (!caps && base && base->StyleEx.Has(rvfsAllCaps))
    write({" text-transform: none;"});
  // Without a base, the background color is written when it is set, and in single-line output it
  // is written even when it is clNone.
  if (base ? base->BackColor != BackColor : (BackColor != clNone || !Multiline))
    write({" background-color: ", RV_GetCSSBkColor(BackColor), ";"});
  const std::string_view valign = VerticalAlign(VShift);
  // Without a base, vertical-align is written only for raised or lowered text.
  if (!base) {
    if (!valign.empty()) write({" vertical-align: ", valign, ";"});
  } else if (valign != VerticalAlign(base->VShift)) {
    // Back to the base line when the base style is raised or lowered.
    write({" vertical-align: ", valign.empty() ? std::string_view("baseline") : valign, ";"});
  }
  const std::string deco = TextDecoration(*this);
  // A jump style with no decorations always writes "text-decoration: none", even when the base has
  // none too.
  if (!base || deco != TextDecoration(*base) || (Jump && deco == "none"))
    write({" text-decoration: ", deco, ";"});
}

void TCustomRVParaInfo::SaveCSSToStream(TRVOutputStream& Stream, const TCustomRVParaInfo* BaseStyle,
                                        bool Multiline, bool IgnoreLeftAlignment,
                                        bool IgnoreLeftIndents) const {
  const TCustomRVParaInfo* base = BaseStyle;
  const TDeclarationWriter write(Stream, Multiline);

  // With a base, the alignment is written only when it changes. Without a base, left alignment is
  // skipped when IgnoreLeftAlignment is set.
  if (base ? base->Alignment != Alignment : !(IgnoreLeftAlignment && Alignment == rvaLeft))
    write({" text-align: ", AlignmentName(Alignment), ";"});
  // IgnoreLeftIndents suppresses text-indent entirely, whatever the base.
  if (!IgnoreLeftIndents && (!base || base->FirstIndent != FirstIndent))
    write({" text-indent: ", TPx(FirstIndent), ";"});

  bool percent = LineSpacingType == rvlsPercent;
  // "normal" undoes a base's percent spacing that is not 100. Percent spacing over a non-percent
  // base writes nothing.
  if (!base) {
    if (percent && LineSpacing != 100) write({" line-height: ", LineHeight(LineSpacing), ";"});
  } else if (percent && base->LineSpacingType == rvlsPercent && base->LineSpacing != LineSpacing) {
    write({" line-height: ", LineHeight(LineSpacing), ";"});
  } else if (base->LineSpacingType == rvlsPercent && base->LineSpacing != 100 && !percent) {
    write({" line-height: normal;"});
  }

  struct OptionCSS {
    TRVParaOption Option;
    const char* On;
    const char* Off;
  };
  // An option that is set always writes its On text, base or not. Off is written only when the
  // base has the option and this style does not.
  static const OptionCSS options[] = {
      {rvpaoNoWrap, " white-space: nowrap;", " white-space: normal;"},
      {rvpaoKeepLinesTogether, " page-break-inside: avoid;", " page-break-inside: auto;"},
      {rvpaoKeepWithNext, " page-break-after: avoid;", " page-break-after: auto;"}};
  for (const OptionCSS& o : options) {
    if (Options.Has(o.Option))
      write({o.On});
    else if (base && base->Options.Has(o.Option))
      write({o.Off});
  }

  // A visible border is written in full, not compared with the base. Every style other than single
  // is written as "double", including triple and the thick ones.
  if (HasVisibleBorder(*this)) {
    write({" border-color: ", RV_GetHTMLRGBStr(Border.Color, false), ";"});
    write({" border-style: ", Border.Style == rvbSingle ? "solid" : "double", ";"});
    write({" border-width: ", TPx(CSSBorderWidth(Border)), ";"});
    const TRVBooleanRect& vis = Border.VisibleBorders;
    // Hidden sides are switched off after border-style and border-width, so these later
    // declarations take effect.
    if (!vis.Top) write({" border-top: none;"});
    if (!vis.Right) write({" border-right: none;"});
    if (!vis.Bottom) write({" border-bottom: none;"});
    if (!vis.Left) write({" border-left: none;"});
  } else if (base && HasVisibleBorder(*base)) {
    write({" border: none;"});
  }

  if (base ? base->Background.Color != Background.Color : Background.Color != clNone)
    write({" background: ", RV_GetCSSBkColor(Background.Color), ";"});

  // The padding is written as four px values in CSS order: top, right, bottom, left.
  TRVRect pad = Padding(*this);
  if (!base || !pad.IsEqual(BorderPadding(*base)))
    write({" padding: ", TPx(pad.Top), " ", TPx(pad.Right), " ", TPx(pad.Bottom), " ",
           TPx(pad.Left), ";"});

  TRVRect margin = Margins(*this, pad);
  // The base's margins are computed in the same way, from its own padding.
  if (!base || !margin.IsEqual(Margins(*base, Padding(*base)))) {
    if (!IgnoreLeftIndents) {
      write({" margin: ", TPx(margin.Top), " ", TPx(margin.Right), " ", TPx(margin.Bottom), " ",
             TPx(margin.Left), ";"});
    } else {
      write({" margin-top: ", TPx(margin.Top), ";"});
      write({" margin-right: ", TPx(margin.Right), ";"});
      write({" margin-bottom: ", TPx(margin.Bottom), ";"});
    }
  }
}
