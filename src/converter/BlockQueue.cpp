#include "BlockQueue.h"

#include <cstdint>
#include <utility>

namespace {

// Spare blocks kept for the giver: enough that a steady flow allocates nothing.
constexpr size_t kMaxSpares = 4;

}  // namespace

bool TBlockQueue::HasRoom() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_ || queued_ < maxQueued_;
}

std::string TBlockQueue::TakeSpare() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (spares_.empty()) return {};
  std::string block = std::move(spares_.back());
  spares_.pop_back();
  return block;
}

void TBlockQueue::Push(std::string Block) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || queued_ < maxQueued_; });
  if (stopped_ || closed_ || Block.empty()) return;
  queued_ += Block.size();
  blocks_.push_back(std::move(Block));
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

bool TBlockQueue::Pop(std::string& Block) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || closed_ || !blocks_.empty(); });
  if (stopped_ || blocks_.empty()) return false;
  if (Block.capacity() > 0 && spares_.size() < kMaxSpares) {
    Block.clear();
    spares_.push_back(std::move(Block));
  }
  Block = std::move(blocks_.front());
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
  queued_ = 0;
  changed_.notify_all();
}

bool TBlockQueue::Stopped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_;
}
