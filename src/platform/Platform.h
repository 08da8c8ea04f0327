// Everything the filter takes from its platform, in one place: standard streams in
// text mode, the display resolution, code-page conversion, system colours, rounding.
// Graphics (bitmaps, JPEG, metafiles) have their own header in this folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "ByteSink.h"

// 8-bit strings hold bytes; UTF-16 text is std::u16string. Where the model keeps
// Unicode text inside an 8-bit string it is raw UTF-16LE (two bytes a code unit).
using TRVRawByteString = std::string;
using TRVUnicodeString = std::u16string;

// ---- Standard streams ----------------------------------------------------------
// Reads all of standard input as text mode does: CR bytes dropped, the first 0x1A
// byte ends the input. Reads in 4096-byte blocks.
std::string PlatformReadStdinText();
// The same, handing the text to a sink a block at a time as it arrives.
void PlatformReadStdinText(TRVByteSink& Out);
// The same over another C stream, read until its end.
void PlatformReadTextStream(std::FILE* In, TRVByteSink& Out);
// Applies the text-mode input rule to bytes already read (for tests).
std::string PlatformTextModeIn(const std::string& raw);
// Writes to standard output as text mode does: every LF goes out as CR LF.
void PlatformWriteStdoutText(const std::string& bytes);
// The text-mode output rule on bytes (for tests).
std::string PlatformTextModeOut(const std::string& bytes);

// Passes bytes on to another sink as text mode writes them: every LF as CR LF,
// translated a piece at a time.
class TRVTextModeSink : public TRVByteSink {
 public:
  explicit TRVTextModeSink(TRVByteSink& Out) : out_(Out) {}
  void Write(const char* Data, size_t Count) override;

 private:
  TRVByteSink& out_;
  std::string block_;
};

// Writes bytes to a C stream unchanged (standard output is opened in binary mode here;
// text mode is TRVTextModeSink's work).
class TRVFileSink : public TRVByteSink {
 public:
  explicit TRVFileSink(std::FILE* File) : file_(File) {}
  void Write(const char* Data, size_t Count) override { std::fwrite(Data, 1, Count, file_); }

 private:
  std::FILE* file_;
};

// ---- Resolution -----------------------------------------------------------------
// Override of the resolution: 0, none. A constant, so that conversions running at the
// same time never share a setting that one of them could change.
constexpr int RichDocPixelsPerInch = 0;
// RichDocPixelsPerInch when positive, else the display's 96 pixels per inch.
int RV_GetPixelsPerInch();
// The display's logical pixels per inch without any override.
int PlatformScreenPixelsPerInch();

// ---- Code pages -----------------------------------------------------------------
// Resolves the pseudo code pages: 0 -> 1252, 1 -> 437, 2 -> 10000, 3 -> 1252.
int PlatformResolveCodePage(int codePage);
// Maps a font character set to a code page: 0 for the default and unknown sets, 1 (OEM)
// for 255, 2 (Macintosh) for 77, the Windows code page for the others.
int RVU_Charset2CodePage(int Charset);
// Decodes 8-bit text from a code page into UTF-16 (precomposed characters preferred).
// Undefined bytes of single-byte pages decode to the C1 control of the same value.
// When mapControlGlyphs is set, bytes 0x01..0x1F and 0x7F become the code page 437
// graphic characters (0x01 -> U+263A ... 0x7F -> U+2302).
// Returns false (and an empty result) when the code page is unknown to the library.
bool PlatformDecode(int codePage, const std::string& text, std::u16string& out,
                    bool mapControlGlyphs = false);
// Encodes UTF-16 into a code page, strictly: after canonical composition, a character
// converts only when the page holds exactly it; others become "?" and set
// *usedSubstitute. Non-spacing marks that cannot be composed are dropped.
// Returns false (and an empty result) when the code page is unknown to the library.
bool PlatformEncode(int codePage, const std::u16string& text, std::string& out,
                    bool* usedSubstitute = nullptr);

// ---- Colours --------------------------------------------------------------------
// Colours are 0x00BBGGRR; 0x80000000 + i names system colour i.
// Returns the 0x00BBGGRR value of a colour, resolving system colours.
uint32_t PlatformColorToRGB(uint32_t color);

// ---- Rounding -------------------------------------------------------------------
// Nearest integer, halves to the even neighbour ("Round").
int64_t RoundHalfEven(double v);
// Nearest integer, halves away from zero.
int64_t RoundHalfAway(double v);

// ---- Memory ---------------------------------------------------------------------
// Maps the pages of [Data, Data + Size) that are not mapped yet, in one call, without
// changing a byte: memory about to be written costs far less this way than a page fault
// on each of its pages. A hint only: where the system cannot do it, nothing happens.
void PlatformPrefault(void* Data, size_t Size);
// The same, left to the thread that maps the heap's memory ahead when it runs (in a
// program whose heap has one, once the heap has grown: the bytes are then mapped a
// little later, or faulted in by whoever writes them first), else done at once.
void PlatformPrefaultSoon(void* Data, size_t Size);
// Whether PlatformPrefaultSoon leaves its work to that thread now.
bool PlatformPrefaultsSoon();

// Keeps the room of a growing buffer mapped a step ahead of its bytes, one
// PlatformPrefault call a step. Cover is called before bytes are written: Room is the
// buffer's memory (Capacity bytes), Needed the bytes in use once they are written. A new
// Room (the buffer moved) is mapped from its start. Given a SoonStep, while the heap's
// mapping thread runs, bytes about to be written that are not mapped yet are mapped at
// once, and the thread is asked to map SoonStep more whenever less than half of that is
// left ahead: the buffer's owner goes on meanwhile.
class TPrefaultAhead {
 public:
  explicit TPrefaultAhead(size_t Step, size_t SoonStep = 0) : step_(Step), soonStep_(SoonStep) {}
  void Cover(void* Room, size_t Needed, size_t Capacity) {
    if (Room != room_) {
      room_ = Room;
      mapped_ = 0;
    }
    // Half a SoonStep still ahead is enough either way (without one: the bytes mapped).
    if (Needed + soonStep_ / 2 <= mapped_) return;
    char* room = static_cast<char*>(Room);
    const bool soon = soonStep_ > 0 && PlatformPrefaultsSoon();
    if (!soon && Needed <= mapped_) return;
    if (soon && Needed > mapped_) {
      PlatformPrefault(room + mapped_, Needed - mapped_);
      mapped_ = Needed;
    }
    const size_t step = soon ? soonStep_ : step_;
    const size_t to = Needed + step < Capacity ? Needed + step : Capacity;
    if (to <= mapped_) return;
    if (soon)
      PlatformPrefaultSoon(room + mapped_, to - mapped_);
    else
      PlatformPrefault(room + mapped_, to - mapped_);
    mapped_ = to;
  }

 private:
  size_t step_;
  size_t soonStep_;
  void* room_ = nullptr;
  size_t mapped_ = 0;  // bytes from room_ on that are mapped
};
