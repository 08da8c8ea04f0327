// Packing and unpacking of the envelope: the marker followed by one zlib stream.
#pragma once

#include <memory>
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

// One zlib stream inflated a step at a time, as its bytes arrive and as room for the
// output is given. The steps together raise on exactly the streams ZDecompressBytes
// raises on, with the same ceiling on the inflated size.
class TZInflater {
 public:
  explicit TZInflater(size_t MaxSize);
  ~TZInflater();
  TZInflater(const TZInflater&) = delete;
  TZInflater& operator=(const TZInflater&) = delete;

  // Inflates from the InSize bytes at In into at most Room bytes at Out; answers the
  // bytes written and sets InUsed to the bytes taken. Less than Room written means the
  // input given is used up (or the stream has ended). Bytes after the stream's end are
  // taken and ignored. Raises EZDecompressionError for a damaged stream and as soon as
  // the output passes MaxSize bytes.
  size_t Inflate(const char* In, size_t InSize, char* Out, size_t Room, size_t& InUsed);
  // True once the stream's end has been inflated.
  bool Ended() const { return ended_; }
  // The whole input has been given: raises when the stream did not end.
  void Finish() const;
  // A second inflater at the same point of the stream, with the same bytes counted
  // towards MaxSize: given the same input from here on, it answers as this one would.
  std::unique_ptr<TZInflater> Copy() const;

 private:
  struct TCopy {};
  TZInflater(const TZInflater& From, TCopy);
  struct TState;
  std::unique_ptr<TState> state_;
  size_t maxSize_;
  size_t total_ = 0;
  bool ended_ = false;
};
