#include "Zlibcompressor.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "Compressionparams.h"
#include "platform/Limits.h"

namespace {

[[noreturn]] void RaiseDecompression(int code) {
  throw EZDecompressionError(zError(code));
}

// Ends the inflate stream on every way out of ZDecompressStr.
class TInflateStream {
 public:
  TInflateStream() {
    int rc = inflateInit2(&z_, 15);  // zlib header, 15-bit window
    if (rc < 0) RaiseDecompression(rc);
    open_ = true;
  }
  // A copy of the open stream From, at the same point of it.
  explicit TInflateStream(z_stream& From) {
    int rc = inflateCopy(&z_, &From);
    if (rc < 0) RaiseDecompression(rc);
    open_ = true;
  }
  ~TInflateStream() {
    if (open_) inflateEnd(&z_);
  }
  int End() {
    open_ = false;
    return inflateEnd(&z_);
  }
  z_stream& Z() { return z_; }

 private:
  z_stream z_{};
  bool open_ = false;
};

}  // namespace

struct TZInflater::TState {
  TState() = default;
  explicit TState(TState& From) : Stream(From.Stream.Z()) {}
  TInflateStream Stream;
};

TZInflater::TZInflater(size_t MaxSize) : state_(std::make_unique<TState>()), maxSize_(MaxSize) {}

TZInflater::TZInflater(const TZInflater& From, TCopy)
    : state_(From.ended_ ? nullptr : std::make_unique<TState>(*From.state_)),
      maxSize_(From.maxSize_),
      total_(From.total_),
      ended_(From.ended_) {}

std::unique_ptr<TZInflater> TZInflater::Copy() const {
  return std::unique_ptr<TZInflater>(new TZInflater(*this, TCopy{}));
}

TZInflater::~TZInflater() = default;

size_t TZInflater::Inflate(const char* In, size_t InSize, char* Out, size_t Room, size_t& InUsed) {
  InUsed = InSize;
  if (ended_) return 0;
  z_stream& z = state_->Stream.Z();
  // zlib counts in 32 bits; a larger piece is taken in part, as a short one would be.
  const auto inCount = static_cast<uInt>(std::min<size_t>(InSize, UINT_MAX));
  const auto outCount = static_cast<uInt>(std::min<size_t>(Room, UINT_MAX));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(In));
  z.avail_in = inCount;
  z.next_out = reinterpret_cast<Bytef*>(Out);
  z.avail_out = outCount;
  const int rc = outCount == 0 ? Z_OK : inflate(&z, Z_NO_FLUSH);
  const size_t produced = outCount - z.avail_out;
  InUsed = inCount - z.avail_in;
  total_ += produced;
  if (total_ > maxSize_) throw EZDecompressionError("inflated data too large");
  if (rc == Z_STREAM_END) {
    ended_ = true;
    InUsed = InSize;
    if (state_->Stream.End() < 0) RaiseDecompression(Z_STREAM_ERROR);
    return produced;
  }
  // A header asking for a preset dictionary cannot go on: the filter has none.
  if (rc == Z_NEED_DICT) RaiseDecompression(Z_NEED_DICT);
  // No progress: the stream waits for more input. Whether it ever comes, Finish tells.
  if (rc == Z_BUF_ERROR) return produced;
  if (rc < 0) RaiseDecompression(rc);
  return produced;
}

void TZInflater::Finish() const {
  // A stream cut short stops with nothing more to inflate.
  if (!ended_) RaiseDecompression(Z_BUF_ERROR);
}

