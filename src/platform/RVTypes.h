// Small value types the original platform supplied to every layer: sets over
// enumerations, colours with their reserved and system values, font styles.
// The reader (character properties) and the model (text styles) share them.
#pragma once

#include <cstdint>
#include <initializer_list>

// A set of values of an enumeration with at most 64 members, as a bit mask.
// Bit n stands for the enumeration value n.
template <typename E>
class TRVSet {
 public:
  constexpr TRVSet() = default;
  constexpr TRVSet(std::initializer_list<E> values) {
    for (E v : values) Include(v);
  }
  static constexpr TRVSet FromBits(uint64_t bits) {
    TRVSet s;
    s.bits_ = bits;
    return s;
  }
  // Every value from 0 to last inclusive.
  static constexpr TRVSet Range(E last) {
    unsigned n = static_cast<unsigned>(last) + 1;
    return FromBits(n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1);
  }

  constexpr bool Has(E v) const { return (bits_ >> static_cast<unsigned>(v)) & 1u; }
  constexpr TRVSet& Include(E v) {
    bits_ |= uint64_t{1} << static_cast<unsigned>(v);
    return *this;
  }
  constexpr TRVSet& Exclude(E v) {
    bits_ &= ~(uint64_t{1} << static_cast<unsigned>(v));
    return *this;
  }
  constexpr TRVSet& Set(E v, bool on) { return on ? Include(v) : Exclude(v); }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr uint64_t Bits() const { return bits_; }

  // Union, difference and intersection.
  friend constexpr TRVSet operator+(TRVSet a, TRVSet b) { return FromBits(a.bits_ | b.bits_); }
  friend constexpr TRVSet operator-(TRVSet a, TRVSet b) { return FromBits(a.bits_ & ~b.bits_); }
  friend constexpr TRVSet operator*(TRVSet a, TRVSet b) { return FromBits(a.bits_ & b.bits_); }
  friend constexpr bool operator==(TRVSet a, TRVSet b) = default;

 private:
  uint64_t bits_ = 0;
};

// ---- Colours ------------------------------------------------------------------------
// 0x00BBGGRR; a high byte 0x80 names system colour (low byte) instead.
using TColor = uint32_t;

constexpr TColor clNone = 0x1FFFFFFF;     // no colour: transparent, or taken from elsewhere
constexpr TColor clDefault = 0x20000000;  // the platform's default colour
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clWindow = 0x80000005;
constexpr TColor clWindowText = 0x80000008;
constexpr TColor clHighlight = 0x8000000D;
constexpr TColor clHighlightText = 0x8000000E;
constexpr TColor clBtnFace = 0x8000000F;
constexpr TColor clBtnShadow = 0x80000010;

// True for the values that name a system colour.
constexpr bool RV_IsSystemColor(TColor c) {
  return (c & 0xFF000000u) == 0x80000000u;
}

// ---- Font styles ----------------------------------------------------------------------
// Order fixed by the platform: bold 0, italic 1, underline 2, strike-out 3.
enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TRVSet<TFontStyle>;

// ---- Rectangles -----------------------------------------------------------------------
// A plain rectangle given by its edges.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};
