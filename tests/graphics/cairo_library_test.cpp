// cairo loaded on demand: every function found in the real library, none in another.
#include <gtest/gtest.h>

#include "graphics/CairoLibrary.h"

namespace {

// The number of functions of Library that are set.
int FunctionsSet(const TCairoLibrary& Library) {
  int set = 0;
#define RV_COUNT_SET(Name) set += Library.Name != nullptr ? 1 : 0;
  RV_CAIRO_FUNCTIONS(RV_COUNT_SET)
#undef RV_COUNT_SET
  return set;
}

constexpr int kFunctions = 0
#define RV_COUNT(Name) +1
    RV_CAIRO_FUNCTIONS(RV_COUNT)
#undef RV_COUNT
    ;

TEST(CairoLibrary, LoadsEveryFunctionAndDrawsThroughThem) {
  TCairoLibrary library;
  ASSERT_TRUE(LoadCairoLibrary("libcairo.so.2", library));
  EXPECT_EQ(FunctionsSet(library), kFunctions);
  // A 3 x 2 image painted red through the loaded functions reads back red.
  cairo_surface_t* surface = library.cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3, 2);
  cairo_t* cr = library.cairo_create(surface);
  library.cairo_set_source_rgb(cr, 1, 0, 0);
  library.cairo_paint(cr);
  library.cairo_destroy(cr);
  library.cairo_surface_flush(surface);
  EXPECT_EQ(library.cairo_image_surface_get_width(surface), 3);
  const auto* pixel =
      reinterpret_cast<const uint32_t*>(library.cairo_image_surface_get_data(surface));
  EXPECT_EQ(pixel[0] & 0xFFFFFFu, 0xFF0000u);
  library.cairo_surface_destroy(surface);
  // The process's own copy is the same library.
  EXPECT_EQ(FunctionsSet(Cairo()), kFunctions);
}

TEST(CairoLibrary, MissingLibraryOrFunctionsLeaveNothingSet) {
  for (const char* name : {"libno-such-library-here.so.9", "libz.so.1"}) {
    TCairoLibrary library;
    EXPECT_FALSE(LoadCairoLibrary(name, library)) << name;
    EXPECT_EQ(FunctionsSet(library), 0) << name;
  }
}

}  // namespace
