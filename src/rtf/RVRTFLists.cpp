// Paragraph numbering and list tables in the reader: the \pn marker of the current
// paragraph, the \pnseclvl defaults, the list and list override tables, the paragraph
// references \ls and \ilvl, and UpdateMarker.
#include "rtf/RVRTFLists.h"

#include <algorithm>
#include <cctype>

#include "platform/Limits.h"
#include "rtf/RVRTF.h"

namespace {

// The numbering kind of a \levelnfc value: 1 and 2 upper and lower Roman, 3 and 4 upper
// and lower letters, 23 a bullet, anything else decimal.
TRVRTFParaListType NumberTypeOfLevelNfc(int32_t Value) {
  // Zero, negative values and any code not listed here all reach the default branch, so every
  // \levelnfc value yields some numbering kind and none is refused.
  switch (Value) {
    case 1:
      return rtf_pn_UpperRoman;
    case 2:
      return rtf_pn_LowerRoman;
    case 3:
      return rtf_pn_UpperLetter;
    case 4:
      return rtf_pn_LowerLetter;
    case 23:
      return rtf_pn_Bullet;
    default:
      return rtf_pn_Decimal;
  }
}

// Half-points to points, halves to the even neighbour.
int32_t HalfPointsToPoints(int32_t Value) {
  // Halving first and rounding second gives, for example, 24 → 12, 25 → 12.5 → 12 and 27 → 13.5 →
  // 14, so odd half-point sizes do not all round the same way.
  return static_cast<int32_t>(RoundHalfEven(static_cast<double>(Value) / 2.0));
}

// Unequal lengths fail at once; otherwise bytes are compared one by one after tolower, and each
// byte is cast to unsigned char because tolower is undefined for negative char values. For
// example, "SYMBOL" and "symbol" both match "Symbol".
bool SameTextIgnoringCase(const std::string& a, const char* b) {
  size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; i++)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Keeps the length unit and the text it announces: the first unit's value plus one.
template <class S>
void CutToDeclaredLength(S& text) {
  // Empty text stays empty. The first unit is read through the unsigned form of its type, so a
  // byte 0xFF counts as 255 rather than -1. For example, "\x02" followed by "a.bc" gives keep = 3
  // and becomes "\x02a."; text no longer than keep is left unchanged.
  if (text.empty()) return;
  size_t keep =
      static_cast<size_t>(static_cast<std::make_unsigned_t<typename S::value_type>>(text[0])) + 1;
  if (text.size() > keep) text.resize(keep);
}

}  // namespace

// ---- Marker properties ------------------------------------------------------------------------

void TRVRTFCustomMarkerProperties::Reset() {
  // A font index of -1 means no font is chosen yet. Emptying ExplicitProps lets a later UpdateFrom
  // take every character-derived field from the running character formatting.
  NumberType = rtf_pn_Default;
  NumberFontIndex = -1;
  NumberIndentTw = 0;
  NumberSpaceTw = 0;
  StartAt = 0;
  NumberStyles = TFontStyles();
  NumberColor = clWindowText;
  NumberAlignment = rtf_al_Left;
  ExplicitProps = TRVRTFMarkerProps();
  NumberFontSize = 12;
}

// With OnlyFree false, every field is copied. With OnlyFree true, the font, colour, size and four
// style bits are copied field by field under the checks below.
void TRVRTFCustomMarkerProperties::Assign(const TRVRTFCustomMarkerProperties& Source,
                                          bool OnlyFree) {
  NumberType = Source.NumberType;
  NumberAlignment = Source.NumberAlignment;
  NumberIndentTw = Source.NumberIndentTw;
  NumberSpaceTw = Source.NumberSpaceTw;
  StartAt = Source.StartAt;
  ExplicitProps = Source.ExplicitProps;
  if (!OnlyFree) {
    NumberFontIndex = Source.NumberFontIndex;
    NumberStyles = Source.NumberStyles;
    NumberColor = Source.NumberColor;
    NumberFontSize = Source.NumberFontSize;
    return;
  }
  // ExplicitProps has just been overwritten with the source's flags, so these tests read the
  // source's flags. A field the source marked as explicit keeps this object's own value, and every
  // other such field is taken from the source.
  if (!ExplicitProps.Has(rtfmp_Color)) NumberColor = Source.NumberColor;
  if (!ExplicitProps.Has(rtfmp_FontIndex)) NumberFontIndex = Source.NumberFontIndex;
  if (!ExplicitProps.Has(rtfmp_Size)) NumberFontSize = Source.NumberFontSize;
  if (!ExplicitProps.Has(rtfmp_Bold)) NumberStyles.Set(fsBold, Source.NumberStyles.Has(fsBold));
  if (!ExplicitProps.Has(rtfmp_Italic))
    NumberStyles.Set(fsItalic, Source.NumberStyles.Has(fsItalic));
  if (!ExplicitProps.Has(rtfmp_Underline))
    NumberStyles.Set(fsUnderline, Source.NumberStyles.Has(fsUnderline));
  if (!ExplicitProps.Has(rtfmp_StrikeOut))
    NumberStyles.Set(fsStrikeOut, Source.NumberStyles.Has(fsStrikeOut));
}

