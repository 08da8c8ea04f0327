// The reserve the program's heap takes its memory from: pieces handed out in order, and
// the pages after them mapped ahead by the reserve's thread.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "platform/MemoryReserve.h"
#include "platform/Platform.h"

namespace {

constexpr size_t kMB = size_t{1} << 20;

// Pages of [Data, Data + Size) in memory.
size_t ResidentPages(const char* Data, size_t Size) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in((Size + page - 1) / page);
  EXPECT_EQ(mincore(const_cast<char*>(Data), Size, in.data()), 0);
  size_t n = 0;
  for (unsigned char c : in) n += c & 1;
  return n;
}

// Whether this kernel maps pages on advice (PlatformPrefault).
bool KernelMapsOnAdvice() {
  const size_t size = 64 * 1024;
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return false;
  PlatformPrefault(map, size);
  const bool mapped = ResidentPages(static_cast<char*>(map), size) > 0;
  munmap(map, size);
  return mapped;
}

// Waits up to five seconds for the reserve's thread to have mapped Bytes.
bool WaitMapped(const TMemoryReserve& Reserve, size_t Bytes) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Reserve.Mapped() < Bytes) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(MemoryReserve, HandsOutAlignedPiecesInOrderUntilFull) {
  TMemoryReserve reserve(3 * kMB, kMB);  // rounded up to 4 MB
  ASSERT_TRUE(reserve.Valid());
  char* a = static_cast<char*>(reserve.Take(100, 16));
  char* b = static_cast<char*>(reserve.Take(4096, 4096));
  char* c = static_cast<char*>(reserve.Take(10, 8));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % TMemoryReserve::kStep, 0u);  // the first byte
  EXPECT_EQ(b, a + 4096);  // aligned past the first piece
  EXPECT_EQ(c, b + 4096);
  EXPECT_EQ(reserve.Taken(), 2 * 4096u + 10u);
  // Zero until written, and writable.
  EXPECT_TRUE(std::all_of(b, b + 4096, [](char x) { return x == 0; }));
  std::fill(b, b + 4096, 'x');
  EXPECT_TRUE(reserve.Holds(b, 4096));
  EXPECT_TRUE(reserve.Holds(a, 4 * kMB));
  EXPECT_FALSE(reserve.Holds(a, 4 * kMB + 1));
  EXPECT_FALSE(reserve.Holds(a - 1, 1));
  int outside = 0;
  EXPECT_FALSE(reserve.Holds(&outside, sizeof(outside)));

  EXPECT_EQ(reserve.Take(16, 3), nullptr);  // not a power of two
  EXPECT_EQ(reserve.Take(16, 0), nullptr);
  EXPECT_EQ(reserve.Take(4 * kMB, 8), nullptr);  // more than is left
  EXPECT_EQ(reserve.Take(SIZE_MAX - 8, 8), nullptr);
  EXPECT_EQ(reserve.Taken(), 2 * 4096u + 10u);  // a refused piece takes nothing
  // An alignment past the reserve's own is one of the address, not of the offset.
  TMemoryReserve wide(64 * kMB, kMB);
  ASSERT_TRUE(wide.Valid());
  ASSERT_NE(wide.Take(100, 16), nullptr);
  char* aligned = static_cast<char*>(wide.Take(4096, 16 * kMB));
  ASSERT_NE(aligned, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % (16 * kMB), 0u);
  EXPECT_TRUE(wide.Holds(aligned, 4096));

  char* last = static_cast<char*>(reserve.Take(4 * kMB - 3 * 4096, 4096));
  EXPECT_EQ(last, a + 3 * 4096);  // exactly the rest
  EXPECT_EQ(reserve.Take(1, 1), nullptr);
}

TEST(MemoryReserve, MapsAMarginAheadOnceStarted) {
  TMemoryReserve reserve(64 * kMB, 4 * kMB);
  ASSERT_TRUE(reserve.Valid());
  char* first = static_cast<char*>(reserve.Take(3 * kMB, 4096));
  ASSERT_NE(first, nullptr);
  // Until the thread is started nothing is mapped ahead, not even the pieces handed out.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(reserve.Mapped(), 0u);
  EXPECT_EQ(ResidentPages(first, 3 * kMB), 0u);

  ASSERT_NE(reserve.Take(2 * kMB, 4096), nullptr);  // 5 MB taken
  reserve.StartMapping();
  reserve.StartMapping();  // once only
  // 5 MB and a margin of 4, in whole steps of 2 MB: 10 MB.
  ASSERT_TRUE(WaitMapped(reserve, 10 * kMB));
  if (ResidentPages(first, kMB) == 0) GTEST_SKIP() << "this kernel does not map pages on advice";
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  EXPECT_EQ(ResidentPages(first, 10 * kMB), 10 * kMB / page);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(reserve.Mapped(), 10 * kMB);  // and no further
  EXPECT_EQ(ResidentPages(first + 10 * kMB, 54 * kMB), 0u);

  // Using half the margin wakes the thread again; the end of the reserve stops it.
  ASSERT_NE(reserve.Take(3 * kMB, 4096), nullptr);  // 8 MB taken
  ASSERT_TRUE(WaitMapped(reserve, 12 * kMB));
  ASSERT_NE(reserve.Take(54 * kMB, 4096), nullptr);  // 62 MB taken
  ASSERT_TRUE(WaitMapped(reserve, 64 * kMB));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(reserve.Mapped(), 64 * kMB);
}

