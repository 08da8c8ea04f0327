/*
 * Keeps list markers numbered and labelled. The marker list holds the markers of a document tree
 * in document order. Each marker keeps a cached back-reference to the list it is registered in and
 * its own position there. The list also caches the parent index of each marker for the entries
 * below ParentCacheValid. RecalcCounters renumbers one list style from a changed marker onwards
 * and then calls CalcDisplayString for each marker it renumbers. CalcDisplayString walks up
 * through parent markers, fills one format argument per level, and hands the arguments to
 * RVFormatMarkerString.
 */
#include "model/RVMarker.h"

#include <algorithm>
#include <cctype>

#include "model/RVStyle.h"

namespace {

// Level arguments a display string can refer to ("%0:s" up to "%255:s").
constexpr int kMarkerFormatArgs = 256;

// These are the list types that legal-style numbering turns back into decimal numbers for the
// outer levels.
bool IsAlphaOrRoman(TRVListType T) {
  return T == rvlstLowerAlpha || T == rvlstUpperAlpha || T == rvlstLowerRoman ||
         T == rvlstUpperRoman;
}

std::string RomanText(int n, bool Lower) {
  // Zero and negative numbers have no Roman form, so they show as a question mark.
  if (n <= 0) return "?";
  static const struct {
    int Value;
    const char* Text;
  } kRoman[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                {5, "V"},    {4, "IV"},   {1, "I"}};
  std::string s;
  // Takes the largest values greedily, so 1994 becomes M, then CM (994), then XC (94), then IV
  // (4): "MCMXCIV". There is no upper bound; larger numbers simply repeat M.
  for (const auto& r : kRoman)
    while (n >= r.Value) {
      s += r.Text;
      n -= r.Value;
    }
  // The text is built in upper case and then lowered as a whole.
  if (Lower)
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string AlphaText(int n, bool Lower) {
  std::string s;
  // Uses bijective base 26: the number is decremented before each digit, so 26 gives "z" and 27
  // gives "aa" (27 becomes 26, 26 % 26 = 0 gives 'a', 26 / 26 = 1; then 1 becomes 0, giving 'a').
  // Zero or a negative n gives an empty string.
  while (n > 0) {
    --n;
    s.insert(s.begin(), static_cast<char>((Lower ? 'a' : 'A') + n % 26));
    n /= 26;
  }
  return s;
}

}  // namespace

// ---- Free functions --------------------------------------------------------------------

TRVListLevel* RVGetLevelInfo(const TRVStyle* RVStyle, int ListNo, int Level) {
  // A null style or a list number out of range gives no level.
  if (!RVStyle || ListNo < 0 || ListNo >= RVStyle->ListStyles.Count()) return nullptr;
  const TRVListLevelCollection& Levels = RVStyle->ListStyles[ListNo].Levels;
  if (Levels.Count() == 0) return nullptr;
  // The level is clamped into range: a level past the last gives the last level, and a negative
  // level gives level 0.
  if (Level >= Levels.Count()) Level = Levels.Count() - 1;
  if (Level < 0) Level = 0;
  return &Levels[Level];
}

std::string RVGetMarkerNumberText(int n, TRVListType ListType) {
  switch (ListType) {
    case rvlstDecimal:
    // Image-list counters are numbered like decimal lists.
    case rvlstImageListCounter:
      return std::to_string(n);
    case rvlstLowerAlpha:
      return AlphaText(n, true);
    case rvlstUpperAlpha:
      return AlphaText(n, false);
    case rvlstLowerRoman:
      return RomanText(n, true);
    case rvlstUpperRoman:
      return RomanText(n, false);
    default:
      // Bullets, pictures and plain image lists have no number text.
      return std::string();
  }
}

std::string RVFormatMarkerString(const std::string& Format, const std::vector<std::string>& Args) {
  std::string out;
  size_t next = 0;  // argument of the next "%s"
  const size_t n = Format.size();
  size_t i = 0;
  while (i < n) {
    const char c = Format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    // "%%" writes a single percent sign and skips both characters.
    if (i + 1 < n && Format[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // %[index:][-][width][.precision]s
    size_t j = i + 1;
    size_t index = next;
    size_t k = j;
    while (k < n && std::isdigit(static_cast<unsigned char>(Format[k]))) ++k;
    // Digits count as an argument index only when a colon follows them. So in "%12s" the 12 is a
    // width, while in "%12:s" it selects argument 12.
    if (k > j && k < n && Format[k] == ':') {
      index = 0;
      // Digit accumulation stops once the value reaches 100000. Such an index lies past any Args,
      // so it yields an empty argument and cannot overflow.
      for (size_t d = j; d < k && index < 100000; ++d) index = index * 10 + (Format[d] - '0');
      j = k + 1;
    }
    bool left = false;
    if (j < n && Format[j] == '-') {
      left = true;
      ++j;
    }
    size_t width = 0;
    while (j < n && std::isdigit(static_cast<unsigned char>(Format[j]))) {
      // The width (and, below, the precision) stops growing at 100000 for the same reason.
      if (width < 100000) width = width * 10 + (Format[j] - '0');
      ++j;
    }
    bool hasPrecision = false;
    size_t precision = 0;
    if (j < n && Format[j] == '.') {
      hasPrecision = true;
      ++j;
      while (j < n && std::isdigit(static_cast<unsigned char>(Format[j]))) {
        if (precision < 100000) precision = precision * 10 + (Format[j] - '0');
        ++j;
      }
    }
    // Only the '%' is copied, and scanning resumes at the next character. So "%d" comes out
    // unchanged as "%d".
    if (j >= n || (Format[j] != 's' && Format[j] != 'S')) {
      // Not a text placeholder (a literal percent sign in list text): keep it.
      out += c;
      ++i;
      continue;
    }
    std::string arg = index < Args.size() ? Args[index] : std::string();
    // Precision cuts the argument and width pads it with spaces, on the right when '-' is given.
    // For example, "%-3.1s" with "abc" gives "a  ".
    if (hasPrecision && arg.size() > precision) arg.resize(precision);
    if (arg.size() < width) {
      const std::string pad(width - arg.size(), ' ');
      arg = left ? arg + pad : pad + arg;
    }
    out += arg;
    // A later "%s" continues after the argument just used, so "%2:s%s" takes arguments 2 and then
    // 3.
    next = index + 1;
    i = j + 1;
  }
  return out;
}

// ---- TRVMarkerItemInfo --------------------------------------------------------------------

TRVMarkerItemInfo::TRVMarkerItemInfo(TCustomRVData* RVData) : TRVRectItemInfo(RVData) {
  // Clearing this flag makes the marker start a new paragraph.
  ItemOptions.Exclude(rvioSameAsPrev);
}

TRVMarkerItemInfo::TRVMarkerItemInfo(TCustomRVData* RVData, int AListNo, int ALevel, int AStartFrom,
                                     bool AReset)
    : TRVRectItemInfo(RVData),
      ListNo(AListNo),
      Level(ALevel),
      Reset(AReset),
      StartFrom(AStartFrom) {
  // This style number is what identifies the item as a list marker.
  StyleNo = ItemStyleListMarker;
  ItemOptions.Exclude(rvioSameAsPrev);
}

TRVMarkerItemInfo::~TRVMarkerItemInfo() {
  // Freed without having been removed (its document was detached from the tree).
  if (FList) {
    // Delete also clears FList and IndexInList on this marker.
    const int i = FList->IndexOf(this);
    if (i >= 0) FList->Delete(i);
  }
}

TRVListLevel* TRVMarkerItemInfo::GetLevelInfo(const TRVStyle* RVStyle) const {
  // A marker with a negative ListNo belongs to no list.
  if (ListNo < 0) return nullptr;
  return RVGetLevelInfo(RVStyle, ListNo, Level);
}

TRVListLevel* TRVMarkerItemInfo::GetLevelInfoEx(const TRVStyle* RVStyle, int ALevel) const {
  return RVGetLevelInfo(RVStyle, ListNo, ALevel);
}

int TRVMarkerItemInfo::GetIndexInList(TRVMarkerList* List) {
  if (!List) return -1;
  // The cached index is trusted only while the list still holds this marker there. Inserting or
  // deleting earlier markers shifts positions without updating the cache.
  if (IndexInList >= 0 && IndexInList < List->Count() && List->Get(IndexInList) == this)
    return IndexInList;
  IndexInList = List->IndexOf(this);
  return IndexInList;
}

void TRVMarkerItemInfo::CalcDisplayString(const TRVStyle* RVStyle, TRVMarkerList* List, int Index) {
  // The text is cleared first, so every early return leaves it empty.
  DisplayString.clear();
  const TRVListLevel* V = GetLevelInfo(RVStyle);
  if (!V) return;
  switch (V->ListType) {
    case rvlstBullet:
      // A bullet shows its format string as written; no placeholders are filled.
      DisplayString = V->FormatString;
      return;
    case rvlstDecimal:
    case rvlstLowerAlpha:
    case rvlstUpperAlpha:
    case rvlstLowerRoman:
    case rvlstUpperRoman:
      break;
    // Picture and image-list markers get no text.
    default:
      return;
  }
  const bool legal = V->Options.Has(rvloLegalStyleNumbering);
  // Grown to the highest level given a number: a missing argument reads as empty.
  std::vector<std::string> args;
  // The argument vector grows to fit the highest level written.
  auto setArg = [&args](int i, std::string Text) {
    if (static_cast<size_t>(i) >= args.size()) args.resize(static_cast<size_t>(i) + 1);
    args[static_cast<size_t>(i)] = std::move(Text);
  };
  const TRVMarkerItemInfo* C = this;
  TRVMarkerList* CList = List;
  int CIndex = Index;
  // The walk starts at this marker and climbs parent by parent. Each marker supplies the argument
  // at its own level, formatted with that level's list type.
  while (C) {
    const int c = C->Level;
    const TRVListLevel* CV = C->GetLevelInfo(RVStyle);
    // Levels of 256 or more, and markers without level info, supply no argument.
    if (CV && c >= 0 && c < kMarkerFormatArgs) {
      TRVListType t = CV->ListType;
      // With legal numbering, an outer level that uses letters or Roman numerals is shown in
      // decimal. For example, "B" under a level-1 marker becomes "2".
      if (legal && c < Level && IsAlphaOrRoman(t)) t = rvlstDecimal;
      setArg(c, RVGetMarkerNumberText(C->Counter, t));
    }
    // The walk ends at level 0, or when there is no list or position to search from.
    if (c <= 0 || !CList || CIndex < 0) break;
    TRVMarkerList* PList = CList;
    int PIndex = CList->ParentIndexInList(CIndex);
    bool found = PIndex >= 0;
    // When no parent is found in this list, the search continues in the preceding marker lists.
    if (!found && CList->PrevMarkerList) found = CList->FindParentMarker(CIndex, C, PList, PIndex);
    const int parentLevel = found ? PList->Get(PIndex)->Level : -1;
    // Levels skipped between the parent and the current marker show their level's StartFrom. For
    // example, a level-2 marker directly under a level-0 parent fills argument 1 from level 1's
    // StartFrom.
    for (int l = std::max(parentLevel + 1, 0); l < c && l < kMarkerFormatArgs; ++l)
      if (const TRVListLevel* LV = GetLevelInfoEx(RVStyle, l))
        setArg(l, RVGetMarkerNumberText(LV->StartFrom, LV->ListType));
    // A marker with no parent ends the walk after its gaps are filled, which covers every level
    // down to 0.
    if (!found) break;
    C = PList->Get(PIndex);
    CList = PList;
    CIndex = PIndex;
  }
  // For example, with format "%0:s.%1:s." and counters 3 and 2, the text is "3.2.".
  DisplayString = RVFormatMarkerString(V->FormatString, args);
}

bool TRVMarkerItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpDrawingChangesFont:
    case rvbpCanSaveUnicode:
      return true;
    default:
      return TRVRectItemInfo::GetBoolValue(Prop);
  }
}

bool TRVMarkerItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, const TRVStyle* RVStyle) const {
  switch (Prop) {
    case rvbpActualPrintSize:
      return true;
    // A marker prints through a bitmap when it uses an image list, or a picture that is not a
    // metafile. A marker without level info does not.
    case rvbpPrintToBMP: {
      const TRVListLevel* V = GetLevelInfo(RVStyle);
      if (!V) return false;
      if (V->ListType == rvlstImageList || V->ListType == rvlstImageListCounter) return true;
      return V->ListType == rvlstPicture && V->HasPicture() &&
             !RVGraphicIsMetafile(V->GetPicture().get());
    }
    default:
      return TRVRectItemInfo::GetBoolValueEx(Prop, RVStyle);
  }
}