// Refreshes colour, font, size, bold, italic and strike-out from the character formatting now in
// force, but skips any field that a \pn control word set explicitly. This keeps explicit marker
// formatting when later character controls change.
void TRVRTFCustomMarkerProperties::UpdateFrom(const TRVRTFCharProperties& CharProps) {
  if (!ExplicitProps.Has(rtfmp_Color)) NumberColor = CharProps.TextColor;
  if (!ExplicitProps.Has(rtfmp_FontIndex)) NumberFontIndex = CharProps.FontTableIndex;
  if (!ExplicitProps.Has(rtfmp_Size)) NumberFontSize = CharProps.PointSize;
  if (!ExplicitProps.Has(rtfmp_Bold)) NumberStyles.Set(fsBold, CharProps.FontStyles.Has(fsBold));
  if (!ExplicitProps.Has(rtfmp_Italic))
    NumberStyles.Set(fsItalic, CharProps.FontStyles.Has(fsItalic));
  if (!ExplicitProps.Has(rtfmp_StrikeOut))
    NumberStyles.Set(fsStrikeOut, CharProps.FontStyles.Has(fsStrikeOut));
}

// Clears the level and the prefix and suffix texts on top of the base reset, so a reset marker
// carries no \pntxtb or \pntxta text from earlier use.
void TRVRTFMarkerProperties::Reset() {
  TRVRTFCustomMarkerProperties::Reset();
  PNLevel = 0;
  HangingIndent = false;
  SuffixText.clear();
  PrefixText.clear();
}

// Returns early when copying onto itself. Under OnlyFree the level is left as it was, because
// ApplyPropChange_PN writes PNLevel itself right after this call.
void TRVRTFMarkerProperties::Assign(const TRVRTFMarkerProperties& Source, bool OnlyFree) {
  if (this == &Source) return;
  TRVRTFCustomMarkerProperties::Assign(Source, OnlyFree);
  SuffixText = Source.SuffixText;
  PrefixText = Source.PrefixText;
  HangingIndent = Source.HangingIndent;
  if (!OnlyFree) PNLevel = Source.PNLevel;
}

// SizeGiven false records that no \fs was seen inside the level. FollowChar starts as a tab until
// \levelfollow changes it.
void TRVRTFListLevel97::Reset() {
  TRVRTFCustomMarkerProperties::Reset();
  OldStyleLevel = false;
  LegalNumbering = false;
  NoRestartNumbering = false;
  LevelTextAnsi.clear();
  LevelNumberPositions.clear();
  FollowChar = rtf_lf_Tab;
  SizeGiven = false;
  IndentsAdjusted = false;
}

// This is a full copy (OnlyFree false) of the base fields plus the level-specific flags, texts and
// follow character.
void TRVRTFListLevel97::Assign(const TRVRTFListLevel97& Source) {
  if (this == &Source) return;
  TRVRTFCustomMarkerProperties::Assign(Source, false);
  OldStyleLevel = Source.OldStyleLevel;
  LegalNumbering = Source.LegalNumbering;
  NoRestartNumbering = Source.NoRestartNumbering;
  LevelTextAnsi = Source.LevelTextAnsi;
  LevelNumberPositions = Source.LevelNumberPositions;
  FollowChar = Source.FollowChar;
  IndentsAdjusted = Source.IndentsAdjusted;
}

// ---- Lists and overrides -----------------------------------------------------------------------

