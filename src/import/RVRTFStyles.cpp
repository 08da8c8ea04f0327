// Text and paragraph style resolution: the reader's current character and paragraph
// properties are matched against the style sheet, and a style is appended when none
// agrees (rvrsAddIfNeeded).
#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/RVRTFProps.h"
#include "model/RVError.h"
#include "platform/Platform.h"

namespace {

// Paragraph alignments are taken over by value.
static_assert(int{rvaLeft} == rtf_al_Left && int{rvaRight} == rtf_al_Right &&
                  int{rvaCenter} == rtf_al_Center && int{rvaJustify} == rtf_al_Justify,
              "the document's paragraph alignments are the reader's");

int Round(double V) {
  return static_cast<int>(RoundHalfEven(V));
}

// VShift sign class: 0 for zero, 1 for a lowered, 2 for a raised style; the same
// numbering as TRVRTFSScriptType.
int VShiftClass(int VShift) {
  return VShift == 0 ? 0 : (VShift < 0 ? 1 : 2);
}

TRVTabAlign MapTabAlign(TRVRTFTabAlign A) {
  switch (A) {
    case rtf_tab_Right:
    case rtf_tab_Decimal:
      return rvtaRight;
    case rtf_tab_Center:
      return rvtaCenter;
    default:
      return rvtaLeft;
  }
}

std::string MapTabLeader(TRVRTFTabLeader L) {
  switch (L) {
    case rtf_tl_Dot:
      return ".";
    case rtf_tl_MiddleDot:
      return "\xB7";  // middle dot of the system code page
    case rtf_tl_Hyphen:
      return "-";
    case rtf_tl_Underline:
      return "_";
    case rtf_tl_EqualSign:
      return "=";
    default:
      return "";
  }
}

// Width a border of this description takes on one side.
int TotalBorderWidth(TRVBorderStyle Style, int W, int I) {
  switch (Style) {
    case rvbSingle:
      return W;
    case rvbDouble:
      return 2 * W + I;
    case rvbTriple:
      return 3 * W + 2 * I;
    case rvbThickInside:
    case rvbThickOutside:
      return 3 * W + I;
    default:
      return 0;
  }
}

TRVRTFBorderType SideType(const TRVRTFParaBorder* Border, TRVRTFSide Side) {
  const TRVRTFBorderSide* S = Border ? Border->FindSide(Side) : nullptr;
  return S ? S->LineType : rtf_brdr_None;
}

// The part of a text style that the search compares for equality: font name (in any
// case), size, colours, font styles, scale, spacing, the sign class of the vertical
// shift and the Unicode flag. Character set and link flag are checked per candidate.
struct TTextKey {
  const std::string& Name;
  int Size;
  TColor Color, BackColor;
  uint64_t StyleBits;
  int CharScale, CharSpacing, VShiftClass;
  bool Unicode;
};

// A tab stop as the paragraph search compares it.
struct TParaTabKey {
  int Position;
  TRVTabAlign Align;
  std::string Leader;
  bool operator==(const TParaTabKey&) const = default;
};

// The paragraph values the search compares for equality, the line spacing aside. Tabs
// count when the style sheet keeps tab characters. A paragraph without a border matches
// any style without one; with a border, style, width, colour, visible sides and offsets
// count, and the internal width unless the border is a single line (values that do not
// count stay 0).
struct TParaKey {
  TRVAlignment Alignment = rvaLeft;
  int Left = 0, Right = 0, First = 0, Before = 0, After = 0;
  TColor Background = 0;
  bool KeepLinesTogether = false, KeepWithNext = false;
  std::vector<TParaTabKey> Tabs;
  bool HasBorder = false;
  TRVBorderStyle BorderStyle = rvbNone;
  int BorderWidth = 0, InternalWidth = 0;
  TColor BorderColor = 0;
  bool Visible[4] = {false, false, false, false};
  int Offsets[4] = {0, 0, 0, 0};  // left, top, right, bottom
  bool operator==(const TParaKey&) const = default;

