// Device-independent bitmaps decoded by hand: the headers say how many bits a pixel takes,
// where the colour table ends and whether the rows are run-length encoded. Every size in
// them comes from the input and is checked before it is used.
#include "graphics/Dib.h"

#include <algorithm>
#include <cstring>

#include "graphics/Palettes.h"
#include "platform/Limits.h"

namespace {

// Compression codes of an info header, read from offset 16.
enum : uint32_t { kBiRGB = 0, kBiRLE8 = 1, kBiRLE4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6 };

// Little-endian reads; every caller first checks that the bytes lie inside the block.
uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Packs a colour into the 0x00RRGGBB layout of TRVDibImage pixels.
uint32_t Rgb(uint8_t R, uint8_t G, uint8_t B) {
  return (static_cast<uint32_t>(R) << 16) | (static_cast<uint32_t>(G) << 8) | B;
}

// What the header of a bitmap says.
struct THeader {
  // Core: a 12-byte header whose width, height and bit count are unsigned 16-bit values and whose
  // table entries take 3 bytes each.
  bool Core = false;
  int32_t Width = 0;
  int32_t Height = 0;  // negative: rows top first
  int Bpp = 0;
  uint32_t Compression = kBiRGB;
  uint32_t Masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha of bit fields
  size_t TableOffset = 0;            // where the colour table starts in the info block
  size_t TableEntries = 0;           // entries present (all of them count for the size)
  size_t EntrySize = 4;
  size_t InfoBytes = 0;  // header + masks + table
};

// Stores the reason only when the caller passed a place for it, so a null Error is allowed
// everywhere.
bool Fail(std::string* Error, const char* Why) {
  if (Error) *Error = Why;
  return false;
}

// Fills H from the header at P and checks the pairing of bit depth and compression; PaletteIndices
// only makes each table entry 2 bytes wide.
bool ReadHeader(const uint8_t* P, size_t Size, bool PaletteIndices, THeader& H,
                std::string* Error) {
  if (Size < 12) return Fail(Error, "bitmap header too short");
  const uint32_t HeaderSize = U32(P);
  if (HeaderSize == 12) {
    H.Core = true;
    H.Width = U16(P + 4);
    H.Height = U16(P + 6);
    H.Bpp = U16(P + 10);
    H.EntrySize = PaletteIndices ? 2 : 3;
    H.TableOffset = 12;
    if (H.Bpp <= 8) H.TableEntries = size_t{1} << H.Bpp;
  } else if (HeaderSize >= 40 && HeaderSize <= 1024) {
    if (Size < HeaderSize) return Fail(Error, "bitmap header too short");
    H.Width = static_cast<int32_t>(U32(P + 4));
    H.Height = static_cast<int32_t>(U32(P + 8));
    H.Bpp = U16(P + 14);
    H.Compression = U32(P + 16);
    const uint32_t ClrUsed = U32(P + 32);
    H.EntrySize = PaletteIndices ? 2 : 4;
    size_t Offset = HeaderSize;
    if (H.Compression == kBiBitfields || H.Compression == kBiAlphaBitfields) {
      const size_t MaskCount = H.Compression == kBiAlphaBitfields ? 4 : 3;
      const uint8_t* MaskBytes = nullptr;
      // A header of at least 40 + 4 × MaskCount bytes holds the masks at offset 40; after a plain
      // 40-byte header they follow it and push the table back, e.g. bit fields at 40..51 and the
      // table from 52.
      if (HeaderSize >= 40 + 4 * MaskCount) {
        MaskBytes = P + 40;
      } else {  // the masks follow a plain info header
        if (Size < Offset + 4 * MaskCount) return Fail(Error, "bit masks missing");
        MaskBytes = P + Offset;
        Offset += 4 * MaskCount;
      }
      for (size_t i = 0; i < MaskCount; ++i) H.Masks[i] = U32(MaskBytes + 4 * i);
    }
    H.TableOffset = Offset;
    if (H.Bpp >= 1 && H.Bpp <= 8) {
      const size_t Full = size_t{1} << H.Bpp;
      // A ClrUsed of 0, or one larger than 2^Bpp, means the full table; 8 bits with ClrUsed 16
      // gives 16 entries.
      H.TableEntries = (ClrUsed == 0 || ClrUsed > Full) ? Full : ClrUsed;
    } else {
      // Bitmaps of 16 to 32 bits may carry a table that only optimises palettes.
      if (ClrUsed > 65536) return Fail(Error, "colour table too long");
      H.TableEntries = ClrUsed;
    }
  } else {
    return Fail(Error, "unknown bitmap header");
  }
  // Example: a 40-byte header at 8 bits with 256 entries of 4 bytes gives 40 + 1024 = 1064; this
  // can exceed Size, so callers compare it with what they have.
  H.InfoBytes = H.TableOffset + H.TableEntries * H.EntrySize;

  // Depths such as 0 or 2 are rejected only here, after the sizes are worked out.
  switch (H.Bpp) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return Fail(Error, "unsupported bits per pixel");
  }
  switch (H.Compression) {
    case kBiRGB:
      break;
    case kBiRLE8:
      if (H.Bpp != 8) return Fail(Error, "RLE8 needs 8 bits per pixel");
      break;
    case kBiRLE4:
      if (H.Bpp != 4) return Fail(Error, "RLE4 needs 4 bits per pixel");
      break;
    case kBiBitfields:
    case kBiAlphaBitfields:
      if (H.Bpp != 16 && H.Bpp != 32) return Fail(Error, "bit fields need 16 or 32 bits");
      break;
    default:
      return Fail(Error, "unsupported compression");
  }
  return true;
}

