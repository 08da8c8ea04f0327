// Packing and unpacking of the envelope: the marker followed by one zlib stream.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/Platform.h"

enum TZCompressionLevel { zcNone, zcFastest, zcDefault, zcMax };

// Raised by ZDecompressStr with zlib's message for the failing code.
class EZDecompressionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Raised by ZCompressStr with zlib's message for the failing code.
class EZCompressionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TCompressionParams;

// True when s begins with the marker of gCompressionParams (byte for byte).
bool isCompressedUt(const TRVRawByteString& s);
// The same with the marker of params.
bool isCompressedUt(const TRVRawByteString& s, const TCompressionParams& params);
// s unchanged when it lacks the marker; otherwise the rest after the marker, inflated.
TRVRawByteString DecompressStringUt(const TRVRawByteString& s);
// The marker followed by the zlib stream of s.
TRVRawByteString CompressStringUt(const TRVRawByteString& s, TZCompressionLevel level);
// The same with the marker of params.
TRVRawByteString CompressStringUt(const TRVRawByteString& s, TZCompressionLevel level,
                                  const TCompressionParams& params);

// The whole of s inflated as one zlib stream (RFC 1950); bytes after the end of the
// stream are ignored. Raises EZDecompressionError on any failure.
TRVRawByteString ZDecompressStr(const TRVRawByteString& s);
// The same with a ceiling on the inflated size (the plain form uses kMaxInflatedBytes):
// a stream that would inflate to more raises.
TRVRawByteString ZDecompressStr(const TRVRawByteString& s, size_t maxSize);
// The same over size bytes at data, so a payload inside a larger buffer needs no copy.
TRVRawByteString ZDecompressBytes(const char* data, size_t size, size_t maxSize);
// s deflated as one zlib stream at the given level.
TRVRawByteString ZCompressStr(const TRVRawByteString& s, TZCompressionLevel level);