  void SetValues(TRVAlignment Align, int LeftIndent, int RightIndent, int FirstIndent,
                 int SpaceBefore, int SpaceAfter, TColor Back, bool KeepLines, bool KeepNext) {
    Alignment = Align;
    Left = LeftIndent;
    Right = RightIndent;
    First = FirstIndent;
    Before = SpaceBefore;
    After = SpaceAfter;
    Background = Back;
    KeepLinesTogether = KeepLines;
    KeepWithNext = KeepNext;
  }
  void SetBorder(bool Has, TRVBorderStyle Style, int Width, int Internal, TColor Color,
                 const bool (&Sides)[4], const TRVRect& Gaps) {
    HasBorder = Has;
    if (!Has) return;
    BorderStyle = Style;
    BorderWidth = Width;
    InternalWidth = Style == rvbSingle ? 0 : Internal;
    BorderColor = Color;
    std::copy(std::begin(Sides), std::end(Sides), std::begin(Visible));
    Offsets[0] = Gaps.Left;
    Offsets[1] = Gaps.Top;
    Offsets[2] = Gaps.Right;
    Offsets[3] = Gaps.Bottom;
  }
};

// One step of the hashes of the remembered answers: every bit of X reaches the high bits
// and, through the shift, the low ones.
uint64_t MixHash(uint64_t X) {
  X *= 0xBF58476D1CE4E5B9ull;
  return X ^ (X >> 31);
}

// The hash a text style is filed under: equal keys hash alike, the name in any case.
uint64_t TextKeyHash(const TTextKey& K) {
  uint64_t Hash = MixHash(K.Name.size());
  for (char C : K.Name) Hash = MixHash(Hash ^ static_cast<unsigned char>(RV_AnsiLowerChar(C)));
  for (uint64_t V :
       {static_cast<uint64_t>(K.Size), static_cast<uint64_t>(K.Color),
        static_cast<uint64_t>(K.BackColor), K.StyleBits, static_cast<uint64_t>(K.CharScale),
        static_cast<uint64_t>(K.CharSpacing), static_cast<uint64_t>(K.VShiftClass) * 2 + K.Unicode})
    Hash = MixHash(Hash ^ V);
  return Hash;
}

// The hash a paragraph key is filed under (tab leaders are only compared).
uint64_t ParaKeyHash(const TParaKey& K) {
  uint64_t Hash = MixHash(K.Alignment);
  for (uint64_t V :
       {static_cast<uint64_t>(K.Left), static_cast<uint64_t>(K.Right),
        static_cast<uint64_t>(K.First), static_cast<uint64_t>(K.Before),
        static_cast<uint64_t>(K.After), static_cast<uint64_t>(K.Background),
        static_cast<uint64_t>(K.KeepLinesTogether * 4 + K.KeepWithNext * 2 + K.HasBorder),
        static_cast<uint64_t>(K.Tabs.size())})
    Hash = MixHash(Hash ^ V);
  for (const TParaTabKey& T : K.Tabs)
    Hash = MixHash(Hash ^ static_cast<uint64_t>(T.Position) ^ static_cast<uint64_t>(T.Align) << 32);
  if (K.HasBorder)
    for (uint64_t V : {static_cast<uint64_t>(K.BorderStyle), static_cast<uint64_t>(K.BorderWidth),
                       static_cast<uint64_t>(K.InternalWidth), static_cast<uint64_t>(K.BorderColor),
                       static_cast<uint64_t>(K.Offsets[0]), static_cast<uint64_t>(K.Offsets[1]),
                       static_cast<uint64_t>(K.Offsets[2]), static_cast<uint64_t>(K.Offsets[3])})
      Hash = MixHash(Hash ^ V);
  return Hash;
}

bool SameTextKey(const TTextKey& A, const TTextKey& B) {
  return A.Size == B.Size && A.Color == B.Color && A.BackColor == B.BackColor &&
         A.StyleBits == B.StyleBits && A.CharScale == B.CharScale &&
         A.CharSpacing == B.CharSpacing && A.VShiftClass == B.VShiftClass &&
         A.Unicode == B.Unicode && RV_AnsiSameText(A.Name, B.Name);
}

// The entry of a table of 2^Bits answers for a hash of the values compared: the top
// bits of a multiplicative mix, which depend on every bit of the hash.
size_t HitSlot(uint64_t Hash, unsigned Bits) {
  return static_cast<size_t>((Hash * 0x9E3779B97F4A7C15ull) >> (64 - Bits));
}

}  // namespace

