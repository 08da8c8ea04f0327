// The parameters of the envelope: the marker in front of the zlib stream.
#pragma once

#include <cstdint>
#include <string>

struct TCompressionParams {
  std::string Marker;  // "ZIP\r\n" unless replaced
  // Carried with the record for the packing side; the filter never reads them.
  int32_t Reserved1 = 0;
  int32_t Reserved2 = 0;
  int32_t Reserved3 = 0;
};

// The defaults, which conversions and packing use: they never read a record that
// another thread may be replacing.
extern const TCompressionParams kDefaultCompressionParams;

// The one process-wide parameter record, holding the defaults unless replaced; only the
// functions of Zlibcompressor.h that take no record read it.
extern TCompressionParams gCompressionParams;

// Replaces gCompressionParams with a copy of params.
void SetCompressionParams(const TCompressionParams& params);
