// Table structure in the reader: row and cell definitions, the table words of the
// general property handler, and the table events that follow the text (CheckTable).
#include "rtf/RVRTFTables.h"

#include <algorithm>
#include <cstdint>

#include "platform/Limits.h"
#include "rtf/RVRTF.h"

namespace {

// Width given to each cell of a row that defines none (one inch).
constexpr int32_t kUndefinedCellWidthTw = 1440;

TRVRTFSide SideOf(int32_t Value) {
  return static_cast<TRVRTFSide>(Value & 3);
}

}  // namespace

// ---- Cells ----------------------------------------------------------------------------------

void TRVRTFCellProperties::Reset() {
  MergeAcross = rtf_cm_None;
  MergeDown = rtf_cm_None;
  PreferredWidth = 0;
  BackgroundColor = clNone;
  VerticalAlign = rtf_val_Top;
  Border.Reset();
  ActiveSide = rtf_side_Left;
  RightEdgeTw = 0;
  PatternColor = 0;
  ShadingAmount = 0;
  PreferredHeight = 0;
}

void TRVRTFCellProperties::Assign(const TRVRTFCellProperties& Source) {
  if (this == &Source) return;
  MergeAcross = Source.MergeAcross;
  MergeDown = Source.MergeDown;
  PreferredWidth = Source.PreferredWidth;
  BackgroundColor = Source.BackgroundColor;
  VerticalAlign = Source.VerticalAlign;
  Border.Assign(Source.Border);
  ActiveSide = Source.ActiveSide;
  RightEdgeTw = Source.RightEdgeTw;
  PatternColor = Source.PatternColor;
  ShadingAmount = Source.ShadingAmount;
  PreferredHeight = Source.PreferredHeight;
}

void TRVRTFCellProperties::Finalize() {
  if (ShadingAmount > 0) {
    BackgroundColor = RVRTFBlendShading(BackgroundColor, PatternColor, ShadingAmount);
    ShadingAmount = 0;
  }
}

// ---- Cell list ------------------------------------------------------------------------------

TRVRTFCellPropsList::TNode::~TNode() {
  std::shared_ptr<TNode> p = std::move(Prev);
  while (p && p.use_count() == 1) {
    std::shared_ptr<TNode> next = std::move(p->Prev);
    p = std::move(next);
  }
}

const std::vector<TRVRTFCellProperties*>& TRVRTFCellPropsList::Cells() const {
  if (CacheVersion != Version) {
    Cache.assign(static_cast<size_t>(Count()), nullptr);
    for (const TNode* n = Top.get(); n; n = n->Prev.get())
      Cache[static_cast<size_t>(n->Count - 1)] = n->Cell.get();
    CacheVersion = Version;
  }
  return Cache;
}

const TRVRTFCellProperties* TRVRTFCellPropsList::Get(int Index) const {
  return Cells()[static_cast<size_t>(Index)];
}

TRVRTFCellProperties* TRVRTFCellPropsList::GetForChange(int Index) {
  Version++;
  // Walks from the top down to the cell, replacing every node shared with another list
  // by a private one (whose Prev then shares the node below, which is copied in turn).
  std::shared_ptr<TNode>* link = &Top;
  for (;;) {
    if (link->use_count() > 1)
      *link = std::make_shared<TNode>((*link)->Prev, (*link)->Cell, (*link)->Count);
    if ((*link)->Count - 1 <= Index) break;
    link = &(*link)->Prev;
  }
  std::shared_ptr<TRVRTFCellProperties>& cell = (*link)->Cell;
  // A shared cell is copied whole, its stored percent flag included: whether that flag
  // counts is decided by FirstPercentFlag, which the copy does not change.
  if (cell.use_count() > 1) cell = std::make_shared<TRVRTFCellProperties>(*cell);
  return cell.get();
}

const std::vector<TRVRTFCellProperties*>& TRVRTFCellPropsList::GetAllForChange() {
  Version++;
  for (std::shared_ptr<TNode>* link = &Top; *link; link = &(*link)->Prev) {
    if (link->use_count() > 1)
      *link = std::make_shared<TNode>((*link)->Prev, (*link)->Cell, (*link)->Count);
    std::shared_ptr<TRVRTFCellProperties>& cell = (*link)->Cell;
    if (cell.use_count() > 1) cell = std::make_shared<TRVRTFCellProperties>(*cell);
  }
  return Cells();
}