// Where the style searches look: every style of the sheet filed once under the values
// that must be equal, in ascending index order, so that a search reads only styles that
// can match and a load stays linear however many distinct formats it has. Styles are
// only appended during a load and never change, so a style is filed when a search first
// sees it.
struct TRVRTFReaderProperties::TStyleIndex {
  // Text styles by the hash of their key (styles with extended flags never match): the
  // first and last of each hash, and after each style the next one of its hash, so that
  // the styles of a hash are read in ascending index order.
  struct TTextChain {
    int First = -1, Last = -1;
  };
  int TextFiled = 0;
  std::unordered_map<uint64_t, TTextChain> Text;
  std::vector<int> TextNext;
  // Answers found, with what they were found for, in a table indexed by a hash of the
  // character properties: most runs repeat a format met before. An answer stays right
  // while styles are only appended, since a later style can match only after it.
  struct TTextHit {
    bool Used = false;
    bool Unicode = false, Jump = false, UseHypertextStyles = false;
    TRVRTFSScriptType ScriptPosition = rtf_ss_Normal;
    uint8_t Charset = 0;
    int32_t FontTableIndex = 0, PointSize = 0, LetterSpacingTw = 0, HorizontalScale = 0;
    TColor TextColor = 0, BackgroundColor = 0;
    uint64_t StyleBits = 0;
    uint32_t CodePage = 0;
    std::string FaceName, FontNameOverride;
    int StyleNo = -1;
  };
  static constexpr unsigned kTextHitBits = 10;
  static constexpr size_t kTextHits = size_t{1} << kTextHitBits;
  TTextHit TextHits[kTextHits];
  // The two entries for these character properties: a new answer goes first, and the
  // one it displaces moves second.
  TTextHit* TextHitsFor(const TRVRTFCharProperties& CP, bool Unicode, bool Jump) {
    uint64_t Hash = MixHash(static_cast<uint64_t>(CP.FontTableIndex));
    for (uint64_t V :
         {static_cast<uint64_t>(CP.PointSize), static_cast<uint64_t>(CP.TextColor),
          static_cast<uint64_t>(CP.BackgroundColor), CP.FontStyles.Bits(),
          static_cast<uint64_t>(CP.HorizontalScale), static_cast<uint64_t>(CP.LetterSpacingTw),
          static_cast<uint64_t>(CP.ScriptPosition) * 4 + Unicode * 2 + Jump})
      Hash = MixHash(Hash ^ V);
    return &TextHits[HitSlot(Hash, kTextHitBits) & ~size_t{1}];
  }
  static TTextHit& FreeTextHit(TTextHit* Pair) {
    if (Pair[0].Used) std::swap(Pair[0], Pair[1]);
    return Pair[0];
  }
  // Files StyleNo as the answer for the current character properties.
  static void Remember(TTextHit& H, const TRVRTFReader& Reader, bool Unicode, bool Jump,
                       bool UseHypertextStyles, int StyleNo) {
    const TRVRTFCharProperties& CP = Reader.RTFState.CharProperties;
    const TRVRTFFont& Font = *Reader.FontList.Get(CP.FontTableIndex);
    H.Used = true;
    H.Unicode = Unicode;
    H.Jump = Jump;
    H.UseHypertextStyles = UseHypertextStyles;
    H.ScriptPosition = CP.ScriptPosition;
    H.Charset = Font.CharsetCode;
    H.FontTableIndex = CP.FontTableIndex;
    H.PointSize = CP.PointSize;
    H.LetterSpacingTw = CP.LetterSpacingTw;
    H.HorizontalScale = CP.HorizontalScale;
    H.TextColor = CP.TextColor;
    H.BackgroundColor = CP.BackgroundColor;
    H.StyleBits = CP.FontStyles.Bits();
    H.CodePage = Reader.CodePage;
    H.FaceName = Font.FaceName;
    H.FontNameOverride = CP.FontNameOverride;
    H.StyleNo = StyleNo;
  }
  // Without a font table: the Unicode copy of style 0 that takes the wide text its code
  // page cannot hold; -1 until needed.
  int Style0Unicode = -1;
  // Paragraph styles: per key, the first style of each kind of line spacing, with the
  // key they were filed for. Keys of one hash are chained.
  struct TParaCandidates {
    TParaKey Key;
    int First = -1;                                 // any line spacing
    int FirstPercentBelow100 = -1;                  // rvlsPercent below 100
    int FirstSpaceBetweenUpTo1 = -1;                // rvlsSpaceBetween of at most 1
    std::unordered_map<int64_t, int> FirstPercent;  // rvlsPercent by value
    int Next = -1;                                  // the next key of the same hash
  };
  int ParaFiled = 0;
  std::vector<TParaCandidates> ParaKeys;
  std::unordered_map<uint64_t, int> Para;  // hash: its first key in ParaKeys
  // The candidates filed for Key; nullptr when none are, unless Add (then new ones).
  TParaCandidates* ParaCandidates(const TParaKey& Key, bool Add) {
    const uint64_t Hash = ParaKeyHash(Key);
    auto It = Para.find(Hash);
    int Last = -1;
    if (It != Para.end())
      for (int k = It->second; k >= 0; k = ParaKeys[static_cast<size_t>(k)].Next) {
        if (ParaKeys[static_cast<size_t>(k)].Key == Key) return &ParaKeys[static_cast<size_t>(k)];
        Last = k;
      }
    if (!Add) return nullptr;
    const int New = static_cast<int>(ParaKeys.size());
    ParaKeys.emplace_back().Key = Key;
    if (Last >= 0)
      ParaKeys[static_cast<size_t>(Last)].Next = New;
    else
      Para.emplace(Hash, New);
    return &ParaKeys.back();
  }
  // Answers found, with the paragraph values they were found for, by a hash of them
  // (as TextHits).
  struct TParaHit {
    bool Used = false;
    bool CompareTabs = false;
    TRVAlignment Alignment = rvaLeft;
    int32_t LeftIndentTw = 0, RightIndentTw = 0, FirstIndentTw = 0;
    int32_t SpaceBeforeTw = 0, SpaceAfterTw = 0, LineSpacingValue = 0;
    uint8_t LineSpacingIsMultiple = 0;
    TColor BackgroundColor = 0;
    bool KeepLinesTogether = false, KeepWithNext = false;
    bool Visible[4] = {false, false, false, false};
    TRVRTFReaderProperties::TParaBorderDesc Border;
    std::vector<TRVRTFTab> Tabs;  // compared when CompareTabs
    int ParaNo = -1;
  };
  static constexpr unsigned kParaHitBits = 8;
  static constexpr size_t kParaHits = size_t{1} << kParaHitBits;
  TParaHit ParaHits[kParaHits];
};

void TRVRTFReaderProperties::ResetStyleSearches() {
  StyleIndex = std::make_shared<TStyleIndex>();
}

// ---- Text styles -------------------------------------------------------------------------------

int TRVRTFReaderProperties::GetEmptyStyleNo() const {
  return TextStyleMode == rvrsUseSpecified ? FTextStyleNo : 0;
}

