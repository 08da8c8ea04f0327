// The control-word table: one row per word the reader knows, sorted once in byte order
// and searched by bisection; TranslateKeyword dispatches a scanned word by its kind.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "rtf/RVRTF.h"

namespace {

// A word that stands for one byte, which TranslateKeywordRow passes to ParseChar from Target; it
// takes no number.
constexpr TRVRTFsymbol Ch(const char* w, uint8_t byte) {
  return {w, 0, false, rtf_kwd_Char, byte, rtf_af_None};
}
// The Unicode character is kept in DefaultParam and the byte in Target. The byte is used outside
// normal text or when no Unicode handler is set.
constexpr TRVRTFsymbol Wide(const char* w, char16_t wc, uint8_t byte) {
  return {w, static_cast<int32_t>(wc), false, rtf_kwd_WideChar, byte, rtf_af_None};
}
// A word that opens a destination; Target holds the destination and goes to ChangeDest.
constexpr TRVRTFsymbol Dest(const char* w, TRTFIDEST d) {
  return {w, 0, false, rtf_kwd_Dest, d, rtf_af_None};
}
// Target holds the special function that ParseSpecialKeyword runs, such as binary data, a hex byte
// or \*.
constexpr TRVRTFsymbol Special(const char* w, TRTFIPFN f) {
  return {w, 0, false, rtf_kwd_Spec, f, rtf_af_None};
}
// A property word that takes its parameter (def when it has none).
constexpr TRVRTFsymbol Prop(const char* w, int32_t def, TRTFIPROP p,
                            TRVRTFKeywordAffect a = rtf_af_None) {
  // ForceDefault is false, so a number written after the word wins over def.
  return {w, def, false, rtf_kwd_Prop, p, a};
}
// A property word that always means value.
constexpr TRVRTFsymbol Force(const char* w, int32_t value, TRTFIPROP p,
                             TRVRTFKeywordAffect a = rtf_af_None) {
  // ForceDefault is true, so any number after the word is ignored: \qc5 still sets the alignment
  // to 2.
  return {w, value, true, rtf_kwd_Prop, p, a};
}
// C marks words that are routed through ApplyCharPropChange in normal text; P marks paragraph
// words.
constexpr TRVRTFKeywordAffect C = rtf_af_CharProp;
constexpr TRVRTFKeywordAffect P = rtf_af_ParaProp;

// The order of this array does not matter. Rows are numbered after the sort in RVRTFKeywordTable,
// and every look-up returns those sorted rows.
const TRVRTFsymbol kKeywords[] = {
    // Characters.
    Ch("par", 10),
    Ch("\n", 10),
    Ch("\r", 10),
    Ch("line", 13),
    Ch("tab", 9),
    Ch("~", 0xA0),
    Ch("bullet", 0x95),
    Ch("{", '{'),
    Ch("}", '}'),
    Ch("\\", '\\'),
    Ch("_", '-'),  // non-breaking hyphen
    // Special Unicode characters.
    Wide("ldblquote", 0x201C, 0x93),
    Wide("rdblquote", 0x201D, 0x94),
    Wide("lquote", 0x2018, 0x91),
    Wide("rquote", 0x2019, 0x92),
    Wide("endash", 0x2013, 0x96),
    Wide("emdash", 0x2014, 0x97),
    Wide("emspace", 0x2003, ' '),
    Wide("enspace", 0x2002, ' '),
    Wide("qmspace", 0x2005, ' '),
    // Special words.
    Special("bin", ipfnBin),
    Special("'", ipfnHex),
    Special("*", ipfnSkipDest),
    // Destinations.
    Dest("shppict", idestShpPict),
    Dest("nonshppict", idestNonShpPict),
    Dest("pict", idestPict),
    Dest("author", idestSkip),
    Dest("buptim", idestSkip),
    Dest("comment", idestSkip),
    Dest("creatim", idestSkip),
    Dest("doccomm", idestSkip),
    Dest("footerf", idestSkip),
    Dest("footerl", idestSkip),
    Dest("footerr", idestSkip),
    Dest("footnote", idestSkip),
    Dest("ftncn", idestSkip),
    Dest("ftnsep", idestSkip),
    Dest("ftnsepc", idestSkip),
    Dest("headerf", idestSkip),
    Dest("headerl", idestSkip),
    Dest("headerr", idestSkip),
    Dest("info", idestSkip),
    Dest("keywords", idestSkip),
    Dest("listtext", idestSkip),
    Dest("nonesttables", idestSkip),
    Dest("operator", idestSkip),
    Dest("pntext", idestSkip),
    Dest("printim", idestSkip),
    Dest("private1", idestSkip),
    Dest("revtim", idestSkip),
    Dest("rxe", idestSkip),
    Dest("subject", idestSkip),
    Dest("tc", idestSkip),
    Dest("title", idestSkip),
    Dest("txe", idestSkip),
    Dest("xe", idestSkip),
    Dest("fonttbl", idestFontTable),
    Dest("stylesheet", idestStyleSheet),
    Dest("colortbl", idestColorTable),
    Dest("field", idestField),
    Dest("fldinst", idestFldInst),
    Dest("fldrslt", idestFldRslt),
    Dest("nesttableprops", idestNestedTableProps),
    Dest("header", idestHeader),
    Dest("footer", idestFooter),
    Dest("pn", idestPN),
    Dest("pntxta", idestPNTextAfter),
    Dest("pntxtb", idestPNTextBefore),
    Dest("listtable", idestListTable),
    Dest("list", idestList),
    Dest("listname", idestListName),
    Dest("listlevel", idestListLevel),
    Dest("leveltext", idestLevelText),
    Dest("levelnumbers", idestLevelNumbers),
    Dest("listoverridetable", idestLOTable),
    Dest("listoverride", idestLO),
    Dest("lfolevel", idestLOLevel),
    Dest("object", idestObject),
    Dest("objdata", idestObjData),
    Dest("result", idestObjResult),
    // Character formatting.
    Prop("b", 1, ipropBold, C),
    Prop("i", 1, ipropItalic, C),
    Prop("ul", 1, ipropUnderline, C),
    Force("ulnone", 0, ipropUnderline, C),
    Prop("strike", 1, ipropStrike, C),
    Prop("charscalex", 100, ipropCharScaleX, C),
    Prop("expndtw", 0, ipropCharSpacing, C),
    Force("sub", 1, ipropSScript, C),
    Force("super", 2, ipropSScript, C),
    Force("nosupersub", 0, ipropSScript, C),
    Prop("caps", 1, ipropAllCaps, C),
    Prop("fs", 24, ipropFontSize, C),
    Prop("cf", 0, ipropTextColor, C),
    Prop("chcbpat", 0, ipropTextBackColor, C),
    Prop("highlight", 0, ipropHighlight, C),
    Prop("lang", 0, ipropLanguage, C),
    Prop("v", 1, ipropHidden, C),
    Prop("plain", 0, ipropPlain, C),
    Prop("f", 0, ipropF, C),
    Prop("deflang", 0, ipropDefLanguage),
    // Paragraph formatting.
    Prop("sl", 240, ipropSL, P),
    Prop("slmult", 1, ipropSLMult, P),
    Prop("li", 0, ipropLeftInd, P),
    Prop("ri", 0, ipropRightInd, P),
    Prop("fi", 0, ipropFirstInd, P),
    Force("qc", 2, ipropJust, P),
    Force("ql", 0, ipropJust, P),
    Force("qr", 1, ipropJust, P),
    Force("qj", 3, ipropJust, P),
    Prop("pard", 0, ipropPard, P),
    Prop("sb", 0, ipropSpaceBefore, P),
    Prop("sa", 0, ipropSpaceAfter, P),
    Force("keep", 1, ipropKeepLinesTogether, P),
    Force("keepn", 1, ipropKeepWithNext, P),
    Prop("cbpat", 0, ipropParaColor, P),
    Prop("cfpat", 0, ipropParaFColor, P),
    Prop("shading", 0, ipropParaShading, P),
    // Borders.
    Force("brdrnone", 0, ipropParaBorderType, P),
    Force("brdrs", 1, ipropParaBorderType, P),
    Force("brdrth", 2, ipropParaBorderType, P),
    Force("brdrsh", 3, ipropParaBorderType, P),
    Force("brdrdb", 4, ipropParaBorderType, P),
    Force("brdrdot", 5, ipropParaBorderType, P),
    Force("brdrdash", 6, ipropParaBorderType, P),
    Force("brdrhair", 7, ipropParaBorderType, P),
    Force("brdrdashsm", 8, ipropParaBorderType, P),
    Force("brdrdashd", 9, ipropParaBorderType, P),
    Force("brdrdashdd", 10, ipropParaBorderType, P),
    Force("brdrtriple", 11, ipropParaBorderType, P),
    Force("brdrtnthsg", 12, ipropParaBorderType, P),
    Force("brdrthtnsg", 13, ipropParaBorderType, P),
    Force("brdrtnthtnsg", 14, ipropParaBorderType, P),
    Force("brdrtnthmg", 15, ipropParaBorderType, P),
    Force("brdrthtnmg", 16, ipropParaBorderType, P),
    Force("brdrtnthtnmg", 17, ipropParaBorderType, P),
    Force("brdrtnthlg", 18, ipropParaBorderType, P),
    Force("brdrthtnlg", 19, ipropParaBorderType, P),
    Force("brdrtnthtnlg", 20, ipropParaBorderType, P),
    Force("brdrwavy", 21, ipropParaBorderType, P),
    Force("brdrwavydb", 22, ipropParaBorderType, P),
    Force("brdrdashdotstr", 23, ipropParaBorderType, P),
    Force("brdremboss", 24, ipropParaBorderType, P),
    Force("brdrengrave", 25, ipropParaBorderType, P),
    Force("brdrinset", 26, ipropParaBorderType, P),
    Force("brdroutset", 27, ipropParaBorderType, P),
    Force("brdrl", 0, ipropParaBorderSide, P),
    Force("brdrt", 1, ipropParaBorderSide, P),
    Force("brdrr", 2, ipropParaBorderSide, P),
    Force("brdrb", 3, ipropParaBorderSide, P),
    Prop("brdrw", 1, ipropParaBorderWidth, P),
    Prop("brdrcf", 0, ipropParaBorderColor, P),
    Prop("brsp", 0, ipropParaBorderSpace, P),
    Force("trbrdrl", 0, ipropTRBorderSide, P),
    Force("trbrdrt", 1, ipropTRBorderSide, P),
    Force("trbrdrr", 2, ipropTRBorderSide, P),
    Force("trbrdrb", 3, ipropTRBorderSide, P),
    Force("clbrdrl", 0, ipropCLBorderSide, P),
    Force("clbrdrt", 1, ipropCLBorderSide, P),
    Force("clbrdrr", 2, ipropCLBorderSide, P),
    Force("clbrdrb", 3, ipropCLBorderSide, P),
    // Tab stops.
    Prop("tx", 0, ipropTX, P),
    Force("tqr", 1, ipropTabAlign, P),
    Force("tqc", 2, ipropTabAlign, P),
    Force("tqdec", 3, ipropTabAlign, P),
    Force("tldot", 1, ipropTabLeader, P),
    Force("tlhyph", 3, ipropTabLeader, P),
    Force("tlul", 4, ipropTabLeader, P),
    Force("tlth", 4, ipropTabLeader, P),
    Force("tleq", 5, ipropTabLeader, P),
    Force("tlmdot", 2, ipropTabLeader, P),
    Prop("jclisttab", 0, ipropListTab, P),
    // Section and document.
    Prop("sectd", 0, ipropSectd),
    Prop("cols", 1, ipropCols),
    Force("sbknone", 0, ipropSbk),
    Force("sbkcol", 1, ipropSbk),
    Force("sbkeven", 2, ipropSbk),
    Force("sbkodd", 3, ipropSbk),
    Force("sbkpage", 4, ipropSbk),
    Prop("pgnx", 0, ipropPgnX),
    Prop("pgny", 0, ipropPgnY),
    Prop("headery", 720, ipropHeaderY),
    Prop("footery", 720, ipropFooterY),
    Force("pgndec", 0, ipropPgnFormat),
    Force("pgnucrm", 1, ipropPgnFormat),
    Force("pgnlcrm", 2, ipropPgnFormat),
    Force("pgnucltr", 3, ipropPgnFormat),
    Force("pgnlcltr", 4, ipropPgnFormat),
    Prop("paperw", 12240, ipropXaPage),
    Prop("paperh", 15480, ipropYaPage),
    Prop("margl", 1800, ipropXaLeft),
    Prop("margr", 1800, ipropXaRight),
    Prop("margt", 1440, ipropYaTop),
    Prop("margb", 1440, ipropYaBottom),
    Prop("pgnstart", 1, ipropPgnStart),
    Force("facingp", 1, ipropFacingp),
    Force("landscape", 1, ipropLandscape),
    // Font table, colour table, style sheet, page break.
    Prop("deff", 0, ipropDefF),
    Force("fnil", 0, ipropFontFamily),
    Force("froman", 1, ipropFontFamily),
    Force("fswiss", 2, ipropFontFamily),
    Force("fmodern", 3, ipropFontFamily),
    Force("fscript", 4, ipropFontFamily),
    Force("fdecor", 5, ipropFontFamily),
    Force("ftech", 6, ipropFontFamily),
    Force("fbidi", 7, ipropFontFamily),
    Prop("fcharset", 0, ipropFCharset, C),
    Prop("red", 0, ipropRed),
    Prop("green", 0, ipropGreen),
    Prop("blue", 0, ipropBlue),
    Prop("s", 0, ipropS),
    Prop("cs", 0, ipropCS),
    Prop("ds", 0, ipropDS),
    Prop("sbasedon", 0, ipropSBasedOn),
    Prop("snext", 0, irpropSNext),
    Prop("additive", 0, ipropAdditive),
    Prop("shidden", 0, ipropSHidden),
    Prop("page", 0, ipropPage),
    Prop("sect", 0, ipropSect),
    // Unicode and code page.
    Prop("ansicpg", 0, ipropAnsiCodePage),
    Force("mac", 10000, ipropAnsiCodePage),
    Force("pc", 437, ipropAnsiCodePage),
    Force("pca", 850, ipropAnsiCodePage),
    Prop("u", 0, ipropU),
    Prop("uc", 1, ipropUC),
    // Pictures and objects.
    Prop("picw", 0, ipropPicW),
    Prop("pich", 0, ipropPicH),
    Prop("picscalex", 100, ipropPicScaleX),
    Prop("picscaley", 100, ipropPicScaleY),
    Prop("picwgoal", 0, ipropPicWGoal),
    Prop("pichgoal", 0, ipropPicHGoal),
    Prop("wbmwidthbytes", 0, ipropWBMWidthBytes),
    Prop("wbmbitspixel", 1, ipropWBMBitsPixel),
    Prop("wbmplanes", 1, ipropWBMPlanes),
    Force("emfblip", 0, ipropPictureType),
    Force("pngblip", 1, ipropPictureType),
    Force("jpegblip", 2, ipropPictureType),
    Force("macpict", 3, ipropPictureType),
    Force("pmmetafile", 4, ipropPictureType),
    Force("dibitmap", 6, ipropPictureType),
    Force("wbitmap", 7, ipropPictureType),
    Prop("wmetafile", 1, ipropMetafile),
    Prop("picbmp", 1, ipropPicBmp),
    Force("objemb", 0, ipropObjType),
    Force("objlink", 1, ipropObjType),
    Force("objautlink", 2, ipropObjType),
    Force("objsub", 3, ipropObjType),
    Force("objpub", 4, ipropObjType),
    Force("objicemb", 5, ipropObjType),
    Force("objhtml", 6, ipropObjType),
    Force("objocx", 7, ipropObjType),
    Prop("objw", 0, ipropObjWidth),
    Prop("objh", 0, ipropObjHeight),
    // Tables.
    Force("row", 0, ipropRowEnd),
    Force("nestrow", 1, ipropRowEnd),
    Force("cell", 0, ipropCellEnd),
    Force("nestcell", 1, ipropCellEnd),
    Prop("intbl", 0, ipropInTbl),
    Prop("itap", 1, ipropItap),
    Prop("trowd", 0, ipropTRowD),
    Force("trql", 0, ipropRowAlign),
    Force("trqr", 1, ipropRowAlign),
    Force("trqc", 2, ipropRowAlign),
    Prop("trgaph", 0, ipropTRGapH),
    Prop("trleft", 0, ipropTRLeft),
    Prop("trrh", 0, ipropTRRowHeight),
    Prop("trhdr", 1, ipropTRHeader),
    Prop("trpaddl", 0, ipropTRPaddL),
    Prop("trpaddr", 0, ipropTRPaddR),
    Prop("trpaddt", 0, ipropTRPaddT),
    Prop("trpaddb", 0, ipropTRPaddB),
    Prop("trpaddfl", 0, ipropTRPaddFL),
    Prop("trpaddfr", 0, ipropTRPaddFR),
    Prop("trpaddft", 0, ipropTRPaddFT),
    Prop("trpaddfb", 0, ipropTRPaddFB),
    Prop("trspdl", 0, ipropTRSpdL),
    Prop("trspdr", 0, ipropTRSpdR),
    Prop("trspdt", 0, ipropTRSpdT),
    Prop("trspdb", 0, ipropTRSpdB),
    Prop("trspdfl", 0, ipropTRSpdFL),
    Prop("trspdfr", 0, ipropTRSpdFR),
    Prop("trspdft", 0, ipropTRSpdFT),
    Prop("trspdfb", 0, ipropTRSpdFB),
    Prop("trwWidth", 0, ipropTRwWidth),
    Prop("trftsWidth", 0, ipropTRftsWidth),
    Force("clvmrg", 2, ipropCLVMerge),
    Force("clvmgf", 1, ipropCLVMerge),
    Force("clmrg", 2, ipropCLHMerge),
    Force("clmgf", 1, ipropCLHMerge),
    Prop("clwWidth", 0, ipropCLwWidth),
    Prop("clftsWidth", 0, ipropCLftsWidth),
    Prop("clcbpat", 0, ipropCLColor),
    Prop("clcfpat", 0, ipropCLFColor),
    Prop("clshdng", 0, ipropCLShading),
    Force("clvertalt", 0, ipropCLVertAl),
    Force("clvertalc", 2, ipropCLVertAl),
    Force("clvertalb", 1, ipropCLVertAl),
    Prop("cellx", 0, ipropCellX),
    Prop("absnoovrlp", 0, ipropNoTableEv, P),
    Prop("richdoccbw", 0, ipropRVCellBestWidth),
    Prop("richdoccbh", 0, ipropRVCellBestHeight),
    Prop("richdoctbw", 0, ipropRVTableBestWidth),
    // Paragraph numbering and lists.
    Prop("pnlvl", 1, ipropPNLevel),
    Force("pnlvlblt", 11, ipropPNLevel),
    Force("pnlvlbody", 10, ipropPNLevel),
    Prop("pnhang", 1, ipropPNHanging),
    Force("pndec", 1, ipropPNType),
    Force("pnucltr", 3, ipropPNType),
    Force("pnucrm", 5, ipropPNType),
    Force("pnlcltr", 2, ipropPNType),
    Force("pnlcrm", 4, ipropPNType),
    Prop("pnb", 1, ipropPNBold),
    Prop("pni", 1, ipropPNItalic),
    Prop("pnuldash", 1, ipropPNUnderline),
    Prop("pnuldashd", 1, ipropPNUnderline),
    Prop("pnuldashdd", 1, ipropPNUnderline),
    Prop("pnulhair", 1, ipropPNUnderline),
    Prop("pnulth", 1, ipropPNUnderline),
    Prop("pnulwave", 1, ipropPNUnderline),
    Prop("pnul", 1, ipropPNUnderline),
    Prop("pnuld", 1, ipropPNUnderline),
    Prop("pnuldb", 1, ipropPNUnderline),
    Prop("pnulw", 1, ipropPNUnderline),
    Force("pnulnone", 0, ipropPNUnderline),
    Prop("pnstrike", 1, ipropPNStrike),
    Prop("pncf", 0, ipropPNColor),
    Prop("pnf", 0, ipropPNF),
    Prop("pnfs", 0, ipropPNFontSize),
    Prop("pnindent", 0, ipropPNIndent),
    Prop("pnsp", 0, ipropPNSp),
    Force("pnqc", 2, ipropPNAlign),
    Force("pnql", 0, ipropPNAlign),
    Force("pnqr", 1, ipropPNAlign),
    Prop("pnstart", 1, ipropPNStart),
    Prop("pnseclvl", 1, ipropPNSecLvl),
    Prop("listid", 0, ipropListId),
    Prop("listsimple", 1, ipropListSimple),
    Prop("levelstartat", 1, ipropLevelStartAt),
    Prop("levelnfc", 0, ipropLevelNumberType),
    Prop("leveljc", 0, ipropLevelJustify),
    Prop("levelold", 1, ipropLevelOld),
    Prop("levelindent", 0, ipropLevelIndent),
    Prop("levelspace", 0, ipropLevelSpace),
    Prop("levelfollow", 0, ipropLevelFollow),
    Prop("levellegal", 1, ipropLevelLegal),
    Prop("levelnorestart", 1, ipropLevelNoRestart),
    Prop("listoverridecount", 0, ipropLOCount),
    Prop("listoverridestartat", 1, ipropLOStart),
    Prop("ls", 1, ipropLONumber, P),
    Prop("ilvl", 1, ipropLevel, P),
};

bool WordLess(const TRVRTFsymbol& a, const TRVRTFsymbol& b) {
  // Words made of control bytes or punctuation sort by their byte value among the letters.
  return std::strcmp(a.ControlWord, b.ControlWord) < 0;  // strcmp compares as unsigned bytes
}

}  // namespace