TRVRTFListLevel97* TRVRTFList97::AddNew() {
  // The level lives on the heap under a unique_ptr, so the returned pointer stays valid when Items
  // grows. It stays valid for as long as the item remains in the list.
  Items.push_back(std::make_unique<TRVRTFListLevel97>());
  return Items.back().get();
}

namespace {

// Keeps in Index the first position of each key: Key was just given to the item at
// Position, the last one, which had OldKey before.
void RekeyLast(std::unordered_map<int32_t, int>& Index, int32_t OldKey, int32_t Key, int Position) {
  // Every other item with OldKey lies before Position, so the entry names the last item
  // only when no other item has OldKey.
  auto old = Index.find(OldKey);
  // For example, suppose positions 0 and 1 both hold id 5 and the entry 5 → 0 exists; rekeying
  // position 1 to 7 leaves 5 → 0 alone. If position 1 were the only item with id 5, the entry 5 →
  // 1 would be erased.
  if (old != Index.end() && old->second == Position) Index.erase(old);
  // try_emplace does nothing when Key is already mapped, so an earlier item with the same key
  // keeps the entry, and lookups return the first match.
  Index.try_emplace(Key, Position);
}

}  // namespace

// The new list is indexed under the ListId it has at construction. If an earlier list already has
// that id, the index keeps the earlier position. SetLastListId later moves the entry once \listid
// arrives.
TRVRTFList97* TRVRTFListTable97::AddNew() {
  Items.push_back(std::make_unique<TRVRTFList97>());
  FirstById.try_emplace(Items.back()->ListId, Count() - 1);
  return Items.back().get();
}

void TRVRTFListTable97::SetLastListId(int32_t ListId) {
  if (Items.empty()) return;
  // The index must be updated before the id is stored, because RekeyLast needs the old id to find
  // and possibly drop its entry.
  RekeyLast(FirstById, Items.back()->ListId, ListId, Count() - 1);
  Items.back()->ListId = ListId;
}

// Returns the position of the first list with this id, or -1 when there is none; the result is an
// index into Items, not the id itself.
int TRVRTFListTable97::FindList(int32_t ListId) const {
  auto it = FirstById.find(ListId);
  return it == FirstById.end() ? -1 : it->second;
}

// Both containers are cleared together so that the index never names a position that no longer
// exists.
void TRVRTFListTable97::Clear() {
  Items.clear();
  FirstById.clear();
}

// The copy is rebuilt through AddNew and SetLastListId, so FirstById gets the same first-match
// rule as during parsing. Each level is a new object built from the source level, so the two
// tables share no levels.
void TRVRTFListTable97::Assign(const TRVRTFListTable97& Source) {
  if (this == &Source) return;
  Clear();
  for (const auto& list : Source.Items) {
    TRVRTFList97* copy = AddNew();
    SetLastListId(list->ListId);
    copy->TemplateId = list->TemplateId;
    copy->IsSimple = list->IsSimple;
    copy->ListTitle = list->ListTitle;
    for (const auto& level : list->Items)
      copy->Items.push_back(std::make_unique<TRVRTFListLevel97>(*level));
  }
}

// Appends an empty override level; ApplyPropChange_LOLevel then fills in the last one.
TRVRTFListOverrideLevel97* TRVRTFListOverride97::AddNew() {
  Items.push_back(std::make_unique<TRVRTFListOverrideLevel97>());
  return Items.back().get();
}

// This mirrors the list table: the new override is indexed under its construction-time number, and
// an earlier override with the same number keeps the entry.
TRVRTFListOverride97* TRVRTFListOverrideTable97::AddNew() {
  Items.push_back(std::make_unique<TRVRTFListOverride97>());
  FirstByNumber.try_emplace(Items.back()->OverrideNumber, Count() - 1);
  return Items.back().get();
}

// An empty table is left untouched. Otherwise the number index is updated before the new number is
// stored, as for list ids.
void TRVRTFListOverrideTable97::SetLastOverrideNumber(int32_t Number) {
  if (Items.empty()) return;
  RekeyLast(FirstByNumber, Items.back()->OverrideNumber, Number, Count() - 1);
  Items.back()->OverrideNumber = Number;
}

