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

// The envelope's base64 text as it arrives. Two inflaters run over the zlib stream after
// the marker: the first takes every byte as it comes and only counts, so that a damaged
// stream or one that inflates past the ceiling is known while the reader has read little
// of it; the second, never ahead of the first, makes the text into the queue as the
// queue has room, and after the last byte until it is all made.
class TEnvelopeText final : public TRVByteSink {
 public:
  enum class TOutcome {
    Text,      // the whole text reached the queue
    NoMarker,  // the decoded envelope does not begin with the marker (or did not decode)
    Damaged,   // the zlib stream is damaged, cut short or inflates past the ceiling
  };

  explicit TEnvelopeText(TTextQueue& Queue);
  void Write(const char* Data, size_t Count) override;
  // The end of the base64 text: makes the rest of the text, closes the queue and tells
  // how the envelope ended.
  TOutcome Finish();

 private:
  // Checks the marker in the newly decoded bytes and counts the stream after it.
  void TakeDecoded();
  // Makes text into the queue: while it has room, or (Wait) until all is made.
  void Make(bool Wait);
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
  TZInflater counter_;
  std::unique_ptr<char[]> scratch_;  // the counting inflater's output, thrown away
  TZInflater maker_;
  size_t made_ = 0;        // bytes of stream_ the making inflater has taken
  uint64_t textMade_ = 0;  // bytes of text made
};