int TRVRTFReaderProperties::ReturnStyleNo(bool Unicode) {
  switch (TextStyleMode) {
    case rvrsUseSpecified:
      return FTextStyleNo;
    case rvrsUseClosest: {
      // The closest-match search is not built; an equal style, else style 0.
      const int N = FindStyleNo(Unicode, IsHypertext_());
      return N >= 0 ? N : 0;
    }
    case rvrsAddIfNeeded:
    default: {
      const bool Jump = IsHypertext_();
      const int N = FindStyleNo(Unicode, Jump);
      if (N >= 0) return N;
      const int Added = AddStyle(Unicode, Jump);
      // The added style is the first that the same properties find: it is their answer
      // from now on (an all-caps style is never searched for).
      if (Reader->FontList.Count() > 0 &&
          !Reader->RTFState.CharProperties.FontStylesEx.Has(rtf_fs_AllCaps))
        TStyleIndex::Remember(TStyleIndex::FreeTextHit(StyleIndex->TextHitsFor(
                                  Reader->RTFState.CharProperties, Unicode, Jump)),
                              *Reader, Unicode, Jump, UseHypertextStyles, Added);
      return Added;
    }
  }
}

namespace {

// What the text style search compares, derived once per call from the reader state.
struct TCharKey {
  std::string Name;  // lower case
  uint8_t Charset;
  int Size;
  int Spacing;
};

const TRVRTFFont& CurrentFont(const TRVRTFReader& Reader) {
  const int Index = Reader.RTFState.CharProperties.FontTableIndex;
  // A second, shorter font table can leave the index outside: the load fails.
  if (Index < 0 || Index >= Reader.FontList.Count()) throw ERichDocError("Font index out of range");
  return *Reader.FontList.Get(Index);
}

bool IsSymbolOverride(const std::string& Name) {
  return Name == "Symbol" || Name == "Wingdings";
}

}  // namespace

int TRVRTFReaderProperties::CharsetCodePage(int Charset) const {
  return PlatformResolveCodePage(Charset == DEFAULT_CHARSET ? static_cast<int>(Reader->CodePage)
                                                            : RVU_Charset2CodePage(Charset));
}

int TRVRTFReaderProperties::FindStyleNo(bool Unicode, bool Jump) {
  if (!StyleIndex) ResetStyleSearches();
  // Without a font table every run goes into text style 0, except wide text that the
  // code page cannot hold: that goes into a Unicode copy of style 0, so it keeps its
  // characters.
  if (Reader->FontList.Count() == 0) {
    TFontInfos& Styles = CurStyle->TextStyles;
    if (!Unicode || Styles.Count() == 0) return 0;
    if (StyleIndex->Style0Unicode < 0 || StyleIndex->Style0Unicode >= Styles.Count()) {
      TFontInfo& S = Styles.Add();
      S.Assign(Styles.Items(0));
      S.Standard = false;
      S.Unicode = true;
      StyleIndex->Style0Unicode = Styles.Count() - 1;
    }
    return StyleIndex->Style0Unicode;
  }
  const TRVRTFCharProperties& CP = Reader->RTFState.CharProperties;
  const TRVRTFFont& Font = CurrentFont(*Reader);
  // An all-caps run never matches: rule "StyleEx is empty" excludes every style that
  // could carry the flag.
  if (CP.FontStylesEx.Has(rtf_fs_AllCaps)) return -1;

  TStyleIndex& Index = *StyleIndex;
  auto SameQuery = [&](const TStyleIndex::TTextHit& H) {
    return H.Used && H.FontTableIndex == CP.FontTableIndex && H.PointSize == CP.PointSize &&
           H.TextColor == CP.TextColor && H.BackgroundColor == CP.BackgroundColor &&
           H.StyleBits == CP.FontStyles.Bits() && H.HorizontalScale == CP.HorizontalScale &&
           H.LetterSpacingTw == CP.LetterSpacingTw && H.ScriptPosition == CP.ScriptPosition &&
           H.Unicode == Unicode && H.Jump == Jump && H.UseHypertextStyles == UseHypertextStyles &&
           H.Charset == Font.CharsetCode && H.CodePage == Reader->CodePage &&
           H.FaceName == Font.FaceName && H.FontNameOverride == CP.FontNameOverride;
  };
  TStyleIndex::TTextHit* const Hits = Index.TextHitsFor(CP, Unicode, Jump);
  if (SameQuery(Hits[0])) return Hits[0].StyleNo;
  if (SameQuery(Hits[1])) return Hits[1].StyleNo;

  const std::string& Name = CP.FontNameOverride.empty() ? Font.FaceName : CP.FontNameOverride;
  const uint8_t Charset = IsSymbolOverride(CP.FontNameOverride) ? SYMBOL_CHARSET : Font.CharsetCode;
  const int Size = CP.ScriptPosition == rtf_ss_Normal ? CP.PointSize : Round(CP.PointSize / 2.0);
  const int Spacing = Round(CP.LetterSpacingTw * TwipsToPixels);
  auto KeyOf = [](const TFontInfo& S) {
    return TTextKey{S.FontName,     S.Size,      S.Color,       S.BackColor,
                    S.Style.Bits(), S.CharScale, S.CharSpacing, VShiftClass(S.VShift),
                    S.Unicode};
  };

  const TFontInfos& Styles = CurStyle->TextStyles;
  Index.TextNext.resize(static_cast<size_t>(Styles.Count()), -1);
  for (; Index.TextFiled < Styles.Count(); Index.TextFiled++) {
    const TFontInfo& S = Styles.Items(Index.TextFiled);
    if (!S.StyleEx.Empty()) continue;
    TStyleIndex::TTextChain& C = Index.Text[TextKeyHash(KeyOf(S))];
    if (C.Last >= 0)
      Index.TextNext[static_cast<size_t>(C.Last)] = Index.TextFiled;
    else
      C.First = Index.TextFiled;
    C.Last = Index.TextFiled;
  }
  const TTextKey Query{Name,
                       Size,
                       CP.TextColor,
                       CP.BackgroundColor,
                       CP.FontStyles.Bits(),
                       CP.HorizontalScale,
                       Spacing,
                       static_cast<int>(CP.ScriptPosition),
                       Unicode};
  auto It = Index.Text.find(TextKeyHash(Query));
  if (It == Index.Text.end()) return -1;
  for (int i = It->second.First; i >= 0; i = Index.TextNext[static_cast<size_t>(i)]) {
    const TFontInfo& S = Styles.Items(i);
    if (!SameTextKey(KeyOf(S), Query)) continue;
    // The default character set matches another one, from either side, when both read
    // their bytes in the same code page.
    if (S.Charset != Charset && ((S.Charset != DEFAULT_CHARSET && Charset != DEFAULT_CHARSET) ||
                                 CharsetCodePage(S.Charset) != CharsetCodePage(Charset)))
      continue;
    if (Jump ? !S.Jump : (!UseHypertextStyles && S.Jump)) continue;
    TStyleIndex::Remember(TStyleIndex::FreeTextHit(Hits), *Reader, Unicode, Jump,
                          UseHypertextStyles, i);
    return i;
  }
  return -1;
}

