// Standard streams, resolution, system colours and rounding of the platform layer.
// Code pages live in CodePage.cpp.
#include "Platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

// ---- Standard streams ----------------------------------------------------------

std::string PlatformTextModeIn(const std::string& raw) {
  std::string out;
  out.reserve(raw.size());
  for (char c : raw) {
    if (c == '\x1A') break;  // end-of-file byte of text mode
    if (c != '\r') out.push_back(c);
  }
  return out;
}

void PlatformReadStdinText(TRVByteSink& Out) {
  PlatformReadTextStream(stdin, Out);
}

void PlatformReadTextStream(std::FILE* In, TRVByteSink& Out) {
  // Left uninitialised: a short input maps only the pages it is read into.
  constexpr size_t kBufferSize = 64 * 1024;
  const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
  for (;;) {
    size_t n = std::fread(buffer.get(), 1, kBufferSize, In);
    if (n == 0) break;
    // The first 0x1A ends the input: nothing after it is read.
    const char* eof = static_cast<const char*>(std::memchr(buffer.get(), '\x1A', n));
    if (eof) n = static_cast<size_t>(eof - buffer.get());
    // CR bytes are dropped where there are any.
    char* end = buffer.get() + n;
    if (std::memchr(buffer.get(), '\r', n)) end = std::remove(buffer.get(), end, '\r');
    Out.Write(buffer.get(), static_cast<size_t>(end - buffer.get()));
    if (eof) break;
  }
}

std::string PlatformReadStdinText() {
  TRVStringSink text;
  PlatformReadStdinText(text);
  return std::move(text.Bytes);
}

std::string PlatformTextModeOut(const std::string& bytes) {
  TRVStringSink sink;
  TRVTextModeSink(sink).Write(bytes.data(), bytes.size());
  return std::move(sink.Bytes);
}

void TRVTextModeSink::Write(const char* Data, size_t Count) {
  // Pieces larger than a block are translated a block at a time, so the translation
  // never holds more than one block beside its input.
  constexpr size_t kBlock = 64 * 1024;
  // Room for the largest block, made once: growing it to each piece's size would clear
  // the new part every time the pieces grow.
  if (Count > 0 && block_.size() < 2 * kBlock) block_.resize(2 * kBlock);
  while (Count > 0) {
    const size_t n = std::min(Count, kBlock);
    char* o = block_.data();
    const char* p = Data;
    const char* end = Data + n;
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      const char* stop = lf ? lf : end;
      std::memcpy(o, p, static_cast<size_t>(stop - p));
      o += stop - p;
      p = stop;
      if (lf) {
        *o++ = '\r';
        *o++ = '\n';
        ++p;
      }
    }
    out_.Write(block_.data(), static_cast<size_t>(o - block_.data()));
    Data += n;
    Count -= n;
  }
}

void PlatformWriteStdoutText(const std::string& bytes) {
  TRVFileSink out(stdout);
  TRVTextModeSink(out).Write(bytes.data(), bytes.size());
  std::fflush(stdout);
}

// ---- Resolution -----------------------------------------------------------------

int PlatformScreenPixelsPerInch() {
  return 96;
}

int RV_GetPixelsPerInch() {
  if constexpr (RichDocPixelsPerInch > 0) return RichDocPixelsPerInch;
  return PlatformScreenPixelsPerInch();
}

// ---- Colours --------------------------------------------------------------------

namespace {

// System colours 0..30 as #RRGGBB (listed the way people read them; reversed below).
constexpr uint32_t kSystemColorsRGB[] = {
    0xC8C8C8,  // 0 scroll bar
    0x000000,  // 1 desktop
    0x99B4D1,  // 2 active caption
    0xBFCDDB,  // 3 inactive caption
    0xF0F0F0,  // 4 menu
    0xFFFFFF,  // 5 window
    0x646464,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0x000000,  // 9 caption text
    0xB4B4B4,  // 10 active border
    0xF4F7FC,  // 11 inactive border
    0xABABAB,  // 12 application workspace
    0x0078D7,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x000000,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3-D dark shadow
    0xE3E3E3,  // 22 3-D light
    0x000000,  // 23 tooltip text
    0xFFFFE1,  // 24 tooltip background
    0x000000,  // 25 unused
    0x0066CC,  // 26 hot light
    0xB9D1EA,  // 27 gradient active caption
    0xD7E4F2,  // 28 gradient inactive caption
    0x3399FF,  // 29 menu highlight
    0xF0F0F0,  // 30 menu bar
};

}  // namespace

uint32_t PlatformColorToRGB(uint32_t color) {
  if ((color & 0xFF000000u) != 0x80000000u) return color;
  uint32_t index = color & 0x00FFFFFFu;
  if (index >= std::size(kSystemColorsRGB)) return 0;
  uint32_t rgb = kSystemColorsRGB[index];
  // #RRGGBB -> 0x00BBGGRR
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// ---- Rounding -------------------------------------------------------------------

namespace {

// Keeps the conversion to an integer defined for values no length can reach.
int64_t ClampToInt64(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kMax = 9.0e18;
  if (v >= kMax) return static_cast<int64_t>(kMax);
  if (v <= -kMax) return -static_cast<int64_t>(kMax);
  return static_cast<int64_t>(v);
}

}  // namespace

int64_t RoundHalfEven(double v) {
  if (std::isnan(v) || std::isinf(v)) return ClampToInt64(v);
  double f = std::floor(v);
  double diff = v - f;
  double r;
  if (diff > 0.5) {
    r = f + 1;
  } else if (diff < 0.5) {
    r = f;
  } else {
    r = (std::fmod(f, 2.0) == 0.0) ? f : f + 1;
  }
  return ClampToInt64(r);
}

int64_t RoundHalfAway(double v) {
  if (std::isnan(v) || std::isinf(v)) return ClampToInt64(v);
  return ClampToInt64(std::round(v));  // std::round takes halves away from zero
}

// ---- Memory ---------------------------------------------------------------------

void PlatformPrefault(void* Data, size_t Size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  if (Size == 0) return;
  static const uintptr_t kPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = reinterpret_cast<uintptr_t>(Data) & ~(kPage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(Data) + Size + kPage - 1) & ~(kPage - 1);
  // Kernels before 5.14 refuse the advice; the pages are then mapped as they are written.
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)Data;
  (void)Size;
#endif
}
