// Property records of the reader: reset values, copy rules between group levels, and
// the finishing step of paragraph properties; the font, colour and style tables.
#include "rtf/RVRTFTypes.h"

#include <cctype>

// Shading: background (none = white) and pattern colour blended per component.
TColor RVRTFBlendShading(TColor background, TColor pattern, int32_t shading) {
  // A background of none is taken as white before blending. For example, shading 5000 of a black
  // pattern over none gives 255*5000/10000 = 127 for each component, since the division truncates.
  if (background == clNone) background = clWhite;
  uint32_t b = PlatformColorToRGB(background);
  uint32_t p = PlatformColorToRGB(pattern);
  // The shading is in hundredths of a percent. The background keeps 10000 minus that share, so
  // shading 0 leaves the background as it is and 10000 gives the pattern colour.
  int64_t keep = 10000 - static_cast<int64_t>(shading);
  uint32_t result = 0;
  // The loop takes the three components at bits 0, 8 and 16, blends each one separately and ORs it
  // back into place. The byte above them stays 0 in the result.
  for (int shift = 0; shift <= 16; shift += 8) {
    int64_t cb = (b >> shift) & 0xFF;
    int64_t cp = (p >> shift) & 0xFF;
    int64_t c = (cb * keep + cp * shading) / 10000;
    result |= (static_cast<uint32_t>(c) & 0xFF) << shift;
  }
  return result;
}

// ---- Character properties ----

void TRVRTFCharProperties::Reset(int32_t DefLanguage, int32_t DefFontIndex) {
  // Unlike Assign, Reset also sets LanguageId and clears FontNameOverride.
  IsHidden = false;
  PointSize = 12;
  TextColor = clWindowText;
  BackgroundColor = clNone;
  FontTableIndex = DefFontIndex;
  FontStyles = TFontStyles();
  FontStylesEx = TRVRTFFontStylesEx();
  HorizontalScale = 100;
  ScriptPosition = rtf_ss_Normal;
  LetterSpacingTw = 0;
  LanguageId = DefLanguage;
  FontNameOverride.clear();
}

void TRVRTFCharProperties::Assign(const TRVRTFCharProperties& Source) {
  IsHidden = Source.IsHidden;
  PointSize = Source.PointSize;
  TextColor = Source.TextColor;
  BackgroundColor = Source.BackgroundColor;
  FontTableIndex = Source.FontTableIndex;
  FontStyles = Source.FontStyles;
  FontStylesEx = Source.FontStylesEx;
  HorizontalScale = Source.HorizontalScale;
  ScriptPosition = Source.ScriptPosition;
  LetterSpacingTw = Source.LetterSpacingTw;
}

// ---- Borders ----

void TRVRTFBorderSide::Reset() {
  LineType = rtf_brdr_None;
  LineWidthTw = 0;
  SideColor = clNone;
  GapTw = 0;
}

TRVRTFBorderSide* TRVRTFParaBorder::GetSides(TRVRTFSide Side) {
  // Masking with 3 keeps any value inside the four slots. A missing side is created as a default
  // record with no line and colour 0, which differs from what Reset gives.
  auto& s = Sides[Side & 3];
  if (!s) s.emplace();
  return &*s;
}

void TRVRTFParaBorder::Reset() {
  // Sides that exist stay allocated but lose their lines, so HasLines is false afterwards. Missing
  // sides stay missing.
  for (auto& s : Sides)
    if (s) s->Reset();
}

void TRVRTFParaBorder::Assign(const TRVRTFParaBorder& Source) {
  // Copying each optional clears a side here when the source lacks it and copies it by value
  // otherwise.
  for (int i = 0; i < 4; i++) Sides[i] = Source.Sides[i];
}

bool TRVRTFParaBorder::HasLines() const {
  for (const auto& s : Sides)
    if (s && s->LineType != rtf_brdr_None) return true;
  return false;
}

// ---- Paragraph properties ----

TRVRTFParaProperties::TRVRTFParaProperties() = default;
TRVRTFParaProperties::~TRVRTFParaProperties() = default;

