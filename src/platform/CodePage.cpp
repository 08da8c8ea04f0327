// Conversion between 8-bit code pages and UTF-16. The tables come from ICU (and, for
// the Korean Johab page that ICU lacks, from the C library's iconv); none is typed in.
#include <iconv.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unordered_map>

#include "Platform.h"

namespace {

constexpr int kUtf8CodePage = 65001;

// Library names of the code pages documents name in \ansicpg and font charsets.
struct CodePageName {
  int codePage;
  const char* icuName;    // nullptr when the page comes from iconv
  const char* iconvName;  // nullptr when the page comes from ICU
};

constexpr CodePageName kCodePageNames[] = {
    {437, "ibm-437", nullptr},
    {737, "ibm-737", nullptr},
    {775, "ibm-775", nullptr},
    {850, "ibm-850", nullptr},
    {852, "ibm-852", nullptr},
    {855, "ibm-855", nullptr},
    {857, "ibm-857", nullptr},
    {860, "ibm-860", nullptr},
    {861, "ibm-861", nullptr},
    {862, "ibm-862", nullptr},
    {863, "ibm-863", nullptr},
    {864, "ibm-864", nullptr},
    {865, "ibm-865", nullptr},
    {866, "ibm-866", nullptr},
    {869, "ibm-869", nullptr},
    {874, "windows-874", nullptr},
    {932, "windows-932", nullptr},
    {936, "windows-936", nullptr},
    {949, "windows-949", nullptr},
    {950, "windows-950", nullptr},
    {1250, "windows-1250", nullptr},
    {1251, "windows-1251", nullptr},
    {1252, "windows-1252", nullptr},
    {1253, "windows-1253", nullptr},
    {1254, "windows-1254", nullptr},
    {1255, "windows-1255", nullptr},
    {1256, "windows-1256", nullptr},
    {1257, "windows-1257", nullptr},
    {1258, "windows-1258", nullptr},
    {1361, nullptr, "CP1361"},
    {10000, "macintosh", nullptr},
    // The Mac CJK pages are their national standards with a few extra single bytes;
    // the library has the standards but not the Mac variants.
    {10001, "Shift_JIS", nullptr},
    {10002, "Big5", nullptr},
    {10003, "EUC-KR", nullptr},
    {10006, "x-mac-greek", nullptr},
    {10007, "x-mac-cyrillic", nullptr},
    {10008, "GB2312", nullptr},
    {10029, "x-mac-centraleurroman", nullptr},
    {10081, "x-mac-turkish", nullptr},
    {20127, "US-ASCII", nullptr},
    {20866, "KOI8-R", nullptr},
    {21866, "KOI8-U", nullptr},
    {28591, "ISO-8859-1", nullptr},
    {28592, "ISO-8859-2", nullptr},
    {28593, "ISO-8859-3", nullptr},
    {28594, "ISO-8859-4", nullptr},
    {28595, "ISO-8859-5", nullptr},
    {28596, "ISO-8859-6", nullptr},
    {28597, "ISO-8859-7", nullptr},
    {28598, "ISO-8859-8", nullptr},
    {28599, "ISO-8859-9", nullptr},
    {28605, "ISO-8859-15", nullptr},
    {kUtf8CodePage, "UTF-8", nullptr},
};

// Code page 437 draws the control bytes as these graphic characters.
constexpr char16_t kControlGlyphs[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char16_t kDeleteGlyph = 0x2302;

// What a byte sequence the table does not define decodes to: a lone byte 0x80..0x9F
// of a legacy page becomes the C1 control of the same value, anything else U+FFFD.
char16_t UndefinedByteChar(const char* bytes, size_t length, bool isUtf8) {
  if (!isUtf8 && length == 1) {
    auto b = static_cast<unsigned char>(bytes[0]);
    if (b >= 0x80 && b <= 0x9F) return b;
  }
  return 0xFFFD;
}

struct IconvCloser {
  void operator()(void* cd) const {
    if (cd) iconv_close(static_cast<iconv_t>(cd));
  }
};

struct UConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// One opened code page: an ICU converter or a pair of iconv descriptors.
class TCodePageConverter {
 public:
  static std::unique_ptr<TCodePageConverter> Open(const CodePageName& name);

  void Decode(const std::string& text, std::u16string& out);
  // Appends the bytes of c when the page holds exactly c; false otherwise.
  bool TryEncode(UChar32 c, std::string& out);
  bool KeepsAscii() const { return asciiSame_; }

 private:
  static void ToUnicodeCallback(const void* context, UConverterToUnicodeArgs* args,
                                const char* codeUnits, int32_t length,
                                UConverterCallbackReason reason, UErrorCode* err);
  bool TryEncodeSlow(UChar32 c, std::string& out);
  bool TryEncodeUncached(UChar32 c, std::string& out);
  void DecodeIcu(const std::string& text, std::u16string& out);
  void DecodeIconv(const std::string& text, std::u16string& out);

  int codePage_ = 0;
  std::unique_ptr<UConverter, UConverterCloser> icu_;
  std::unique_ptr<void, IconvCloser> decoder_;  // iconv: page -> UTF-16LE
  std::unique_ptr<void, IconvCloser> encoder_;  // iconv: UTF-16LE -> page
  bool singleByte_ = false;
  bool asciiSame_ = false;  // bytes 0x00..0x7F are ASCII both ways
  // Single-byte pages: what TryEncode answered for a BMP character, in blocks of 256
  // made when first needed (kUnknown until asked, kNoByte when the page lacks it).
  static constexpr int16_t kUnknown = -2, kNoByte = -1;
  std::unique_ptr<int16_t[]> byteOf_[256];
  // Single-byte ICU pages: the character of each byte, made when first needed.
  std::unique_ptr<char16_t[]> charOf_;
  bool charOfMade_ = false;
};

void TCodePageConverter::ToUnicodeCallback(const void* context, UConverterToUnicodeArgs* args,
                                           const char* codeUnits, int32_t length,
                                           UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close and clone need nothing
  bool isUtf8 = *static_cast<const bool*>(context);
  UChar sub = UndefinedByteChar(codeUnits, static_cast<size_t>(length), isUtf8);
  *err = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &sub, 1, 0, err);
}

// ICU keeps a pointer to the callback context; the flag must outlive the converters.
const bool kIsUtf8 = true;
const bool kIsLegacy = false;

std::unique_ptr<TCodePageConverter> TCodePageConverter::Open(const CodePageName& name) {
  auto conv = std::make_unique<TCodePageConverter>();
  conv->codePage_ = name.codePage;
  if (name.icuName) {
    UErrorCode err = U_ZERO_ERROR;
    conv->icu_.reset(ucnv_open(name.icuName, &err));
    if (U_FAILURE(err) || !conv->icu_) return nullptr;
    UConverter* c = conv->icu_.get();
    // Strict: only round-trip mappings, no best-fit look-alikes.
    ucnv_setFallback(c, false);
    err = U_ZERO_ERROR;
    ucnv_setToUCallBack(c, &TCodePageConverter::ToUnicodeCallback,
                        name.codePage == kUtf8CodePage ? &kIsUtf8 : &kIsLegacy, nullptr, nullptr,
                        &err);
    err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    conv->singleByte_ = ucnv_getMaxCharSize(c) == 1;
  } else {
    iconv_t d = iconv_open("UTF-16LE", name.iconvName);
    if (d == reinterpret_cast<iconv_t>(-1)) return nullptr;
    conv->decoder_.reset(d);
    iconv_t e = iconv_open(name.iconvName, "UTF-16LE");
    if (e == reinterpret_cast<iconv_t>(-1)) return nullptr;
    conv->encoder_.reset(e);
  }
  // Most pages keep ASCII; a page that does not (Johab's won sign at 0x5C) goes slowly.
  bool same = true;
  for (int b = 0; b < 0x80 && same; ++b) {
    std::string bytes;
    same = conv->TryEncodeSlow(b, bytes) && bytes.size() == 1 && bytes[0] == static_cast<char>(b);
  }
  conv->asciiSame_ = same;
  return conv;
}

void TCodePageConverter::Decode(const std::string& text, std::u16string& out) {
  out.clear();
  if (text.empty()) return;
  if (icu_) {
    // ASCII on a page that keeps it (its mappings go both ways): the same characters.
    if (asciiSame_ &&
        std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
      out.assign(text.begin(), text.end());
      return;
    }
    // A single-byte page decodes each byte by itself: through a table of the 256.
    if (singleByte_) {
      if (!charOfMade_) {
        charOfMade_ = true;
        auto table = std::make_unique<char16_t[]>(256);
        bool oneUnitEach = true;
        for (int b = 0; b < 256 && oneUnitEach; ++b) {
          std::u16string one;
          DecodeIcu(std::string(1, static_cast<char>(b)), one);
          oneUnitEach = one.size() == 1;
          if (oneUnitEach) table[static_cast<size_t>(b)] = one[0];
        }
        // Never otherwise for a listed page; if so, the text is decoded whole.
        if (oneUnitEach) charOf_ = std::move(table);
      }
      if (charOf_) {
        out.resize(text.size());
        for (size_t k = 0; k < text.size(); ++k)
          out[k] = charOf_[static_cast<unsigned char>(text[k])];
        return;
      }
    }
    DecodeIcu(text, out);
    return;
  }
  DecodeIconv(text, out);
}

void TCodePageConverter::DecodeIcu(const std::string& text, std::u16string& out) {
  // No page of the list makes more than one UTF-16 unit of a byte.
  std::u16string buf(text.size() + 1, u'\0');
  UErrorCode err = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(icu_.get(), buf.data(), static_cast<int32_t>(buf.size()), text.data(),
                            static_cast<int32_t>(text.size()), &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    buf.assign(static_cast<size_t>(n) + 1, u'\0');
    err = U_ZERO_ERROR;
    n = ucnv_toUChars(icu_.get(), buf.data(), static_cast<int32_t>(buf.size()), text.data(),
                      static_cast<int32_t>(text.size()), &err);
  }
  if (U_FAILURE(err)) return;
  buf.resize(static_cast<size_t>(n));
  out = std::move(buf);
}

void TCodePageConverter::DecodeIconv(const std::string& text, std::u16string& out) {
  iconv_t cd = static_cast<iconv_t>(decoder_.get());
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const char* in = text.data();
  size_t inLeft = text.size();
  std::string utf16(2 * text.size() + 2, '\0');
  size_t produced = 0;
  while (inLeft > 0) {
    char* outPtr = utf16.data() + produced;
    size_t outLeft = utf16.size() - produced;
    size_t r = iconv(cd, const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
    produced = utf16.size() - outLeft;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      utf16.resize(utf16.size() * 2);
      continue;
    }
    // An undefined or cut-off sequence: one byte is replaced and skipped.
    char16_t sub = UndefinedByteChar(in, 1, false);
    if (utf16.size() - produced < 2) utf16.resize(utf16.size() * 2);
    utf16[produced++] = static_cast<char>(sub & 0xFF);
    utf16[produced++] = static_cast<char>(sub >> 8);
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.reserve(produced / 2);
  for (size_t k = 0; k + 1 < produced; k += 2) {
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(utf16[k]) |
                                        (static_cast<unsigned char>(utf16[k + 1]) << 8)));
  }
}

