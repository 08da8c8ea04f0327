// A long run of address space handed out from its start, whose next pages a thread of
// its own maps before they are handed out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

// Writing to memory for the first time costs a page fault, and the kernel fills each new
// page with zeros before the write goes on; on a virtual machine the host may have to
// find the page too. A heap that grows as fast as a document's items are made pays this
// on the thread that makes them. A TMemoryReserve moves that cost to a thread of its
// own: once started, the thread keeps the Margin bytes after the last byte handed out
// mapped (PlatformPrefault), in steps of kStep, so that what Take hands out next is
// mostly mapped already.
//
// Take is safe from any thread and never allocates from the heap, so an allocator may
// call it while holding its own locks; the thread is therefore started apart, by
// StartMapping, from code that may allocate. Memory handed out is zero until written,
// and stays the caller's until the reserve is destroyed; the reserve never takes it back.
class TMemoryReserve {
 public:
  static constexpr size_t kStep = size_t{2} << 20;  // also the alignment of the reserve

  // Reserves Size bytes of address space (rounded up to kStep); mapping nothing yet.
  TMemoryReserve(size_t Size, size_t Margin);
  // Stops the mapping thread and gives the address space back.
  ~TMemoryReserve();
  TMemoryReserve(const TMemoryReserve&) = delete;
  TMemoryReserve& operator=(const TMemoryReserve&) = delete;

  // False when the system would not reserve the address space: Take then always fails.
  bool Valid() const { return base_ != nullptr; }
  // Size bytes at a multiple of Alignment (a power of two), following the last bytes
  // handed out; nullptr once the reserve has no room for them.
  void* Take(size_t Size, size_t Alignment);
  // Whether [Data, Data + Size) lies within the reserve.
  bool Holds(const void* Data, size_t Size) const;
  // Starts the mapping thread, once; later calls do nothing.
  void StartMapping();
  // Asks the running thread to map [Data, Data + Size) as well (memory of anyone's) once
  // the reserve's own margin is mapped: true when asked. False, and nothing asked, when
  // the thread does not run. A request that starts within the one still waiting extends
  // it; any other replaces it. Mapping never changes what memory holds, so memory given
  // back in the meantime comes to no harm.
  bool MapSoon(void* Data, size_t Size);
  // Whether the thread runs (and MapSoon asks it).
  bool Mapping() const { return running_.load(std::memory_order_relaxed); }
  // Bytes handed out, from the start (alignment gaps included), and bytes mapped ahead.
  size_t Taken() const { return taken_.load(); }
  size_t Mapped() const { return mapped_.load(std::memory_order_acquire); }

 private:
  void Run();
  // The bytes the thread should have mapped for the bytes taken so far.
  size_t Wanted() const;

  char* base_ = nullptr;
  size_t size_ = 0;
  size_t margin_;
  std::atomic<size_t> taken_{0};
  std::atomic<size_t> mapped_{0};
  // Take wakes the thread when the bytes taken reach this; the thread sets it again
  // after each step, and Take clears it (to the largest size) so that one call wakes it.
  std::atomic<size_t> wakeAt_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::atomic<bool> running_{false};
  char* soon_ = nullptr;  // the waiting request of MapSoon, soonSize_ bytes (0: none)
  size_t soonSize_ = 0;
  std::once_flag started_;
  std::thread thread_;
};

// The reserve the program's heap takes its memory from, if it has one (set once, at the
// program's start), and the call that starts its mapping thread once the heap has begun
// to use it. A conversion calls PlatformHeapGrowing as it reads the document: for a
// small document, and in a program whose heap has no reserve, it does nothing.
void PlatformSetHeapReserve(TMemoryReserve* Reserve);
void PlatformHeapGrowing();
