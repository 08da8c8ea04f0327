/*
 * A byte-bounded queue guarded by one mutex and one condition variable: Push waits while the
 * queued bytes reach the limit, Pop waits for a block or the end, and every change wakes all
 * waiters. Pop keeps the storage of the caller's previous block and hints as spares, up to four of
 * each, which the giver takes back through the TakeSpare calls. Close lets queued blocks drain,
 * while Stop drops everything and releases both sides.
 */
#include "BlockQueue.h"

#include <cstdint>
#include <utility>

namespace {

// Spare blocks kept for the giver: enough that a steady flow allocates nothing.
constexpr size_t kMaxSpares = 4;

}  // namespace

bool TBlockQueue::HasRoom() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A stopped queue always reports room, so a giver never waits on a taker that has gone.
  return stopped_ || queued_ < maxQueued_;
}

namespace {

template <typename T>
T TakeFrom(std::vector<T>& Spares) {
  // With no spare left, a default-constructed value is returned.
  if (Spares.empty()) return {};
  T block = std::move(Spares.back());
  Spares.pop_back();
  return block;
}

// Spares keep their bytes until taken.
template <typename T>
void KeepSpare(T& Block, std::vector<T>& Spares) {
  // Storage without capacity is not worth keeping.
  if (Block.capacity() > 0 && Spares.size() < kMaxSpares) Spares.push_back(std::move(Block));
}

}  // namespace

std::string TBlockQueue::TakeSpare() {
  std::string block = TakeSpareAsIs();
  block.clear();
  return block;
}

std::string TBlockQueue::TakeSpareAsIs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return TakeFrom(spares_);
}

TRVRTFKeywordHints TBlockQueue::TakeSpareHints() {
  std::unique_lock<std::mutex> lock(mutex_);
  TRVRTFKeywordHints hints = TakeFrom(hintSpares_);
  lock.unlock();
  hints.clear();
  return hints;
}

void TBlockQueue::Push(std::string Block, TRVRTFKeywordHints Hints) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The limit is checked before adding, so one block can push queued_ past it: with a limit of 100
  // and 90 queued, a 50-byte block makes 140.
  changed_.wait(lock, [&] { return stopped_ || queued_ < maxQueued_; });
  // Empty blocks are dropped, so Pop never yields one.
  if (stopped_ || closed_ || Block.empty()) return;
  queued_ += Block.size();
  blocks_.push_back({std::move(Block), std::move(Hints)});
  changed_.notify_all();
}

void TBlockQueue::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

void TBlockQueue::HoldAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  maxQueued_ = SIZE_MAX;
}

bool TBlockQueue::Pop(std::string& Block, TRVRTFKeywordHints* Hints) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || closed_ || !blocks_.empty(); });
  // After Close, queued blocks are still handed out until none remain.
  if (stopped_ || blocks_.empty()) return false;
  KeepSpare(Block, spares_);
  Block = std::move(blocks_.front().Block);
  if (Hints) {
    KeepSpare(*Hints, hintSpares_);
    *Hints = std::move(blocks_.front().Hints);
  }
  blocks_.pop_front();
  queued_ -= Block.size();
  changed_.notify_all();
  return true;
}

void TBlockQueue::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  blocks_.clear();
  spares_.clear();
  hintSpares_.clear();
  queued_ = 0;
  changed_.notify_all();
}

bool TBlockQueue::Stopped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_;
}