int TRVRTFReaderProperties::AddStyle(bool Unicode, bool Jump) {
  const TRVRTFCharProperties& CP = Reader->RTFState.CharProperties;
  const TRVRTFFont& Font = CurrentFont(*Reader);
  TFontInfo& S = CurStyle->TextStyles.Add();
  S.Standard = false;
  S.Jump = Jump;
  S.Unicode = Unicode;
  S.Style = CP.FontStyles;
  S.Size = CP.ScriptPosition == rtf_ss_Normal ? CP.PointSize : Round(CP.PointSize / 2.0);
  S.Color = CP.TextColor;
  S.BackColor = CP.BackgroundColor;
  S.FontName = CP.FontNameOverride.empty() ? Font.FaceName : CP.FontNameOverride;
  S.Charset = IsSymbolOverride(CP.FontNameOverride) ? SYMBOL_CHARSET : Font.CharsetCode;
  S.CharScale = CP.HorizontalScale;
  S.CharSpacing = Round(CP.LetterSpacingTw * TwipsToPixels);
  switch (CP.ScriptPosition) {
    case rtf_ss_Subscript:
      S.VShift = -25;
      break;
    case rtf_ss_Superscript:
      S.VShift = 45;
      break;
    default:
      S.VShift = 0;
      break;
  }
  if (CP.FontStylesEx.Has(rtf_fs_AllCaps)) S.StyleEx.Include(rvfsAllCaps);
  return CurStyle->TextStyles.Count() - 1;
}

// ---- Paragraph styles ---------------------------------------------------------------------------

int TRVRTFReaderProperties::ReturnParaNo_() {
  switch (ParaStyleMode) {
    case rvrsUseSpecified:
      return FParaStyleNo;
    case rvrsUseClosest: {
      // The closest-match search is not built; an equal style, else style 0.
      TParaBorderDesc Border;
      CurrentBorder(Border);
      const int N = FindParaNo(Border);
      return N >= 0 ? N : 0;
    }
    case rvrsAddIfNeeded:
    default: {
      TParaBorderDesc Border;
      CurrentBorder(Border);
      const int N = FindParaNo(Border);
      return N >= 0 ? N : AddPara(Border);
    }
  }
}

