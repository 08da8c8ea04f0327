// Linked into the rtf2html program with jemalloc: the settings its heap starts with.
//
// thp:always asks the kernel for 2 MB pages for the heap (madvise MADV_HUGEPAGE), where
// the system allows them: a document's items fill fresh memory as fast as they are made,
// and one fault of a large page costs far less than 512 faults of small ones. Where the
// system gives no large pages, the heap simply stays in small ones.
extern "C" {
// NOLINTNEXTLINE: jemalloc reads its compiled-in settings from this very name.
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,narenas:1";
}
