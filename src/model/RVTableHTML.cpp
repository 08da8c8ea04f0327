// A table in HTML: the table element with presentational attributes and CSS in curly
// braces, one tr per row, one td per cell that is not covered by another, and inside
// each td the cell's document written by the body pass.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "html/RVHTMLColor.h"
#include "html/RVHTMLStream.h"
#include "html/RVHTMLText.h"
#include "model/RVError.h"
#include "model/RVTable.h"
#include "platform/Platform.h"

namespace {

// Decimal text of a number without a string of its own.
class TNumberText {
 public:
  // Twenty-four characters hold any long long (at most nineteen digits and a sign), so to_chars
  // always fits and len_ is the length it wrote; -42 gives "-42", length 3.
  explicit TNumberText(long long Value)
      : len_(static_cast<size_t>(std::to_chars(buf_, buf_ + sizeof buf_, Value).ptr - buf_)) {}
  // The view points into buf_, so it lives only as long as the object; callers such as
  // Attr(TableTag, "cellpadding", TNumberText(CellPadding).View(), ...) use it within the same
  // full expression.
  std::string_view View() const { return {buf_, len_}; }

 private:
  char buf_[24];
  size_t len_;
};

// Appends a string attribute value, quoted under rvsoXHTML (RV_HTMLGetStrAttrVal).
void AppendStrAttrVal(std::string& Out, std::string_view Value, TRVSaveOptions Options) {
  // A value that already arrives in double quotes, as TLengthText writes percents for attributes,
  // is left alone; so under rvsoXHTML "1" becomes "\"1\"" while "\"50%\"" stays as it is, and
  // without rvsoXHTML nothing is quoted.
  const bool quote =
      Options.Has(rvsoXHTML) && !(Value.size() >= 2 && Value.front() == '"' && Value.back() == '"');
  if (quote) Out += '"';
  Out += Value;
  if (quote) Out += '"';
}

// Appends " Name=Value" when Value is not empty and differs from Default.
void Attr(std::string& Out, std::string_view Name, std::string_view Value, TRVSaveOptions Options,
          std::string_view Default = {}) {
  // Empty text means no attribute: a zero length, rvcVDefault's empty valign name, or a span equal
  // to its Default "1". A zero number still prints as "0" and is written, so cellpadding=0
  // appears.
  if (Value.empty() || Value == Default) return;
  Out += ' ';
  Out += Name;
  Out += '=';
  AppendStrAttrVal(Out, Value, Options);
}

// 0: nothing; N > 0: N (pixels); -N: N percent, quoted for an attribute.
class TLengthText {
 public:
  // Examples: -50 for an attribute gives "\"50%\"", -50 for CSS gives "50%", 300 gives "300", and
  // 0 leaves the view empty.
  TLengthText(TRVHTMLLength Value, bool ForAttribute) {
    if (Value == 0) return;
    char* p = buf_;
    const bool percent = Value < 0;
    if (percent && ForAttribute) *p++ = '"';
    // The negation is done in 64 bits so the most negative int32 turns positive without overflow;
    // a quote, eleven digits, the percent sign and a closing quote still fit in the 28 bytes.
    p = std::to_chars(p, buf_ + 24, percent ? -static_cast<int64_t>(Value) : Value).ptr;
    if (percent) *p++ = '%';
    if (percent && ForAttribute) *p++ = '"';
    len_ = static_cast<size_t>(p - buf_);
  }
  std::string_view View() const { return {buf_, len_}; }

