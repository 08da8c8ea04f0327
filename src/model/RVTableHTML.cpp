// A table in HTML: the table element with presentational attributes and CSS in curly
// braces, one tr per row, one td per cell that is not covered by another, and inside
// each td the cell's document written by the body pass.
#include <string>

#include "html/RVHTMLColor.h"
#include "html/RVHTMLStream.h"
#include "html/RVHTMLText.h"
#include "model/RVError.h"
#include "model/RVTable.h"
#include "platform/Platform.h"

namespace {

// " Name=Value" when Value is not empty and differs from Default.
std::string Attr(const std::string& Name, const std::string& Value, TRVSaveOptions Options,
                 const std::string& Default = std::string()) {
  if (Value.empty() || Value == Default) return "";
  return " " + Name + "=" + RV_HTMLGetStrAttrVal(Value, Options);
}

// 0: nothing; N > 0: N (pixels); -N: N percent, quoted for an attribute.
std::string LengthStr(TRVHTMLLength Value, bool ForAttribute) {
  if (Value == 0) return "";
  if (Value > 0) return std::to_string(Value);
  const std::string Percent = std::to_string(-static_cast<int64_t>(Value)) + "%";
  return ForAttribute ? "\"" + Percent + "\"" : Percent;
}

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

void Join(std::string& CSS, const std::string& Declaration) {
  if (Declaration.empty()) return;
  if (!CSS.empty()) CSS += " ";
  CSS += Declaration;
}

std::string Colour(TColor Color) {
  return RV_GetHTMLRGBStr(Color, false);
}

std::string FourColours(TColor A, TColor B, TColor C, TColor D, const char* Colon) {
  return std::string("border-color") + Colon + Colour(A) + " " + Colour(B) + " " + Colour(C) + " " +
         Colour(D) + "; border-style: solid;";
}

std::string HiddenSides(const TRVBooleanRect& Visible) {
  std::string CSS;
  if (!Visible.Top) Join(CSS, "border-top: none;");
  if (!Visible.Right) Join(CSS, "border-right: none;");
  if (!Visible.Bottom) Join(CSS, "border-bottom: none;");
  if (!Visible.Left) Join(CSS, "border-left: none;");
  return CSS;
}

}  // namespace

// The cell forms write "border-width : " and "border-color : " with a space before
// the colon; the table form has none.
std::string TRVTableItemInfo::GetCellBorderCSS(const TRVTableCellData* Cell, bool CSSMode) const {
  if (!CSSMode) return "";
  const TColor C =
      Cell != nullptr && Cell->BorderColor != clNone ? Cell->BorderColor : CellBorderColor;
  const TColor L = Cell != nullptr && Cell->BorderLightColor != clNone ? Cell->BorderLightColor
                                                                       : CellBorderLightColor;
  std::string CSS;
  const int B = BorderWidth, W = CellBorderWidth;
  if (!((B == W && B <= 1) || (W == 1 && B > 1)))
    Join(CSS, "border-width : " + std::to_string(W) + "px;");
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
        Join(CSS, FourColours(L, C, C, L, " : "));
        break;
      case rvtbLoweredColor:
        if (!(C == BorderColor && L == BorderLightColor &&
              (BorderStyle == rvtbRaisedColor || BorderStyle == rvtbLoweredColor)))
          Join(CSS, FourColours(C, L, L, C, " : "));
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
  const int Spacing =
      static_cast<int>(RoundHalfEven((static_cast<double>(CellHSpacing) + CellVSpacing) / 2.0));
  const std::string DefaultCellCSS = GetCellBorderCSS(nullptr, CSSMode);

  // The table tag.
  std::string TableTag = "<table";
  TableTag += Attr("width", LengthStr(BestWidth, true), SaveOptions);
  if (CSSMode && BorderWidth <= 0 && CellBorderWidth != 0)
    TableTag +=
        " border=" + RV_HTMLGetStrAttrVal("1", SaveOptions) + " style=\"{border-width : 0px}\"";
  else
    TableTag += " border=" + RV_HTMLGetStrAttrVal(std::to_string(BorderWidth), SaveOptions);
  TableTag += Attr("cellpadding", std::to_string(CellPadding), SaveOptions);
  // Border colour and background attributes are for pages without CSS only.
  TableTag += Attr("cellspacing", std::to_string(Spacing), SaveOptions);
  if (CSSMode) {
    std::string CSS;
    switch (BorderStyle) {
      case rvtbRaised:
        break;
      case rvtbLowered:
        Join(CSS, "border-style: inset;");
        break;
      case rvtbColor:
        if (UseCSS) Join(CSS, "border-color: " + Colour(BorderColor) + ";");
        break;
      case rvtbRaisedColor:
        Join(CSS, FourColours(BorderLightColor, BorderColor, BorderColor, BorderLightColor, ": "));
        break;
      case rvtbLoweredColor:
        Join(CSS, FourColours(BorderColor, BorderLightColor, BorderLightColor, BorderColor, ": "));
        break;
    }
    if (BackgroundStyle == rvbsStretched || BackgroundStyle == rvbsCentered)
      Join(CSS, "background-position: center center; background-repeat: no-repeat;");
    const std::string Back = Colour(Color);
    if (!Back.empty()) Join(CSS, "background-color: " + Back + ";");
    if (Spacing < 0) Join(CSS, "border-collapse: collapse;");
    if (BorderWidth > 0) Join(CSS, HiddenSides(VisibleBorders));
    if (!CSS.empty()) TableTag += " style=\"{" + CSS + "}\"";
  }
  RVWriteLn(Stream, TableTag + ">");

  TColor CellFileColor = CurrentFileColor;
  for (int r = 0; r < Rows.Count(); r++) {
    TRVTableRow* Row = Rows[r];
    RVWriteLn(Stream, "<tr" + Attr("valign", VAlignName(Row->VAlign), SaveOptions) + ">");
    for (int c = 0; c < Row->Count(); c++) {
      TRVTableCellData* Cell = Row->Get(c);
      if (Cell == nullptr) continue;
      std::string TD = "<td";
      TD += Attr("colspan", std::to_string(Cell->ColSpan), SaveOptions, "1");
      TD += Attr("rowspan", std::to_string(Cell->RowSpan), SaveOptions, "1");
      const bool SizesInCSS = CSSMode && SaveOptions.Has(rvsoXHTML);
      if (!SizesInCSS) {
        TD += Attr("width", LengthStr(Cell->BestWidth, true), SaveOptions);
        TD += Attr("height", LengthStr(Cell->BestHeight, true), SaveOptions);
      }
      TD += Attr("valign", VAlignName(Cell->VAlign), SaveOptions);
      std::string CSS = Cell->BorderColor == clNone && Cell->BorderLightColor == clNone
                            ? DefaultCellCSS
                            : GetCellBorderCSS(Cell, CSSMode);
      if (CSSMode) {
        if (CellBorderWidth > 0) Join(CSS, HiddenSides(Cell->VisibleBorders));
        if (Cell->Color != Color) {
          const std::string Back = Colour(Cell->Color);
          if (!Back.empty()) Join(CSS, "background-color: " + Back + ";");
        }
        if (UseCSS && SaveOptions.Has(rvsoXHTML)) {
          const std::string W = LengthStr(Cell->BestWidth, false);
          const std::string H = LengthStr(Cell->BestHeight, false);
          if (!W.empty()) Join(CSS, "width: " + W + ";");
          if (!H.empty()) Join(CSS, "height: " + H + ";");
        }
      }
      if (!CSS.empty()) TD += " style=\"{" + CSS + "}\"";
      RVWrite(Stream, TD + ">");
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