bool TCodePageConverter::TryEncode(UChar32 c, std::string& out) {
  if (c < 0x80 && asciiSame_) {
    out.push_back(static_cast<char>(c));
    return true;
  }
  if (!singleByte_ || c < 0 || c > 0xFFFF) return TryEncodeUncached(c, out);
  std::unique_ptr<int16_t[]>& block = byteOf_[c >> 8];
  if (!block) {
    block = std::make_unique<int16_t[]>(256);
    std::fill_n(block.get(), 256, kUnknown);
  }
  int16_t& byte = block[c & 0xFF];
  if (byte == kUnknown) {
    std::string bytes;
    byte = TryEncodeUncached(c, bytes) && bytes.size() == 1
               ? static_cast<int16_t>(static_cast<unsigned char>(bytes[0]))
               : kNoByte;
    // A single-byte page never gives more than one byte; should one, it is not cached.
    if (byte == kNoByte && !bytes.empty()) {
      byte = kUnknown;
      out += bytes;
      return true;
    }
  }
  if (byte == kNoByte) return false;
  out.push_back(static_cast<char>(byte));
  return true;
}

bool TCodePageConverter::TryEncodeUncached(UChar32 c, std::string& out) {
  if (TryEncodeSlow(c, out)) return true;
  // A C1 control that a single-byte page leaves undefined goes back to its own byte,
  // the inverse of decoding.
  if (c >= 0x80 && c <= 0x9F && singleByte_ && codePage_ != kUtf8CodePage) {
    std::u16string back;
    Decode(std::string(1, static_cast<char>(c)), back);
    if (back.size() == 1 && back[0] == c) {
      out.push_back(static_cast<char>(c));
      return true;
    }
  }
  return false;
}