void TRVRTFReaderProperties::CurrentBorder(TParaBorderDesc& Border) {
  Border = TParaBorderDesc();
  const TRVRTFParaProperties& PP = Reader->RTFState.ParaProperties;
  if (!PP.HasBorder()) return;
  const TRVRTFParaBorder* B = PP.FindBorder();

  auto Gap = [&](TRVRTFSide Side) {
    const TRVRTFBorderSide* S = B->FindSide(Side);
    return S ? Round(S->GapTw * TwipsToPixels) : 0;
  };
  Border.HasOffsets = true;
  Border.Offsets.Left = Gap(rtf_side_Left);
  Border.Offsets.Top = Gap(rtf_side_Top);
  Border.Offsets.Right = Gap(rtf_side_Right);
  Border.Offsets.Bottom = Gap(rtf_side_Bottom);

  TRVRTFSide Main = rtf_side_Right;
  if (SideType(B, rtf_side_Top) != rtf_brdr_None)
    Main = rtf_side_Top;
  else if (SideType(B, rtf_side_Left) != rtf_brdr_None)
    Main = rtf_side_Left;
  else if (SideType(B, rtf_side_Bottom) != rtf_brdr_None)
    Main = rtf_side_Bottom;
  const TRVRTFBorderSide* S = B->FindSide(Main);
  // HasBorder guarantees that some side exists with a line.
  Border.Color = S ? S->SideColor : clNone;
  const double W = (S ? S->LineWidthTw : 0) * TwipsToPixels;
  const bool FarSide = Main == rtf_side_Right || Main == rtf_side_Bottom;
  const TRVBorderStyle A = FarSide ? rvbThickInside : rvbThickOutside;
  const TRVBorderStyle Bs = FarSide ? rvbThickOutside : rvbThickInside;

  int Wd = 0, I = 0;
  TRVBorderStyle Style = rvbSingle;
  switch (S ? S->LineType : rtf_brdr_None) {
    case rtf_brdr_None:
      Style = rvbNone;
      break;
    case rtf_brdr_DoubleThickness:
      Wd = Round(2 * W);
      break;
    case rtf_brdr_Hairline:
      Wd = 1;
      break;
    case rtf_brdr_Double:
    case rtf_brdr_DoubleWavy:
      Style = rvbDouble;
      Wd = Round(W);
      I = 2 * Wd - 1;
      break;
    case rtf_brdr_Triple:
      Style = rvbTriple;
      Wd = Round(W);
      I = 2 * Wd - 1;
      break;
    case rtf_brdr_ThickThinSmall:
      Style = A;
      Wd = Round(W / 2);
      I = Wd + (Wd + 1) / 2;
      break;
    case rtf_brdr_ThickThinMed:
      Style = A;
      Wd = Round(W / 2);
      I = 2 * Wd + (Wd + 1) / 2;
      break;
    case rtf_brdr_ThickThinLarge:
      Style = A;
      Wd = 1;
      I = Round(W) + 1;
      break;
    case rtf_brdr_ThinThickSmall:
      Style = Bs;
      Wd = Round(3 * W / 8) + 1;
      I = Wd + (Wd + 1) / 2;
      break;
    case rtf_brdr_ThinThickMed:
      Style = Bs;
      Wd = Round(W / 2);
      I = 2 * Wd + (Wd + 1) / 2;
      break;
    case rtf_brdr_ThinThickLarge:
      Style = Bs;
      Wd = 1;
      I = Round(W) + 1;
      break;
    case rtf_brdr_ThinThickThinSmall:
      Style = rvbTriple;
      Wd = Round(W / 3);
      I = 2 * Wd - 1;
      break;
    case rtf_brdr_ThinThickThinMed:
      Style = rvbTriple;
      Wd = Round(W / 2);
      I = 3 * Wd - 1;
      break;
    case rtf_brdr_ThinThickThinLarge:
      Style = rvbTriple;
      Wd = 1;
      I = Round(W);
      break;
    default:  // single, shadow, dotted, dashed, wavy, striped, embossed, engraved, inset, outset
      Wd = Round(W);
      break;
  }
  Border.Style = Style;
  Border.Width = Wd;
  Border.InternalWidth = I;
}

namespace {

struct TParaMetrics {
  int Left, Right, First, Before, After;
};

// Indents and spacing in pixels, kept clear of the border.
TParaMetrics ComputeMetrics(const TRVRTFParaProperties& PP, double K,
                            const TRVRTFReaderProperties::TParaBorderDesc& B) {
  TParaMetrics M{Round(PP.LeftIndentTw * K), Round(PP.RightIndentTw * K),
                 Round(PP.FirstIndentTw * K), Round(PP.SpaceBeforeTw * K),
                 Round(PP.SpaceAfterTw * K)};
  if (B.HasOffsets) {
    const int T = TotalBorderWidth(B.Style, B.Width, B.InternalWidth) - 1;
    M.Left = std::max(M.Left, B.Offsets.Left + T);
    M.Before = std::max(M.Before, B.Offsets.Top + T);
    M.Right = std::max(M.Right, B.Offsets.Right + T);
    M.After = std::max(M.After, B.Offsets.Bottom + T);
  }
  return M;
}

}  // namespace

