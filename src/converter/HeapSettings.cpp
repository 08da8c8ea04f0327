// Linked into the rtf2html program with jemalloc: the settings its heap starts with.
//
// thp:always asks the kernel for 2 MB pages for the heap (madvise MADV_HUGEPAGE), where
// the system allows them: a document's items fill fresh memory as fast as they are made,
// and one fault of a large page costs far less than 512 faults of small ones. Where the
// system gives no large pages, the heap simply stays in small ones. narenas:1 keeps one
// arena for the program's few threads: less memory, and each thread still has a cache of
// its own.
extern "C" {
// NOLINTNEXTLINE: jemalloc reads its compiled-in settings from this very name.
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,narenas:1";
}