const std::vector<TRVRTFsymbol>& RVRTFKeywordTable() {
  // Process-wide, sorted once; read-only afterwards.
  static const std::vector<TRVRTFsymbol> table = [] {
    std::vector<TRVRTFsymbol> t(std::begin(kKeywords), std::end(kKeywords));
    std::sort(t.begin(), t.end(), WordLess);
    return t;
  }();
  return table;
}

namespace {

// The rows of the keyword table by word: open addressing over a hash of the word, built
// once beside the table, so a look-up costs one hash and usually one comparison. The
// first eight bytes of a word are read as one number, which the hash mixes and the
// comparison compares; only words longer than eight compare the rest.
class TKeywordIndex {
 public:
  explicit TKeywordIndex(const std::vector<TRVRTFsymbol>& Table) {
    // The slot count is the smallest power of two that is at least 16 and at least twice the row
    // count, so at most half the slots are used and every probe reaches an empty slot. Shift
    // starts at 60 (64 minus 4 for 16 slots) and drops by one at each doubling. For 300 rows it
    // goes 16/60, 32/59 … 512/55, 1024/54, and stops because 1024 is at least 600.
    size_t size = 16;
    Shift = 60;
    while (size < Table.size() * 2) {
      size *= 2;
      Shift--;
    }
    Mask = size - 1;
    slots_.assign(size, TSlot());
    // The vector is sized once before any word is stored and is never resized later. Each slot's
    // Word pointer is taken only after its string's last change, so the pointers stay valid.
    PaddedWords.resize(Table.size());
    for (size_t i = 0; i < Table.size(); ++i) {
      const size_t length = std::strlen(Table[i].ControlWord);
      MaxLength = std::max(MaxLength, length);
      std::string& padded = PaddedWords[i];
      padded.assign(Table[i].ControlWord, length);
      // The zero bytes let Eight read eight bytes from any word and make every byte past the word
      // zero. The head of "b" is therefore 'b' followed by seven zero bytes.
      padded.append(kKeywordPadding, '\0');
      const uint64_t head = Eight(padded.data());
      size_t at = Hash(head, length);
      while (slots_[at].Row >= 0) at = (at + 1) & Mask;
      slots_[at] = {padded.data(), head, static_cast<uint32_t>(length), static_cast<int>(i)};
    }
  }
  // Word's bytes must be followed by kKeywordPadding zero bytes.
  int FindPadded(const char* Word, size_t Length) const {
    // No known word is longer than MaxLength, so a longer word fails without hashing.
    if (Length > MaxLength) return -1;
    const uint64_t head = Eight(Word);
    // The probe follows the same chain the constructor used. It stops at the first empty slot,
    // which always exists because at least half the slots are empty.
    for (size_t at = Hash(head, Length);; at = (at + 1) & Mask) {
      const TSlot& slot = slots_[at];
      if (slot.Row < 0) return -1;
      // The cheap head and length checks come first. A word of exactly eight bytes, such as
      // "trpaddfl", needs no further comparison because SameAfterHead's loop does not run.
      if (slot.Head == head && slot.Length == Length && SameAfterHead(slot.Word, Word, Length))
        return slot.Row;
    }
  }
  int Find(std::string_view Word) const {
    if (Word.size() > MaxLength) return -1;
    // The copy supplies the zero padding that FindPadded needs, at the cost of one allocation per
    // look-up.
    std::string padded(Word);
    padded.append(kKeywordPadding, '\0');
    return FindPadded(padded.data(), Word.size());
  }