 private:
  char buf_[28];
  size_t len_ = 0;
};

// rvcVDefault, like any value not listed, maps to an empty name, so no valign attribute is written
// for it.
const char* VAlignName(TRVCellVAlign VAlign) {
  switch (VAlign) {
    case rvcTop:
      return "top";
    case rvcMiddle:
      return "middle";
    case rvcBottom:
      return "bottom";
    default:
      return "";
  }
}

// Appends a declaration to CSS, after a space when there is one before it.
void Join(std::string& CSS, std::string_view Declaration) {
  // An empty declaration adds neither text nor a separating space.
  if (Declaration.empty()) return;
  if (!CSS.empty()) CSS += ' ';
  CSS += Declaration;
}

std::string Colour(TColor Color) {
  // Callers test the result for emptiness before writing a background colour, so an empty string
  // stands for no colour there.
  return RV_GetHTMLRGBStr(Color, false);
}

// "border-color: A B C D; border-style: solid;" (with Colon between the name and values).
void JoinFourColours(std::string& CSS, TColor A, TColor B, TColor C, TColor D, const char* Colon) {
  // The four colours follow CSS order (top, right, bottom, left); callers pass the light colour
  // for top and left for a raised look and the dark one there for a lowered look.
  if (!CSS.empty()) CSS += ' ';
  CSS += "border-color";
  CSS += Colon;
  CSS += Colour(A);
  CSS += ' ';
  CSS += Colour(B);
  CSS += ' ';
  CSS += Colour(C);
  CSS += ' ';
  CSS += Colour(D);
  CSS += "; border-style: solid;";
}

void JoinHiddenSides(std::string& CSS, const TRVBooleanRect& Visible) {
  // Only hidden sides produce declarations; a rectangle with all four sides visible adds nothing.
  if (!Visible.Top) Join(CSS, "border-top: none;");
  if (!Visible.Right) Join(CSS, "border-right: none;");
  if (!Visible.Bottom) Join(CSS, "border-bottom: none;");
  if (!Visible.Left) Join(CSS, "border-left: none;");
}

}  // namespace

// The cell forms write "border-width : " and "border-color : " with a space before
// the colon; the table form has none.
std::string TRVTableItemInfo::GetCellBorderCSS(const TRVTableCellData* Cell, bool CSSMode) const {
  // Outside CSS mode every cell's CSS starts empty, including the shared default.
  if (!CSSMode) return "";
  // A cell's clNone colours fall back to the table's cell border colours.
  const TColor C =
      Cell != nullptr && Cell->BorderColor != clNone ? Cell->BorderColor : CellBorderColor;
  const TColor L = Cell != nullptr && Cell->BorderLightColor != clNone ? Cell->BorderLightColor
                                                                       : CellBorderLightColor;
  std::string CSS;
  const int B = BorderWidth, W = CellBorderWidth;
  // The width is skipped when table and cell widths are equal and at most 1, or when the cell
  // width is 1 under a thicker table border. B=0, W=0 and B=2, W=1 write nothing, while B=1, W=0
  // writes "border-width : 0px;".
  if (!((B == W && B <= 1) || (W == 1 && B > 1))) {
    CSS += "border-width : ";
    CSS += TNumberText(W).View();
    CSS += "px;";
  }
  // With no cell border width no style or colour is written, whatever CellBorderStyle says.
  if (W > 0) {
    switch (CellBorderStyle) {
      case rvtbRaised:
        Join(CSS, "border-style: outset;");
        break;
      case rvtbLowered:
        Join(CSS, "border-style: inset;");
        break;
      case rvtbColor:
        Join(CSS, "border-color: " + Colour(C) + ";");
        break;
      case rvtbRaisedColor:
        JoinFourColours(CSS, L, C, C, L, " : ");
        break;
      case rvtbLoweredColor:
        // The lowered coloured style is omitted when its colours equal the table's own and the
        // table itself uses a coloured style.
        if (!(C == BorderColor && L == BorderLightColor &&
              (BorderStyle == rvtbRaisedColor || BorderStyle == rvtbLoweredColor)))
          JoinFourColours(CSS, C, L, L, C, " : ");
        break;
    }
  }
  return CSS;
}

