/*
 * Holds the default envelope parameters and the process-wide copy that SetCompressionParams
 * overwrites.
 */
#include "Compressionparams.h"

const TCompressionParams kDefaultCompressionParams{"ZIP\r\n", 0, 0, 0};
TCompressionParams gCompressionParams = kDefaultCompressionParams;

void SetCompressionParams(const TCompressionParams& params) {
  gCompressionParams = params;
}
