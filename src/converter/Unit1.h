// The filter's entry unit: the main sequence from standard input to standard output,
// the document host it drives, and the cutting of the body fragment out of the page.
#pragma once

#include <string>

#include "platform/MemoryStream.h"

// Exit codes of the filter.
constexpr int kExitConverted = 0;     // fragment printed, or a failure was raised on the way
constexpr int kExitLoadFailed = 253;  // the reader rejected the RTF
constexpr int kExitNoMarker = 254;    // the decoded input lacks the envelope marker

// ---- Main sequence ------------------------------------------------------------------
// Runs the whole filter over the bytes as they arrive on standard input; stdoutBytes
// receives the bytes that reach standard output (text mode applied both ways).
// Answers the exit code. Never raises.
int RunConverter(const std::string& stdinBytes, std::string& stdoutBytes);
// The same over the process's real standard input and output.
int RunConverterStdio();

// ---- Document host ------------------------------------------------------------------
// Creates and configures the process-wide owner, style sheet and host once. Catches
// every failure of its own; a host that could not be made fails at its first use.
void CreateDocumentHost();
// Clears the host, loads the RTF stream and saves the page into htmlStream.
// False when the load fails; raises when there is no host or the page could not be
// written whole.
bool ConvertRTF(TMemoryStream& rtfStream, TMemoryStream& htmlStream);

// ---- Body fragment ------------------------------------------------------------------
// Cuts the content of the element named tag out of the page in stream (read from
// position 0), counting nested elements of the same name. True when the start tag
// was found; result is empty otherwise.
bool ExtractElementContent(TMemoryStream& stream, const std::string& tag, std::string& result);
// The bytes printed for a fragment: up to its first zero byte, then a newline
// (before the text-mode translation of standard output).
std::string FragmentOutputText(const std::string& fragment);