TRVRTFCellProperties* TRVRTFCellPropsList::AddNew() {
  Version++;
  Top = std::make_shared<TNode>(Top, std::make_shared<TRVRTFCellProperties>(), Count() + 1);
  return Top->Cell.get();
}

void TRVRTFCellPropsList::AssignItems(const TRVRTFCellPropsList& Source) {
  if (this == &Source) return;
  Version++;
  Top = Source.Top;
  FirstPercentFlag = Count();
}

void TRVRTFCellPropsList::ClearWidthInPercent() {
  FirstPercentFlag = Count();
}

void TRVRTFCellPropsList::DeleteLast() {
  if (!Top) return;
  Version++;
  std::shared_ptr<TNode> prev = Top->Prev;
  Top = std::move(prev);
  FirstPercentFlag = std::min(FirstPercentFlag, Count());
}

void TRVRTFCellPropsList::Clear() {
  Version++;
  Top.reset();
  FirstPercentFlag = 0;
}

bool TRVRTFCellPropsList::IsWidthInPercent(int Index) const {
  return Index >= FirstPercentFlag && Get(Index)->WidthInPercent;
}

void TRVRTFCellPropsList::SetWidthInPercent(int Index, bool Value) {
  // Only the last cell is ever changed, so the cells below it keep their state.
  GetForChange(Index)->WidthInPercent = Value;
  if (Index < FirstPercentFlag) FirstPercentFlag = Index;
}

// ---- Row ------------------------------------------------------------------------------------

void TRVRTFRowProperties::Reset() {
  WidthInPercent = false;
  HeaderRow = false;
  CellGapTw = 0;
  RowLeftTw = 0;
  RowHeightTw = 0;
  PreferredWidth = 0;
  Border.Reset();
  ActiveSide = rtf_side_Left;
  CellList.Clear();
  CellList.AddNew();
  CellsNeedFinalize = true;
  LastCellOpen = true;
  HasExactSizes = false;
  for (int i = 0; i < 4; i++) {
    PaddingTw[i] = 0;
    UsePadding[i] = false;
    SpacingTw[i] = 0;
    UseSpacing[i] = false;
  }
}

void TRVRTFRowProperties::Assign(const TRVRTFRowProperties& Source) {
  if (this == &Source) return;
  CellGapTw = Source.CellGapTw;
  RowLeftTw = Source.RowLeftTw;
  RowHeightTw = Source.RowHeightTw;
  PreferredWidth = Source.PreferredWidth;
  Border.Assign(Source.Border);
  ActiveSide = Source.ActiveSide;
  CellList.AssignItems(Source.CellList);
  CellsNeedFinalize = Source.CellsNeedFinalize;
  LastCellOpen = Source.LastCellOpen;
  HasExactSizes = Source.HasExactSizes;
  for (int i = 0; i < 4; i++) {
    PaddingTw[i] = Source.PaddingTw[i];
    UsePadding[i] = Source.UsePadding[i];
    SpacingTw[i] = Source.SpacingTw[i];
    UseSpacing[i] = Source.UseSpacing[i];
  }
}

void TRVRTFRowProperties::Finalize() {
  if (LastCellOpen) {
    CellList.DeleteLast();
    LastCellOpen = false;
  }
  if (CellsNeedFinalize) {
    bool shaded = false;
    for (int i = 0; i < CellList.Count() && !shaded; i++)
      shaded = CellList.Get(i)->ShadingAmount > 0;
    if (shaded)
      for (TRVRTFCellProperties* cell : CellList.GetAllForChange()) cell->Finalize();
    CellsNeedFinalize = false;
  }
}

const TRVRTFCellProperties* TRVRTFRowProperties::GetLastCellProp() const {
  int n = CellList.Count();
  return n > 0 ? CellList.Get(n - 1) : nullptr;
}

TRVRTFCellProperties* TRVRTFRowProperties::GetOpenCellForChange() {
  if (CellList.Count() == 0) {
    CellList.AddNew();
    LastCellOpen = true;
  }
  return CellList.GetForChange(CellList.Count() - 1);
}

// ---- Record operations used by the reader state ----------------------------------------------

TRVRTFRowProperties* TRVRTFRecordOps<TRVRTFRowProperties>::New() {
  return new TRVRTFRowProperties;
}

TRVRTFRowProperties* TRVRTFRecordOps<TRVRTFRowProperties>::Copy(const TRVRTFRowProperties& src) {
  auto* p = new TRVRTFRowProperties;
  p->Assign(src);
  return p;
}