// Returns the position of the first override with this number, or -1 when none has it.
int TRVRTFListOverrideTable97::FindListOverride(int32_t Number) const {
  auto it = FirstByNumber.find(Number);
  return it == FirstByNumber.end() ? -1 : it->second;
}

void TRVRTFListOverrideTable97::Clear() {
  Items.clear();
  FirstByNumber.clear();
}

// The override numbers go through SetLastOverrideNumber so that FirstByNumber is rebuilt rather
// than copied. ListTableIndex is copied as a position, so it is only meaningful together with the
// matching list table.
void TRVRTFListOverrideTable97::Assign(const TRVRTFListOverrideTable97& Source) {
  if (this == &Source) return;
  Clear();
  for (const auto& lo : Source.Items) {
    TRVRTFListOverride97* copy = AddNew();
    SetLastOverrideNumber(lo->OverrideNumber);
    copy->ListTableIndex = lo->ListTableIndex;
    copy->OverrideCount = lo->OverrideCount;
    for (const auto& level : lo->Items)
      copy->Items.push_back(std::make_unique<TRVRTFListOverrideLevel97>(*level));
  }
}

// ---- Record operations used by the reader and its state -------------------------------------

TRVRTFMarkerProperties* TRVRTFRecordOps<TRVRTFMarkerProperties>::New() {
  // These four operations let the reader's state create, duplicate, overwrite and free marker
  // records. Assign does a full copy, so no field is taken conditionally.
  return new TRVRTFMarkerProperties;
}
TRVRTFMarkerProperties* TRVRTFRecordOps<TRVRTFMarkerProperties>::Copy(
    const TRVRTFMarkerProperties& src) {
  return new TRVRTFMarkerProperties(src);
}
void TRVRTFRecordOps<TRVRTFMarkerProperties>::Assign(TRVRTFMarkerProperties& dst,
                                                     const TRVRTFMarkerProperties& src) {
  dst.Assign(src, false);
}
// delete on a null pointer does nothing, so Free accepts null.
void TRVRTFRecordOps<TRVRTFMarkerProperties>::Free(TRVRTFMarkerProperties* p) {
  delete p;
}

TRVRTFListTable97* TRVRTFRecordOps<TRVRTFListTable97>::New() {
  return new TRVRTFListTable97;
}
TRVRTFListTable97* TRVRTFRecordOps<TRVRTFListTable97>::Copy(const TRVRTFListTable97& src) {
  // The table is built empty and filled through Assign, so the copy owns its own lists and levels
  // and has a freshly built id index.
  auto* p = new TRVRTFListTable97;
  p->Assign(src);
  return p;
}
void TRVRTFRecordOps<TRVRTFListTable97>::Assign(TRVRTFListTable97& dst,
                                                const TRVRTFListTable97& src) {
  dst.Assign(src);
}
void TRVRTFRecordOps<TRVRTFListTable97>::Free(TRVRTFListTable97* p) {
  delete p;
}

TRVRTFListOverrideTable97* TRVRTFRecordOps<TRVRTFListOverrideTable97>::New() {
  return new TRVRTFListOverrideTable97;
}
TRVRTFListOverrideTable97* TRVRTFRecordOps<TRVRTFListOverrideTable97>::Copy(
    const TRVRTFListOverrideTable97& src) {
  auto* p = new TRVRTFListOverrideTable97;
  p->Assign(src);
  return p;
}
void TRVRTFRecordOps<TRVRTFListOverrideTable97>::Assign(TRVRTFListOverrideTable97& dst,
                                                        const TRVRTFListOverrideTable97& src) {
  dst.Assign(src);
}
void TRVRTFRecordOps<TRVRTFListOverrideTable97>::Free(TRVRTFListOverrideTable97* p) {
  delete p;
}

// ---- The reader's list handling ---------------------------------------------------------------