void TRVMarkerItemInfo::Assign(const TCustomRVItemInfo& Source) {
  // The marker fields are copied only from another marker. Counter and DisplayString are left for
  // renumbering.
  if (const auto* M = dynamic_cast<const TRVMarkerItemInfo*>(&Source)) {
    ListNo = M->ListNo;
    Level = M->Level;
    StartFrom = M->StartFrom;
    Reset = M->Reset;
    NoHTMLImageSize = M->NoHTMLImageSize;
  }
  TRVRectItemInfo::Assign(Source);
}

bool TRVMarkerItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, int32_t Value) {
  if (Prop == rvepNoHTMLImageSize) {
    // Any nonzero value turns the option on.
    NoHTMLImageSize = Value != 0;
    return true;
  }
  return TRVRectItemInfo::SetExtraIntProperty(Prop, Value);
}

bool TRVMarkerItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, int32_t& Value) const {
  if (Prop == rvepNoHTMLImageSize) {
    Value = NoHTMLImageSize ? 1 : 0;
    return true;
  }
  return TRVRectItemInfo::GetExtraIntProperty(Prop, Value);
}

// ---- TRVMarkerList ------------------------------------------------------------------------

TRVMarkerList::~TRVMarkerList() {
  // Clearing FList keeps markers destroyed later from calling back into this destroyed list.
  for (TRVMarkerItemInfo* M : Items) M->FList = nullptr;
}