int TRVRTFReaderProperties::FindParaNo(const TParaBorderDesc& Border) {
  const TRVRTFParaProperties& PP = Reader->RTFState.ParaProperties;
  const TRVRTFTabList* Tabs = PP.HasTabs() ? PP.FindTabs() : nullptr;
  const int TabCount = Tabs ? Tabs->Count() : 0;
  const TRVRTFParaBorder* B = PP.FindBorder();
  const TRVAlignment Alignment = static_cast<TRVAlignment>(PP.ParaAlignment);

  const bool CompareTabs = CurStyle->SpacesInTab <= 0;
  const bool Visible[4] = {
      SideType(B, rtf_side_Left) != rtf_brdr_None, SideType(B, rtf_side_Top) != rtf_brdr_None,
      SideType(B, rtf_side_Right) != rtf_brdr_None, SideType(B, rtf_side_Bottom) != rtf_brdr_None};

  const TParaInfos& Styles = CurStyle->ParaStyles;
  if (!StyleIndex) ResetStyleSearches();
  TStyleIndex& Index = *StyleIndex;

  auto SameTabs = [&](const std::vector<TRVRTFTab>& HitTabs) {
    if (!CompareTabs) return true;
    if (static_cast<int>(HitTabs.size()) != TabCount) return false;
    for (int k = 0; k < TabCount; k++) {
      const TRVRTFTab& T = Tabs->Get(k);
      const TRVRTFTab& H = HitTabs[static_cast<size_t>(k)];
      if (T.PositionTw != H.PositionTw || T.TabAlign != H.TabAlign || T.TabLeader != H.TabLeader ||
          T.ListTab != H.ListTab)
        return false;
    }
    return true;
  };
  auto SameQuery = [&](const TStyleIndex::TParaHit& H) {
    const TParaBorderDesc& HB = H.Border;
    return H.Used && H.CompareTabs == CompareTabs && H.Alignment == Alignment &&
           H.LeftIndentTw == PP.LeftIndentTw && H.RightIndentTw == PP.RightIndentTw &&
           H.FirstIndentTw == PP.FirstIndentTw && H.SpaceBeforeTw == PP.SpaceBeforeTw &&
           H.SpaceAfterTw == PP.SpaceAfterTw && H.LineSpacingValue == PP.LineSpacingValue &&
           H.LineSpacingIsMultiple == PP.LineSpacingIsMultiple &&
           H.BackgroundColor == PP.BackgroundColor && H.KeepLinesTogether == PP.KeepLinesTogether &&
           H.KeepWithNext == PP.KeepWithNext &&
           std::equal(std::begin(Visible), std::end(Visible), std::begin(H.Visible)) &&
           HB.Style == Border.Style && HB.Width == Border.Width &&
           HB.InternalWidth == Border.InternalWidth && HB.Color == Border.Color &&
           HB.HasOffsets == Border.HasOffsets && HB.Offsets.Left == Border.Offsets.Left &&
           HB.Offsets.Top == Border.Offsets.Top && HB.Offsets.Right == Border.Offsets.Right &&
           HB.Offsets.Bottom == Border.Offsets.Bottom && SameTabs(H.Tabs);
  };
  uint64_t HitHash = MixHash(static_cast<uint64_t>(Alignment) * 2 + CompareTabs);
  for (uint64_t V :
       {static_cast<uint64_t>(PP.LeftIndentTw), static_cast<uint64_t>(PP.RightIndentTw),
        static_cast<uint64_t>(PP.FirstIndentTw), static_cast<uint64_t>(PP.SpaceBeforeTw),
        static_cast<uint64_t>(PP.SpaceAfterTw), static_cast<uint64_t>(PP.LineSpacingValue),
        static_cast<uint64_t>(PP.BackgroundColor), static_cast<uint64_t>(TabCount),
        static_cast<uint64_t>(Border.Style) * 8 + PP.LineSpacingIsMultiple * 4 +
            PP.KeepLinesTogether * 2 + PP.KeepWithNext})
    HitHash = MixHash(HitHash ^ V);
  TStyleIndex::TParaHit& Hit = Index.ParaHits[HitSlot(HitHash, TStyleIndex::kParaHitBits)];
  // The search through the index, for what the remembered answers do not hold.
  auto Search = [&]() -> int {
    const TParaMetrics M = ComputeMetrics(PP, TwipsToPixels, Border);
    const int64_t L = std::llabs(static_cast<int64_t>(PP.LineSpacingValue)) * 100 / 240;
    for (; Index.ParaFiled < Styles.Count(); Index.ParaFiled++) {
      const int i = Index.ParaFiled;
      const TParaInfo& S = Styles.Items(i);
      TParaKey K;
      K.SetValues(S.Alignment, S.LeftIndent, S.RightIndent, S.FirstIndent, S.SpaceBefore,
                  S.SpaceAfter, S.Background.Color, S.Options.Has(rvpaoKeepLinesTogether),
                  S.Options.Has(rvpaoKeepWithNext));
      if (CompareTabs)
        for (int k = 0; k < S.Tabs.Count(); k++) {
          const TRVTabInfo& St = S.Tabs.GetItem(k);
          K.Tabs.push_back({St.GetPosition(), St.Align, St.Leader});
        }
      const TRVBorder& Sb = S.Border;
      const bool SVisible[4] = {Sb.VisibleBorders.Left, Sb.VisibleBorders.Top,
                                Sb.VisibleBorders.Right, Sb.VisibleBorders.Bottom};
      K.SetBorder(Sb.Style != rvbNone, Sb.Style, Sb.Width, Sb.InternalWidth, Sb.Color, SVisible,
                  Sb.BorderOffsets);
      TStyleIndex::TParaCandidates& C = *Index.ParaCandidates(K, true);
      if (C.First < 0) C.First = i;
      if (S.LineSpacingType == rvlsSpaceBetween) {
        if (S.LineSpacing <= 1 && C.FirstSpaceBetweenUpTo1 < 0) C.FirstSpaceBetweenUpTo1 = i;
      } else {
        if (S.LineSpacing < 100 && C.FirstPercentBelow100 < 0) C.FirstPercentBelow100 = i;
        C.FirstPercent.emplace(S.LineSpacing, i);  // keeps the first of each value
      }
    }

    TParaKey K;
    K.SetValues(Alignment, M.Left, M.Right, M.First, M.Before, M.After, PP.BackgroundColor,
                PP.KeepLinesTogether, PP.KeepWithNext);
    if (CompareTabs)
      for (int k = 0; k < TabCount; k++) {
        const TRVRTFTab& T = Tabs->Get(k);
        K.Tabs.push_back({Round(T.PositionTw * TwipsToPixels), MapTabAlign(T.TabAlign),
                          MapTabLeader(T.TabLeader)});
      }
    K.SetBorder(Border.HasOffsets, Border.Style, Border.Width, Border.InternalWidth, Border.Color,
                Visible, Border.Offsets);
    const TStyleIndex::TParaCandidates* Found = Index.ParaCandidates(K, false);
    if (!Found) return -1;
    const TStyleIndex::TParaCandidates& C = *Found;
    // Without the multiple flag the line spacing is not compared.
    if (!PP.LineSpacingIsMultiple) return C.First;
    int Result = -1;
    auto Take = [&Result](int i) {
      if (i >= 0 && (Result < 0 || i < Result)) Result = i;
    };
    auto Same = C.FirstPercent.find(L);
    if (Same != C.FirstPercent.end()) Take(Same->second);
    if (L < 100) Take(C.FirstPercentBelow100);
    if (L <= 100) Take(C.FirstSpaceBetweenUpTo1);
    return Result;
  };

  if (SameQuery(Hit)) return Hit.ParaNo;
  const int Result = Search();
  if (Result >= 0) {
    Hit.Used = true;
    Hit.CompareTabs = CompareTabs;
    Hit.Alignment = Alignment;
    Hit.LeftIndentTw = PP.LeftIndentTw;
    Hit.RightIndentTw = PP.RightIndentTw;
    Hit.FirstIndentTw = PP.FirstIndentTw;
    Hit.SpaceBeforeTw = PP.SpaceBeforeTw;
    Hit.SpaceAfterTw = PP.SpaceAfterTw;
    Hit.LineSpacingValue = PP.LineSpacingValue;
    Hit.LineSpacingIsMultiple = PP.LineSpacingIsMultiple;
    Hit.BackgroundColor = PP.BackgroundColor;
    Hit.KeepLinesTogether = PP.KeepLinesTogether;
    Hit.KeepWithNext = PP.KeepWithNext;
    std::copy(std::begin(Visible), std::end(Visible), std::begin(Hit.Visible));
    Hit.Border = Border;
    Hit.Tabs.clear();
    if (CompareTabs)
      for (int k = 0; k < TabCount; k++) Hit.Tabs.push_back(Tabs->Get(k));
    Hit.ParaNo = Result;
  }
  return Result;
}