bool TCodePageConverter::TryEncodeSlow(UChar32 c, std::string& out) {
  char16_t units[2];
  int32_t len = 0;
  if (c > 0xFFFF) {
    units[0] = U16_LEAD(c);
    units[1] = U16_TRAIL(c);
    len = 2;
  } else {
    units[0] = static_cast<char16_t>(c);
    len = 1;
  }
  if (icu_) {
    char bytes[16];
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = ucnv_fromUChars(icu_.get(), bytes, sizeof bytes, units, len, &err);
    if (U_FAILURE(err) || n <= 0) return false;
    out.append(bytes, static_cast<size_t>(n));
    return true;
  }
  iconv_t cd = static_cast<iconv_t>(encoder_.get());
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[4];
  for (int32_t k = 0; k < len; ++k) {
    in[2 * k] = static_cast<char>(units[k] & 0xFF);
    in[2 * k + 1] = static_cast<char>(units[k] >> 8);
  }
  char* inPtr = in;
  size_t inLeft = static_cast<size_t>(2 * len);
  char bytes[16];
  char* outPtr = bytes;
  size_t outLeft = sizeof bytes;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
  if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
  size_t n = sizeof bytes - outLeft;
  if (n == 0) return false;
  out.append(bytes, n);
  return true;
}

// The opened converters, one per code page, kept for the life of the thread.
TCodePageConverter* GetConverter(int codePage) {
  thread_local std::unordered_map<int, std::unique_ptr<TCodePageConverter>> cache;
  auto it = cache.find(codePage);
  if (it != cache.end()) return it->second.get();
  std::unique_ptr<TCodePageConverter> conv;
  for (const CodePageName& name : kCodePageNames) {
    if (name.codePage == codePage) {
      conv = TCodePageConverter::Open(name);
      break;
    }
  }
  TCodePageConverter* result = conv.get();
  cache.emplace(codePage, std::move(conv));
  return result;
}