void TRVTableItemInfo::SaveToHTML(TRVOutputStream& Stream, TCustomRVData* /*RVData*/,
                                  int /*ItemNo*/, const TRVRawByteString& /*Text*/,
                                  const std::string& Path, const std::string& ImagesPrefix,
                                  int& ImageSaveNo, TColor CurrentFileColor,
                                  TRVSaveOptions SaveOptions, bool UseCSS,
                                  TRVHTMLBullets* Bullets) {
  const bool CSSMode = UseCSS || SaveOptions.Has(rvsoForceNonTextCSS);
  const TRVSaveOptions CellOptions = TRVSaveOptions(SaveOptions)
                                         .Include(rvsoMiddleOnly)
                                         .Exclude(rvsoFirstOnly)
                                         .Exclude(rvsoLastOnly);
  // The single cellspacing value is the mean of both spacings, rounded half to even: 2 and 3 give
  // 2, and 3 and 4 give 4.
  const int Spacing =
      static_cast<int>(RoundHalfEven((static_cast<double>(CellHSpacing) + CellVSpacing) / 2.0));
  // Computed once and shared by every cell that has no border colours of its own.
  const std::string DefaultCellCSS = GetCellBorderCSS(nullptr, CSSMode);
  // The border CSS of the last cell with colours of its own, for its neighbours with the
  // same colours.
  TColor ownColor = clNone, ownLightColor = clNone;
  // Consecutive cells with the same own colours reuse this text; it is rebuilt only when the
  // colours change. haveOwnCellCSS is needed because ownColor starts as clNone, which could equal
  // a cell's colour.
  std::string ownCellCSS;
  bool haveOwnCellCSS = false;

  // The table tag.
  std::string TableTag = "<table";
  Attr(TableTag, "width", TLengthText(BestWidth, true).View(), SaveOptions);
  // A table with no border of its own but with cell borders gets border=1 plus an inline style
  // setting the table's border width to 0px; otherwise BorderWidth is written as is.
  if (CSSMode && BorderWidth <= 0 && CellBorderWidth != 0) {
    TableTag += " border=";
    AppendStrAttrVal(TableTag, "1", SaveOptions);
    TableTag += " style=\"{border-width : 0px}\"";
  } else {
    TableTag += " border=";
    AppendStrAttrVal(TableTag, TNumberText(BorderWidth).View(), SaveOptions);
  }
  Attr(TableTag, "cellpadding", TNumberText(CellPadding).View(), SaveOptions);
  // Border colour and background attributes are for pages without CSS only.
  Attr(TableTag, "cellspacing", TNumberText(Spacing).View(), SaveOptions);
  if (CSSMode) {
    std::string CSS;
    switch (BorderStyle) {
      case rvtbRaised:
        break;
      case rvtbLowered:
        Join(CSS, "border-style: inset;");
        break;
      case rvtbColor:
        // A plain border colour is written only with UseCSS, not when CSS is merely forced by
        // rvsoForceNonTextCSS.
        if (UseCSS) Join(CSS, "border-color: " + Colour(BorderColor) + ";");
        break;
      case rvtbRaisedColor:
        JoinFourColours(CSS, BorderLightColor, BorderColor, BorderColor, BorderLightColor, ": ");
        break;
      case rvtbLoweredColor:
        JoinFourColours(CSS, BorderColor, BorderLightColor, BorderLightColor, BorderColor, ": ");
        break;
    }
    // Stretched and centered backgrounds both become one centred, unrepeated image; tiled and
    // colour add nothing here.
    if (BackgroundStyle == rvbsStretched || BackgroundStyle == rvbsCentered)
      Join(CSS, "background-position: center center; background-repeat: no-repeat;");
    const std::string Back = Colour(Color);
    if (!Back.empty()) Join(CSS, "background-color: " + Back + ";");
    // A negative averaged spacing is expressed as collapsed borders.
    if (Spacing < 0) Join(CSS, "border-collapse: collapse;");
    // Hidden table sides are written only when the table has a border width.
    if (BorderWidth > 0) JoinHiddenSides(CSS, VisibleBorders);
    if (!CSS.empty()) TableTag += " style=\"{" + CSS + "}\"";
  }
  TableTag += '>';
  RVWriteLn(Stream, TableTag);

  TColor CellFileColor = CurrentFileColor;
  std::string CSS;
  for (int r = 0; r < Rows.Count(); r++) {
    TRVTableRow* Row = Rows[r];
    {
      // The tr is built in the stream's buffer and committed before any of its cells is written.
      std::string& TR = Stream.Buffer();
      TR += "<tr";
      Attr(TR, "valign", VAlignName(Row->VAlign), SaveOptions);
      TR += ">\r\n";
      Stream.Commit();
    }
    for (int c = 0; c < Row->Count(); c++) {
      TRVTableCellData* Cell = Row->Get(c);
      // Slots covered by a merged cell produce no td; the covering cell's colspan and rowspan
      // account for them.
      if (Cell == nullptr) continue;
      // The cell's CSS first: its colours may need the table's helpers.
      if (Cell->BorderColor == clNone && Cell->BorderLightColor == clNone) {
        CSS = DefaultCellCSS;
      } else {
        if (!haveOwnCellCSS || Cell->BorderColor != ownColor ||
            Cell->BorderLightColor != ownLightColor) {
          ownCellCSS = GetCellBorderCSS(Cell, CSSMode);
          ownColor = Cell->BorderColor;
          ownLightColor = Cell->BorderLightColor;
          haveOwnCellCSS = true;
        }
        CSS = ownCellCSS;
      }
      if (CSSMode) {
        if (CellBorderWidth > 0) JoinHiddenSides(CSS, Cell->VisibleBorders);
        // A cell background is written only when it differs from the table's colour and Colour
        // yields text for it.
        if (Cell->Color != Color) {
          const std::string Back = Colour(Cell->Color);
          if (!Back.empty()) {
            if (!CSS.empty()) CSS += ' ';
            CSS += "background-color: ";
            CSS += Back;
            CSS += ';';
          }
        }
        // Sizes go into the style only for CSS pages saved as XHTML; other pages get them as width
        // and height attributes below.
        if (UseCSS && SaveOptions.Has(rvsoXHTML)) {
          const TLengthText W(Cell->BestWidth, false);
          const TLengthText H(Cell->BestHeight, false);
          if (!W.View().empty()) Join(CSS, "width: " + std::string(W.View()) + ";");
          if (!H.View().empty()) Join(CSS, "height: " + std::string(H.View()) + ";");
        }
      }
      std::string& TD = Stream.Buffer();
      TD += "<td";
      Attr(TD, "colspan", TNumberText(Cell->ColSpan).View(), SaveOptions, "1");
      Attr(TD, "rowspan", TNumberText(Cell->RowSpan).View(), SaveOptions, "1");
      const bool SizesInCSS = CSSMode && SaveOptions.Has(rvsoXHTML);
      if (!SizesInCSS) {
        Attr(TD, "width", TLengthText(Cell->BestWidth, true).View(), SaveOptions);
        Attr(TD, "height", TLengthText(Cell->BestHeight, true).View(), SaveOptions);
      }
      Attr(TD, "valign", VAlignName(Cell->VAlign), SaveOptions);
      if (!CSS.empty()) {
        TD += " style=\"{";
        TD += CSS;
        TD += "}\"";
      }
      TD += '>';
      Stream.Commit();
      // A cell without data gets a single line break so its td is not left empty.
      if (!Cell->HasData(true)) {
        RVWriteLn(Stream, "<br" + RV_HTMLGetEndingSlash(SaveOptions) + ">");
      } else if (!Cell->SaveHTMLToStreamEx(Stream, Path, "", ImagesPrefix, "", "", "", CellOptions,
                                           GetCellColor(Cell), CellFileColor, ImageSaveNo, 0, 0, 0,
                                           0, nullptr, Bullets)) {
        // The cell's pass stopped on a failure: so does the whole page.
        throw ERichDocError("Cannot save a table cell");
      }
      RVWriteLn(Stream, "</td>");
    }
    RVWriteLn(Stream, "</tr>");
  }
  RVWriteLn(Stream, "</table>");
}