// Scales the bits of a mask to 8 bits, repeating short fields as the display does.
struct TField {
  int Shift = 0;
  int Bits = 0;
  // Finds the lowest set bit and the run of ones above it; 0x03E0 gives Shift 5 and Bits 5, and
  // any bits above a gap in the mask are ignored.
  void Set(uint32_t Mask) {
    Shift = 0;
    Bits = 0;
    if (Mask == 0) return;
    while (!(Mask & 1u)) {
      Mask >>= 1;
      ++Shift;
    }
    while (Mask & 1u) {
      Mask >>= 1;
      ++Bits;
    }
  }
  // Fields of 8 bits or more keep their top 8 bits; shorter ones are repeated until 8 bits are
  // filled, so a 5-bit 0b10110 becomes 0b10110101 (0xB5) and 31 becomes 0xFF.
  uint8_t Get(uint32_t Value) const {
    if (Bits == 0) return 0;
    // The 32-bit case is handled apart because shifting 1u by 32 is undefined.
    uint32_t v = (Value >> Shift) & ((Bits >= 32) ? 0xFFFFFFFFu : ((1u << Bits) - 1));
    if (Bits >= 8) return static_cast<uint8_t>(v >> (Bits - 8));
    uint32_t Out = 0;
    int Have = 0;
    while (Have < 8) {
      Out = (Out << Bits) | v;
      Have += Bits;
    }
    return static_cast<uint8_t>(Out >> (Have - 8));
  }
};

}  // namespace

// With no Error the failure shows only as 0; entries are counted as RGB entries, 4 bytes, or 3 for
// a core header.
size_t RVDibInfoSize(const void* Info, size_t InfoSize) {
  THeader H;
  if (!ReadHeader(static_cast<const uint8_t*>(Info), InfoSize, false, H, nullptr)) return 0;
  return H.InfoBytes;
}

