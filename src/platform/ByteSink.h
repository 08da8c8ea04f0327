// Where written bytes go: a narrow sink interface, a sink that keeps everything in a
// string, and the buffered output stream the HTML writer writes into.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "rtf2html/sink.h"

// Receives bytes in order, in pieces of any size. A sink may raise; whoever writes into
// it lets the failure pass. It is the library's public sink, so a caller's sink takes
// the output with no copy or adapter in between.
using TRVByteSink = rtf2html::ByteSink;

// Keeps every byte written.
class TRVStringSink : public TRVByteSink {
 public:
  void Write(const char* Data, size_t Count) override { Bytes.append(Data, Count); }
  std::string Bytes;
};

// A sink that can take a whole block: the writer hands its buffer over instead of having
// it copied, and gets an empty one back.
class TRVBlockSink : public TRVByteSink {
 public:
  // Takes Block's bytes, as Write would; leaves Block empty and ready for more.
  virtual void TakeBlock(std::string& Block) = 0;
};

// Many small writes gathered into blocks. Without a sink the stream keeps all it is
// given (Data()); with one, a full block is passed on and the rest waits for Flush.
class TRVOutputStream {
 public:
  static constexpr size_t kBlockSize = 64 * 1024;
  // Room beyond a block's size for the write that fills it, so that a block is rarely
  // grown on the way and holds little unused room once handed over.
  static constexpr size_t kSlack = 16 * 1024;

  TRVOutputStream() = default;
  explicit TRVOutputStream(TRVByteSink& Sink) : sink_(&Sink) { buffer_.reserve(kBlockSize * 2); }
  // A stream that hands its blocks of BlockSize bytes over whole.
  TRVOutputStream(TRVBlockSink& Sink, size_t BlockSize)
      : sink_(&Sink), blockSink_(&Sink), blockSize_(BlockSize) {
    buffer_.reserve(blockSize_ + kSlack);
  }
  TRVOutputStream(const TRVOutputStream&) = delete;
  TRVOutputStream& operator=(const TRVOutputStream&) = delete;

  void Write(const char* Data, size_t Count) {
    buffer_.append(Data, Count);
    if (sink_ && buffer_.size() >= blockSize_) Flush();
  }
  void WriteString(std::string_view S) { Write(S.data(), S.size()); }
  // For writers that build their text in place (escaping, say) rather than in a string
  // of their own: they append to Buffer() and then call Commit(), which passes on a full
  // block as Write does.
  std::string& Buffer() { return buffer_; }
  void Commit() {
    if (sink_ && buffer_.size() >= blockSize_) Flush();
  }
  // Passes what waits to the sink; nothing to do without one.
  void Flush() {
    if (!sink_ || buffer_.empty()) return;
    if (blockSink_) {
      blockSink_->TakeBlock(buffer_);
      buffer_.reserve(blockSize_ + kSlack);
      return;
    }
    sink_->Write(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

  // Passes Block on after what waits, as Write would; a block sink takes it whole.
  void PassBlock(std::string& Block) {
    if (!blockSink_) {
      Write(Block.data(), Block.size());
      return;
    }
    Flush();
    blockSink_->TakeBlock(Block);
  }
  size_t BlockSize() const { return blockSize_; }

  // Everything written so far, for a stream without a sink; for one with a sink, the
  // bytes not yet passed on.
  const std::string& Data() const { return buffer_; }

 private:
  TRVByteSink* sink_ = nullptr;
  TRVBlockSink* blockSink_ = nullptr;
  size_t blockSize_ = kBlockSize;
  std::string buffer_;
};