 private:
  // A row with its word, so that a look-up reads one slot.
  struct TSlot {
    // Points into PaddedWords, which the index owns.
    const char* Word = nullptr;  // padded like a scanned word
    uint64_t Head = 0;           // Eight() of Word
    uint32_t Length = 0;
    // Negative for an empty slot; the constructor fills only slots where Row is below zero.
    int Row = -1;
  };
  // Eight bytes from p as one number (a word's first eight: its head).
  static uint64_t Eight(const char* p) {
    uint64_t v;
    // memcpy reads unaligned bytes. The value depends on the host's byte order, but table words
    // and scanned words go through the same function, so they match.
    std::memcpy(&v, p, 8);
    return v;
  }
  // Two padded words of Length bytes with the same head: the rest compared eight bytes
  // at a time, which the zero bytes after each word make exact.
  static bool SameAfterHead(const char* a, const char* b, size_t Length) {
    // The head already covers bytes 0 to 7. For a 19-byte word such as "listoverridestartat",
    // blocks 8 to 15 and 16 to 23 are compared, and bytes 19 to 23 are zero in both words. The
    // reads reach the next multiple of eight past Length, so the padding has to cover that.
    for (size_t i = 8; i < Length; i += 8)
      if (Eight(a + i) != Eight(b + i)) return false;
    return true;
  }
  // The slot a word's probe starts at: the top bits of the product, the best mixed.
  size_t Hash(uint64_t head, size_t length) const {
    // The length goes into the top bits, so words with the same first eight bytes start in
    // different places: "brdrdash" (8 bytes) and "brdrdashd" (9 bytes) have the same head.
    // Multiplying by this odd constant (Fibonacci hashing) spreads the bits upward.
    const uint64_t h = (head ^ (uint64_t{length} << 59)) * 0x9E3779B97F4A7C15ull;
    // With Shift equal to 64 minus log2 of the slot count, the top bits always form a slot index
    // below the slot count; Shift 54 leaves 10 bits, from 0 to 1023.
    return static_cast<size_t>(h >> Shift);
  }
  // One padded copy per table row; the slots point into these strings.
  std::vector<std::string> PaddedWords;  // by row
  std::vector<TSlot> slots_;
  // A power of two minus one, so that the probe wraps to slot 0.
  size_t Mask = 0;     // slots_.size() - 1
  unsigned Shift = 0;  // 64 - log2(slots_.size())
  size_t MaxLength = 0;
};

// Process-wide like the table, built before main so that a look-up checks no guard;
// read-only afterwards.
const TKeywordIndex kKeywordIndex(RVRTFKeywordTable());

const TKeywordIndex& KeywordIndex() {
  // The index is a namespace-level constant built during static initialization, so a look-up goes
  // through no initialization guard.
  return kKeywordIndex;
}

}  // namespace