void TRVRTFParaProperties::Reset() {
  // Reset also drops the border, marker and tabs. A shared marker or tab list only loses this
  // reference, and saved states that share it keep theirs.
  LeftIndentTw = RightIndentTw = FirstIndentTw = 0;
  SpaceBeforeTw = SpaceAfterTw = 0;
  ParaAlignment = rtf_al_Left;
  ActiveSide = rtf_side_Left;
  LineSpacingValue = 240;
  LineSpacingIsMultiple = 1;
  BackgroundColor = clNone;
  TableDepth = 1;
  InTable = false;
  ShadingAmount = 0;
  PatternColor = 0;
  ListOverrideIndex = -1;
  ListLevelNo = 0;
  KeepLinesTogether = KeepWithNext = false;
  KeepTableOpen = false;
  TabsFinalized = false;
  Border.reset();
  MarkerProps.reset();
  Tabs.reset();
}

void TRVRTFParaProperties::Assign(const TRVRTFParaProperties& Source) {
  if (this == &Source) return;
  AssignValues(Source);
  // There are three cases. A missing source border frees ours, an existing border is reused side
  // by side, and otherwise a new copy is made. Marker and tabs below are only shared; a real copy
  // happens when either holder calls Mutable while the record is shared.
  if (!Source.Border)
    Border.reset();
  else if (Border)
    Border->Assign(*Source.Border);
  else
    Border = std::make_unique<TRVRTFParaBorder>(*Source.Border);
  MarkerProps.Share(Source.MarkerProps);
  Tabs.Share(Source.Tabs);
}

void TRVRTFParaProperties::TakeFrom(TRVRTFParaProperties& Source) {
  if (this == &Source) return;
  AssignValues(Source);
  // After the swap, Source holds this object's old border, while Take leaves Source with no marker
  // and no tabs.
  Border.swap(Source.Border);
  MarkerProps.Take(Source.MarkerProps);
  Tabs.Take(Source.Tabs);
}

void TRVRTFParaProperties::AssignValues(const TRVRTFParaProperties& Source) {
  LeftIndentTw = Source.LeftIndentTw;
  RightIndentTw = Source.RightIndentTw;
  FirstIndentTw = Source.FirstIndentTw;
  SpaceBeforeTw = Source.SpaceBeforeTw;
  SpaceAfterTw = Source.SpaceAfterTw;
  ParaAlignment = Source.ParaAlignment;
  ActiveSide = Source.ActiveSide;
  LineSpacingValue = Source.LineSpacingValue;
  LineSpacingIsMultiple = Source.LineSpacingIsMultiple;
  BackgroundColor = Source.BackgroundColor;
  TableDepth = Source.TableDepth;
  InTable = Source.InTable;
  ShadingAmount = Source.ShadingAmount;
  PatternColor = Source.PatternColor;
  ListOverrideIndex = Source.ListOverrideIndex;
  ListLevelNo = Source.ListLevelNo;
  KeepLinesTogether = Source.KeepLinesTogether;
  KeepWithNext = Source.KeepWithNext;
  KeepTableOpen = Source.KeepTableOpen;
  // TabsFinalized travels with the values, so a copy of a finished paragraph is not trimmed a
  // second time.
  TabsFinalized = Source.TabsFinalized;
}

TRVRTFParaBorder* TRVRTFParaProperties::GetBorder() {
  // Asking for the border creates an empty one. Readers that must not create it use FindBorder.
  if (!Border) Border = std::make_unique<TRVRTFParaBorder>();
  return Border.get();
}

bool TRVRTFParaProperties::HasBorder() const {
  return Border && Border->HasLines();
}

TRVRTFMarkerProperties* TRVRTFParaProperties::GetMarkerProps() {
  // Mutable copies a marker still shared with a saved group state, so the change stays inside the
  // current group.
  return MarkerProps.Mutable();
}

TRVRTFTabList* TRVRTFParaProperties::GetTabs() {
  return Tabs.Mutable();
}