void TRVRTFReader::UpdateMarker() {
  // Without a callback nothing happens here, not even the marker refresh, so the stored marker
  // keeps its old character-derived fields.
  if (!OnUpdateMarker) return;
  TRVRTFParaProperties& para = RTFState.ParaProperties;
  if (para.HasMarker()) {
    // The marker may be shared with enclosing groups: it is copied only for a change.
    const TRVRTFMarkerProperties* m = para.FindMarkerProps();
    TRVRTFCustomMarkerProperties updated(*m);
    updated.UpdateFrom(RTFState.CharProperties);
    // UpdateFrom changes only these four fields, so comparing them tells whether the marker would
    // change at all. The writable marker is requested only in that case.
    if (updated.NumberColor != m->NumberColor || updated.NumberFontIndex != m->NumberFontIndex ||
        updated.NumberFontSize != m->NumberFontSize || updated.NumberStyles != m->NumberStyles)
      para.GetMarkerProps()->UpdateFrom(RTFState.CharProperties);
  }
  // The callback runs whether or not the paragraph has a marker.
  OnUpdateMarker(this);
}

namespace {

// Yields null when there is no table, the table has no lists, or the last list has no levels;
// callers treat null as "ignore".
TRVRTFListLevel97* LastListLevel(const TRVRTFOwned<TRVRTFListTable97>& table) {
  TRVRTFList97* list = table ? table->GetLastList() : nullptr;
  return list ? list->GetLastLevel() : nullptr;
}

}  // namespace