TEST(MemoryReserve, PiecesTakenFromManyThreadsDoNotOverlap) {
  TMemoryReserve reserve(64 * kMB, 2 * kMB);
  reserve.StartMapping();  // mapping while pieces are taken
  ASSERT_TRUE(reserve.Valid());
  constexpr int kThreads = 4, kPieces = 2000;
  std::vector<std::vector<std::pair<char*, size_t>>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++)
    threads.emplace_back([&reserve, &mine = taken[static_cast<size_t>(t)], t] {
      for (int i = 0; i < kPieces; i++) {
        const size_t size = 64 + static_cast<size_t>((i * 7 + t * 13) % 50) * 64;
        const size_t align = size_t{16} << (i % 5);
        char* p = static_cast<char*>(reserve.Take(size, align));
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
        mine.emplace_back(p, size);
      }
    });
  for (std::thread& t : threads) t.join();
  std::vector<std::pair<char*, size_t>> all;
  for (const auto& mine : taken) all.insert(all.end(), mine.begin(), mine.end());
  ASSERT_EQ(all.size(), size_t{kThreads} * kPieces);
  std::sort(all.begin(), all.end());
  for (size_t i = 1; i < all.size(); i++)
    ASSERT_LE(all[i - 1].first + all[i - 1].second, all[i].first) << i;
  EXPECT_LE(static_cast<size_t>(all.back().first + all.back().second - all.front().first),
            reserve.Taken());
}

}  // namespace

TEST(MemoryReserve, MapsOtherMemoryWhenAskedWhileItsThreadRuns) {
  if (!KernelMapsOnAdvice()) GTEST_SKIP() << "this kernel does not map pages on advice";
  TMemoryReserve reserve(16 * kMB, kMB);
  ASSERT_TRUE(reserve.Valid());
  const size_t size = 8 * kMB;
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  char* other = static_cast<char*>(map);
  // Without the thread nothing is asked, and nothing mapped.
  EXPECT_FALSE(reserve.Mapping());
  EXPECT_FALSE(reserve.MapSoon(other, kMB));
  EXPECT_EQ(ResidentPages(other, size), 0u);

  ASSERT_NE(reserve.Take(4096, 4096), nullptr);
  reserve.StartMapping();
  EXPECT_TRUE(reserve.Mapping());
  ASSERT_TRUE(WaitMapped(reserve, 2 * kMB));
  // Two requests in a row, the second starting inside the first, make one: both parts
  // are mapped, the bytes after them are not. A request of another place replaces it.
  EXPECT_TRUE(reserve.MapSoon(other, kMB));
  EXPECT_TRUE(reserve.MapSoon(other + kMB / 2, kMB));
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ResidentPages(other, kMB + kMB / 2) < (kMB + kMB / 2) / page &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(ResidentPages(other, kMB + kMB / 2), (kMB + kMB / 2) / page);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ResidentPages(other + 4 * kMB, 4 * kMB), 0u);  // past any large page of theirs
  // What memory holds is kept: mapping only makes pages present.
  other[0] = 'x';
  EXPECT_TRUE(reserve.MapSoon(other, kMB));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(other[0], 'x');
  munmap(map, size);
}

TEST(MemoryReserve, BufferLeadIsLeftToTheRunningThread) {
  if (!KernelMapsOnAdvice()) GTEST_SKIP() << "this kernel does not map pages on advice";
  TMemoryReserve reserve(16 * kMB, kMB);
  ASSERT_TRUE(reserve.Valid());
  ASSERT_NE(reserve.Take(4096, 4096), nullptr);
  reserve.StartMapping();
  struct TAsHeapReserve {
    explicit TAsHeapReserve(TMemoryReserve* R) { PlatformSetHeapReserve(R); }
    ~TAsHeapReserve() { PlatformSetHeapReserve(nullptr); }
  } asHeap(&reserve);
  ASSERT_TRUE(PlatformPrefaultsSoon());
  const size_t size = 8 * kMB;
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  char* room = static_cast<char*>(map);
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));

  // The bytes about to be written are mapped before Cover returns; a lead of 1 MB after
  // them follows on the thread.
  TPrefaultAhead ahead(64 * 1024, kMB);
  ahead.Cover(room, 100 * 1024, size);
  EXPECT_EQ(ResidentPages(room, 100 * 1024), 100 * 1024 / page);
  const size_t lead = 100 * 1024 + kMB;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ResidentPages(room, lead) < lead / page && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(ResidentPages(room, lead), lead / page);
  // Half the lead used asks for nothing more; past that, the next step is asked for.
  ahead.Cover(room, 500 * 1024, size);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ResidentPages(room + 4 * kMB, 4 * kMB), 0u);
  ahead.Cover(room, 2 * kMB, size);
  EXPECT_EQ(ResidentPages(room, 2 * kMB), 2 * kMB / page);
  while (ResidentPages(room, 3 * kMB) < 3 * kMB / page && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(ResidentPages(room, 3 * kMB), 3 * kMB / page);
  EXPECT_EQ(ResidentPages(room + 5 * kMB, 3 * kMB), 0u);
  munmap(map, size);
}
