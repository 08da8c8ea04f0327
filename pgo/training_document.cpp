// Writes a long RTF document of the kind word processors save (formatted runs in several
// fonts and colours, Unicode and code-page characters, links, tab stops, bulleted and
// numbered lists, bordered tables, small pictures) to standard output. The build runs
// the filter over it to record where a conversion spends its time; the same arguments
// always give the same bytes.
// Usage: rtf2html-training-document [MEGABYTES]   (default 6)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Reproducible pseudo-random source: every run starts from the same seed, so the same MEGABYTES
// argument always yields the same document.
class TRandom {
 public:
  uint32_t Next() {
    // A 64-bit linear congruential step that wraps modulo 2^64 through unsigned overflow; shifting
    // right by 33 keeps the top 31 bits, so Next stays below 2^31.
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state_ >> 33);
  }
  // Remainder into [0, n); n must be positive.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }

 private:
  uint64_t state_ = 0x2545F4914F6CDD1Dull;
};

// Plain ASCII words that make up most of the text; Words picks among them.
const char* const kWords[] = {
    "the",      "report",   "quarter",   "results", "of",       "and",       "customer",
    "delivery", "schedule", "meeting",   "budget",  "approved", "section",   "figures",
    "review",   "project",  "team",      "summary", "within",   "following", "changes",
    "contract", "draft",    "members",   "which",   "will",     "be",        "sent",
    "before",   "Monday",   "agreement", "office",  "increase", "a",         "to",
    "in",       "for",      "data",      "plan",    "supplier", "invoice",   "order"};
// The count is derived from the array, so words can be added here alone.
constexpr int kWordCount = static_cast<int>(sizeof(kWords) / sizeof(kWords[0]));