TRVRTFErrorCode TRVRTFReader::ApplyCharPropChange(TRTFIPROP PropId, int32_t Value) {
  // Text before a character-formatting change is delivered with the old formatting.
  TRVRTFErrorCode r = OutputChar(0, false, true);
  // When delivering the pending text fails, the property is not applied and the error is returned.
  if (r != rtf_ec_OK) return r;
  return ApplyPropChange(PropId, Value);
}

int FindKeyword(std::string_view Word) {
  // For callers whose word has no padding; Find makes a padded copy.
  return KeywordIndex().Find(Word);
}

int FindPaddedKeyword(const char* Word, size_t Length) {
  // The caller must provide kKeywordPadding zero bytes after the word's Length bytes.
  return KeywordIndex().FindPadded(Word, Length);
}

TRVRTFErrorCode TRVRTFReader::TranslateKeyword(std::string_view Word, int32_t Param,
                                               bool HasParam) {
  // Word is padded.
  return TranslateKeywordRow(KeywordIndex().FindPadded(Word.data(), Word.size()), Param, HasParam);
}

TRVRTFErrorCode TRVRTFReader::TranslateKeywordRow(int index, int32_t Param, bool HasParam) {
  // A negative index means the word is not in the table.
  if (index < 0) {
    // Unknown words are ignored; after \* they make the whole group skipped.
    if (SkipIfUnknown) RTFState.Destination = rdsSkip;
    // The flag is cleared after every word, known or not, so it affects only the first word that
    // follows it. A known word there clears it and the group is read normally.
    SkipIfUnknown = false;
    return rtf_ec_OK;
  }
  SkipIfUnknown = false;
  // index is a row of the sorted table that the index was built from.
  const TRVRTFsymbol& sym = KeywordRows[index];
  switch (sym.WordKind) {
    case rtf_kwd_Char:
      if (SkipCount > 0) {  // a \u fallback
        SkipCount--;
        return rtf_ec_OK;
      }
      return ParseChar(static_cast<uint8_t>(sym.Target));
    case rtf_kwd_WideChar:
      if (SkipCount > 0) {
        SkipCount--;
        return rtf_ec_OK;
      }
      // The Unicode character is output only in normal text when a Unicode handler exists;
      // otherwise ParseChar gets the byte, so \ldblquote gives 0x93.
      if (RTFState.Destination == rdsNorm && OnNewUnicodeText)
        return OutputWideChar(static_cast<char16_t>(sym.DefaultParam & 0xFFFF));
      return ParseChar(static_cast<uint8_t>(sym.Target));
    case rtf_kwd_Dest:
      // A destination word's number is not passed on; ChangeDest always receives 0 from here.
      return ChangeDest(static_cast<TRTFIDEST>(sym.Target), 0);
    case rtf_kwd_Prop: {
      // \fs alone gives 24 and \fs20 gives 20, which ApplyPropChange_Char halves and rounds to 12
      // and 10 points. \sub7 still gives 1 because it is a Force row.
      int32_t value = (sym.ForceDefault || !HasParam) ? sym.DefaultParam : Param;
      // Character words in normal text, including words marked as both kinds, go through
      // ApplyCharPropChange so that pending text is delivered first. All other words, and every
      // word outside normal text, go straight to ApplyPropChange.
      if (RTFState.Destination == rdsNorm &&
          (sym.Affects == rtf_af_CharProp || sym.Affects == rtf_af_BothProp))
        return ApplyCharPropChange(static_cast<TRTFIPROP>(sym.Target), value);
      return ApplyPropChange(static_cast<TRTFIPROP>(sym.Target), value);
    }
    case rtf_kwd_Spec:
      return ParseSpecialKeyword(static_cast<TRTFIPFN>(sym.Target));
  }
  // Reached only for a WordKind value that the switch does not name.
  return rtf_ec_BadTable;
}
