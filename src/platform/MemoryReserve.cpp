#include "MemoryReserve.h"

#include <sys/mman.h>

#include <algorithm>
#include <limits>
#include <system_error>

#include "Platform.h"

namespace {

size_t RoundUp(size_t Value, size_t To) {
  return (Value + To - 1) & ~(To - 1);
}

std::atomic<TMemoryReserve*> HeapReserve{nullptr};

}  // namespace

TMemoryReserve::TMemoryReserve(size_t Size, size_t Margin) : margin_(Margin) {
  if (Size == 0 || Size > std::numeric_limits<size_t>::max() / 2) return;
  size_ = RoundUp(Size, kStep);
  // Address space only: no page is mapped, nor counted against the system's memory,
  // until it is written. One step more than asked, so that the start can be aligned.
  void* p = mmap(nullptr, size_ + kStep, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) {
    size_ = 0;
    return;
  }
  const uintptr_t start = RoundUp(reinterpret_cast<uintptr_t>(p), kStep);
  const size_t head = start - reinterpret_cast<uintptr_t>(p);
  if (head > 0) munmap(p, head);
  if (kStep - head > 0) munmap(reinterpret_cast<char*>(start) + size_, kStep - head);
  base_ = reinterpret_cast<char*>(start);
#ifdef MADV_HUGEPAGE
  // Whole steps are mapped at once: in large pages where the system has them.
  madvise(base_, size_, MADV_HUGEPAGE);
#endif
}

TMemoryReserve::~TMemoryReserve() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  if (base_ != nullptr) munmap(base_, size_);
}

void TMemoryReserve::StartMapping() {
  if (base_ == nullptr) return;
  std::call_once(started_, [this] {
    // Without a thread (the system has none to give) pieces are mapped as they are
    // written, as without a reserve.
    try {
      thread_ = std::thread([this] { Run(); });
      running_.store(true, std::memory_order_relaxed);
    } catch (const std::system_error&) {
    }
  });
}

void* TMemoryReserve::Take(size_t Size, size_t Alignment) {
  if (base_ == nullptr || Alignment == 0 || (Alignment & (Alignment - 1)) != 0 ||
      Alignment > size_ || Size > size_)
    return nullptr;
  const uintptr_t base = reinterpret_cast<uintptr_t>(base_);
  size_t at = taken_.load(std::memory_order_relaxed);
  size_t start = 0, end = 0;
  do {
    // The address is aligned, not the offset: the reserve starts at a multiple of kStep
    // only.
    start = RoundUp(base + at, Alignment) - base;
    if (start > size_ || Size > size_ - start) return nullptr;
    end = start + Size;
  } while (!taken_.compare_exchange_weak(at, end));
  // Sequentially consistent with the thread's store of wakeAt_ and its look at the bytes
  // taken: either this call sees the new wakeAt_ or the thread sees these bytes.
  size_t wakeAt = wakeAt_.load();
  if (end >= wakeAt &&
      wakeAt_.compare_exchange_strong(wakeAt, std::numeric_limits<size_t>::max())) {
    // Through the lock, so that the wake cannot fall between the thread's look at the
    // bytes taken and its wait.
    { std::lock_guard<std::mutex> lock(mutex_); }
    wake_.notify_one();
  }
  return base_ + start;
}

bool TMemoryReserve::MapSoon(void* Data, size_t Size) {
  if (Size == 0) return true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_.load(std::memory_order_relaxed) || stop_) return false;
    char* p = static_cast<char*>(Data);
    if (soonSize_ > 0 && p >= soon_ && p <= soon_ + soonSize_) {
      soonSize_ = std::max(soonSize_, static_cast<size_t>(p - soon_) + Size);
    } else {
      soon_ = p;
      soonSize_ = Size;
    }
  }
  wake_.notify_one();
  return true;
}

bool TMemoryReserve::Holds(const void* Data, size_t Size) const {
  const char* p = static_cast<const char*>(Data);
  return base_ != nullptr && p >= base_ && p <= base_ + size_ &&
         Size <= static_cast<size_t>(base_ + size_ - p);
}

size_t TMemoryReserve::Wanted() const {
  const size_t want = RoundUp(Taken() + margin_, kStep);
  return want < size_ ? want : size_;
}

void TMemoryReserve::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || Wanted() > Mapped() || soonSize_ > 0; });
    if (stop_) return;
    if (Wanted() <= Mapped()) {
      // The heap's next pieces are mapped: now what MapSoon asked for.
      char* data = soon_;
      const size_t size = soonSize_;
      soonSize_ = 0;
      lock.unlock();
      PlatformPrefault(data, size);
      lock.lock();
      continue;
    }
    lock.unlock();
    // A step at a time, so that each is ready as soon as it can be.
    const size_t from = Mapped();
    const size_t want = Wanted();
    const size_t to = from + kStep < want ? from + kStep : want;
    PlatformPrefault(base_ + from, to - from);
    mapped_.store(to, std::memory_order_release);
    // Woken again when half the margin ahead is used.
    wakeAt_.store(to - (to > margin_ / 2 ? margin_ / 2 : to));
    lock.lock();
  }
}

void PlatformSetHeapReserve(TMemoryReserve* Reserve) {
  HeapReserve.store(Reserve, std::memory_order_release);
}

bool PlatformPrefaultsSoon() {
  TMemoryReserve* reserve = HeapReserve.load(std::memory_order_acquire);
  return reserve != nullptr && reserve->Mapping();
}

void PlatformPrefaultSoon(void* Data, size_t Size) {
  TMemoryReserve* reserve = HeapReserve.load(std::memory_order_acquire);
  if (reserve == nullptr || !reserve->MapSoon(Data, Size)) PlatformPrefault(Data, Size);
}

void PlatformHeapGrowing() {
  TMemoryReserve* reserve = HeapReserve.load(std::memory_order_acquire);
  if (reserve != nullptr && reserve->Taken() > 0) reserve->StartMapping();
}
