// rtf2html: converts an RTF document into an HTML fragment, the content of the body
// element of a page whose formatting is carried by inline CSS.
//
// Link with the installed package: find_package(rtf2html) and rtf2html::rtf2html, or
// `pkg-config --cflags --libs rtf2html`.
//
// Every function here is reentrant: conversions may run at the same time in several
// threads of one process, and each gives exactly the bytes it gives alone, provided no
// two of them save pictures into the same folder at once. Nothing here reads settings
// or environment variables, changes the current directory or writes to the standard
// streams unless asked to.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "rtf2html/sink.h"
#include "rtf2html/version.h"

namespace rtf2html {

// ---- Exit statuses ----------------------------------------------------------------
// What a conversion answers; the rtf2html program exits with it.
// The fragment was produced; or a failure occurred on the way (a damaged zlib stream,
// a picture file that could not be written, a sink that threw), and then the output
// is empty unless part of the fragment was already on its way: the fragment of a page
// that saves picture files is held back until the page is whole (up to 16 MB), that of
// a page without any is passed on as it is written.
inline constexpr int kExitConverted = 0;
// The RTF reader rejected the document (an outermost group that never closes, for
// example); the output is empty.
inline constexpr int kExitLoadFailed = 253;
// The decoded envelope does not begin with the marker "ZIP\r\n" (empty input
// included); the output is empty. Conversions of RTF bytes never answer it.
inline constexpr int kExitNoMarker = 254;

// ---- Output ---------------------------------------------------------------------------
// The output of a conversion is exactly what the rtf2html program prints: the fragment
// followed by a newline, with every LF written as CR LF (so the writer's own CR LF line
// ends arrive as CR CR LF). It stops at a zero byte of the fragment.
//
// Pictures: every picture of the document is saved as a JPEG file in `folder` (an
// existing directory; "" or "." for the current directory), named by a counter that
// starts at 1 for each conversion (1.jpg, 2.jpg, ...; names that exist are skipped).
// The fragment refers to them by the bare file name. A picture that the document links
// to by file name (an INCLUDEPICTURE field) is read relative to the process's current
// directory, not to `folder`, and only when the name stays inside it.

// ---- Converting -----------------------------------------------------------------------
// An envelope is the text the rtf2html program reads: base64 of the five bytes
// "ZIP\r\n" followed by a zlib stream (RFC 1950) of the RTF text. Bytes outside the
// base64 alphabet are ignored and padding is optional. It is read as text, as the
// program reads its standard input: CR bytes are dropped and a 0x1A byte ends it.

// Converts an envelope, passing the output to `out` as it is produced (the fragment of a
// page that saves picture files is held back until the page is written whole, up to
// 16 MB). Answers the exit status.
// Never throws.
int ConvertEnvelope(std::string_view envelope, ByteSink& out, const std::string& folder = ".");
// The same, reading the envelope from a C stream (until its end) as it arrives.
int ConvertEnvelope(std::FILE* in, ByteSink& out, const std::string& folder = ".");
// Converts RTF bytes (no envelope) the same way; answers kExitConverted or
// kExitLoadFailed.
int ConvertRTF(std::string_view rtf, ByteSink& out, const std::string& folder = ".");

// The output and exit status of a conversion, for callers who want them in memory.
struct Result {
  int Status = kExitConverted;
  std::string Output;  // exactly the bytes a sink would receive
};
Result ConvertEnvelope(std::string_view envelope, const std::string& folder = ".");
Result ConvertRTF(std::string_view rtf, const std::string& folder = ".");

// The rtf2html program itself: reads the envelope from `in`, writes the output to
// `out` (unchanged; flushed at the end), saves pictures into `folder` and answers the
// exit status. As a program exits next, the document it converted is left in memory
// for the process's end rather than taken apart; a further call frees it (so at most
// one is ever left). Callers that go on working use ConvertEnvelope.
int RunFilter(std::FILE* in, std::FILE* out, const std::string& folder = ".");

// ---- Packing ------------------------------------------------------------------------
// The envelope of RTF bytes, in lines of 76 characters (what rtf2html-pack prints).
// Throws std::runtime_error when zlib fails.
std::string PackRTF(std::string_view rtf);

// ---- Version --------------------------------------------------------------------------
// RTF2HTML_VERSION_STRING of the library that was linked (may differ from the header's).
const char* Version();

}  // namespace rtf2html
