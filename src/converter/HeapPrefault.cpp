// Linked into the rtf2html program with tcmalloc: every piece of memory tcmalloc takes
// from the system for its small objects is mapped in one call as it arrives, rather than
// a page fault at a time as the objects are first written. A document's items fill such
// pieces within moments, so this costs at most the unused end of the newest piece.
#include <gperftools/malloc_extension.h>

#include <cstddef>

#include "platform/Platform.h"

namespace {

class TPrefaultingSysAllocator final : public SysAllocator {
 public:
  // tcmalloc grows its heap for small objects one megabyte at a time; larger pieces
  // serve a single large request, which may never be written whole.
  static constexpr size_t kLargestPrefaulted = 1024 * 1024;

  explicit TPrefaultingSysAllocator(SysAllocator* Base) : base_(Base) {}
  void* Alloc(size_t Size, size_t* Actual, size_t Alignment) override {
    void* p = base_->Alloc(Size, Actual, Alignment);
    if (p != nullptr && Actual != nullptr && *Actual <= kLargestPrefaulted)
      PlatformPrefault(p, *Actual);
    return p;
  }

 private:
  SysAllocator* base_;
};

struct TInstall {
  TInstall() {
    MallocExtension* heap = MallocExtension::instance();
    if (SysAllocator* base = heap->GetSystemAllocator()) {
      static TPrefaultingSysAllocator prefaulting(base);
      heap->SetSystemAllocator(&prefaulting);
    }
  }
} install;

}  // namespace
