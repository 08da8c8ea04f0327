// The RTF text of an envelope, made on a second thread while the document loads: the
// base64 text decoded, the marker checked and the zlib stream inflated as they arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "BlockQueue.h"
#include "DecodeBase64.h"
#include "Zlibcompressor.h"
#include "platform/ByteSink.h"
#include "platform/ByteSource.h"
#include "platform/Limits.h"
#include "platform/Platform.h"
#include "rtf/RVRTFKeywordHints.h"

// Text handed from the thread that makes it to the reader, in blocks through a short
// queue: the maker waits while the queue is full, the reader while it is empty.
class TTextQueue final : public TRVByteSource, public TRVRTFKeywordHintSource {
 public:
  // Bytes the queue holds before the maker waits.
  static constexpr size_t kMaxQueuedBytes = 1024 * 1024;

  TTextQueue() : blocks_(kMaxQueuedBytes) {}
  // The maker's side: push, close, take spares.
  TBlockQueue& Blocks() { return blocks_; }

  // ---- The reader's side ----
  size_t Read(void* dst, size_t count) override;
  int64_t Size() const override { return -1; }
  int64_t Position() const override { return position_; }
  // The words the maker read ahead in the blocks (RVRTFReadKeywordsAhead), from the
  // block being read and the one before it.
  void KeywordHints(uint64_t At, const TRVRTFKeywordHint*& Begin,
                    const TRVRTFKeywordHint*& End) override;
  // The reader wants no more: what is queued and what comes later is dropped, and the
  // blocks' memory goes.
  void StopReading() {
    blocks_.Stop();
    std::string().swap(current_);
    at_ = 0;
    TRVRTFKeywordHints().swap(hints_);
    nextHint_ = 0;
  }

 private:
  TBlockQueue blocks_;
  // The reader's own: the block being read and where.
  std::string current_;
  size_t at_ = 0;
  int64_t position_ = 0;
  // The hints of the block being read, and the first not yet passed by the reader.
  TRVRTFKeywordHints hints_;
  size_t nextHint_ = 0;
};

// The envelope's base64 text as it arrives. One inflater makes the text of the zlib
// stream after the marker into the queue as the queue has room, checking the stream as
// it goes, and after the last byte until it is all made; when the reader wants no more,
// the rest is inflated only to be checked. A steep block (one made from less than a
// kSteepRatio-th of its size of the stream, as a payload of a thousand to one gives)
// sets a copy of that inflater going from there that takes every byte as it comes and
// only counts, so that a stream inflating past the ceiling is known while the reader has
// read little of it. A stream without a steep block inflates to at most kSteepRatio
// times its own size, so reading it costs in proportion to the input.
class TEnvelopeText final : public TRVByteSink {
 public:
  enum class TOutcome {
    Text,      // the whole text reached the queue
    NoMarker,  // the decoded envelope does not begin with the marker (or did not decode)
    Damaged,   // the zlib stream is damaged, cut short or inflates past the ceiling
  };

  // Text made from fewer stream bytes than its size over this ratio is steep.
  static constexpr size_t kSteepRatio = 32;

  // MaxInflated: the ceiling on the inflated text.
  explicit TEnvelopeText(TTextQueue& Queue, size_t MaxInflated = kMaxInflatedBytes);
  void Write(const char* Data, size_t Count) override;
  // The end of the base64 text: makes the rest of the text, closes the queue and tells
  // how the envelope ended.
  TOutcome Finish();

 private:
  // Checks the marker in the newly decoded bytes and keeps the stream after it.
  void TakeDecoded();
  // Makes text into the queue: while it has room, or (Wait) until all is made.
  void Make(bool Wait);
  // Starts the counting inflater where the making one stands, and counts.
  void StartCounting();
  // The counting inflater takes the stream's bytes that came since it last ran.
  void Count();
  // After the last byte: the rest of the stream that no inflater has taken (the reader
  // stopped before it) is inflated, unkept, to check it.
  void CheckRest();
  // Inflater takes the stream's bytes from At on, its output thrown away.
  void InflateUnkept(TZInflater& Inflater, size_t& At);
  void Fail();
  // Appends decoded bytes to stream_.
  void AppendStream(const char* Data, size_t Count);

  TTextQueue& queue_;
  std::string decoded_;  // bytes decoded and not yet taken
  TBase64Decoder decoder_;
  size_t markerMatched_ = 0;
  bool noMarker_ = false;
  bool damaged_ = false;
  std::string stream_;  // the zlib stream after the marker, as far as it has come
  TPrefaultAhead streamMapping_{256 * 1024};  // stream_'s room, mapped ahead of its bytes
  TZInflater maker_;
  size_t made_ = 0;                      // bytes of stream_ the making inflater has taken
  std::unique_ptr<TZInflater> counter_;  // from the first steep block on
  size_t counted_ = 0;                   // bytes of stream_ the counting inflater has taken
  std::unique_ptr<char[]> scratch_;      // output inflated only to be checked, thrown away
  uint64_t textMade_ = 0;                // bytes of text made
};