TRVRTFErrorCode TRVRTFReader::ChangeDest_List(TRTFIDEST Dest, int32_t Param) {
  TRTFrds& dest = RTFState.Destination;
  // Both tables are created on the first list-related destination, so the property handlers below
  // can find them even before any \listtable appears.
  if (!ListTable) ListTable = RVRTFNewRecord<TRVRTFListTable97>();
  if (!ListOverrideTable) ListOverrideTable = RVRTFNewRecord<TRVRTFListOverrideTable97>();
  switch (Dest) {
    case idestPN:
      dest = rdsPN;
      // Each \pn group starts with a fresh marker record. Any marker still pending from an
      // unfinished group is replaced, and EndPNGroup later copies this one into the paragraph.
      PNMarker = RVRTFNewRecord<TRVRTFMarkerProperties>();
      break;
    case idestPNTextAfter:
      // Text-before and text-after groups count only directly inside \pn. Anywhere else their text
      // is skipped.
      dest = dest == rdsPN ? rdsPNTextAfter : rdsSkip;
      break;
    case idestPNTextBefore:
      dest = dest == rdsPN ? rdsPNTextBefore : rdsSkip;
      break;
    case idestPNSecLvl:
      // The level is stored unchecked here; ApplyPropChange_PN checks it when the first property
      // inside the group arrives.
      PNSecLevel = Param;
      dest = rdsPNSecLvl;
      break;
    case idestListTable:
      // A second \listtable group throws away the lists read from the first one.
      ListTable->Clear();
      dest = rdsListTable;
      break;
    case idestList:
      if (dest == rdsListTable) {
        // The list is appended before any of its properties are read, because ApplyPropChange_List
        // and the level handlers always edit the last list.
        ListTable->AddNew();
        dest = rdsList;
      } else {
        dest = rdsSkip;
      }
      break;
    case idestListName:
      // Outside a list the group's text goes where the enclosing destination sends it.
      if (dest == rdsList) dest = rdsListName;
      break;
    case idestListLevel:
      // Levels past the ninth are skipped: RTF lists have nine.
      if (dest == rdsList && ListTable->GetLastList() &&
          ListTable->GetLastList()->Count() < kMaxListLevels) {
        ListTable->GetLastList()->AddNew();
        dest = rdsListLevel;
      } else {
        dest = rdsSkip;
      }
      break;
    case idestLevelText:
      // Level text and level numbers are collected only directly inside a \listlevel group;
      // elsewhere their bytes are dropped.
      dest = dest == rdsListLevel ? rdsListLevelText : rdsSkip;
      break;
    case idestLevelNumbers:
      dest = dest == rdsListLevel ? rdsListLevelNumbers : rdsSkip;
      break;
    case idestLOTable:
      // As with \listtable, a second override table replaces the first.
      ListOverrideTable->Clear();
      dest = rdsLOTable;
      break;
    case idestLO:
      if (dest == rdsLOTable) {
        ListOverrideTable->AddNew();
        dest = rdsLO;
      } else {
        dest = rdsSkip;
      }
      break;
    case idestLOLevel:
      // This uses the same nine-level cap as list levels: a tenth \lfolevel group in one override
      // is skipped.
      if (dest == rdsLO && ListOverrideTable->GetLastListOverride() &&
          ListOverrideTable->GetLastListOverride()->Count() < kMaxListLevels) {
        ListOverrideTable->GetLastListOverride()->AddNew();
        dest = rdsLOLevel;
      } else {
        dest = rdsSkip;
      }
      break;
    default:
      dest = rdsSkip;
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::EndGroupAction_List(TRTFrds Dest) {
  // Works on the last level of the last list, which is the level whose group is closing while the
  // list table is being read.
  TRVRTFListLevel97* level = LastListLevel(ListTable);
  if (!level) return rtf_ec_OK;
  if (Dest == rdsListLevelText) {
    // Both the 8-bit and the 16-bit copies are cut, so bytes after the declared length (such as
    // stray text before the closing brace) do not reach the marker text.
    CutToDeclaredLength(level->LevelTextAnsi);
    CutToDeclaredLength(level->LevelTextWide);
  } else if (Dest == rdsListLevelNumbers) {
    CutToDeclaredLength(level->LevelNumberPositions);
  }
  return rtf_ec_OK;
}

void TRVRTFReader::EndPNGroup() {
  // Does nothing when no \pn group is pending, so a second call after the reset is harmless.
  if (!PNMarker) return;
  // This is a full copy, so explicit flags, level and texts of the \pn group replace the
  // paragraph's marker entirely.
  RTFState.ParaProperties.GetMarkerProps()->Assign(*PNMarker, false);
  PNMarker.reset();
}

TRVRTFErrorCode TRVRTFReader::ParseChar_List(uint8_t c) {
  // Each byte is appended to the text that the current destination collects; bytes in any other
  // destination are ignored here.
  char ch = static_cast<char>(c);
  switch (RTFState.Destination) {
    case rdsPNTextAfter:
      if (PNMarker) PNMarker->SuffixText += ch;
      break;
    case rdsPNTextBefore:
      if (PNMarker) PNMarker->PrefixText += ch;
      break;
    case rdsListName:
      if (ListTable && ListTable->GetLastList()) ListTable->GetLastList()->ListTitle += ch;
      break;
    case rdsListLevelText:
      if (TRVRTFListLevel97* level = LastListLevel(ListTable)) {
        level->LevelTextAnsi += ch;
        if (!level->LevelTextWide.empty())
          level->LevelTextWide += AnsiToUnicode(TRVRawByteString(1, ch), CodePage);
      }
      break;
    case rdsListLevelNumbers:
      if (TRVRTFListLevel97* level = LastListLevel(ListTable)) level->LevelNumberPositions += ch;
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::OutputWideChar_ListLevel(char16_t wc) {
  TRVRTFListLevel97* level = LastListLevel(ListTable);
  // A zero character adds nothing to either text.
  if (!level || wc == 0) return rtf_ec_OK;
  // The 16-bit text starts as the 8-bit text so far, so both stay in step.
  if (level->LevelTextWide.empty())
    level->LevelTextWide = AnsiToUnicode(level->LevelTextAnsi, CodePage);
  level->LevelTextWide += wc;
  // The 8-bit text also receives the character's ANSI conversion, so text-length trimming at group
  // end works on both forms.
  level->LevelTextAnsi += UnicodeToAnsi(TRVUnicodeString(1, wc));
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::DoUnicodeChar_PNText(char16_t ch) {
  // Symbol-font numbers are written as U+F0xx; their byte is the glyph of that font.
  int32_t font = PNMarker ? PNMarker->NumberFontIndex : -1;
  // For example, U+F0B7 in a Symbol-font \pn group becomes byte 0xB7 and goes through ParseChar
  // like a plain byte. The face-name test uses case-insensitive matching.
  if (font >= 0 && font < FontList.Count() &&
      SameTextIgnoringCase(FontList.Get(font)->FaceName, "Symbol") && ch >= 0xF000 &&
      ch <= 0xF0FF) {
    SkipCount = RTFState.FallbackLength;
    return ParseChar(static_cast<uint8_t>(ch & 0xFF));
  }
  // With a fallback length of zero or less, the character adds nothing to the \pn text.
  if (RTFState.FallbackLength <= 0) return rtf_ec_OK;
  SkipCount = RTFState.FallbackLength;
  // The converted bytes go through ParseChar one at a time, and the first error stops the loop and
  // is returned.
  for (char b : UnicodeToAnsi(TRVUnicodeString(1, ch))) {
    TRVRTFErrorCode r = ParseChar(static_cast<uint8_t>(b));
    if (r != rtf_ec_OK) return r;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_PN(TRTFIPROP PropId, int32_t Value) {
  TRVRTFMarkerProperties* target = nullptr;
  TRVRTFSectionProperties& section = RTFState.SectionProperties;
  if (RTFState.Destination == rdsPN) {
    target = PNMarker.get();
  } else if (RTFState.Destination == rdsPNSecLvl) {
    // The section's per-level defaults are created on demand before being indexed; a \pnseclvl
    // group therefore edits them in place.
    section.InitListDefaults();
    // A \pnseclvl outside 1..11 names no default: the document is refused.
    if (PNSecLevel < 1 || PNSecLevel > section.ListDefaultCount()) return rtf_ec_Exception;
    target = section.ListDefaultForChange(PNSecLevel - 1);
  }
  if (!target) return rtf_ec_OK;

  switch (PropId) {
    case ipropPNLevel:
      // \pnlvlN fills the marker from the section default for level N, but only through the
      // OnlyFree rule. The def != target test skips this when the target is that same default, as
      // inside \pnseclvl.
      if (section.HasListDefaults() && Value >= 1 && Value <= section.ListDefaultCount()) {
        const TRVRTFMarkerProperties* def = section.ListDefault(Value - 1);
        if (def != target) target->Assign(*def, true);
      }
      // The level is stored even when it is outside the default range, and after the Assign call,
      // which leaves PNLevel unchanged under OnlyFree.
      target->PNLevel = Value;
      break;
    case ipropPNHanging:
      // The value is ignored: any \pnhang turns the hanging indent on.
      target->HangingIndent = true;
      break;
    case ipropPNType:
      // Only the low byte is kept, so, for example, 258 is read as 2.
      target->NumberType = static_cast<TRVRTFParaListType>(Value & 0xFF);
      break;
    case ipropPNBold:
      target->ChangeFontStyle(fsBold, Value);
      break;
    case ipropPNItalic:
      target->ChangeFontStyle(fsItalic, Value);
      break;
    case ipropPNUnderline:
      target->ChangeFontStyle(fsUnderline, Value);
      break;
    case ipropPNStrike:
      target->ChangeFontStyle(fsStrikeOut, Value);
      break;
    case ipropPNColor:
      // An out-of-range colour index keeps the old colour but still marks colour as explicit, so
      // later character formatting cannot replace it.
      if (ColorTable.InRange(Value)) target->NumberColor = ColorTable.Get(Value);
      target->ExplicitProps.Include(rtfmp_Color);
      break;
    case ipropPNF:
      // The font is marked as explicit so that UpdateFrom keeps it when the paragraph's character
      // font changes.
      target->NumberFontIndex = FontList.GetFontIndex(Value, RTFState.DefaultFontNumber);
      target->ExplicitProps.Include(rtfmp_FontIndex);
      break;
    case ipropPNFontSize:
      // For example, \pnfs24 gives 12 points and \pnfs25 also gives 12 after half-even rounding.
      target->NumberFontSize = HalfPointsToPoints(Value);
      target->ExplicitProps.Include(rtfmp_Size);
      break;
    case ipropPNIndent:
      target->NumberIndentTw = Value;
      break;
    case ipropPNSp:
      target->NumberSpaceTw = Value;
      break;
    case ipropPNStart:
      target->StartAt = Value;
      break;
    case ipropPNAlign:
      target->NumberAlignment = static_cast<TRVRTFAlignment>(Value & 0xFF);
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_List(TRTFIPROP PropId, int32_t Value) {
  TRVRTFList97* list = ListTable ? ListTable->GetLastList() : nullptr;
  if (!list) return rtf_ec_OK;
  // The id goes through the table so that its id index follows the change; writing ListId directly
  // would leave FindList on the old id.
  if (PropId == ipropListId)
    ListTable->SetLastListId(Value);
  else if (PropId == ipropListSimple)
    list->IsSimple = Value != 0;
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_ListLevel(TRTFIPROP PropId, int32_t Value) {
  // Properties inside a level go to the last level of the last list; with no level yet they are
  // ignored.
  TRVRTFListLevel97* level = LastListLevel(ListTable);
  if (!level) return rtf_ec_OK;
  switch (PropId) {
    case ipropBold:
      level->ChangeFontStyle(fsBold, Value);
      break;
    case ipropItalic:
      level->ChangeFontStyle(fsItalic, Value);
      break;
    case ipropUnderline:
      level->ChangeFontStyle(fsUnderline, Value);
      break;
    case ipropStrike:
      level->ChangeFontStyle(fsStrikeOut, Value);
      break;
    case ipropFontSize:
      level->NumberFontSize = HalfPointsToPoints(Value);
      // SizeGiven records that \fs appeared in this level, as distinct from the default size set
      // by Reset.
      level->SizeGiven = true;
      break;
    case ipropTextColor:
      // An out-of-range colour index leaves the colour as it was.
      if (ColorTable.InRange(Value)) level->NumberColor = ColorTable.Get(Value);
      break;
    case ipropF:
      level->NumberFontIndex = FontList.GetFontIndex(Value, RTFState.DefaultFontNumber);
      break;
    case ipropLeftInd:
      level->LevelLeftIndentTw = Value;
      break;
    case ipropFirstInd:
      level->LevelFirstIndentTw = Value;
      break;
    case ipropTX:
      level->LevelTabTw = Value;
      break;
    case ipropLevelStartAt:
      level->StartAt = Value;
      break;
    case ipropLevelNumberType:
      level->NumberType = NumberTypeOfLevelNfc(Value);
      break;
    case ipropLevelJustify:
      // Values other than 0, 1 and 2 leave the alignment unchanged.
      if (Value == 0)
        level->NumberAlignment = rtf_al_Left;
      else if (Value == 1)
        level->NumberAlignment = rtf_al_Center;
      else if (Value == 2)
        level->NumberAlignment = rtf_al_Right;
      break;
    case ipropLevelOld:
      level->OldStyleLevel = Value != 0;
      break;
    case ipropLevelLegal:
      level->LegalNumbering = Value != 0;
      break;
    case ipropLevelNoRestart:
      level->NoRestartNumbering = Value != 0;
      break;
    case ipropLevelIndent:
      level->NumberIndentTw = Value;
      break;
    case ipropLevelSpace:
      level->NumberSpaceTw = Value;
      break;
    case ipropLevelFollow:
      // Only the low byte of the value is kept before the cast, as for \pnalign.
      level->FollowChar = static_cast<TRVRTFLevelFollow97>(Value & 0xFF);
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_LO(TRTFIPROP PropId, int32_t Value) {
  TRVRTFListOverride97* lo = ListOverrideTable ? ListOverrideTable->GetLastListOverride() : nullptr;
  if (!lo) return rtf_ec_OK;
  switch (PropId) {
    case ipropListId:
      // The id is resolved to a list position when it is read, so the list table must already be
      // parsed. For example, an id naming no list yet stores -1.
      lo->ListTableIndex = ListTable ? ListTable->FindList(Value) : -1;
      break;
    case ipropLOCount:
      lo->OverrideCount = Value;
      break;
    case ipropLONumber:
      // The number goes through the table so that FindListOverride, used by \ls, finds this
      // override under it.
      ListOverrideTable->SetLastOverrideNumber(Value);
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_LOLevel(TRTFIPROP PropId, int32_t Value) {
  TRVRTFListOverride97* lo = ListOverrideTable ? ListOverrideTable->GetLastListOverride() : nullptr;
  TRVRTFListOverrideLevel97* level = lo ? lo->GetLastLevel() : nullptr;
  if (!level) return rtf_ec_OK;
  // \levelstartat stores the restart value and \listoverridestartat only sets the flag; the two
  // are independent, and either may come first.
  if (PropId == ipropLevelStartAt)
    level->RestartValue = Value;
  else if (PropId == ipropLOStart)
    level->RestartGiven = true;
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_ParaList(TRTFIPROP PropId, int32_t Value) {
  TRVRTFParaProperties& para = RTFState.ParaProperties;
  if (PropId == ipropLONumber)
    para.ListOverrideIndex = ListOverrideTable ? ListOverrideTable->FindListOverride(Value) : -1;
  else if (PropId == ipropLevel)
    para.ListLevelNo = std::min<int32_t>(Value, kMaxListLevels - 1);  // the last level
  return rtf_ec_OK;
}