int TRVRTFReaderProperties::AddPara(const TParaBorderDesc& Border) {
  const TRVRTFParaProperties& PP = Reader->RTFState.ParaProperties;
  const TParaMetrics M = ComputeMetrics(PP, TwipsToPixels, Border);
  TParaInfo& S = CurStyle->ParaStyles.Add();
  S.Standard = false;
  S.Alignment = static_cast<TRVAlignment>(PP.ParaAlignment);
  S.FirstIndent = M.First;
  S.LeftIndent = M.Left;
  S.RightIndent = M.Right;
  S.SpaceBefore = M.Before;
  S.SpaceAfter = M.After;
  if (PP.LineSpacingIsMultiple)
    S.LineSpacing = static_cast<int>(static_cast<int64_t>(PP.LineSpacingValue) * 100 / 240);
  S.Background.Color = PP.BackgroundColor;
  if (PP.KeepLinesTogether) S.Options.Include(rvpaoKeepLinesTogether);
  if (PP.KeepWithNext) S.Options.Include(rvpaoKeepWithNext);
  if (PP.HasTabs()) {
    const TRVRTFTabList* Tabs = PP.FindTabs();
    for (int k = 0; k < Tabs->Count(); k++) {
      const TRVRTFTab& T = Tabs->Get(k);
      TRVTabInfo& St = S.Tabs.Add();
      St.Leader = MapTabLeader(T.TabLeader);
      St.Align = MapTabAlign(T.TabAlign);
      St.SetPosition(Round(T.PositionTw * TwipsToPixels));
    }
  }
  if (Border.HasOffsets) {
    const TRVRTFParaBorder* B = PP.FindBorder();
    S.Border.Style = Border.Style;
    S.Border.Width = Border.Width;
    S.Border.InternalWidth = Border.InternalWidth;
    S.Border.Color = Border.Color;
    S.Border.VisibleBorders.Left = SideType(B, rtf_side_Left) != rtf_brdr_None;
    S.Border.VisibleBorders.Top = SideType(B, rtf_side_Top) != rtf_brdr_None;
    S.Border.VisibleBorders.Right = SideType(B, rtf_side_Right) != rtf_brdr_None;
    S.Border.VisibleBorders.Bottom = SideType(B, rtf_side_Bottom) != rtf_brdr_None;
    S.Border.BorderOffsets = Border.Offsets;
  }
  return CurStyle->ParaStyles.Count() - 1;
}

int TRVRTFReaderProperties::GetEmptyParaNo(TRVAlignment Alignment) {
  if (Alignment == rvaLeft && EmptyParaNo >= 0) return EmptyParaNo;
  int Result = 0;
  switch (ParaStyleMode) {
    case rvrsUseSpecified:
      Result = FParaStyleNo;
      break;
    case rvrsUseClosest:
      Result = 0;
      break;
    case rvrsAddIfNeeded:
    default: {
      TParaInfos& Styles = CurStyle->ParaStyles;
      const TParaInfo& Style0 = Styles.GetItem(0);
      if (Style0.LeftIndent == 0 && Style0.RightIndent == 0 && Style0.FirstIndent == 0 &&
          Style0.Alignment == Alignment) {
        Result = 0;
        break;
      }
      TParaInfo Pattern;
      Pattern.Assign(Style0);
      Pattern.LeftIndent = 0;
      Pattern.RightIndent = 0;
      Pattern.FirstIndent = 0;
      Pattern.Alignment = Alignment;
      Result = Styles.FindSuchStyle(0, Pattern, RVAllParaInfoProperties);
      if (Result < 0) {
        TParaInfo& Added = Styles.Add();
        Added.Assign(Pattern);
        Added.Standard = false;
        Result = Styles.Count() - 1;
      }
      break;
    }
  }
  if (Alignment == rvaLeft) EmptyParaNo = Result;
  return Result;
}
