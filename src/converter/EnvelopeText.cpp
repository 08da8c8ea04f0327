#include "EnvelopeText.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Compressionparams.h"
#include "platform/Limits.h"
#include "platform/MemoryReserve.h"
#include "platform/Platform.h"

namespace {

// The size of the blocks the text is made in.
constexpr size_t kTextBlockSize = 256 * 1024;
// The room text inflated only to be checked goes into; left uninitialised, so that a
// short stream maps only the pages it writes.
constexpr size_t kScratchSize = 64 * 1024;

}  // namespace

// ---- TTextQueue ----------------------------------------------------------------------

size_t TTextQueue::Read(void* dst, size_t count) {
  auto* out = static_cast<char*>(dst);
  size_t done = 0;
  while (done < count) {
    if (at_ == current_.size()) {
      // The hints of the block read go back as a spare.
      if (!blocks_.Pop(current_, &hints_)) break;  // the end of the text
      at_ = 0;
      nextHint_ = 0;
      // The document's items grow the heap as fast as the text comes.
      PlatformHeapGrowing();
    }
    const size_t n = std::min(count - done, current_.size() - at_);
    std::memcpy(out + done, current_.data() + at_, n);
    at_ += n;
    done += n;
  }
  position_ += static_cast<int64_t>(done);
  return done;
}

void TTextQueue::KeywordHints(uint64_t At, const TRVRTFKeywordHint*& Begin,
                              const TRVRTFKeywordHint*& End) {
  // The hints are in stream order: the first at or after At is found by halving.
  nextHint_ = static_cast<size_t>(
      std::partition_point(hints_.begin() + static_cast<std::ptrdiff_t>(nextHint_), hints_.end(),
                           [At](const TRVRTFKeywordHint& h) { return h.At < At; }) -
      hints_.begin());
  Begin = hints_.data() + nextHint_;
  End = hints_.data() + hints_.size();
}

// ---- TEnvelopeText -------------------------------------------------------------------

TEnvelopeText::TEnvelopeText(TTextQueue& Queue, size_t MaxInflated)
    : queue_(Queue), decoder_(decoded_), maker_(MaxInflated) {}

void TEnvelopeText::Write(const char* Data, size_t Count) {
  decoder_.Feed(Data, Count);
  TakeDecoded();
  Make(false);
}

void TEnvelopeText::TakeDecoded() {
  const std::string& marker = kDefaultCompressionParams.Marker;
  const char* p = decoded_.data();
  size_t n = decoded_.size();
  for (; n > 0 && markerMatched_ < marker.size() && !noMarker_; ++p, --n) {
    if (*p == marker[markerMatched_])
      ++markerMatched_;
    else
      noMarker_ = true;
  }
  if (n > 0 && !noMarker_ && !damaged_) {
    AppendStream(p, n);
    if (counter_) Count();
  }
  decoded_.clear();
}

void TEnvelopeText::InflateUnkept(TZInflater& Inflater, size_t& At) {
  if (!scratch_) scratch_.reset(new char[kScratchSize]);
  for (;;) {
    size_t used = 0;
    const size_t out = Inflater.Inflate(stream_.data() + At, stream_.size() - At, scratch_.get(),
                                        kScratchSize, used);
    At += used;
    if (out < kScratchSize) return;  // the bytes so far are all inflated
  }
}

void TEnvelopeText::StartCounting() {
  counter_ = maker_.Copy();
  counted_ = made_;
  Count();
}

void TEnvelopeText::Count() {
  try {
    InflateUnkept(*counter_, counted_);
  } catch (...) {
    Fail();
  }
}

void TEnvelopeText::CheckRest() {
  if (counter_) return;  // the counting inflater has taken every byte
  try {
    InflateUnkept(maker_, made_);
    maker_.Finish();
  } catch (...) {
    Fail();
  }
}

void TEnvelopeText::AppendStream(const char* Data, size_t Count) {
  // The stream's room is mapped a step ahead of its bytes; when it grows, the new room
  // is mapped before the bytes so far move into it.
  const size_t need = stream_.size() + Count;
  if (need > stream_.capacity()) {
    std::string grown;
    grown.reserve(std::max(need, stream_.capacity() * 2));
    streamMapping_.Cover(grown.data(), need, grown.capacity());
    grown.append(stream_);
    stream_.swap(grown);
  }
  streamMapping_.Cover(stream_.data(), need, stream_.capacity());
  stream_.append(Data, Count);
}

void TEnvelopeText::Make(bool Wait) {
  TBlockQueue& blocks = queue_.Blocks();
  if (damaged_ || noMarker_ || maker_.Ended() || blocks.Stopped()) return;
  try {
    // While input still arrives, one queue's worth at a time: the thread then goes back
    // to the input, so that once a counting inflater runs it stays ahead of the reader
    // however fast the reader takes the text.
    size_t given = 0;
    for (;;) {
      if (!Wait && (given >= TTextQueue::kMaxQueuedBytes || !blocks.HasRoom())) return;
      if (blocks.Stopped()) return;  // the rest is only checked, by CheckRest
      std::string block = blocks.TakeSpareAsIs();
      if (block.capacity() < kTextBlockSize) {
        // A new block: its pages mapped in one call before they are cleared.
        block.reserve(kTextBlockSize);
        PlatformPrefault(block.data(), kTextBlockSize);
      }
      block.resize(kTextBlockSize);
      size_t used = 0;
      const size_t out = maker_.Inflate(stream_.data() + made_, stream_.size() - made_,
                                        block.data(), block.size(), used);
      made_ += used;
      block.resize(out);
      given += out;
      // A steep block: from here on the stream is counted ahead of the reader, before
      // this block reaches it.
      if (!counter_ && out / kSteepRatio > used) {
        StartCounting();
        if (damaged_) return;
      }
      // The block's words are read here, while the reader is busy with the blocks before.
      TRVRTFKeywordHints hints = blocks.TakeSpareHints();
      if (textMade_ + out <= UINT32_MAX)
        RVRTFReadKeywordsAhead(block.data(), out, textMade_, hints);
      textMade_ += out;
      blocks.Push(std::move(block), std::move(hints));
      if (out < kTextBlockSize) return;  // all that has come is made
    }
  } catch (...) {
    Fail();
  }
}

void TEnvelopeText::Fail() {
  // The outcome is known: the reader need read no further.
  damaged_ = true;
  std::string().swap(stream_);
  queue_.Blocks().Close();
}

TEnvelopeText::TOutcome TEnvelopeText::Finish() {
  TOutcome outcome = TOutcome::Text;
  if (!decoder_.Finish()) {
    outcome = TOutcome::NoMarker;  // a decoder failure yields no bytes at all
  } else {
    TakeDecoded();
    if (noMarker_ || markerMatched_ < kDefaultCompressionParams.Marker.size()) {
      outcome = TOutcome::NoMarker;
    } else if (!damaged_) {
      if (counter_) {
        try {
          counter_->Finish();
        } catch (...) {
          Fail();
        }
      }
      if (!damaged_) Make(true);
      if (!damaged_) CheckRest();
    }
    if (damaged_ && outcome == TOutcome::Text) outcome = TOutcome::Damaged;
  }
  queue_.Blocks().Close();
  // The stream is all inflated: its memory goes before the page is written.
  std::string().swap(stream_);
  scratch_.reset();
  return outcome;
}