namespace {

// Inflates the Size bytes at Data, a zlib stream with a 15-bit window, into Out (Room
// bytes), or with Out null into a scratch buffer; answers the number of bytes it gives.
// Raises as TZInflater does, and when Out is full before the stream's end.
size_t InflateRun(const char* Data, size_t Size, char* Out, size_t Room, size_t MaxSize) {
  TZInflater inflater(MaxSize);
  std::string scratch(Out ? 0 : 64 * 1024, '\0');
  size_t total = 0;
  size_t at = 0;
  while (!inflater.Ended()) {
    char* to = Out ? Out + total : scratch.data();
    const size_t room = Out ? Room - total : scratch.size();
    if (room == 0) RaiseDecompression(Z_BUF_ERROR);
    size_t used = 0;
    const size_t made = inflater.Inflate(Data + at, Size - at, to, room, used);
    at += used;
    total += made;
    // Short of the room: all the input is taken and the stream has not ended.
    if (made < room && !inflater.Ended()) inflater.Finish();
  }
  return total;
}

}  // namespace

bool isCompressedUt(const TRVRawByteString& s) {
  return isCompressedUt(s, gCompressionParams);
}

bool isCompressedUt(const TRVRawByteString& s, const TCompressionParams& params) {
  const std::string& marker = params.Marker;
  if (s.size() < marker.size()) return false;
  return s.compare(0, marker.size(), marker) == 0;
}

TRVRawByteString DecompressStringUt(const TRVRawByteString& s) {
  if (!isCompressedUt(s)) return s;
  return ZDecompressStr(s.substr(gCompressionParams.Marker.size()));
}

TRVRawByteString CompressStringUt(const TRVRawByteString& s, TZCompressionLevel level) {
  return CompressStringUt(s, level, gCompressionParams);
}

TRVRawByteString CompressStringUt(const TRVRawByteString& s, TZCompressionLevel level,
                                  const TCompressionParams& params) {
  return params.Marker + ZCompressStr(s, level);
}

TRVRawByteString ZDecompressStr(const TRVRawByteString& s) {
  return ZDecompressStr(s, kMaxInflatedBytes);
}

TRVRawByteString ZDecompressStr(const TRVRawByteString& s, size_t maxSize) {
  return ZDecompressBytes(s.data(), s.size(), maxSize);
}

TRVRawByteString ZDecompressBytes(const char* data, size_t size, size_t maxSize) {
  // Two runs over the stream: the first only counts the output, through a small scratch
  // buffer, and stops past maxSize; the second writes into a string of the exact size.
  // So a small payload that claims gigabytes costs no memory, and a real one is never
  // copied while it grows. The extra byte lets the second run reach the stream's end
  // with room to spare, as the first did.
  const size_t total = InflateRun(data, size, nullptr, 0, maxSize);
  TRVRawByteString out(total + 1, '\0');
  if (InflateRun(data, size, out.data(), out.size(), maxSize) != total)
    throw EZDecompressionError("inflated data changed between runs");
  out.resize(total);
  return out;
}

TRVRawByteString ZCompressStr(const TRVRawByteString& s, TZCompressionLevel level) {
  int zlevel = Z_DEFAULT_COMPRESSION;
  switch (level) {
    case zcNone:
      zlevel = Z_NO_COMPRESSION;
      break;
    case zcFastest:
      zlevel = Z_BEST_SPEED;
      break;
    case zcDefault:
      zlevel = Z_DEFAULT_COMPRESSION;
      break;
    case zcMax:
      zlevel = Z_BEST_COMPRESSION;
      break;
  }
  z_stream z{};
  int rc = deflateInit(&z, zlevel);
  if (rc < 0) throw EZCompressionError(zError(rc));
  TRVRawByteString out(deflateBound(&z, static_cast<uLong>(s.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
  z.avail_in = static_cast<uInt>(s.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  rc = deflate(&z, Z_FINISH);
  size_t produced = out.size() - z.avail_out;
  int endRc = deflateEnd(&z);
  if (rc != Z_STREAM_END) throw EZCompressionError(zError(rc < 0 ? rc : Z_BUF_ERROR));
  if (endRc < 0) throw EZCompressionError(zError(endRc));
  out.resize(produced);
  return out;
}
