// Exit codes of the filter (the library's public statuses under their internal names).
#pragma once

#include "rtf2html/rtf2html.h"

constexpr int kExitConverted = rtf2html::kExitConverted;  // fragment printed, or a failure on the way
constexpr int kExitLoadFailed = rtf2html::kExitLoadFailed;  // the reader rejected the RTF
constexpr int kExitNoMarker = rtf2html::kExitNoMarker;  // the decoded input lacks the marker
