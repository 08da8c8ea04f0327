// Decoding of device-independent bitmaps: the pictures of \dibitmap and of .bmp files,
// the bitmap records inside metafiles and the images of icons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A decoded bitmap: Width x Height pixels, top row first, each 0x00RRGGBB (cairo's
// RGB24). Alpha holds the fourth byte of each 32-bit pixel, for icons (empty otherwise).
struct TRVDibImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;
  std::vector<uint8_t> Alpha;
};

// Decodes a bitmap from its info block (a BITMAPCOREHEADER, BITMAPINFOHEADER or a later
// header, followed by bit masks and the colour table) and its pixel bits. Handles 1, 4,
// 8, 16, 24 and 32 bits per pixel, colour tables of any length (none for 16, 24 and
// 32 bits), bit fields, bottom-up and top-down rows, and RLE8/RLE4. With
// PaletteIndices, colour-table entries are 16-bit indices into the system palette (the
// metafile records' DIB_PAL_COLORS). Rows of HeightOverride instead of the header's
// height when positive (icons: the header counts the mask too). False, with a reason in
// *Error, for unreadable data, too few bits, or sizes past the picture limits.
bool RVDecodeDib(const void* Info, size_t InfoSize, const void* Bits, size_t BitsSize,
                 TRVDibImage& Out, std::string* Error = nullptr, bool PaletteIndices = false,
                 int HeightOverride = 0);

// A packed bitmap: the info block with the bits right after the colour table.
bool RVDecodePackedDib(const void* Data, size_t Size, TRVDibImage& Out,
                       std::string* Error = nullptr);

// A .bmp file: "BM", a 14-byte file header and a packed bitmap. A data offset of 0 (or
// one that points inside the header) means the bits follow the colour table.
bool RVDecodeBmpFile(const void* Data, size_t Size, TRVDibImage& Out, std::string* Error = nullptr);

// Bytes the info block of a bitmap takes before its bits: header, masks and colour table.
// 0 when the header cannot be read.
size_t RVDibInfoSize(const void* Info, size_t InfoSize);