int TRVMarkerList::IndexOf(const TRVMarkerItemInfo* Marker) const {
  // Markers are mostly looked up near the end, where new ones are added.
  for (int i = Count() - 1; i >= 0; --i)
    if (Items[static_cast<size_t>(i)] == Marker) return i;
  return -1;
}

int TRVMarkerList::InsertAfter(TRVMarkerItemInfo* Marker, TRVMarkerItemInfo* Previous) {
  int Index = 0;
  if (Previous) {
    // When Previous is not in this list, the new marker goes first.
    const int p = Previous->GetIndexInList(this);
    if (p >= 0) Index = p + 1;
  }
  Items.insert(Items.begin() + Index, Marker);
  // Cached parent indices at or after Index now point at shifted positions, so the cache is cut
  // back to Index.
  ParentCacheValid = std::min(ParentCacheValid, Index);
  // The IndexInList values of later markers are now stale. GetIndexInList and RecalcCounters
  // refresh them.
  Marker->IndexInList = Index;
  Marker->FList = this;
  return Index;
}

void TRVMarkerList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  TRVMarkerItemInfo* M = Items[static_cast<size_t>(Index)];
  // The detached marker no longer refers to this list.
  M->FList = nullptr;
  M->IndexInList = -1;
  Items.erase(Items.begin() + Index);
  ParentCacheValid = std::min(ParentCacheValid, Index);
}

