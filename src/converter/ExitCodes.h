// Exit codes of the filter (the library's public statuses under their internal names).
#pragma once

#include "rtf2html/rtf2html.h"

// The fragment was printed, or a failure was raised on the way.
constexpr int kExitConverted = rtf2html::kExitConverted;
// The reader rejected the RTF.
constexpr int kExitLoadFailed = rtf2html::kExitLoadFailed;
// The decoded input lacks the envelope marker.
constexpr int kExitNoMarker = rtf2html::kExitNoMarker;
