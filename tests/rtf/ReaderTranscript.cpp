/*
 * Records an RTF reader's callbacks as a plain-text transcript, one line per event. Attach copies
 * the options into the reader and installs handlers that append to Lines. Text events go through
 * TextLine, which adds the current character and paragraph properties. The Describe helpers emit
 * only values that differ from their defaults, so a plain state adds nothing. Run reads the whole
 * stream, appends a closing "result" line with the error code's name, and joins every line with a
 * newline.
 */
#include "rtf/ReaderTranscript.h"

#include <cstdio>

namespace {

// The buffer of 16 fits "0x" plus the eight digits of any uint32_t; 0xFF gives "0x0000FF".
std::string Hex6(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", v);
  return buf;
}

// Separates tokens with one space and never puts one before the first token.
void Add(std::string& out, const std::string& item) {
  if (!out.empty()) out += ' ';
  out += item;
}

// Quote and backslash are escaped along with non-printable bytes, so the quoted text stays
// unambiguous: the bytes A, ", 0xE9 give "A\x22\xE9".
std::string QuoteBytes(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out + "\"";
}

// Works per UTF-16 unit, so a character outside the BMP shows as two escapes run together, e.g.
// U+D83DU+DE00.
std::string QuoteWide(const std::u16string& s) {
  std::string out = "\"";
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out + "\"";
}

// Indexed by the side number 0..3 in the border loop, so this order fixes the printed order l, t,
// r, b.
const char* kSideNames[] = {"l", "t", "r", "b"};

}  // namespace

// A value outside the three cases falls through to "?".
const char* PositionName(TRVRTFPosition p) {
  switch (p) {
    case rtf_ts_ContinuePara:
      return "Continue";
    case rtf_ts_NewLine:
      return "NewLine";
    case rtf_ts_NewPara:
      return "NewPara";
  }
  return "?";
}

const char* ErrorCodeName(TRVRTFErrorCode e) {
  // Indexed by the error code, so this list must follow the enum's order; codes above
  // rtf_ec_Aborted give "?".
  static const char* names[] = {"rtf_ec_OK",
                                "rtf_ec_StackUnderflow",
                                "rtf_ec_StackOverflow",
                                "rtf_ec_UnmatchedBrace",
                                "rtf_ec_InvalidHex",
                                "rtf_ec_BadTable",
                                "rtf_ec_Assertion",
                                "rtf_ec_EndOfFile",
                                "rtf_ec_FileOpenError",
                                "rtf_ec_Exception",
                                "rtf_ec_InvalidPicture",
                                "rtf_ec_Aborted"};
  return e <= rtf_ec_Aborted ? names[e] : "?";
}

// The two sentinel colours get names; any other value prints as its raw number in hex.
std::string DescribeColor(TColor c) {
  if (c == clWindowText) return "auto";
  if (c == clNone) return "none";
  return Hex6(c);
}

// The reader argument is unused. Each token appears only when its value differs from the default
// checked here, so a default state gives an empty string and TextLine adds no braces.
std::string DescribeCharProps(const TRVRTFReader&, const TRVRTFCharProperties& cp) {
  std::string out;
  if (cp.FontTableIndex != 0) Add(out, "font=" + std::to_string(cp.FontTableIndex));
  if (cp.PointSize != 12) Add(out, "size=" + std::to_string(cp.PointSize));
  if (cp.FontStyles.Has(fsBold)) Add(out, "b");
  if (cp.FontStyles.Has(fsItalic)) Add(out, "i");
  if (cp.FontStyles.Has(fsUnderline)) Add(out, "u");
  if (cp.FontStyles.Has(fsStrikeOut)) Add(out, "s");
  if (cp.FontStylesEx.Has(rtf_fs_AllCaps)) Add(out, "caps");
  if (cp.IsHidden) Add(out, "hidden");
  if (cp.TextColor != clWindowText) Add(out, "color=" + DescribeColor(cp.TextColor));
  if (cp.BackgroundColor != clNone) Add(out, "bg=" + DescribeColor(cp.BackgroundColor));
  if (cp.ScriptPosition == rtf_ss_Subscript) Add(out, "sub");
  if (cp.ScriptPosition == rtf_ss_Superscript) Add(out, "super");
  if (cp.HorizontalScale != 100) Add(out, "scale=" + std::to_string(cp.HorizontalScale));
  if (cp.LetterSpacingTw != 0) Add(out, "spacing=" + std::to_string(cp.LetterSpacingTw));
  if (cp.LanguageId != 0) Add(out, "lang=" + std::to_string(cp.LanguageId));
  if (!cp.FontNameOverride.empty()) Add(out, "fontname=" + cp.FontNameOverride);
  return out;
}

