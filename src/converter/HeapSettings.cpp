// Linked into the rtf2html program with jemalloc: the settings its heap starts with, and
// where the heap's memory comes from.
//
// thp:always asks the kernel for 2 MB pages for the heap (madvise MADV_HUGEPAGE), where
// the system allows them: a document's items fill fresh memory as fast as they are made,
// and one fault of a large page costs far less than 512 faults of small ones. Where the
// system gives no large pages, the heap simply stays in small ones. narenas:1 keeps one
// arena for the program's few threads: less memory, and each thread still has a cache of
// its own.
//
// Once the arena has taken kStartAfter bytes from the system, it takes its further
// memory from a TMemoryReserve, whose thread maps the pages the heap is about to use
// while the loading thread goes on with the document, instead of the loading thread
// faulting them in as it first writes them (the conversion starts that thread as it
// reads, through PlatformHeapGrowing). A small document never gets that far and costs
// no thread. retain_grow_limit keeps the arena asking for at most 2 MB at a time, so the
// pieces come from the reserve about in the order they are used and the thread maps
// just ahead of them. Memory of the reserve that the arena lets go stays with it, for
// its next pieces. Where the address space cannot be reserved, or the reserve is used
// up, the arena maps its memory as it does by itself.
#include <jemalloc/jemalloc.h>
#include <sys/mman.h>

#include <atomic>
#include <cstddef>

#include "platform/MemoryReserve.h"

extern "C" {
// NOLINTNEXTLINE: jemalloc reads its compiled-in settings from this very name.
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,narenas:1";
}

namespace {

// Address space only; a document cannot come near it (the inflated text is at most
// 512 MB), and past it the arena maps memory as it does by itself.
constexpr size_t kReserveBytes = size_t{64} << 30;
// A small document's heap stays below this.
constexpr size_t kStartAfter = size_t{4} << 20;
// How far the reserve's thread maps ahead of the arena's last piece.
constexpr size_t kMargin = size_t{2} << 20;
// The largest piece the arena asks for at a time.
constexpr size_t kLargestGrowth = size_t{2} << 20;

TMemoryReserve* Reserve = nullptr;      // made once, never destroyed: the heap lives in it
extent_hooks_t* SystemHooks = nullptr;  // the arena's own, for memory outside the reserve
std::atomic<size_t> SystemBytes{0};     // what the arena has taken from the system

void* Alloc(extent_hooks_t*, void* NewAddr, size_t Size, size_t Alignment, bool* Zero, bool* Commit,
            unsigned Arena) {
  // NewAddr asks for memory at an address (to grow a piece in place): not from here.
  // Until kStartAfter, the arena's own memory.
  if (NewAddr == nullptr && SystemBytes.load(std::memory_order_relaxed) >= kStartAfter) {
    if (void* p = Reserve->Take(Size, Alignment)) {
      *Zero = true;  // never written before
      *Commit = true;
      return p;
    }
  }
  void* p = SystemHooks->alloc(SystemHooks, NewAddr, Size, Alignment, Zero, Commit, Arena);
  if (p != nullptr) SystemBytes.fetch_add(Size, std::memory_order_relaxed);
  return p;
}

// The hooks answer as jemalloc's own do: true for a request refused. Memory of the
// reserve is kept when the arena lets it go: the arena reuses it.
bool Dalloc(extent_hooks_t*, void* Addr, size_t Size, bool Committed, unsigned Arena) {
  if (Reserve->Holds(Addr, Size)) return true;
  return SystemHooks->dalloc == nullptr ||
         SystemHooks->dalloc(SystemHooks, Addr, Size, Committed, Arena);
}

void Destroy(extent_hooks_t*, void* Addr, size_t Size, bool Committed, unsigned Arena) {
  if (Reserve->Holds(Addr, Size) || SystemHooks->destroy == nullptr) return;
  SystemHooks->destroy(SystemHooks, Addr, Size, Committed, Arena);
}

bool Commit(extent_hooks_t*, void* Addr, size_t Size, size_t Offset, size_t Length,
            unsigned Arena) {
  if (Reserve->Holds(Addr, Size)) return false;  // always committed
  return SystemHooks->commit == nullptr ||
         SystemHooks->commit(SystemHooks, Addr, Size, Offset, Length, Arena);
}

bool Decommit(extent_hooks_t*, void* Addr, size_t Size, size_t Offset, size_t Length,
              unsigned Arena) {
  if (Reserve->Holds(Addr, Size)) return true;  // refused: stays committed
  return SystemHooks->decommit == nullptr ||
         SystemHooks->decommit(SystemHooks, Addr, Size, Offset, Length, Arena);
}

bool PurgeLazy(extent_hooks_t*, void* Addr, size_t Size, size_t Offset, size_t Length,
               unsigned Arena) {
  if (Reserve->Holds(Addr, Size)) return true;  // refused: the arena purges at once instead
  return SystemHooks->purge_lazy == nullptr ||
         SystemHooks->purge_lazy(SystemHooks, Addr, Size, Offset, Length, Arena);
}

// Unused memory of the reserve goes back to the system; it reads as zeros when used again.
bool PurgeForced(extent_hooks_t*, void* Addr, size_t Size, size_t Offset, size_t Length,
                 unsigned Arena) {
  if (Reserve->Holds(Addr, Size))
    return madvise(static_cast<char*>(Addr) + Offset, Length, MADV_DONTNEED) != 0;
  return SystemHooks->purge_forced == nullptr ||
         SystemHooks->purge_forced(SystemHooks, Addr, Size, Offset, Length, Arena);
}

bool Split(extent_hooks_t*, void* Addr, size_t Size, size_t SizeA, size_t SizeB, bool Committed,
           unsigned Arena) {
  if (Reserve->Holds(Addr, Size)) return false;  // one mapping: any split is fine
  return SystemHooks->split == nullptr ||
         SystemHooks->split(SystemHooks, Addr, Size, SizeA, SizeB, Committed, Arena);
}

bool Merge(extent_hooks_t*, void* AddrA, size_t SizeA, void* AddrB, size_t SizeB, bool Committed,
           unsigned Arena) {
  const bool InA = Reserve->Holds(AddrA, SizeA), InB = Reserve->Holds(AddrB, SizeB);
  if (InA && InB) return false;  // one mapping: neighbours join
  if (InA || InB) return true;   // the reserve's memory and the system's stay apart
  return SystemHooks->merge == nullptr ||
         SystemHooks->merge(SystemHooks, AddrA, SizeA, AddrB, SizeB, Committed, Arena);
}

extent_hooks_t ReserveHooks = {Alloc,     Dalloc,      Destroy, Commit, Decommit,
                               PurgeLazy, PurgeForced, Split,   Merge};

struct TInstall {
  TInstall() {
    extent_hooks_t* system = nullptr;
    size_t size = sizeof(system);
    if (mallctl("arena.0.extent_hooks", &system, &size, nullptr, 0) != 0 || system == nullptr)
      return;
    auto* reserve = new TMemoryReserve(kReserveBytes, kMargin);
    if (!reserve->Valid()) {
      delete reserve;
      return;
    }
    SystemHooks = system;
    Reserve = reserve;
    extent_hooks_t* hooks = &ReserveHooks;
    if (mallctl("arena.0.extent_hooks", nullptr, nullptr, &hooks, sizeof(hooks)) != 0) return;
    size_t growth = kLargestGrowth;
    mallctl("arena.0.retain_grow_limit", nullptr, nullptr, &growth, sizeof(growth));
    PlatformSetHeapReserve(reserve);
  }
} install;

}  // namespace