int TRVMarkerList::ParentIndexInList(int Index) const {
  if (Index < 0 || Index >= Count()) return -1;
  const TRVMarkerItemInfo* M = Items[static_cast<size_t>(Index)];
  // A marker below ParentCacheValid answers from its cached parent index.
  if (Index < ParentCacheValid) return M->FParentIndex;
  // Outermost markers and markers without a list have no parent (levels start at 0).
  if (M->ListNo < 0 || M->Level <= 0) return -1;
  // Otherwise the search goes backwards, skipping markers of other list styles.
  int j = Index - 1;
  while (j >= 0) {
    const TRVMarkerItemInfo* P = Items[static_cast<size_t>(j)];
    if (P->ListNo != M->ListNo) {
      --j;
    } else if (P->Level < M->Level) {
      return j;
    } else if (j < ParentCacheValid) {
      // The markers of this list between P and its parent are all at P's level or
      // deeper: none of them is M's parent.
      j = P->FParentIndex;
    } else {
      --j;
    }
  }
  return -1;
}

void TRVMarkerList::UpdateParentCache(int From) {
  // This call can only lower the valid bound, never raise it; a negative From counts as 0.
  ParentCacheValid = std::min(ParentCacheValid, std::max(From, 0));
  while (ParentCacheValid < Count()) {
    const int k = ParentCacheValid;
    // Entries are computed in ascending order because each lookup may jump through earlier,
    // already cached parents.
    Items[static_cast<size_t>(k)]->FParentIndex = ParentIndexInList(k);
    ParentCacheValid = k + 1;
  }
}