const char kHeader[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033"
    "{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}{\\f1\\froman\\fprq2\\fcharset0 Times New Roman;}"
    "{\\f2\\fswiss\\fprq2\\fcharset0 Arial;}{\\f3\\fnil\\fprq2\\fcharset2 Symbol;}"
    "{\\f4\\fmodern\\fprq1\\fcharset0 Courier New;}{\\f5\\fswiss\\fcharset204 Arial CYR;}"
    "{\\f6\\fnil\\fcharset238 Cambria;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue255;\\red192\\green0\\blue0;\\red255\\green255\\blue0;"
    "\\red217\\green226\\blue243;\\red0\\green128\\blue0;\\red89\\green89\\blue89;}\r\n"
    "{\\stylesheet{\\s0\\sa160\\sl259\\slmult1\\f0\\fs22 Normal;}"
    "{\\s1\\sb240\\sa120\\keepn\\b\\f2\\fs32 heading 1;}"
    "{\\s2\\sb120\\sa60\\keepn\\b\\i\\f2\\fs26 heading 2;}"
    "{\\*\\cs10\\additive Default Paragraph Font;}}\r\n"
    "{\\*\\listtable"
    "{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\leveljc0\\levelstartat1"
    "{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f3\\fi-360\\li720}"
    "{\\listlevel\\levelnfc23\\leveljc0\\levelstartat1{\\leveltext\\'01o;}{\\levelnumbers;}"
    "\\f4\\fi-360\\li1440}\\listid1}"
    "{\\list\\listtemplateid2{\\listlevel\\levelnfc0\\leveljc0\\levelstartat1"
    "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
    "{\\listlevel\\levelnfc4\\leveljc0\\levelstartat1{\\leveltext\\'02\\'01);}"
    "{\\levelnumbers\\'01;}\\fi-360\\li1440}\\listid2}}\r\n"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
    "{\\listoverride\\listid2\\listoverridecount0\\ls2}}\r\n"
    "{\\info{\\title Quarterly report}{\\author Office}}\r\n"
    "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440"
    "\\viewkind4\\uc1\r\n"
    "\\sectd\\pgwsxn12240\\pghsxn15840\\marglsxn1440\\margrsxn1440"
    "{\\header\\pard\\plain\\qc\\f2\\fs18 Quarterly report\\par}"
    "{\\footer\\pard\\plain\\qr\\f2\\fs18 Page {\\field{\\*\\fldinst{ PAGE "
    "}}{\\fldrslt{1}}}\\par}\r\n";

// Builds one block at a time in out_ and writes it to stdout on Flush. Fullness is checked only
// between blocks, so the output passes the target by at most the last block plus the closing
// brace.
class TWriter {
 public:
  explicit TWriter(size_t Target) : target_(Target) {}
  bool Full() const { return written_ >= target_; }

  // Kind picks the block: 0 gives a heading, 1 or 2 a list, 3 a table, 4 a picture only one time
  // in eight (1 in 160 overall), and anything else a paragraph, including a 4 that fails the
  // OneIn(8).
  void Document() {
    Put(kHeader);
    while (!Full()) {
      const int Kind = rnd_.Below(20);
      if (Kind == 0)
        Heading();
      else if (Kind <= 2)
        List();
      else if (Kind == 3)
        Table();
      else if (Kind == 4 && rnd_.OneIn(8))
        Picture();
      else
        Paragraph();
      // The header goes out with the first block's flush.
      Flush();
    }
    // Closes the group opened by {\rtf1 in kHeader.
    Put("}\r\n");
    Flush();
  }

 private:
  void Put(const char* s) { out_ += s; }
  void Put(const std::string& s) { out_ += s; }
  // With an empty Word this writes a bare number, e.g. Num("", 42) appends "42".
  void Num(const char* Word, int Value) {
    out_ += Word;
    out_ += std::to_string(Value);
  }
  void Flush() {
    written_ += out_.size();
    std::fwrite(out_.data(), 1, out_.size(), stdout);
    out_.clear();
  }

  void Words(int Count) {
    for (int i = 0; i < Count; ++i) {
      if (i) out_ += ' ';
      const int Pick = rnd_.Below(60);
      if (Pick == 0)
        Put("caf\\'e9");
      else if (Pick == 1)
        Put("\\u8220\\'93quoted\\u8221\\'94");
      else if (Pick == 2)
        Put("\\f5\\u1087\\'ef\\u1083\\'eb\\u1072\\'e0\\u1085\\'ed\\f0");
      else if (Pick == 3)
        Put("na\\u239\\'efve");
      else if (Pick == 4)
        Put("\\u8212\\'97");
      else if (Pick == 5)
        Num("", rnd_.Below(100000));
      else
        Put(kWords[rnd_.Below(kWordCount)]);
    }
  }

  // A run as word processors write it: its own group, the bidirectional font pair and a
  // revision mark before the formatting.
  void Run() {
    // Each opener ends in a space, which ends its last control word before the run's text begins.
    static const char* const kOpen[] = {
        "\\b ",        "\\i ",          "\\ul ",          "\\cf2 ",    "\\b\\cf1 ", "\\f1 ",
        "\\fs28 ",     "\\highlight3 ", "\\i\\f2\\fs20 ", "\\strike ", "\\super ",  "\\sub ",
        "\\f4\\fs18 ", "\\caps ",       "\\cf5\\ul\\b ",  "\\f6 ",     "\\uldb ",   "\\expndtw20 "};
    constexpr int kOpenCount = static_cast<int>(sizeof(kOpen) / sizeof(kOpen[0]));
    // There are 18 openers, so Pick ranges over 30 values: 0 to 17 give a formatted run, 18 a
    // hyperlink, 19 a field, 20 a tab, 21 a bookmark, 22 a footnote (only one time in three), and
    // 23 to 29, or a 22 that fails, a plain run.
    const int Pick = rnd_.Below(kOpenCount + 12);
    if (Pick < kOpenCount) {
      Put("{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 ");
      Put(kOpen[Pick]);
      // One of eight values, 1000000 + k * 1234567 for k from 0 to 7; k = 3 gives 4703701.
      Num("\\insrsid", 1000000 + rnd_.Below(8) * 1234567);
      // The space ends the \insrsid number before the words.
      out_ += ' ';
      Words(1 + rnd_.Below(5));
      out_ += '}';
    } else if (Pick == kOpenCount) {
      Put("{\\field{\\*\\fldinst{HYPERLINK \"https://example.com/page");
      Num("", rnd_.Below(1000));
      Put("\"}}{\\fldrslt{\\cs15\\ul\\cf1 ");
      Words(2);
      Put("}}}");
    } else if (Pick == kOpenCount + 1) {
      // In the C source, \\\\@ produces \\@, an escaped backslash followed by @ in the field
      // instruction.
      Put(rnd_.OneIn(2)
              ? "{\\field{\\*\\fldinst{ DATE \\\\@ \"d MMMM yyyy\" }}{\\fldrslt{3 May 2024}}}"
              : "{\\field{\\*\\fldinst{ REF _Ref1 \\\\h }}{\\fldrslt{Table 1}}}");
    } else if (Pick == kOpenCount + 2) {
      Put("\\tab ");
    } else if (Pick == kOpenCount + 3) {
      // Num writes the group opener and the bookmark number, and the next Put closes that group.
      Num("{\\*\\bkmkstart _Ref", rnd_.Below(500));
      Put("}");
      Words(2);
      Put("{\\*\\bkmkend _Ref1}");
    } else if (Pick == kOpenCount + 4 && rnd_.OneIn(3)) {
      // Reference mark in the text, then the footnote group with a paragraph of its own; the Put
      // below closes it.
      Put("{\\super\\chftn}{\\footnote\\pard\\plain\\s20\\f0\\fs20 {\\super\\chftn} ");
      Words(4 + rnd_.Below(8));
      Put("}");
    } else {
      Put("{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid1234567 ");
      Words(3 + rnd_.Below(10));
      out_ += '}';
    }
    // Separates this run's group from whatever follows.
    out_ += ' ';
  }

  // A border line: style, width and colour, as the side word that precedes it needs.
  void Border() {
    static const char* const kStyles[] = {"\\brdrs",    "\\brdrs",  "\\brdrdb",    "\\brdrdot",
                                          "\\brdrdash", "\\brdrth", "\\brdrtriple"};
    // \brdrs appears twice among the seven entries, so a single line comes up twice as often as
    // each other style.
    Put(kStyles[rnd_.Below(7)]);
    // Width is 5, 10 or 15.
    Num("\\brdrw", 5 * (1 + rnd_.Below(3)));
    // Colour 1 to 6, all entries of kHeader's colour table.
    Num("\\brdrcf", 1 + rnd_.Below(6));
  }

  void ParagraphStart(bool InTable = false, int Depth = 1) {
    // \pard\plain resets paragraph and character properties, so nothing carries over from the
    // previous block.
    Put("\\pard\\plain \\ltrpar");
    const int Align = rnd_.Below(8);
    // Align values 0 and 4 to 7 all give \ql, so left alignment comes up five times in eight.
    Put(Align == 1 ? "\\qc" : Align == 2 ? "\\qj" : Align == 3 ? "\\qr" : "\\ql");
    if (rnd_.OneIn(6)) Num("\\li", 360 * (1 + rnd_.Below(3)));
    if (rnd_.OneIn(10)) Put("\\fi360");
    Put(InTable ? "\\sa0" : "\\sa160\\sl259\\slmult1");
    Put("\\widctlpar");
    if (InTable) Put("\\intbl");
    Put("\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0");
    // Nesting depth: 0 outside tables, otherwise the table's Depth (1 or 2).
    Num("\\itap", InTable ? Depth : 0);
    // Tab stops, borders and shading are written only outside tables.
    if (!InTable && rnd_.OneIn(10)) Put("\\tx2880\\tqr\\tldot\\tx8640");
    if (!InTable && rnd_.OneIn(25)) {
      for (const char* Side : {"\\brdrt", "\\brdrl", "\\brdrb", "\\brdrr"}) {
        Put(Side);
        Border();
        Put("\\brsp40 ");
      }
    }
    if (!InTable && rnd_.OneIn(30)) Num("\\cbpat", 4);
    Put(" \\rtlch\\fcs1 \\af0\\afs22\\alang1025 \\ltrch\\fcs0 ");
    Num("\\f", rnd_.OneIn(3) ? 1 : 0);
    Put(InTable ? "\\fs20" : "\\fs22");
    Put("\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033 ");
  }

  void Paragraph() {
    ParagraphStart();
    // Between 2 and 13 runs.
    const int Runs = 2 + rnd_.Below(12);
    for (int i = 0; i < Runs; ++i) {
      Run();
      if (rnd_.OneIn(40)) Put("\\line ");
    }
    Put(rnd_.OneIn(60) ? "\\page\\par\r\n" : "\\par\r\n");
  }

  void Heading() {
    // The two forms repeat the properties of stylesheet styles \s1 and \s2.
    Put(rnd_.OneIn(2)
            ? "\\pard\\plain \\ltrpar\\s1\\ql\\sb240\\sa120\\keepn\\widctlpar"
              "\\outlinelevel0\\itap0 \\rtlch\\fcs1 \\ab\\af0 \\ltrch\\fcs0 \\b\\f2\\fs32 "
            : "\\pard\\plain \\ltrpar\\s2\\ql\\sb120\\sa60\\keepn\\widctlpar"
              "\\outlinelevel1\\itap0 \\rtlch\\fcs1 \\ab\\ai\\af0 \\ltrch\\fcs0 "
              "\\b\\i\\f2\\fs26 ");
    Words(2 + rnd_.Below(5));
    Put("\\par\r\n");
  }

  void List() {
    // Kind 2 writes \pn numbering, whose \pntext group carries the visible bullet.
    const int Kind = rnd_.Below(3);  // bullets, numbers, or the older paragraph numbering
    const int Items = 2 + rnd_.Below(6);
    for (int i = 0; i < Items; ++i) {
      // One item in four sits on the second level, indented 1440 instead of 720, matching the
      // second \listlevel's \li1440.
      const int Level = rnd_.OneIn(4) ? 1 : 0;
      if (Kind == 2) {
        Put("{\\pntext\\f3\\'b7\\tab}\\pard\\plain \\ltrpar\\ql\\fi-360");
        Num("\\li", 720 * (Level + 1));
        Put("\\sa60\\widctlpar{\\*\\pn \\pnlvlblt\\pnf3\\pnindent360{\\pntxtb \\'b7}}"
            "\\itap0 \\f0\\fs22 ");
      } else {
        if (Kind == 1)
          Put("{\\listtext\\f0 " + std::to_string(i + 1) + ".\\tab}");
        else
          Put("{\\listtext\\f3\\'b7\\tab}");
        Put("\\pard\\plain \\ltrpar\\ql");
        // \ls2 selects the numbered list, \ls1 the bulleted one.
        Num(Kind == 1 ? "\\ls2\\ilvl" : "\\ls1\\ilvl", Level);
        Num("\\fi-360\\li", 720 * (Level + 1));
        Put("\\sa60\\widctlpar\\jclisttab\\tx720\\itap0 \\f0\\fs22 ");
      }
      const int Runs = 1 + rnd_.Below(4);
      for (int r = 0; r < Runs; ++r) Run();
      Put("\\par\r\n");
    }
  }

  // A row's properties: the row's borders and padding, then each cell's borders, shading,
  // alignment and width.
  void RowDefinition(int Row, const int* Widths, int Cols) {
    Num("\\trowd \\irow", Row);
    Num("\\irowband", Row);
    Put("\\ltrrow\\ts11\\trgaph108\\trleft-108");
    for (const char* Side :
         {"\\trbrdrt", "\\trbrdrl", "\\trbrdrb", "\\trbrdrr", "\\trbrdrh", "\\trbrdrv"}) {
      Put(Side);
      Put("\\brdrs\\brdrw10 ");
    }
    // The first row is marked as a header row.
    if (Row == 0) Put("\\trhdr");
    Put("\\trftsWidth1\\trftsWidthB3\\trautofit1\\trpaddl108\\trpaddr108\\trpaddfl3\\trpaddfr3"
        "\\tblind0\\tblindtype3 ");
    // At sums the widths, so each \cellx is its cell's right edge; widths 3000 and 3100 give
    // \cellx3000 then \cellx6100.
    int At = 0;
    for (int c = 0; c < Cols; ++c) {
      static const char* const kAlign[] = {"\\clvertalt", "\\clvertalc", "\\clvertalb"};
      Put(kAlign[rnd_.Below(3)]);
      for (const char* Side : {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"}) {
        Put(Side);
        Border();
      }
      // Header cells are always shaded, other cells one time in eight, with colour 4 or 5.
      if (Row == 0 || rnd_.OneIn(8)) Num("\\clcbpat", 4 + rnd_.Below(2));
      Num("\\cltxlrtb\\clftsWidth3\\clwWidth", Widths[c]);
      At += Widths[c];
      Num("\\cellx", At);
    }
    Put("\r\n");
  }

  void Table(int Depth = 1) {
    // Between 2 and 5 columns and 2 and 6 rows; Widths has room for 8.
    const int Cols = 2 + rnd_.Below(4);
    const int Rows = 2 + rnd_.Below(5);
    int Widths[8];
    for (int c = 0; c < Cols; ++c)
      Widths[c] = (Depth == 1 ? 9000 : 4000) / Cols + 100 * rnd_.Below(5);
    // Chosen once per table, so either every row repeats its properties or none does.
    const bool Repeated = rnd_.OneIn(3);  // the row's properties again at its end
    for (int r = 0; r < Rows; ++r) {
      // Top-level rows state their properties before their cells; nested rows state them
      // afterwards, in \nesttableprops.
      if (Depth == 1) RowDefinition(r, Widths, Cols);
      for (int c = 0; c < Cols; ++c) {
        if (Depth == 1 && r > 0 && c == 1 && rnd_.OneIn(12)) {
          // Written before the cell's own paragraph, only in column 1 of rows after the first.
          // Table(2) never nests again, so nesting stays two deep.
          Table(2);  // a table inside this cell
        }
        ParagraphStart(true, Depth);
        if (r == 0) Put("{\\b ");
        const int Runs = 1 + rnd_.Below(3);
        for (int i = 0; i < Runs; ++i) Run();
        if (r == 0) Put("}");
        Put(Depth == 1 ? "\\cell " : "\\nestcell ");
      }
      if (Depth == 1) {
        Put("\\pard\\plain \\ltrpar\\ql\\widctlpar\\intbl\\itap1 {");
        if (Repeated) RowDefinition(r, Widths, Cols);
        Put("\\row }\r\n");
      } else {
        Put("\\pard\\plain \\ltrpar\\ql\\widctlpar\\intbl\\itap2 {\\*\\nesttableprops ");
        RowDefinition(r, Widths, Cols);
        // \nonesttables holds a paragraph only for readers that ignore nested tables.
        Put("\\nestrow}{\\nonesttables\\par}\r\n");
      }
    }
    // An ordinary paragraph with \itap0 that leaves the table.
    if (Depth == 1) Put("\\pard\\plain \\ltrpar\\ql\\sa160\\widctlpar\\itap0 \\f0\\fs22\\par\r\n");
  }

  // A small bitmap picture: a 24-bit device-independent bitmap of a colour gradient.
  void Picture() {
    const int W = 16 + rnd_.Below(48), H = 16 + rnd_.Below(32);
    // Row bytes rounded up to a multiple of 4: W = 17 gives 51, rounded to 52.
    const int Stride = (W * 3 + 3) & ~3;
    std::string Bytes;
    auto U32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) Bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto U16 = [&](uint16_t v) {
      Bytes += static_cast<char>(v & 0xFF);
      Bytes += static_cast<char>(v >> 8);
    };
    // A 40-byte little-endian bitmap info header: size, width, height, one plane, 24 bits per
    // pixel, no compression, image byte count, two resolution fields and two zero colour counts.
    U32(40);
    U32(static_cast<uint32_t>(W));
    U32(static_cast<uint32_t>(H));
    U16(1);
    U16(24);
    U32(0);
    U32(static_cast<uint32_t>(Stride * H));
    U32(3780);
    U32(3780);
    U32(0);
    U32(0);
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        // Three bytes per pixel; the char casts keep only the low byte, so (x + y) * 4 wraps past
        // 255.
        Bytes += static_cast<char>(x * 255 / W);
        Bytes += static_cast<char>(y * 255 / H);
        Bytes += static_cast<char>((x + y) * 4);
      }
      // Pads each row to Stride with zero bytes.
      for (int p = W * 3; p < Stride; ++p) Bytes += '\0';
    }
    ParagraphStart();
    Num("{\\pict\\dibitmap0\\picw", W);
    Num("\\pich", H);
    // Goal size is 15 twips per pixel, e.g. W = 20 gives \picwgoal300.
    Num("\\wbmbitspixel24\\picwgoal", W * 15);
    Num("\\pichgoal", H * 15);
    Put("\r\n");
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < Bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(Bytes[i]);
      out_ += kHex[b >> 4];
      out_ += kHex[b & 15];
      // A line break after every 64 bytes (128 hex digits).
      if (i % 64 == 63) Put("\r\n");
    }
    Put("}");
    // A run follows the picture, so its paragraph also holds text.
    Run();
    Put("\\par\r\n");
  }

  TRandom rnd_;
  // The block being built, emptied by each Flush.
  std::string out_;
  // Bytes already handed to fwrite; Full compares it with target_.
  size_t written_ = 0;
  size_t target_;
};

}  // namespace

int main(int argc, char** argv) {
  // strtol reads a decimal number; a non-numeric argument gives 0, which the range check rejects.
  const long Megabytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 6;
  if (Megabytes <= 0 || Megabytes > 1000) {
    std::fprintf(stderr, "usage: %s [MEGABYTES]\n", argv[0]);
    return 2;
  }
  // Decimal megabytes: 6 gives a target of 6,000,000 bytes.
  TWriter(static_cast<size_t>(Megabytes) * 1000000).Document();
  return 0;
}
