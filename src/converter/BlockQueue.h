// Blocks of bytes handed from one thread to another through a short queue: the giver
// waits while the queue is full, the taker while it is empty.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class TBlockQueue {
 public:
  explicit TBlockQueue(size_t MaxQueuedBytes) : maxQueued_(MaxQueuedBytes) {}

  // ---- The giver's side ----
  bool HasRoom() const;
  // A block the taker is done with, to be filled again (or an empty string).
  std::string TakeSpare();
  // Queues a block, waiting for room; dropped once the taker has stopped.
  void Push(std::string Block);
  // No more blocks come: the taker takes what is queued and then meets the end.
  void Close();
  // The queue holds all it is given without waiting (for a giver that runs before the
  // taker, on the same thread).
  void HoldAll();

  // ---- The taker's side ----
  // Waits for the next block and moves it into Block (whose old storage is kept as a
  // spare); false at the end.
  bool Pop(std::string& Block);
  // The taker wants no more: what is queued and what comes later is dropped.
  void Stop();
  bool Stopped() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> blocks_;
  std::vector<std::string> spares_;
  size_t queued_ = 0;  // bytes in blocks_
  size_t maxQueued_;
  bool closed_ = false;
  bool stopped_ = false;
};
