// Save formats and HTML save options shared by the text helpers of this folder and by
// the document writer above them.
#pragma once

#include "platform/RVTypes.h"

// The output format an operation writes for; the helpers here only act on rvsfHTML
// (and the quote replacement of hints for rvsfRTF).
enum TRVSaveFormat { rvsfText, rvsfHTML, rvsfRTF, rvsfRVF };

// Save options of the HTML writer; bit i of TRVSaveOptions is value i.
enum TRVSaveOption {
  rvsoOverrideImages,
  rvsoFirstOnly,
  rvsoMiddleOnly,
  rvsoLastOnly,
  rvsoDefault0Style,
  rvsoNoHypertextImageBorders,
  rvsoImageSizes,
  rvsoForceNonTextCSS,
  rvsoUseCheckpointsNames,
  rvsoMarkersAsText,
  rvsoInlineCSS,
  rvsoNoDefCSSStyle,
  rvsoUseItemImageFileNames,
  rvsoXHTML,
  rvsoUTF8
};

// A set of save options (bit i = value i).
using TRVSaveOptions = TRVSet<TRVSaveOption>;