std::string DescribeParaProps(const TRVRTFReader&, const TRVRTFParaProperties& pp) {
  std::string out;
  // Indexed directly by ParaAlignment, so this order must match the enum.
  static const char* align[] = {"left", "right", "center", "justify"};
  if (pp.ParaAlignment != rtf_al_Left) Add(out, std::string("al=") + align[pp.ParaAlignment]);
  if (pp.LeftIndentTw) Add(out, "li=" + std::to_string(pp.LeftIndentTw));
  if (pp.RightIndentTw) Add(out, "ri=" + std::to_string(pp.RightIndentTw));
  if (pp.FirstIndentTw) Add(out, "fi=" + std::to_string(pp.FirstIndentTw));
  if (pp.SpaceBeforeTw) Add(out, "sb=" + std::to_string(pp.SpaceBeforeTw));
  if (pp.SpaceAfterTw) Add(out, "sa=" + std::to_string(pp.SpaceAfterTw));
  if (pp.LineSpacingValue != 240) Add(out, "sl=" + std::to_string(pp.LineSpacingValue));
  if (pp.LineSpacingIsMultiple != 1) Add(out, "slmult=" + std::to_string(pp.LineSpacingIsMultiple));
  if (pp.BackgroundColor != clNone) Add(out, "bg=" + DescribeColor(pp.BackgroundColor));
  if (pp.ShadingAmount) Add(out, "shading=" + std::to_string(pp.ShadingAmount));
  // The pattern colour is tested against 0, not clNone, so a pattern colour of 0 is never printed.
  if (pp.PatternColor != 0) Add(out, "pattern=" + DescribeColor(pp.PatternColor));
  if (pp.InTable) Add(out, "intbl");
  if (pp.TableDepth != 1) Add(out, "depth=" + std::to_string(pp.TableDepth));
  if (pp.KeepLinesTogether) Add(out, "keep");
  if (pp.KeepWithNext) Add(out, "keepn");
  if (pp.KeepTableOpen) Add(out, "keeptable");
  if (pp.ListOverrideIndex != -1) Add(out, "ls=" + std::to_string(pp.ListOverrideIndex));
  if (pp.ListLevelNo) Add(out, "ilvl=" + std::to_string(pp.ListLevelNo));
  if (pp.HasMarker()) Add(out, "marker");
  // Each tab prints its position, then an alignment suffix (none, r, c or d), "/leader" when it
  // has a leader, and L when it is a list tab. For example, a right tab at 1440 with leader 1
  // prints "1440r/1".
  if (const TRVRTFTabList* tabs = pp.FindTabs(); tabs && tabs->Count() > 0) {
    std::string t = "tabs=";
    for (int i = 0; i < tabs->Count(); i++) {
      const TRVRTFTab& tab = tabs->Get(i);
      if (i) t += ',';
      t += std::to_string(tab.PositionTw);
      static const char* al[] = {"", "r", "c", "d"};
      t += al[tab.TabAlign];
      if (tab.TabLeader != rtf_tl_None) t += "/" + std::to_string(tab.TabLeader);
      if (tab.ListTab) t += "L";
    }
    Add(out, t);
  }
  if (const TRVRTFParaBorder* b = pp.FindBorder()) {
    for (int s = 0; s < 4; s++) {
      // Absent sides are skipped. Each present side prints type/width/colour/gap, e.g.
      // "brdrl=1/15/auto/0".
      const TRVRTFBorderSide* side = b->FindSide(static_cast<TRVRTFSide>(s));
      if (!side) continue;
      Add(out, std::string("brdr") + kSideNames[s] + "=" + std::to_string(side->LineType) + "/" +
                   std::to_string(side->LineWidthTw) + "/" + DescribeColor(side->SideColor) + "/" +
                   std::to_string(side->GapTw));
    }
  }
  return out;
}

void TReaderTranscript::TextLine(TRVRTFReader& r, const std::string& kind, const std::string& body,
                                 TRVRTFPosition pos) {
  // The line reads kind, position, body, then optional " {chars}", " [para]" and the caller's
  // extra text. Each part is added only when its option is on and its text is non-empty.
  std::string line = kind + " " + PositionName(pos) + " " + body;
  if (Options.CharProps) {
    std::string c = DescribeCharProps(r, r.RTFState.CharProperties);
    if (!c.empty()) line += " {" + c + "}";
  }
  if (Options.ParaProps) {
    std::string p = DescribeParaProps(r, r.RTFState.ParaProperties);
    if (!p.empty()) line += " [" + p + "]";
  }
  if (Options.DescribeText) {
    std::string extra = Options.DescribeText(r);
    if (!extra.empty()) line += " " + extra;
  }
  Lines.push_back(line);
}

