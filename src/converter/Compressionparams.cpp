#include "Compressionparams.h"

TCompressionParams gCompressionParams{"ZIP\r\n", 0, 0, 0};

void SetCompressionParams(const TCompressionParams& params) {
  gCompressionParams = params;
}
