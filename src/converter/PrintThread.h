// The page's bytes passed on by a thread of their own, so that the steps after the
// writer (the cut of the body, text mode, the writes) go on beside it.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <string>
#include <thread>

#include "BlockQueue.h"
#include "platform/ByteSink.h"

// Passes what is written to Out, in order, from a second thread; a full block handed over
// is queued as it is, without a copy. A failure of Out stops
// the passing: the blocks after it are dropped, and it is raised to the writer at its
// next Write or at Finish. Without a thread to be had, the bytes go straight through.
class TPrintThread final : public TRVBlockSink {
 public:
  // Bytes queued before the writer waits.
  static constexpr size_t kMaxQueuedBytes = 1024 * 1024;
  // Bytes gathered into one block before it is queued: few hand-overs, each waking the
  // thread at most once.
  static constexpr size_t kBlockSize = 256 * 1024;

  explicit TPrintThread(TRVByteSink& Out);
  // Passes on what is queued, then ends the thread; a failure is dropped.
  ~TPrintThread() override;
  TPrintThread(const TPrintThread&) = delete;
  TPrintThread& operator=(const TPrintThread&) = delete;

  void Write(const char* Data, size_t Count) override;
  void TakeBlock(std::string& Block) override;
  // Waits until every byte written has been passed on; raises the failure of Out.
  void Finish();

 private:
  void Run();
  // Queues the gathered bytes.
  void Pass();
  void Join();

  TRVByteSink& out_;
  TBlockQueue blocks_;
  std::string gathering_;       // bytes written and not yet queued
  std::exception_ptr failure_;  // the thread's, read after it has ended
  std::atomic<bool> failed_{false};
  std::thread thread_;
  bool direct_ = false;
};