void TRVRTFParaProperties::Finalize() {
  // The shading is zeroed after blending so that a second Finalize does not blend the result
  // again.
  if (ShadingAmount != 0) {
    BackgroundColor = RVRTFBlendShading(BackgroundColor, PatternColor, ShadingAmount);
    ShadingAmount = 0;
  }
  // Tabs are trimmed only once. Each further pass would pop a real tab. Mutable first copies a
  // shared list, so the saved states keep the untrimmed one.
  if (HasTabs() && !TabsFinalized) {
    auto& items = Tabs.Mutable()->Items;
    // For example, the stops [720, 1440, list tab, unfinished] become [720, 1440, list tab] here
    // and [720, 1440] after the erase. HasTabs guarantees the list is not empty.
    items.pop_back();  // the unfinished tab
    std::erase_if(items, [](const TRVRTFTab& t) { return t.ListTab; });
    TabsFinalized = true;
  }
}

// ---- Section properties ----

TRVRTFSectionProperties::~TRVRTFSectionProperties() = default;

// Reset sets the header and footer offsets, which Assign leaves alone.
void TRVRTFSectionProperties::Reset() {
  Columns = 1;
  BreakKind = rtf_sbk_Page;
  PageNumberLeftTw = PageNumberTopTw = 720;
  NumberFormat = rtf_pg_Decimal;
  HeaderOffsetTw = FooterOffsetTw = 720;
  PNDefaults.reset();
}

void TRVRTFSectionProperties::Assign(const TRVRTFSectionProperties& Source) {
  if (this == &Source) return;
  Columns = Source.Columns;
  BreakKind = Source.BreakKind;
  PageNumberLeftTw = Source.PageNumberLeftTw;
  PageNumberTopTw = Source.PageNumberTopTw;
  NumberFormat = Source.NumberFormat;
  PNDefaults.Share(Source.PNDefaults);
}

void TRVRTFSectionProperties::InitListDefaults() {
  // Mutable either creates an empty container or copies one shared with a saved state before the
  // eleven reset records are appended.
  if (HasListDefaults()) return;
  auto& items = PNDefaults.Mutable()->Items;
  for (int i = 0; i < 11; i++) items.push_back(RVRTFNewRecord<TRVRTFMarkerProperties>());
}

TRVRTFPNDefaults::TRVRTFPNDefaults(const TRVRTFPNDefaults& Source) {
  // Each marker record is deep-copied, and a null slot stays null.
  for (const auto& m : Source.Items) Items.push_back(RVRTFCopyRecord(m));
}

// ---- Reader state ----

TRVRTFReaderState::TRVRTFReaderState() = default;
TRVRTFReaderState::~TRVRTFReaderState() = default;

void TRVRTFReaderState::Reset() {
  // A DefaultFontIndex of -1 means no font index has been cached yet.
  DefaultLanguage = 0;
  CharProperties.Reset(0, 0);
  ParaProperties.Reset();
  SectionProperties.Reset();
  DocProperties.Reset();
  RowProps.reset();
  CurrentBorderType = rtf_bt_Para;
  Destination = rdsNorm;
  InputState = risNorm;
  FieldInstruction.clear();
  FieldPictureInserted = false;
  PendingFieldPicture.reset();
  DefaultFontNumber = 0;
  DefaultFontIndex = -1;
  HeaderFooterType = rtf_hf_MainText;
  FallbackLength = 1;
}

void TRVRTFReaderState::AssignScalars(const TRVRTFReaderState& Source) {
  // The field-picture and default-font fields are not copied, so they stay with this state object.
  DefaultLanguage = Source.DefaultLanguage;
  CharProperties.Assign(Source.CharProperties);
  SectionProperties.Assign(Source.SectionProperties);
  DocProperties.Assign(Source.DocProperties);
  CurrentBorderType = Source.CurrentBorderType;
  Destination = Source.Destination;
  InputState = Source.InputState;
  HeaderFooterType = Source.HeaderFooterType;
  FallbackLength = Source.FallbackLength;
}

void TRVRTFReaderState::Assign(const TRVRTFReaderState& Source) {
  if (this == &Source) return;
  AssignScalars(Source);
  // The border is copied, while the marker and tabs are shared until changed.
  ParaProperties.Assign(Source.ParaProperties);
  // Row widths in percent and the header-row mark stay as the group left them.
  RVRTFAssignRecord(RowProps, Source.RowProps);
}

void TRVRTFReaderState::TakeFrom(TRVRTFReaderState& Source) {
  if (this == &Source) return;
  AssignScalars(Source);
  // Swapping and taking avoid copies when a group closes. Source is left with this object's old
  // border and row record.
  ParaProperties.TakeFrom(Source.ParaProperties);
  RVRTFTakeRowProps(RowProps, Source.RowProps);
}