void TRVMarkerList::RecalcCounters(int StartIndex, const TRVStyle* RVStyle) {
  if (StartIndex < 0 || StartIndex >= Count()) return;
  // The caller changed the marker at StartIndex (its list or level).
  UpdateParentCache(StartIndex);
  const int L = Items[static_cast<size_t>(StartIndex)]->ListNo;
  // A marker without a list renumbers nothing.
  if (L < 0) return;
  for (int k = StartIndex; k < Count(); ++k) {
    TRVMarkerItemInfo* M = Items[static_cast<size_t>(k)];
    // Every later position is refreshed, but only markers of list L get new counters and texts.
    M->IndexInList = k;
    if (M->ListNo != L) continue;
    if (M->Reset) {
      // A Reset marker restarts at its own StartFrom, whatever precedes it.
      M->Counter = M->StartFrom;
    } else if (const TRVListLevel* V = M->GetLevelInfo(RVStyle)) {
      M->Counter = V->StartFrom;
      const bool levelReset = V->Options.Has(rvloLevelReset);
      // Otherwise the search goes back to the nearest earlier marker of the same list. A marker at
      // the same level continues its count. A shallower marker stops the search and restarts the
      // count only when the level has rvloLevelReset.
      for (int j = k - 1; j >= 0; --j) {
        const TRVMarkerItemInfo* P = Items[static_cast<size_t>(j)];
        if (P->ListNo != L) continue;
        if (P->Level == M->Level) {
          M->Counter = P->Counter + 1;
          break;
        }
        if (P->Level < M->Level && levelReset) {
          M->Counter = V->StartFrom;
          break;
        }
        if (P->Level > M->Level) M->Counter = V->StartFrom + 1;
      }
    }
    // Earlier markers of this list were already renumbered in this loop, so the parent counters
    // read here are current.
    M->CalcDisplayString(RVStyle, this, k);
  }
}

void TRVMarkerList::RecalcDisplayStrings(const TRVStyle* RVStyle) {
  // Display strings depend on parents, so the whole parent cache is brought up to date first.
  UpdateParentCache(0);
  for (int k = 0; k < Count(); ++k)
    Items[static_cast<size_t>(k)]->CalcDisplayString(RVStyle, this, k);
}

bool TRVMarkerList::FindParentMarker(int Index, const TRVMarkerItemInfo* Marker,
                                     TRVMarkerList*& ParentList, int& ParentIndex) {
  ParentList = nullptr;
  ParentIndex = -1;
  // Without an explicit Marker, the marker at Index is the one whose parent is sought.
  if (!Marker) {
    if (Index < 0 || Index >= Count()) return false;
    Marker = Items[static_cast<size_t>(Index)];
  }
  TRVMarkerList* List = this;
  // The search starts just before Index, which is clamped to the end of the list.
  int From = std::min(Index, Count()) - 1;
  while (List) {
    for (int j = From; j >= 0; --j) {
      const TRVMarkerItemInfo* P = List->Items[static_cast<size_t>(j)];
      if (P->ListNo == Marker->ListNo && P->Level < Marker->Level) {
        ParentList = List;
        ParentIndex = j;
        return true;
      }
    }
    List = List->PrevMarkerList;
    // Following PrevMarkerList stops if the chain leads back to this list.
    if (List == this) break;
    if (List) From = List->Count() - 1;
  }
  return false;
}
