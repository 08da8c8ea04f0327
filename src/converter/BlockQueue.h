// Blocks of bytes handed from one thread to another through a short queue: the giver
// waits while the queue is full, the taker while it is empty.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "rtf/RVRTFKeywordHints.h"

class TBlockQueue {
 public:
  explicit TBlockQueue(size_t MaxQueuedBytes) : maxQueued_(MaxQueuedBytes) {}

  // ---- The giver's side ----
  bool HasRoom() const;
  // A block the taker is done with, to be filled again (or an empty string); the same
  // for the hints of a block.
  std::string TakeSpare();
  // The same with the bytes the block last held, for a giver that writes over them.
  std::string TakeSpareAsIs();
  TRVRTFKeywordHints TakeSpareHints();
  // Queues a block, waiting for room; dropped once the taker has stopped. Hints travel
  // with it: the words of an RTF block read ahead by the giver.
  void Push(std::string Block, TRVRTFKeywordHints Hints = {});
  // No more blocks come: the taker takes what is queued and then meets the end.
  void Close();
  // The queue holds all it is given without waiting (for a giver that runs before the
  // taker, on the same thread).
  void HoldAll();

  // ---- The taker's side ----
  // Waits for the next block and moves it into Block, and its hints into Hints when
  // asked (their old storage is kept as spares); false at the end.
  bool Pop(std::string& Block, TRVRTFKeywordHints* Hints = nullptr);
  // The taker wants no more: what is queued and what comes later is dropped.
  void Stop();
  bool Stopped() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  struct TQueued {
    std::string Block;
    TRVRTFKeywordHints Hints;
  };
  std::deque<TQueued> blocks_;
  std::vector<std::string> spares_;
  std::vector<TRVRTFKeywordHints> hintSpares_;
  size_t queued_ = 0;  // bytes in blocks_
  size_t maxQueued_;
  bool closed_ = false;
  bool stopped_ = false;
};
