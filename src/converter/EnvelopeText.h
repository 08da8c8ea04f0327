// The RTF text of an envelope, made on a second thread while the document loads: the
// base64 text decoded, the marker checked and the zlib stream inflated as they arrive.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "DecodeBase64.h"
#include "Zlibcompressor.h"
#include "platform/ByteSink.h"
#include "platform/ByteSource.h"

// Text handed from the thread that makes it to the reader, in blocks through a short
// queue: the maker waits while the queue is full, the reader while it is empty.
class TTextQueue final : public TRVByteSource {
 public:
  // Bytes the queue holds before the maker waits.
  static constexpr size_t kMaxQueuedBytes = 1024 * 1024;

  // ---- The maker's side ----
  bool HasRoom() const;
  // True once the reader has stopped: nothing more need be made.
  bool Stopped() const;
  // A block the reader is done with, for the maker to fill again (or an empty string).
  std::string TakeSpare();
  // Queues a block, waiting for room; dropped once the reader has stopped.
  void Push(std::string Block);
  // No more blocks come; the reader reads what is queued and then meets the end.
  void Close();
  // The queue holds all it is given, without waiting (for a maker that runs before the
  // reader, on the same thread).
  void HoldAll();

  // ---- The reader's side ----
  size_t Read(void* dst, size_t count) override;
  int64_t Size() const override { return -1; }
  int64_t Position() const override { return position_; }
  // The reader wants no more: what is queued and what comes later is dropped.
  void StopReading();

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> blocks_;
  size_t queued_ = 0;  // bytes in blocks_
  std::vector<std::string> spares_;
  size_t maxQueued_ = kMaxQueuedBytes;
  bool closed_ = false;
  bool stopped_ = false;
  // The reader's own: the block being read and where.
  std::string current_;
  size_t at_ = 0;
  int64_t position_ = 0;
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

  TTextQueue& queue_;
  std::string decoded_;  // bytes decoded and not yet taken
  TBase64Decoder decoder_;
  size_t markerMatched_ = 0;
  bool noMarker_ = false;
  bool damaged_ = false;
  std::string stream_;  // the zlib stream after the marker, as far as it has come
  TZInflater counter_;
  std::string scratch_;  // the counting inflater's output, thrown away
  TZInflater maker_;
  size_t made_ = 0;  // bytes of stream_ the making inflater has taken
};
