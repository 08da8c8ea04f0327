// List construction: list styles from paragraph numbering (\pn) and from the list
// tables (\listtable, \ls, \ilvl), and the list markers put in front of list paragraphs.
// The numbers are computed by the document's marker list.
#include <algorithm>
#include <functional>
#include <string>

#include "import/RVRTFProps.h"
#include "model/RVError.h"
#include "model/RVMarker.h"

namespace {

// Paragraph-numbering levels: 1 to 9 numbered, 10 body (\pnlvlbody), 11 bullet.
constexpr int kPNLevelCount = 11;
// Only this level is looked up afresh for every marker, and its markers are always left aligned.
constexpr int kPNLevelBullet = 11;
constexpr int kPNLevelBody = 10;

// Every pixel value in this file goes through RoundHalfEven here. A stored level and one computed
// again from the same twips therefore compare equal.
int RoundPx(double v) {
  return static_cast<int>(RoundHalfEven(v));
}

// Right and centre are carried over. Every other reader alignment, left included, gives a
// left-aligned marker.
TRVMarkerAlignment MarkerAlignment(TRVRTFAlignment A) {
  switch (A) {
    case rtf_al_Right:
      return rvmaRight;
    case rtf_al_Center:
      return rvmaCenter;
    default:
      return rvmaLeft;
  }
}

// Only the letters A to Z are folded, so "SYMBOL" equals "symbol". Every other byte must match
// exactly, and strings of different lengths are never equal.
bool SameTextASCII(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    char a = A[i], b = B[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// Anything without a case of its own falls back to decimal. PNFormat then turns a bullet asked for
// on a numbered level into decimal as well.
TRVListType ListTypeOf(TRVRTFParaListType T) {
  switch (T) {
    case rtf_pn_LowerLetter:
      return rvlstLowerAlpha;
    case rtf_pn_UpperLetter:
      return rvlstUpperAlpha;
    case rtf_pn_LowerRoman:
      return rvlstLowerRoman;
    case rtf_pn_UpperRoman:
      return rvlstUpperRoman;
    case rtf_pn_Bullet:
      return rvlstBullet;
    default:
      return rvlstDecimal;
  }
}

// The font entry of a number: NumberFontIndex, entry 0 when it is negative. Without a
// font table, an entry without a name; a number that names no entry of a font table
// ends the load.
const TRVRTFFont& MarkerFont(const TRVRTFReader& Reader, const TRVRTFCustomMarkerProperties& P) {
  // One default-constructed entry, shared by every call, is returned when the font table is empty.
  static const TRVRTFFont kNoFont;
  if (Reader.FontList.Count() == 0) return kNoFont;
  // A negative index, such as an unset font, falls back to entry 0 rather than failing.
  const int Index = P.NumberFontIndex < 0 ? 0 : P.NumberFontIndex;
  if (Index >= Reader.FontList.Count())
    throw ERichDocError("List number font is not in the font table");
  return *Reader.FontList.Get(Index);
}

// List type and the two format strings of paragraph numbering.
void PNFormat(const TRVRTFMarkerProperties& P, TRVListType& Type, std::string& A, std::string& B) {
  // Level 11, or level 10 with no number type, gives a bullet. Its two format strings are the
  // prefix text alone, with no number placeholder.
  if (P.PNLevel == kPNLevelBullet ||
      (P.PNLevel == kPNLevelBody && P.NumberType == rtf_pn_Default)) {
    Type = rvlstBullet;
    A = B = P.PrefixText;
    return;
  }
  // A bullet type on a numbered level is read as decimal. Both placeholder forms are built, so a
  // stored style written with either one can match. For example, prefix "(" and suffix ")" give
  // "(%s)" and "(%0:s)".
  Type = P.NumberType == rtf_pn_Bullet ? rvlstDecimal : ListTypeOf(P.NumberType);
  A = P.PrefixText + "%s" + P.SuffixText;
  B = P.PrefixText + "%0:s" + P.SuffixText;
}

// List type, format strings S ("%s" for level 0) and P ("%0:s"), and the wide format
// string of a list-table level.
void Level97Format(const TRVRTFReader& Reader, const TRVRTFListLevel97& R, TRVListType& Type,
                   std::string& S, std::string& P, std::u16string& W) {
  // The first byte of the level text is skipped; the scan starts at index 1.
  Type = ListTypeOf(R.NumberType);
  S.clear();
  P.clear();
  for (size_t i = 1; i < R.LevelTextAnsi.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(R.LevelTextAnsi[i]);
    // Bytes below 10 stand for the number of that level. Each becomes "%n:s" in P, while S writes
    // level 0 as "%s". For example, bytes after the first of 0, '.', 1, '.' give P "%0:s.%1:s."
    // and S "%s.%1:s.".
    if (c < 10) {
      const std::string n = std::to_string(c);
      P += "%" + n + ":s";
      S += c == 0 ? std::string("%s") : "%" + n + ":s";
    } else {
      P += static_cast<char>(c);
      S += static_cast<char>(c);
    }
  }
  W.clear();
  // Wide level text is used only for bullets. The type becomes a Unicode bullet, and W drops the
  // first character as the byte scan does.
  if (!R.LevelTextWide.empty() && R.NumberType == rtf_pn_Bullet) {
    Type = rvlstUnicodeBullet;
    W = R.LevelTextWide.substr(1);
  }
  // Only a single-character bullet is checked against the font. A font index missing from a
  // non-empty table makes MarkerFont raise here.
  if (W.size() == 1) {
    // Symbol and Wingdings bullets written in the private-use area are their 8-bit
    // characters in that font.
    const char16_t c = W[0];
    const std::string& Face = MarkerFont(Reader, R).FaceName;
    if ((c >= 0xF0A1 && c <= 0xF0FE && SameTextASCII(Face, "Symbol")) ||
        (c >= 0xF021 && c <= 0xF0FF && SameTextASCII(Face, "Wingdings"))) {
      // Subtracting 0xF000 gives the 8-bit code, so 0xF0B7 becomes 0xB7. The level becomes a plain
      // bullet whose S and P are that one byte.
      S = P = std::string(1, static_cast<char>(c - 0xF000));
      Type = rvlstBullet;
    }
  }
}

}  // namespace

// ---- Markers ----------------------------------------------------------------------------

bool TRVRTFReaderProperties::InsertMarker(int ParaNo) {
  // In any other paragraph style mode no marker is made, and the caller gets false.
  if (ParaStyleMode != rvrsAddIfNeeded) return false;
  TRVRTFParaProperties& Para = Reader->RTFState.ParaProperties;
  if (!Para.HasMarker()) {
    // A paragraph outside any list ends the runs of paragraph numbering.
    LevelListStyles.clear();
  } else if (const TRVRTFMarkerProperties* P = Para.FindMarkerProps(); P->PNLevel > 0) {
    // Levels run from 1 to 11; a larger one ends the load.
    if (P->PNLevel > kPNLevelCount) throw ERichDocError("Paragraph numbering level out of range");
    // The 11 slots, one per level, start at -1, meaning no style chosen yet in this run.
    if (LevelListStyles.empty()) LevelListStyles.assign(kPNLevelCount, -1);
    // A level with no style chosen since the last run ended restarts its count at StartAt. Once
    // GetMarkerIndex fills the slot, later markers of that level continue the count.
    const bool Reset = LevelListStyles[static_cast<size_t>(P->PNLevel - 1)] == -1;
    // The list and level stay -1 for now. ReaderUpdateMarker fills them in once the paragraph's
    // properties are complete.
    auto Marker = std::make_unique<TRVMarkerItemInfo>(CurRVData, -1, -1, P->StartAt, Reset);
    Marker->ParaNo = ParaNo;
    Marker->BeforeLoading(rvlfRTF);
    TRVRawByteString Text;
    // The marker goes in as the start of the new paragraph. Because it is a marker, InsertItem
    // does not call InsertMarker again. The true result makes the caller's item continue the
    // marker's paragraph.
    InsertItem(Text, std::move(Marker), rtf_ts_NewPara);
    // This tells ReaderUpdateMarker which path to take for this marker.
    LastMarkerIs97 = false;
    return true;
  }
  if (Para.ListOverrideIndex >= 0) {
    // The list table is merged on first use only; the call returns at once once List97Styles
    // exists.
    MergeListTable97();
    InsertMarker97(ParaNo);
    return true;
  }
  return false;
}

void TRVRTFReaderProperties::InsertMarker97(int ParaNo) {
  const TRVRTFParaProperties& Para = Reader->RTFState.ParaProperties;
  const TRVRTFListOverrideTable97* Overrides = Reader->ListOverrideTable.get();
  if (!Overrides || Para.ListOverrideIndex >= Overrides->Count())
    throw ERichDocError("List override out of range");
  const TRVRTFListOverride97& O = *Overrides->Get(Para.ListOverrideIndex);
  const int n = Para.ListLevelNo;
  int StartFrom = 1;
  bool Reset = false;
  // With no override entry for the level, numbering starts from 1 without a reset. A restart given
  // in the override resets only the first time this override and level pair is met, because
  // emplace reports a pair already in the set as not inserted.
  if (n >= 0 && O.Count() > n) {
    StartFrom = O.Get(n)->RestartValue;
    Reset =
        O.Get(n)->RestartGiven && RestartedOverrideLevels.emplace(Para.ListOverrideIndex, n).second;
  }
  // List97Styles holds one list style number per list of the table, in table order, as built by
  // MergeListTable97.
  if (!List97Styles || O.ListTableIndex < 0 ||
      O.ListTableIndex >= static_cast<int>(List97Styles->size()))
    throw ERichDocError("List override names no list");
  const int ListNo = (*List97Styles)[static_cast<size_t>(O.ListTableIndex)];
  auto Marker = std::make_unique<TRVMarkerItemInfo>(CurRVData, ListNo, n, StartFrom, Reset);
  Marker->ParaNo = ParaNo;
  Marker->BeforeLoading(rvlfRTF);
  TRVRawByteString Text;
  InsertItem(Text, std::move(Marker), rtf_ts_NewPara);
  LastMarkerIs97 = true;
}

// The reader's update hook calls this, and DoneReader calls it once more for the last marker.
void TRVRTFReaderProperties::ReaderUpdateMarker(TRVRTFReader* /*Sender*/) {
  if (ParaStyleMode != rvrsAddIfNeeded || LastMarkerItemNo < 0) return;
  // Whatever happens below, this marker is done.
  const int ItemNo = LastMarkerItemNo;
  // Cleared before any check, so each marker is updated at most once, even when a check below
  // raises.
  LastMarkerItemNo = -1;
  if (!CurRVData || ItemNo >= CurRVData->GetItemCount()) return;
  auto* M = dynamic_cast<TRVMarkerItemInfo*>(CurRVData->GetItem(ItemNo));
  // An item at that index that is not a marker is left as it is.
  if (!M) return;
  TRVRTFParaProperties& Para = Reader->RTFState.ParaProperties;
  if (!LastMarkerIs97) {
    // Read only: the marker may be shared with the states of enclosing groups (one is
    // made when the paragraph has none, as the marker is expected there).
    M->ListNo = GetMarkerIndex(Para.HasMarker() ? Para.FindMarkerProps() : Para.GetMarkerProps());
    if (M->ListNo >= 0) {
      M->Level = 0;
      CurRVData->RecalcMarker(ItemNo, true);
    }
    return;
  }
  // Without an override the list marker is left untouched.
  if (Para.ListOverrideIndex < 0) return;
  const TRVRTFListOverrideTable97* Overrides = Reader->ListOverrideTable.get();
  const TRVRTFListTable97* Lists = Reader->ListTable.get();
  if (!Overrides || Para.ListOverrideIndex >= Overrides->Count())
    throw ERichDocError("List override out of range");
  const int ListIndex = Overrides->Get(Para.ListOverrideIndex)->ListTableIndex;
  if (!Lists || ListIndex < 0 || ListIndex >= Lists->Count())
    throw ERichDocError("List override names no list");
  const TRVRTFList97& L = *Lists->Get(ListIndex);
  if (Para.ListLevelNo < 0 || Para.ListLevelNo >= L.Count())
    throw ERichDocError("List level out of range");
  TRVRTFListLevel97& R = *L.Get(Para.ListLevelNo);
  if (M->ListNo < 0 || M->ListNo >= CurStyle->ListStyles.Count())
    throw ERichDocError("List style out of range");
  // Raises for a level the list style does not have.
  TRVListLevel& V = CurStyle->ListStyles[M->ListNo].Levels.GetItem(M->Level);
  // Styles at or beyond InitialListStyleCount were added by MergeListTable97 in this load. Styles
  // reused from before the load are never changed here.
  const bool MadeByThisLoad = M->ListNo >= InitialListStyleCount;
  // Counting a change makes GetMarkerIndex drop its cached searches, since a style it may have
  // scanned is about to change.
  if (MadeByThisLoad && (!R.IndentsAdjusted || !R.SizeGiven)) ListStyleChanges++;
  if (!R.IndentsAdjusted) {
    if (MadeByThisLoad) {
      // The first paragraph of the level gives its indents; the marker keeps its
      // distance to the text.
      const int d = V.LeftIndent + V.FirstIndent - V.MarkerIndent;
      // For example, take d = 24 and a paragraph with left indent 1440 tw and first indent -720 tw
      // at 96 ppi. The marker indent becomes 48, the left indent 96 and the first indent 24 + 48 -
      // 96 = -24. The new text start, 96 - 24, stays 24 pixels past the marker.
      V.MarkerIndent = RoundPx((Para.LeftIndentTw + Para.FirstIndentTw) * TwipsToPixels);
      V.LeftIndent = RoundPx(Para.LeftIndentTw * TwipsToPixels);
      V.FirstIndent = d + V.MarkerIndent - V.LeftIndent;
    }
    // The flag is set for reused styles too, so no later paragraph of this level adjusts the
    // indents.
    R.IndentsAdjusted = true;
  }
  if (!R.SizeGiven && MadeByThisLoad) {
    // The level's number size comes from the character size at the first marker, and the level
    // record keeps it as given.
    const int Size = Reader->RTFState.CharProperties.PointSize;
    V.GetFont().Size = Size;
    R.NumberFontSize = Size;
    R.SizeGiven = true;
  }
}

// ---- Paragraph numbering ------------------------------------------------------------------

int TRVRTFReaderProperties::GetMarkerIndex(const TRVRTFMarkerProperties* P) {
  // A number font index past the font table gives -1 here rather than the error MarkerFont would
  // raise. A negative index passes through and uses entry 0.
  if (ParaStyleMode != rvrsAddIfNeeded || !P || P->NumberFontIndex >= Reader->FontList.Count() ||
      P->PNLevel <= 0)
    return -1;
  if (P->PNLevel > kPNLevelCount) throw ERichDocError("Paragraph numbering level out of range");
  if (LevelListStyles.empty()) LevelListStyles.assign(kPNLevelCount, -1);
  // Chosen refers into the level slots. Levels 1 to 10 keep the first style found in a run until a
  // paragraph outside any list clears the slots.
  int& Chosen = LevelListStyles[static_cast<size_t>(P->PNLevel - 1)];
  // The bullet level is looked up again for every marker.
  if (P->PNLevel < kPNLevelBullet && Chosen >= 0) return Chosen;

  const std::string& Face = MarkerFont(*Reader, *P).FaceName;
  TRVListType Type;
  std::string A, B;
  PNFormat(*P, Type, A, B);
  const TRVMarkerAlignment Align =
      P->PNLevel == kPNLevelBullet ? rvmaLeft : MarkerAlignment(P->NumberAlignment);
  const double k = TwipsToPixels;
  const TRVRTFParaProperties& Para = Reader->RTFState.ParaProperties;
  const int LI = RoundPx(Para.LeftIndentTw * k);
  const int FI = RoundPx(Para.FirstIndentTw * k);
  const int IND = RoundPx(P->NumberIndentTw * k);
  const int SP = RoundPx(P->NumberSpaceTw * k);
  // For example, at 96 ppi take a first indent of -360 tw (-24 px), a number indent of 360 tw (24)
  // and a space of 180 tw (12). A hanging number gives max(12, 0) = 12. Otherwise it gives max(0,
  // 24 - 24) = 0.
  const int FirstIndent =
      P->HangingIndent ? std::max(SP, FI + IND) : std::max(0, std::max(IND, SP) + FI);

  TRVListInfos& Styles = CurStyle->ListStyles;
  // The key holds the raw bytes of seven integers and one '1' or '0' per font style. Face, A and B
  // follow, each led by its length, so "ab" plus "c" and "a" plus "bc" give different keys.
  std::string Key;
  for (int v : {static_cast<int>(Type), static_cast<int>(Align), LI, FI, FirstIndent,
                P->NumberFontSize, static_cast<int>(P->NumberColor)})
    Key.append(reinterpret_cast<const char*>(&v), sizeof v);
  for (TFontStyle fs : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
    Key += P->NumberStyles.Has(fs) ? '1' : '0';
  for (const std::string& part : {std::cref(Face), std::cref(A), std::cref(B)}) {
    const int n = static_cast<int>(part.size());
    Key.append(reinterpret_cast<const char*>(&n), sizeof n);
    Key += part;
  }
  // operator[] creates a fresh entry for a new key; each entry caches the index found and how far
  // the scan got.
  TMarkerLookup& Lookup = MarkerLookups[Key];
  // A cache made before the last list style change is restarted from style 0 with nothing found.
  if (Lookup.Changes != ListStyleChanges) Lookup = TMarkerLookup{0, -1, ListStyleChanges};
  if (Lookup.Found >= 0) {
    Chosen = Lookup.Found;
    return Chosen;
  }
  // Styles already rejected for this key are not checked again, while styles appended since the
  // last search still are. Only level 0 of each style is compared.
  for (int i = Lookup.Scanned; i < Styles.Count(); ++i) {
    Lookup.Scanned = i + 1;
    TRVListInfo& Info = Styles[i];
    if (Info.Levels.Count() == 0) continue;
    TRVListLevel& V = Info.Levels[0];
    if (V.ListType != Type || V.MarkerAlignment != Align || V.LeftIndent != LI ||
        V.FirstIndent != FirstIndent)
      continue;
    bool Indents;
    // The marker indent expected for each alignment is the one the code below stores when it makes
    // a style.
    switch (Align) {
      case rvmaRight:
        Indents = V.MarkerIndent == V.FirstIndent + V.LeftIndent;
        break;
      case rvmaCenter:
        Indents = V.MarkerIndent == (LI + FI + V.FirstIndent + V.LeftIndent) / 2;
        break;
      default:
        Indents = V.MarkerIndent == LI + FI;
        break;
    }
    if (!Indents) continue;
    const TRVMarkerFont& Font = V.GetFont();
    if (Font.Size != P->NumberFontSize || Font.Style != P->NumberStyles ||
        Font.Color != P->NumberColor || !RV_AnsiSameText(Font.Name, Face))
      continue;
    // A stored format string matches in either placeholder form.
    if (V.FormatString != A && V.FormatString != B) continue;
    Lookup.Found = i;
    Chosen = i;
    return i;
  }
  // A style added next sits past the scanned range. A later search for the same key therefore
  // meets and caches it.
  Lookup.Scanned = Styles.Count();

  TRVListInfo& Info = Styles.Add();
  Info.Standard = false;
  TRVListLevel& V = Info.Levels.Add();
  V.ListType = Type;
  V.LeftIndent = LI;
  // For example, take LI 48, FI -24 and FirstIndent 12. Left alignment puts the marker at 24,
  // right at 60, and centre at (12 + 48 + 24) / 2 = 42, using integer division.
  V.MarkerIndent = LI + FI;
  V.FirstIndent = FirstIndent;
  V.MarkerAlignment = Align;
  if (Align == rvmaRight)
    V.MarkerIndent = V.FirstIndent + V.LeftIndent;
  else if (Align == rvmaCenter)
    V.MarkerIndent = (V.FirstIndent + V.LeftIndent + V.MarkerIndent) / 2;
  TRVMarkerFont& Font = V.GetFont();
  Font.Size = P->NumberFontSize;
  Font.Style = P->NumberStyles;
  Font.Color = P->NumberColor;
  Font.Name = Face;
  V.FormatString = A;
  Chosen = Styles.Count() - 1;
  return Chosen;
}

// ---- List tables --------------------------------------------------------------------------

void TRVRTFReaderProperties::MergeListTable97() {
  // The merge runs once per load, since List97Styles stays set until InitReader or DoneReader
  // resets it.
  if (ParaStyleMode != rvrsAddIfNeeded || List97Styles) return;
  TRVListInfos& Styles = CurStyle->ListStyles;
  // ReaderUpdateMarker compares list numbers against this count to tell new styles from reused
  // ones.
  InitialListStyleCount = Styles.Count();
  List97Styles = std::make_unique<std::vector<int>>();
  // Styles already taken by a list of this table. Every style added below is taken at
  // once, so only the styles from before the merge are ever candidates.
  std::vector<bool> Used(static_cast<size_t>(InitialListStyleCount), false);
  const TRVRTFListTable97* Lists = Reader->ListTable.get();
  // Without a list table the mapping stays empty, and any later list paragraph makes
  // InsertMarker97 raise.
  const int ListCount = Lists ? Lists->Count() : 0;
  const double k = TwipsToPixels;
  for (int l = 0; l < ListCount; ++l) {
    const TRVRTFList97& L = *Lists->Get(l);
    // Each list reuses an equal style from before the merge that no earlier list has taken.
    // Otherwise it gets a new style, so two identical lists never share one style.
    const int Found = FindListStyle97(L, Used);
    if (Found >= 0) {
      List97Styles->push_back(Found);
      Used[static_cast<size_t>(Found)] = true;
      continue;
    }
    TRVListInfo& Info = Styles.Add();
    Info.Standard = false;
    const int Index = Styles.Count() - 1;
    List97Styles->push_back(Index);
    for (int r = 0; r < L.Count(); ++r) {
      const TRVRTFListLevel97& R = *L.Get(r);
      TRVListType Type;
      std::string S, P;
      std::u16string W;
      Level97Format(*Reader, R, Type, S, P, W);
      TRVListLevel& V = Info.Levels.Add();
      V.ListType = Type;
      V.FormatString = S;
      V.FormatStringW = W;
      V.MarkerAlignment = MarkerAlignment(R.NumberAlignment);
      const TRVRTFFont& F = MarkerFont(*Reader, R);
      TRVMarkerFont& Font = V.GetFont();
      // Without a font table the level keeps its own font.
      if (Reader->FontList.Count() > 0) {
        Font.Name = F.FaceName;
        Font.Charset = F.CharsetCode;
      }
      Font.Style = R.NumberStyles;
      Font.Color = R.NumberColor;
      Font.Size = R.NumberFontSize;
      V.LeftIndent = RoundPx(R.LevelLeftIndentTw * k);
      // For example, a left indent of 720 tw, a first indent of -360 tw and a tab of 720 tw at 96
      // ppi give left 48, marker 24 and first indent 0.
      V.MarkerIndent = RoundPx(R.LevelFirstIndentTw * k) + V.LeftIndent;
      V.FirstIndent = RoundPx(R.LevelTabTw * k) - V.LeftIndent;
      V.StartFrom = R.StartAt;
      // A level that asks for no restart loses the level-reset option; legal numbering adds its
      // own option.
      if (R.NoRestartNumbering) V.Options.Exclude(rvloLevelReset);
      if (R.LegalNumbering) V.Options.Include(rvloLegalStyleNumbering);
    }
  }
}

int TRVRTFReaderProperties::FindListStyle97(const TRVRTFList97& List,
                                            const std::vector<bool>& Used) {
  if (ParaStyleMode != rvrsAddIfNeeded) return -1;
  const TRVListInfos& Styles = CurStyle->ListStyles;
  // Only the styles that existed before the merge are candidates.
  const int Candidates = std::min(Styles.Count(), static_cast<int>(Used.size()));
  for (int i = 0; i < Candidates; ++i) {
    if (Used[static_cast<size_t>(i)]) continue;
    if (AreListStylesEqual97(Styles[i], List)) return i;
  }
  return -1;
}

bool TRVRTFReaderProperties::AreListStylesEqual97(const TRVListInfo& ListInfo,
                                                  const TRVRTFList97& List) {
  // A style may have more levels than the list; levels past the list's count are not compared.
  if (ListInfo.Levels.Count() < List.Count()) return false;
  const double k = TwipsToPixels;
  for (int i = 0; i < List.Count(); ++i) {
    const TRVRTFListLevel97& R = *List.Get(i);
    TRVListLevel& V = ListInfo.Levels[i];
    TRVListType Type;
    std::string S, P;
    std::u16string W;
    // The level's format is rebuilt exactly as MergeListTable97 would store it, so an equal level
    // compares equal field by field.
    Level97Format(*Reader, R, Type, S, P, W);
    const std::string& Face = MarkerFont(*Reader, R).FaceName;
    if (V.ListType != Type || V.StartFrom != R.StartAt ||
        V.MarkerAlignment != MarkerAlignment(R.NumberAlignment))
      return false;
    if (V.LeftIndent != RoundPx(R.LevelLeftIndentTw * k) ||
        V.MarkerIndent != RoundPx(R.LevelFirstIndentTw * k) + V.LeftIndent ||
        V.FirstIndent != RoundPx(R.LevelTabTw * k) - V.LeftIndent)
      return false;
    // The reset option has to be the opposite of the no-restart flag, as the merge sets it.
    if (V.Options.Has(rvloLevelReset) == R.NoRestartNumbering ||
        V.Options.Has(rvloLegalStyleNumbering) != R.LegalNumbering)
      return false;
    const TRVMarkerFont& Font = V.GetFont();
    if (Font.Style != R.NumberStyles || Font.Color != R.NumberColor ||
        Font.Size != R.NumberFontSize || !SameTextASCII(Font.Name, Face))
      return false;
    // Unicode bullets are compared by their wide string; other levels accept either placeholder
    // form.
    if (Type == rvlstUnicodeBullet) {
      if (V.FormatStringW != W) return false;
    } else if (V.FormatString != S && V.FormatString != P) {
      return false;
    }
  }
  return true;
}