// ---- Font table ----

TRVRTFFont* TRVRTFFontList::Add(int32_t FontNumber) {
  // The returned pointer is valid only until the next Add, because the vector may reallocate.
  Items.emplace_back();
  Items.back().FontNumber = FontNumber;
  FirstIndexOf.emplace(FontNumber, Count() - 1);  // an earlier font of that number stays first
  return &Items.back();
}

int TRVRTFFontList::GetFontIndex(int32_t FontNumber, int32_t DefFontNumber) const {
  // For example, with fonts numbered 0 and 5 at indices 0 and 1, GetFontIndex(3, 5) gives 1 and
  // GetFontIndex(3, 7) gives 0.
  auto It = FirstIndexOf.find(FontNumber);
  if (It != FirstIndexOf.end()) return It->second;
  if (DefFontNumber != FontNumber) {
    It = FirstIndexOf.find(DefFontNumber);
    if (It != FirstIndexOf.end()) return It->second;
  }
  // This returns 0 even for an empty table, so callers must check Count before using the index.
  return 0;
}

void TRVRTFFontList::RemoveChasetFromNames() {
  for (auto& font : Items) {
    const char* suffix = nullptr;
    // Fonts whose CharsetCode has no case here keep their names.
    switch (font.CharsetCode) {
      case 161:
        suffix = "greek";
        break;
      case 162:
        suffix = "tur";
        break;
      case 186:
        suffix = "baltic";
        break;
      case 204:
        suffix = "cyr";
        break;
      case 238:
        suffix = "ce";
        break;
      default:
        continue;
    }
    std::string tail = std::string(" ") + suffix;
    std::string& name = font.FaceName;
    if (name.size() < tail.size()) continue;  // must be longer than the suffix
    // Only the name's tail is lowercased for the comparison, so "Arial CYR" with code 204 matches
    // " cyr" and becomes "Arial".
    std::string end = name.substr(name.size() - tail.size());
    for (char& ch : end) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (end == tail) name.erase(name.size() - tail.size());
  }
}

// ---- Colour table ----

void TRVRTFColorList::ResetLast() {
  // The automatic entry is turned into 0 before the first component is ORed in. Later components
  // then keep the earlier ones; for example, \red255\green128 gives 0x80FF.
  if (!Items.empty() && Items.back() == clWindowText) Items.back() = 0;
}

void TRVRTFColorList::SetLastRed(int32_t Value) {
  // A component that comes before any entry is added is dropped.
  if (Items.empty()) return;
  ResetLast();
  Items.back() |= static_cast<uint32_t>(Value);
}

void TRVRTFColorList::SetLastGreen(int32_t Value) {
  if (Items.empty()) return;
  ResetLast();
  Items.back() |= static_cast<uint32_t>(Value) << 8;
}

void TRVRTFColorList::SetLastBlue(int32_t Value) {
  if (Items.empty()) return;
  ResetLast();
  Items.back() |= static_cast<uint32_t>(Value) << 16;
}

// ---- Style sheet ----

void TRVRTFStyleSheetEntry::Assign(const TRVRTFReaderState& State) {
  // The paragraph border is copied, while the marker and tabs are shared with the state.
  ParaProperties.Assign(State.ParaProperties);
  CharProperties.Assign(State.CharProperties);
}

TRVRTFStyleSheetEntry* TRVRTFStyleSheet::AddPara(int32_t Number) {
  // Entries are held through unique_ptr, so BasedOnEntry and NextEntry pointers stay valid when
  // later entries reallocate the vector.
  Items.push_back(std::make_unique<TRVRTFStyleSheetEntry>());
  Items.back()->StyleNumber = Number;
  Items.back()->StyleKind = rtf_sst_Par;
  return Items.back().get();
}

TRVRTFStyleSheetEntry* TRVRTFStyleSheet::GetEntry(int32_t Number) {
  // The search is linear and returns the first match, so a later entry with the same number is
  // never found.
  for (auto& e : Items)
    if (e->StyleNumber == Number) return e.get();
  return nullptr;
}