bool RVDecodeDib(const void* InfoPtr, size_t InfoSize, const void* BitsPtr, size_t BitsSize,
                 TRVDibImage& Out, std::string* Error, bool PaletteIndices, int HeightOverride) {
  const uint8_t* Info = static_cast<const uint8_t*>(InfoPtr);
  const uint8_t* Bits = static_cast<const uint8_t*>(BitsPtr);
  THeader H;
  if (!ReadHeader(Info, InfoSize, PaletteIndices, H, Error)) return false;

  // 64-bit copies, so negating the height and multiplying width by height cannot overflow.
  const int64_t Width = H.Width;
  int64_t Height = H.Height;
  bool TopDown = false;
  if (Height < 0) {
    if (H.Compression == kBiRLE8 || H.Compression == kBiRLE4)
      return Fail(Error, "run-length bitmaps cannot be top-down");
    TopDown = true;
    Height = -Height;
  }
  // Only lowers the height; icons pass half the header height so the mask rows are left out.
  if (HeightOverride > 0) Height = std::min<int64_t>(Height, HeightOverride);
  if (Width <= 0 || Height <= 0) return Fail(Error, "empty bitmap");
  if (Width > kMaxPictureDimension || Height > kMaxPictureDimension ||
      Width * Height > kMaxPicturePixels)
    return Fail(Error, "bitmap too large");

  // The colour table; missing entries (a short block) read as black.
  std::vector<uint32_t> Table(H.Bpp <= 8 ? (size_t{1} << H.Bpp) : 0, 0);
  // Only entries both listed in the header and lying inside InfoSize are read; the rest stay 0. No
  // table is built for 16, 24 or 32 bits.
  for (size_t i = 0; i < Table.size() && i < H.TableEntries; ++i) {
    const size_t At = H.TableOffset + i * H.EntrySize;
    if (At + H.EntrySize > InfoSize) break;
    const uint8_t* E = Info + At;
    if (PaletteIndices) {
      const uint16_t Index = U16(E);
      // Indexes 0 to 9 map to the first ten static colours and 246 to 255 to entries 10 to 19; any
      // other index reads as black.
      Table[i] = Index < 10                     ? kStaticColors[Index]
                 : Index >= 246 && Index <= 255 ? kStaticColors[Index - 236]
                                                : 0;
    } else {
      // Table entries are stored blue, green, red.
      Table[i] = Rgb(E[2], E[1], E[0]);
    }
  }

  const bool RunLength = H.Compression == kBiRLE8 || H.Compression == kBiRLE4;
  // Rows are padded to 4 bytes: 10 pixels at 24 bits take 30 bytes, stored as 32.
  const int64_t Stride = ((Width * H.Bpp + 31) / 32) * 4;
  // Run-length data has no fixed size, so it is checked while decoding instead.
  if (!RunLength && static_cast<int64_t>(BitsSize) < Stride * Height)
    return Fail(Error, "bitmap bits cut short");

  const int W = static_cast<int>(Width);
  const int Ht = static_cast<int>(Height);
  Out.Width = W;
  Out.Height = Ht;
  // Every pixel starts as 0, which is the black that skipped run-length pixels keep.
  Out.Pixels.assign(static_cast<size_t>(W) * static_cast<size_t>(Ht), 0);
  Out.Alpha.clear();

  if (RunLength) {
    // Rows bottom first; skipped pixels stay black.
    const bool Four = H.Compression == kBiRLE4;
    int64_t X = 0, Y = 0;
    size_t i = 0;
    // Run-length rows come bottom first, so Y is flipped; pixels past the right or top edge are
    // dropped while X still advances.
    auto Put = [&](unsigned Index) {
      if (X < W && Y < Ht)
        Out.Pixels[static_cast<size_t>(Ht - 1 - Y) * W + static_cast<size_t>(X)] = Table[Index];
      ++X;
    };
    // Each step reads a byte pair; decoding stops at the end of data, after the last row or at an
    // end-of-bitmap code, and a stream that just runs out still returns true.
    while (i + 1 < BitsSize && Y < Ht) {
      const unsigned Count = Bits[i], Value = Bits[i + 1];
      i += 2;
      if (Count > 0) {
        // An encoded run repeats Value Count times; for RLE4 the two nibbles alternate high first,
        // so Count 5 with Value 0x12 gives 1, 2, 1, 2, 1.
        for (unsigned k = 0; k < Count && X < W; ++k)
          Put(Four ? ((k & 1) ? (Value & 15) : (Value >> 4)) : Value);
        if (X >= W) X = W;
        continue;
      }
      if (Value == 0) {  // end of line
        X = 0;
        ++Y;
      } else if (Value == 1) {  // end of bitmap
        break;
      } else if (Value == 2) {  // move right and up
        if (i + 1 >= BitsSize) break;
        X += Bits[i];
        Y += Bits[i + 1];
        i += 2;
      } else {  // a run of literal indexes, padded to a 16-bit boundary
        // An absolute run of Value pixels; RLE4 packs two per byte, so 5 pixels take 3 bytes and,
        // padded to an even count, 4.
        const size_t Bytes = Four ? (Value + 1) / 2 : Value;
        if (i + Bytes > BitsSize) return Fail(Error, "run-length data cut short");
        for (unsigned k = 0; k < Value && X < W; ++k) {
          const uint8_t B = Bits[i + (Four ? k / 2 : k)];
          Put(Four ? ((k & 1) ? (B & 15) : (B >> 4)) : B);
        }
        i += Bytes + (Bytes & 1);
      }
      if (X > W) X = W;
    }
    return true;
  }

  TField R, G, B, A;
  bool HasAlphaMask = false;
  if (H.Compression == kBiBitfields || H.Compression == kBiAlphaBitfields) {
    R.Set(H.Masks[0]);
    G.Set(H.Masks[1]);
    B.Set(H.Masks[2]);
    A.Set(H.Masks[3]);
    HasAlphaMask = H.Masks[3] != 0;
  } else if (H.Bpp == 16) {
    R.Set(0x7C00);
    G.Set(0x03E0);
    B.Set(0x001F);
  }
  // Alpha is kept for 32-bit pixels without compression, and for bit fields only when an alpha
  // mask is given; other depths never carry it.
  const bool KeepAlpha = H.Bpp == 32 && (H.Compression == kBiRGB || HasAlphaMask);
  if (KeepAlpha) Out.Alpha.assign(Out.Pixels.size(), 0);

  for (int Row = 0; Row < Ht; ++Row) {
    // Source rows come in stored order; OutRow turns bottom-up files the right way up.
    const uint8_t* Src = Bits + Stride * Row;
    const int OutRow = TopDown ? Row : Ht - 1 - Row;
    uint32_t* Dst = Out.Pixels.data() + static_cast<size_t>(OutRow) * W;
    uint8_t* DstA = KeepAlpha ? Out.Alpha.data() + static_cast<size_t>(OutRow) * W : nullptr;
    switch (H.Bpp) {
      case 1:
        // In 1-bit rows the most significant bit is the leftmost pixel.
        for (int x = 0; x < W; ++x) Dst[x] = Table[(Src[x >> 3] >> (7 - (x & 7))) & 1];
        break;
      case 4:
        for (int x = 0; x < W; ++x)
          Dst[x] = Table[(x & 1) ? (Src[x >> 1] & 15) : (Src[x >> 1] >> 4)];
        break;
      case 8:
        for (int x = 0; x < W; ++x) Dst[x] = Table[Src[x]];
        break;
      case 16:
        for (int x = 0; x < W; ++x) {
          const uint32_t V = U16(Src + 2 * x);
          Dst[x] = Rgb(R.Get(V), G.Get(V), B.Get(V));
        }
        break;
      case 24:
        for (int x = 0; x < W; ++x) Dst[x] = Rgb(Src[3 * x + 2], Src[3 * x + 1], Src[3 * x]);
        break;
      case 32:
        for (int x = 0; x < W; ++x) {
          const uint8_t* S = Src + 4 * x;
          if (H.Compression == kBiRGB) {
            Dst[x] = Rgb(S[2], S[1], S[0]);
            // DstA is set here, since KeepAlpha holds for every 32-bit bitmap without compression.
            DstA[x] = S[3];
          } else {
            const uint32_t V = U32(S);
            Dst[x] = Rgb(R.Get(V), G.Get(V), B.Get(V));
            if (DstA) DstA[x] = A.Get(V);
          }
        }
        break;
    }
  }
  return true;
}

