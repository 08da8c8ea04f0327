// Test helper: runs the reader over RTF text and records every event it reports, with
// the reader state an owner would read at that moment, as one line per event.
//
// Lines:
//   text <Position> "<bytes>" {<character properties>} [<paragraph properties>]
//   utext <Position> "<UTF-16 as U+XXXX escapes for non-ASCII>" {...} [...]
//   table <TableStart|TableEnd|RowEnd|CellEnd> <row description>
//   marker                      (OnUpdateMarker, when Options.Markers)
//   pagebreak / endparsing / header <start|end> <Header|Footer>
//   picture <Position> kind=<n> goal=<w>x<h> bytes=<n> shp=<0|1> file="<name>"
//   result <error code>
// Properties list only what differs from the reset values, so most lines stay short.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rtf/RVRTF.h"

struct TReaderTranscriptOptions {
  bool CharProps = true;   // {...} after text
  bool ParaProps = false;  // [...] after text
  bool Markers = false;    // record OnUpdateMarker
  bool Unicode = false;    // assign OnNewUnicodeText
  bool TabsAsSeparateText = false;
  bool Pictures = false;         // assign OnNewPicture
  bool PictureInserted = true;   // answer of the picture handler
  bool HeaderSupported = false;  // answer of OnHeaderFooter (assigned when set)
  bool PageBreaks = true;        // assign OnRequiredPageBreak
  bool EndParsing = false;       // record OnEndParsing
  TRVRTFHighlightConvert Highlight = rtf_hl_FixedColors;
  uint32_t DefCodePage = 1252;
  // Describes the row at a table event (filled in by table tests); empty when unset.
  std::function<std::string(TRVRTFReader&)> DescribeRow;
  // Extra text appended to every text line (for state not covered here).
  std::function<std::string(TRVRTFReader&)> DescribeText;
};

const char* PositionName(TRVRTFPosition p);
const char* ErrorCodeName(TRVRTFErrorCode e);
// Non-default character properties, space separated.
std::string DescribeCharProps(const TRVRTFReader& reader, const TRVRTFCharProperties& cp);
// Non-default paragraph properties, space separated.
std::string DescribeParaProps(const TRVRTFReader& reader, const TRVRTFParaProperties& pp);
// 0xBBGGRR, "auto" for the window-text colour, "none" for no colour.
std::string DescribeColor(TColor c);

class TReaderTranscript {
 public:
  explicit TReaderTranscript(TReaderTranscriptOptions options = {}) : Options(std::move(options)) {}
  // Wires the reader's events to this transcript and applies the options.
  void Attach(TRVRTFReader& reader);
  // Parses rtf with a fresh reader (kept in Reader) and returns the transcript, one
  // event per line, the last line being "result <code>".
  std::string Run(const std::string& rtf);
  // The same, reading from Stream.
  std::string Run(TRVByteSource& Stream);

  TReaderTranscriptOptions Options;
  std::vector<std::string> Lines;
  TRVRTFReader Reader;

 private:
  void TextLine(TRVRTFReader& r, const std::string& kind, const std::string& body,
                TRVRTFPosition pos);
};

// Shortcut: the transcript of rtf under the given options.
std::string Transcript(const std::string& rtf, TReaderTranscriptOptions options = {});