bool IsNonSpacingMark(UChar32 c) {
  return u_charType(c) == U_NON_SPACING_MARK || u_getCombiningClass(c) != 0;
}

}  // namespace

int PlatformResolveCodePage(int codePage) {
  switch (codePage) {
    case 0:  // the system's default 8-bit code page
    case 3:  // the thread's code page
      return 1252;
    case 1:  // the system's OEM code page
      return 437;
    case 2:  // the system's Macintosh code page
      return 10000;
    default:
      return codePage;
  }
}

bool PlatformDecode(int codePage, const std::string& text, std::u16string& out,
                    bool mapControlGlyphs) {
  out.clear();
  TCodePageConverter* conv = GetConverter(PlatformResolveCodePage(codePage));
  if (!conv) return false;
  conv->Decode(text, out);
  if (mapControlGlyphs) {
    // Every listed page decodes a control byte, and only it, to the same control code.
    for (char16_t& ch : out) {
      if (ch >= 0x01 && ch <= 0x1F) {
        ch = kControlGlyphs[ch];
      } else if (ch == 0x7F) {
        ch = kDeleteGlyph;
      }
    }
  }
  return true;
}

bool PlatformEncode(int codePage, const std::u16string& text, std::string& out,
                    bool* usedSubstitute) {
  out.clear();
  if (usedSubstitute) *usedSubstitute = false;
  TCodePageConverter* conv = GetConverter(PlatformResolveCodePage(codePage));
  if (!conv) return false;
  // Plain ASCII on a page that keeps it: the same bytes.
  if (conv->KeepsAscii() &&
      std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) {
    out.assign(text.begin(), text.end());
    return true;
  }

  UErrorCode err = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(err);
  if (U_FAILURE(err)) nfc = nullptr;

  bool substituted = false;
  const char16_t* s = text.data();
  const int32_t n = static_cast<int32_t>(text.size());
  int32_t i = 0;
  std::u32string marks;
  std::u32string pending;
  while (i < n) {
    UChar32 base;
    U16_NEXT(s, i, n, base);
    // The marks that follow the base character, composed onto it where the page holds
    // the composition.
    marks.clear();
    while (i < n) {
      int32_t j = i;
      UChar32 m;
      U16_NEXT(s, j, n, m);
      // No character below U+0300 is a mark.
      if (m < 0x300 || !IsNonSpacingMark(m)) break;
      marks.push_back(static_cast<char32_t>(m));
      i = j;
    }
    pending.clear();
    std::string probe;
    for (char32_t m : marks) {
      if (nfc && !U16_IS_SURROGATE(base)) {
        UChar32 composed = nfc->composePair(base, static_cast<UChar32>(m));
        probe.clear();
        if (composed >= 0 && conv->TryEncode(composed, probe)) {
          base = composed;
          continue;
        }
      }
      pending.push_back(m);
    }
    if (!conv->TryEncode(base, out)) {
      substituted = true;
      // A mark standing alone that the page lacks is dropped; anything else is "?".
      if (!IsNonSpacingMark(base)) out.push_back('?');
    }
    for (char32_t m : pending) {
      // A mark that could not be composed stays only when the page has it by itself
      // (the Vietnamese page); dropping it loses text, so it counts as a substitute.
      if (!conv->TryEncode(static_cast<UChar32>(m), out)) substituted = true;
    }
  }
  if (usedSubstitute) *usedSubstitute = substituted;
  return true;
}

// The code page of a font character set as RTF and the document styles name it; the
// pseudo pages it answers (0 default, 1 OEM, 2 Macintosh) go through
// PlatformResolveCodePage.
int RVU_Charset2CodePage(int Charset) {
  switch (Charset) {
    case 0:
      return 1252;
    case 77:
      return 2;  // the system's Macintosh code page
    // The other Macintosh character sets.
    case 78:
      return 10001;  // Japanese
    case 79:
      return 10003;  // Korean
    case 80:
      return 10008;  // simplified Chinese
    case 81:
      return 10002;  // traditional Chinese
    case 83:
      return 10005;  // Hebrew
    case 84:
      return 10004;  // Arabic
    case 85:
      return 10006;  // Greek
    case 86:
      return 10081;  // Turkish
    case 87:
      return 10021;  // Thai
    case 88:
      return 10029;  // Central European
    case 89:
      return 10007;  // Cyrillic
    case 128:
      return 932;
    case 129:
      return 949;
    case 130:
      return 1361;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 255:
      return 1;  // the system's OEM code page
    default:
      return 0;  // 1, 2 and unknown sets: the system's default 8-bit code page
  }
}
