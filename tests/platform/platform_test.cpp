// Standard streams in text mode, resolution, system colours, rounding and prefaulting.
#include "platform/Platform.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(TextMode, InputDropsCrAndStopsAtCtrlZ) {
  struct Case {
    std::string raw, expected;
  };
  for (const Case& c : {Case{"", ""}, Case{"ab\r\ncd\r", "ab\ncd"}, Case{"\r\r\r", ""},
                        Case{"ab\x1A"
                             "cd\x1A",
                             "ab"},
                        Case{"\x1A"
                             "abc",
                             ""},
                        Case{std::string("a\0b", 3), std::string("a\0b", 3)}}) {
    EXPECT_EQ(PlatformTextModeIn(c.raw), c.expected) << c.raw;
  }
}

TEST(TextMode, OutputTurnsEveryLfIntoCrLf) {
  EXPECT_EQ(PlatformTextModeOut(""), "");
  EXPECT_EQ(PlatformTextModeOut("a\nb\n"), "a\r\nb\r\n");
  // The writer's own CR LF reaches the stream as CR CR LF.
  EXPECT_EQ(PlatformTextModeOut("\r\nHello\r\n\n"), "\r\r\nHello\r\r\n\r\n");
}

TEST(Resolution, ScreenIs96AndNotOverridden) {
  EXPECT_EQ(PlatformScreenPixelsPerInch(), 96);
  EXPECT_EQ(RV_GetPixelsPerInch(), 96);
}

TEST(Colors, SystemColorsResolveToBgr) {
  struct Case {
    uint32_t color, expected;
  };
  for (const Case& c : {
           Case{0x80000000, 0xC8C8C8},    // scroll bar
           Case{0x80000002, 0xD1B499},    // active caption #99B4D1
           Case{0x80000005, 0xFFFFFF},    // window
           Case{0x80000008, 0x000000},    // window text
           Case{0x8000000D, 0xD77800},    // highlight #0078D7
           Case{0x80000018, 0xE1FFFF},    // tooltip background #FFFFE1
           Case{0x8000001A, 0xCC6600},    // hot light #0066CC
           Case{0x8000001E, 0xF0F0F0},    // menu bar
           Case{0x8000001F, 0x000000},    // past the table
           Case{0x80000105, 0x000000},    // not index 5
           Case{0x00123456, 0x00123456},  // plain colours pass through
           Case{0x1FFFFFFF, 0x1FFFFFFF},
       }) {
    EXPECT_EQ(PlatformColorToRGB(c.color), c.expected) << std::hex << c.color;
  }
}

TEST(Rounding, HalvesEvenAndAway) {
  struct Case {
    double v;
    int64_t even, away;
  };
  for (const Case& c :
       {Case{0.5, 0, 1}, Case{1.5, 2, 2}, Case{2.5, 2, 3}, Case{-0.5, 0, -1}, Case{-1.5, -2, -2},
        Case{-2.5, -2, -3}, Case{2.4999, 2, 2}, Case{2.5001, 3, 3}, Case{-7.6, -8, -8},
        Case{0.49999999999999994, 0, 0}, Case{1440.0 / 15, 96, 96}, Case{22.5, 22, 23}}) {
    EXPECT_EQ(RoundHalfEven(c.v), c.even) << c.v;
    EXPECT_EQ(RoundHalfAway(c.v), c.away) << c.v;
  }
  // Values no length reaches still give a defined answer.
  EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
  EXPECT_GT(RoundHalfEven(1e300), 0);
  EXPECT_LT(RoundHalfAway(-1e300), 0);
}

TEST(Prefault, KeepsEveryByteAroundAndInsideTheRange) {
  // Bytes already written on the pages the range touches, unaligned ends included, and
  // fresh pages inside it (zero) all read the same afterwards.
  std::string room;
  room.reserve(1 << 20);
  room.assign(5000, 'x');
  for (size_t i = 0; i < room.size(); ++i) room[i] = static_cast<char>('a' + i % 26);
  const std::string before = room;
  PlatformPrefault(room.data() + 123, room.capacity() - 123);
  PlatformPrefault(room.data() + 7, 1);
  PlatformPrefault(room.data(), 0);
  EXPECT_EQ(room, before);
  room.resize(room.capacity());  // the rest of the room, written now
  EXPECT_EQ(room.compare(0, before.size(), before), 0);

  // Fresh anonymous pages stay zero.
  const size_t size = 64 * 1024;
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  PlatformPrefault(static_cast<char*>(map) + 100, size - 200);
  const std::string zeros(size, '\0');
  EXPECT_EQ(std::memcmp(map, zeros.data(), size), 0);
  munmap(map, size);
}

TEST(Prefault, AheadMapsAStepBeyondTheBytesAndNeverPastTheRoom) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t pages = 64;
  void* map =
      mmap(nullptr, (pages + 8) * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  char* room = static_cast<char*>(map);
  auto resident = [&](size_t from, size_t to) {
    std::vector<unsigned char> in(to - from);
    EXPECT_EQ(mincore(room + from * page, (to - from) * page, in.data()), 0);
    size_t n = 0;
    for (unsigned char c : in) n += c & 1;
    return n;
  };
  TPrefaultAhead ahead(8 * page);
  ahead.Cover(room, 2 * page, pages * page);
  if (resident(0, 1) == 0) {
    munmap(map, (pages + 8) * page);
    GTEST_SKIP() << "this kernel does not map pages on advice";
  }
  EXPECT_EQ(resident(0, 10), 10u);  // the two pages in use and a step of eight
  EXPECT_EQ(resident(10, pages + 8), 0u);
  ahead.Cover(room, 9 * page, pages * page);  // within what is mapped: nothing more
  EXPECT_EQ(resident(10, pages + 8), 0u);
  ahead.Cover(room, 60 * page, pages * page);  // the step stops at the room's end
  EXPECT_EQ(resident(0, pages), pages);
  EXPECT_EQ(resident(pages, pages + 8), 0u);
  // A new room is mapped from its start.
  ahead.Cover(room + pages * page, page, 8 * page);
  EXPECT_EQ(resident(pages, pages + 8), 8u);
  munmap(map, (pages + 8) * page);
}

}  // namespace