void TRVRTFRecordOps<TRVRTFRowProperties>::Assign(TRVRTFRowProperties& dst,
                                                  const TRVRTFRowProperties& src) {
  dst.Assign(src);
}

void TRVRTFRecordOps<TRVRTFRowProperties>::Free(TRVRTFRowProperties* p) {
  delete p;
}

void RVRTFTakeRowProps(TRVRTFOwned<TRVRTFRowProperties>& dst,
                       TRVRTFOwned<TRVRTFRowProperties>& src) {
  if (!src) {
    dst.reset();
    return;
  }
  // Assign keeps these two of the record it overwrites (a new record has them false).
  const bool widthInPercent = dst && dst->WidthInPercent;
  const bool headerRow = dst && dst->HeaderRow;
  dst.swap(src);
  dst->WidthInPercent = widthInPercent;
  dst->HeaderRow = headerRow;
  // The cells' WidthInPercent marks, which an assigned list clears.
  dst->CellList.ClearWidthInPercent();
}

TRVRTFRowProperties* TRVRTFReaderState::GetRowProps() {
  if (!RowProps) RowProps = RVRTFNewRecord<TRVRTFRowProperties>();
  return RowProps.get();
}

TRVRTFBorderSide* TRVRTFReaderState::GetCurrentBorderSide() {
  switch (CurrentBorderType) {
    case rtf_bt_Row: {
      TRVRTFRowProperties* row = GetRowProps();
      return row->Border.GetSides(row->ActiveSide);
    }
    case rtf_bt_Cell: {
      TRVRTFCellProperties* cell = GetRowProps()->GetOpenCellForChange();
      return cell->Border.GetSides(cell->ActiveSide);
    }
    default:
      return ParaProperties.GetBorder()->GetSides(ParaProperties.ActiveSide);
  }
}

// ---- Table words and events -----------------------------------------------------------------

TRVRTFErrorCode TRVRTFReader::ApplyPropChange_Table(TRTFIPROP PropId, int32_t Value) {
  TRVRTFParaProperties& para = RTFState.ParaProperties;
  switch (PropId) {
    case ipropInTbl:
      para.InTable = true;
      return rtf_ec_OK;
    case ipropItap:
      para.TableDepth = Value;
      if (Value > 0) para.InTable = true;
      return rtf_ec_OK;
    case ipropNoTableEv:
      para.KeepTableOpen = true;
      return rtf_ec_OK;
    case ipropCellEnd: {
      // Tables nested past the cap are not tables: their cells end paragraphs of the
      // innermost table kept, and their rows end nothing. Otherwise every deeper row
      // would become a row of that table with its own cell edges, and each new edge adds
      // a column to every row: work growing with the square of the depth.
      if (para.InTable && para.TableDepth > kMaxTableNesting) return ParseChar('\n');
      TRVRTFErrorCode r = CheckTable(true);
      if (r != rtf_ec_OK) return r;
      r = OutputChar(0, true, true);
      if (r != rtf_ec_OK) return r;
      PendingPosition = rtf_ts_NewPara;
      CellsInRow++;
      return DoTable(rvf_tbl_CellEnd);
    }
    case ipropRowEnd: {
      if (para.InTable && para.TableDepth > kMaxTableNesting) return rtf_ec_OK;
      RTFState.GetRowProps()->Finalize();
      // A \trowd without cells after this row's cells leaves their definition in force.
      if (RTFState.GetRowProps()->CellList.Count() == 0 && RowDefsOfCells) {
        RTFState.RowProps = std::move(RowDefsOfCells);
        RTFState.RowProps->Finalize();
      }
      RowDefsOfCells.reset();
      // A row that never had a cell definition: each of its cells gets one of its own,
      // so that their content is kept.
      if (TRVRTFRowProperties* row = RTFState.GetRowProps(); row->CellList.Count() == 0)
        for (int32_t i = 1; i <= CellsInRow; i++)
          row->CellList.AddNew()->RightEdgeTw = static_cast<int32_t>(
              std::min<int64_t>(row->RowLeftTw + int64_t{i} * kUndefinedCellWidthTw, INT32_MAX));
      CellsInRow = 0;
      // The row ends in the table its cells were in, even when the group that marked
      // the paragraphs as table paragraphs has closed.
      TRVRTFErrorCode r = CheckTable(false);
      if (r != rtf_ec_OK) return r;
      return DoTable(rvf_tbl_RowEnd);
    }
    case ipropRowAlign:
      // \trql 0, \trqr 1, \trqc 2: the values of rtf_al_Left, rtf_al_Right, rtf_al_Center.
      RowAlignment = static_cast<TRVRTFAlignment>(Value & 0xFF);
      RowAlignmentSet = true;
      return rtf_ec_OK;
    default:
      break;
  }

  TRVRTFRowProperties* row = RTFState.GetRowProps();
  switch (PropId) {
    case ipropCLVMerge:
    case ipropCLHMerge:
    case ipropCLwWidth:
    case ipropCLftsWidth:
    case ipropCLColor:
    case ipropCLFColor:
    case ipropCLShading:
    case ipropCLVertAl:
    case ipropCLBorderSide:
    case ipropRVCellBestWidth:
    case ipropRVCellBestHeight:
      ApplyPropChange_Cell(*row, PropId, Value);
      break;
    default:
      ApplyPropChange_Row(*row, PropId, Value);
      break;
  }
  return rtf_ec_OK;
}