// In a packed bitmap the bits start right after InfoBytes, so both parts are cut from the one
// block.
bool RVDecodePackedDib(const void* Data, size_t Size, TRVDibImage& Out, std::string* Error) {
  THeader H;
  if (!ReadHeader(static_cast<const uint8_t*>(Data), Size, false, H, Error)) return false;
  if (H.InfoBytes > Size) return Fail(Error, "colour table cut short");
  return RVDecodeDib(Data, H.InfoBytes, static_cast<const uint8_t*>(Data) + H.InfoBytes,
                     Size - H.InfoBytes, Out, Error);
}

bool RVDecodeBmpFile(const void* DataPtr, size_t Size, TRVDibImage& Out, std::string* Error) {
  const uint8_t* Data = static_cast<const uint8_t*>(DataPtr);
  // The 14-byte file header plus at least a 12-byte core header must be present.
  if (Size < 14 + 12 || Data[0] != 'B' || Data[1] != 'M') return Fail(Error, "not a bitmap file");
  const uint8_t* Info = Data + 14;
  const size_t InfoAvail = Size - 14;
  THeader H;
  if (!ReadHeader(Info, InfoAvail, false, H, Error)) return false;
  if (H.InfoBytes > InfoAvail) return Fail(Error, "colour table cut short");
  // The RTF reader writes a data offset of 0; a real offset past the colour table is kept.
  size_t BitsAt = 14 + H.InfoBytes;
  const uint32_t OffBits = U32(Data + 10);
  // The stored offset is used only when it lies past the computed start of the bits and inside the
  // file; otherwise the bits follow the colour table.
  if (OffBits > BitsAt && OffBits < Size) BitsAt = OffBits;
  return RVDecodeDib(Info, H.InfoBytes, Data + BitsAt, Size - BitsAt, Out, Error);
}