void TReaderTranscript::Attach(TRVRTFReader& reader) {
  // The options are copied in before any handler is set. OnNewText and OnTable are always
  // installed; the other handlers only when their option is on, so a disabled event leaves that
  // handler as the reader had it. Every lambda captures this, so the transcript must outlive the
  // reader's use of them.
  reader.DefCodePage = Options.DefCodePage;
  reader.ConvertHighlight = Options.Highlight;
  reader.TabsAsSeparateText = Options.TabsAsSeparateText;
  reader.OnNewText = [this](TRVRTFReader* r, const TRVRawByteString& text, TRVRTFPosition pos) {
    TextLine(*r, "text", QuoteBytes(text), pos);
  };
  if (Options.Unicode)
    reader.OnNewUnicodeText = [this](TRVRTFReader* r, const TRVUnicodeString& text,
                                     TRVRTFPosition pos) {
      TextLine(*r, "utext", QuoteWide(text), pos);
    };
  reader.OnTable = [this](TRVRTFReader* r, TRVRTFTableEventKind k) {
    // Indexed by the event kind, so this order must match TRVRTFTableEventKind.
    static const char* names[] = {"TableStart", "TableEnd", "RowEnd", "CellEnd"};
    std::string line = std::string("table ") + names[k];
    if (Options.DescribeRow) {
      std::string d = Options.DescribeRow(*r);
      if (!d.empty()) line += " " + d;
    }
    Lines.push_back(line);
  };
  if (Options.Markers) reader.OnUpdateMarker = [this](TRVRTFReader*) { Lines.push_back("marker"); };
  if (Options.PageBreaks)
    reader.OnRequiredPageBreak = [this](TRVRTFReader*) { Lines.push_back("pagebreak"); };
  if (Options.EndParsing)
    reader.OnEndParsing = [this](TRVRTFReader*) { Lines.push_back("endparsing"); };
  if (Options.HeaderSupported)
    reader.OnHeaderFooter = [this](TRVRTFReader*, TRVRTFHeaderFooterType t, bool starting,
                                   bool& supported) {
      Lines.push_back(std::string("header ") + (starting ? "start " : "end ") +
                      (t == rtf_hf_Header ? "Header" : "Footer"));
      // Support is claimed only when a header or footer starts; at its end the flag is left as the
      // reader set it.
      if (starting) supported = true;
    };
  if (Options.Pictures)
    reader.OnNewPicture = [this](TRVRTFReader*, TRVRTFPicture* pic, const TRVGraphicRef&,
                                 TRVRTFPosition pos, const TRVRawByteString& file, bool& inserted) {
      std::string line = std::string("picture ") + PositionName(pos);
      if (pic)
        line += " kind=" + std::to_string(pic->Kind) + " goal=" + std::to_string(pic->GoalWidthTw) +
                "x" + std::to_string(pic->GoalHeightTw) +
                " bytes=" + std::to_string(pic->Data.Size()) +
                " shp=" + std::to_string(pic->InShapePicture ? 1 : 0);
      if (!file.empty()) line += " file=" + QuoteBytes(file);
      Lines.push_back(line);
      // The reader is told the picture was inserted exactly when the PictureInserted option says
      // so.
      inserted = Options.PictureInserted;
    };
}

std::string TReaderTranscript::Run(const std::string& rtf) {
  // Wraps the text in a memory stream so both overloads share one path.
  TMemoryStream stream(rtf);
  return Run(stream);
}

std::string TReaderTranscript::Run(TRVByteSource& Stream) {
  // Attach runs on every call. The result line is appended after parsing ends, so it always comes
  // after every event line.
  Attach(Reader);
  TRVRTFErrorCode code = Reader.ReadFromStream(Stream);
  Lines.push_back(std::string("result ") + ErrorCodeName(code));
  std::string out;
  for (const auto& l : Lines) out += l + "\n";
  return out;
}

std::string Transcript(const std::string& rtf, TReaderTranscriptOptions options) {
  // A fresh transcript per call, so the output holds the lines of this one run only.
  TReaderTranscript t(std::move(options));
  return t.Run(rtf);
}