// The row definition's words: \trowd resets it, the others set its fields.
void TRVRTFReader::ApplyPropChange_Row(TRVRTFRowProperties& Row, TRTFIPROP PropId, int32_t Value) {
  switch (PropId) {
    case ipropTRowD:
      // Cells ended under a definition that had cells keep it until the row ends.
      if (CellsInRow > 0 && !RowDefsOfCells && Row.CellList.Count() > (Row.LastCellOpen ? 1 : 0))
        RowDefsOfCells = RVRTFCopyRecord(RTFState.RowProps);
      Row.Reset();
      break;
    case ipropTRGapH:
      Row.CellGapTw = Value;
      break;
    case ipropTRLeft:
      Row.RowLeftTw = Value;
      break;
    case ipropTRRowHeight:
      Row.RowHeightTw = Value;
      break;
    case ipropTRHeader:
      Row.HeaderRow = Value != 0;
      break;
    case ipropTRPaddL:
      Row.PaddingTw[rtf_side_Left] = Value;
      break;
    case ipropTRPaddR:
      Row.PaddingTw[rtf_side_Right] = Value;
      break;
    case ipropTRPaddT:
      Row.PaddingTw[rtf_side_Top] = Value;
      break;
    case ipropTRPaddB:
      Row.PaddingTw[rtf_side_Bottom] = Value;
      break;
    // Padding and spacing are in use when their unit is twips (3).
    case ipropTRPaddFL:
      Row.UsePadding[rtf_side_Left] = Value == 3;
      break;
    case ipropTRPaddFR:
      Row.UsePadding[rtf_side_Right] = Value == 3;
      break;
    case ipropTRPaddFT:
      Row.UsePadding[rtf_side_Top] = Value == 3;
      break;
    case ipropTRPaddFB:
      Row.UsePadding[rtf_side_Bottom] = Value == 3;
      break;
    case ipropTRSpdL:
      Row.SpacingTw[rtf_side_Left] = Value;
      break;
    case ipropTRSpdR:
      Row.SpacingTw[rtf_side_Right] = Value;
      break;
    case ipropTRSpdT:
      Row.SpacingTw[rtf_side_Top] = Value;
      break;
    case ipropTRSpdB:
      Row.SpacingTw[rtf_side_Bottom] = Value;
      break;
    case ipropTRSpdFL:
      Row.UseSpacing[rtf_side_Left] = Value == 3;
      break;
    case ipropTRSpdFR:
      Row.UseSpacing[rtf_side_Right] = Value == 3;
      break;
    case ipropTRSpdFT:
      Row.UseSpacing[rtf_side_Top] = Value == 3;
      break;
    case ipropTRSpdFB:
      Row.UseSpacing[rtf_side_Bottom] = Value == 3;
      break;
    case ipropTRwWidth:
      Row.PreferredWidth = Row.WidthInPercent ? -Value : Value;
      break;
    case ipropTRftsWidth:
      // 2: percent (stored negative); 3: twips; anything else: no preferred width.
      if (Value == 2) {
        Row.WidthInPercent = true;
        Row.PreferredWidth = -Row.PreferredWidth;
      } else if (Value != 3) {
        Row.PreferredWidth = 0;
      }
      break;
    case ipropRVTableBestWidth:
      Row.PreferredWidth = Value;
      Row.HasExactSizes = true;
      break;
    case ipropTRBorderSide:
      RTFState.CurrentBorderType = rtf_bt_Row;
      Row.ActiveSide = SideOf(Value);
      break;
    case ipropCellX: {
      TRVRTFCellPropsList& cells = Row.CellList;
      Row.GetOpenCellForChange()->RightEdgeTw = Value;
      if (cells.Count() < kMaxRowCells) {
        cells.AddNew();
        Row.LastCellOpen = true;
      } else {
        // No room for another cell: the last one stays closed and takes each further
        // right edge, so it covers the rest of the row.
        Row.LastCellOpen = false;
      }
      break;
    }
    default:
      break;
  }
}

