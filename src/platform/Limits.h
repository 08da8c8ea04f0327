// Every limit that protects the filter from hostile input, in one place.
#pragma once

#include <cstddef>

// The inflated RTF text of the envelope. A few kilobytes of zlib data can claim
// gigabytes; past this size the payload is treated as damaged instead of exhausting
// memory. Real documents, pictures included, stay far below it.
constexpr size_t kMaxInflatedBytes = size_t{512} * 1024 * 1024;
