/*
 * Bytes from the writer are gathered into blocks of up to kBlockSize and pushed on a bounded
 * queue, and a second thread pops them and writes them to Out in order. A failure of Out is stored
 * on the thread, flagged through an atomic, and raised on the writer's side by Finish once the
 * thread has been joined. When no thread can be started, writes go straight to Out.
 */
#include "PrintThread.h"

#include <system_error>
#include <utility>

TPrintThread::TPrintThread(TRVByteSink& Out) : out_(Out), blocks_(kMaxQueuedBytes) {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // With direct_ set, Write and TakeBlock call Out themselves, so nothing is ever queued.
    direct_ = true;
  }
}

TPrintThread::~TPrintThread() {
  // Queues the last gathered bytes before the join, so the thread still writes them; a stored
  // failure is not raised here.
  Pass();
  Join();
}

void TPrintThread::Run() {
  std::string block;
  while (blocks_.Pop(block)) {
    if (failed_.load(std::memory_order_relaxed)) continue;  // dropped after a failure
    try {
      out_.Write(block.data(), block.size());
    } catch (...) {
      failure_ = std::current_exception();
      // The release store pairs with the writer's acquire loads; failure_ itself is read only
      // after the join.
      failed_.store(true, std::memory_order_release);
    }
  }
}

void TPrintThread::Join() {
  if (!thread_.joinable()) return;
  blocks_.Close();
  thread_.join();
}

void TPrintThread::Write(const char* Data, size_t Count) {
  if (direct_) {
    out_.Write(Data, Count);
    return;
  }
  // Finish joins the thread and raises the stored failure, so the writer stops before gathering
  // more bytes.
  if (failed_.load(std::memory_order_acquire)) Finish();
  if (gathering_.capacity() == 0) {
    gathering_ = blocks_.TakeSpare();
    gathering_.reserve(kBlockSize);
  }
  gathering_.append(Data, Count);
  if (gathering_.size() >= kBlockSize) Pass();
}

void TPrintThread::TakeBlock(std::string& Block) {
  // A short block (a flush on the way) is gathered like written bytes; a full one is
  // queued whole, after the bytes gathered before it.
  if (direct_ || Block.size() < kBlockSize) {
    Write(Block.data(), Block.size());
    Block.clear();
    return;
  }
  if (failed_.load(std::memory_order_acquire)) Finish();
  Pass();
  std::string spare = blocks_.TakeSpare();
  blocks_.Push(std::move(Block));
  // The string from TakeSpare goes back to the caller, cleared, in place of the queued block.
  Block = std::move(spare);
  Block.clear();
}

void TPrintThread::Pass() {
  if (gathering_.empty()) return;
  blocks_.Push(std::move(gathering_));
  gathering_ = std::string();
}

void TPrintThread::Finish() {
  Pass();
  Join();
  // std::exchange clears failure_, so a later Finish does not raise the same failure again.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}