// The words of the open cell of the row definition (the cell the next \cellx closes).
void TRVRTFReader::ApplyPropChange_Cell(TRVRTFRowProperties& Row, TRTFIPROP PropId, int32_t Value) {
  TRVRTFCellProperties* cell = Row.GetOpenCellForChange();
  int last = Row.CellList.Count() - 1;
  switch (PropId) {
    case ipropCLVMerge:
      if (cell->MergeDown != rtf_cm_First)
        cell->MergeDown = static_cast<TRVRTFCellMerge>(Value & 0xFF);
      break;
    case ipropCLHMerge:
      if (cell->MergeAcross != rtf_cm_First)
        cell->MergeAcross = static_cast<TRVRTFCellMerge>(Value & 0xFF);
      break;
    case ipropCLwWidth:
      cell->PreferredWidth = Row.CellList.IsWidthInPercent(last) ? -Value : Value;
      break;
    case ipropCLftsWidth:
      if (Value == 2) {
        Row.CellList.SetWidthInPercent(last, true);
        cell->PreferredWidth = -cell->PreferredWidth;
      } else if (Value != 3) {
        cell->PreferredWidth = 0;
      }
      break;
    case ipropCLColor:
      if (ColorTable.InRange(Value)) cell->BackgroundColor = ColorTable.Get(Value);
      if (cell->BackgroundColor == clWindowText) cell->BackgroundColor = clNone;
      break;
    case ipropCLFColor:
      if (ColorTable.InRange(Value)) cell->PatternColor = ColorTable.Get(Value);
      break;
    case ipropCLShading:
      cell->ShadingAmount = Value;
      break;
    case ipropCLVertAl:
      // \clvertalt 0, \clvertalb 1, \clvertalc 2: the values of TRVRTFVAlign.
      cell->VerticalAlign = static_cast<TRVRTFVAlign>(Value & 0xFF);
      break;
    case ipropCLBorderSide:
      RTFState.CurrentBorderType = rtf_bt_Cell;
      cell->ActiveSide = SideOf(Value);
      break;
    case ipropRVCellBestWidth:
      cell->PreferredWidth = Value;
      Row.HasExactSizes = true;
      break;
    case ipropRVCellBestHeight:
      cell->PreferredHeight = Value;
      Row.HasExactSizes = true;
      break;
    default:
      break;
  }
}

TRVRTFErrorCode TRVRTFReader::CheckTable(bool AllowEnding) {
  const TRVRTFParaProperties& para = RTFState.ParaProperties;
  if (para.KeepTableOpen) AllowEnding = false;
  // A depth below 0 means no table; a depth past the limit is read as the limit.
  int32_t wanted = para.InTable ? std::clamp<int32_t>(para.TableDepth, 0, kMaxTableNesting) : 0;
  if (wanted > TableLevel) {
    int32_t missing = wanted - TableLevel;
    // TableLevel takes the new depth after the last event.
    for (int32_t i = 0; i < missing; i++) {
      TRVRTFErrorCode r = DoTable(rvf_tbl_TableStart);
      if (r != rtf_ec_OK) return r;
    }
    TableLevel = wanted;
  } else if (AllowEnding && wanted < TableLevel) {
    int32_t extra = TableLevel - wanted;
    for (int32_t i = 0; i < extra; i++) {
      TRVRTFErrorCode r = DoTable(rvf_tbl_TableEnd);
      if (r != rtf_ec_OK) return r;
    }
    TableLevel = wanted;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::DoTable(TRVRTFTableEventKind WhatHappens) {
  UpdateMarker();
  if (WhatHappens == rvf_tbl_TableStart) RowAlignmentSet = false;
  if (OnTable) OnTable(this, WhatHappens);
  return rtf_ec_OK;
}
