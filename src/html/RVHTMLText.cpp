#include "html/RVHTMLText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/RVError.h"

namespace {

// Entries of the Symbol font for byte values 32..254: an entity name or numeric
// reference body ("alpha", "#977"), a single character written as it is, or nothing.
constexpr int kSymbolFirst = 32;
constexpr int kSymbolLast = 254;

const std::array<const char*, kSymbolLast - kSymbolFirst + 1>& SymbolTable() {
  static const std::array<const char*, kSymbolLast - kSymbolFirst + 1> table = [] {
    std::array<const char*, kSymbolLast - kSymbolFirst + 1> t{};
    static char plain[127][2];
    for (int b = 32; b <= 126; ++b) {
      plain[b][0] = static_cast<char>(b);
      plain[b][1] = 0;
      t[b - kSymbolFirst] = plain[b];
    }
    for (int b = 127; b <= 254; ++b) t[b - kSymbolFirst] = "";
    t[34 - kSymbolFirst] = "forall";
    t[36 - kSymbolFirst] = "exist";
    t[39 - kSymbolFirst] = "?";
    t[64 - kSymbolFirst] = "cong";
    static const char* const capitals[26] = {
        "Alpha", "Beta",  "Chi",     "Delta",  "Epsilon", "Phi",     "Gamma", "Eta",   "Iota",
        "#977",  "Kappa", "Lambda",  "Mu",     "Nu",      "Omicron", "Pi",    "Theta", "Rho",
        "Sigma", "Tau",   "Upsilon", "sigmaf", "Omega",   "Xi",      "Psi",   "Zeta"};
    static const char* const smalls[26] = {
        "alpha", "beta",  "chi",     "delta", "epsilon", "#981",    "gamma", "eta",   "iota",
        "phi",   "kappa", "lambda",  "mu",    "nu",      "omicron", "pi",    "theta", "rho",
        "sigma", "tau",   "upsilon", "#982",  "omega",   "xi",      "psi",   "zeta"};
    for (int k = 0; k < 26; ++k) {
      t[65 + k - kSymbolFirst] = capitals[k];
      t[97 + k - kSymbolFirst] = smalls[k];
    }
    t[92 - kSymbolFirst] = "there4";
    t[94 - kSymbolFirst] = "perp";
    t[96 - kSymbolFirst] = "-";
    static const char* const high[] = {
        "#978",   "prime", "le",   "frasl", "infin",   "fnof",   "clubs", "diams",  "hearts",
        "spades", "harr",  "larr", "uarr",  "rarr",    "darr",   "\xB0",  "plusmn", "Prime",
        "ge",     "times", "prop", "part",  "bull",    "divide", "ne",    "equiv",  "asymp",
        "hellip", "|",     "-",    "crarr", "alefsym", "image",  "real",  "weierp", "otimes",
        "oplus",  "empty", "cap",  "cup",   "sup",     "supe",   "nsub",  "sub",    "sube",
        "isin",   "notin", "ang",  "nabla", "reg",     "copy",   "trade", "prod",   "radic",
        "sdot",   "not",   "and",  "or",    "hArr",    "lArr",   "uArr",  "rArr",   "dArr",
        "loz",    "lang",  "reg",  "copy",  "trade",   "sum",    "/",     "|",      "\\",
        "/",      "|",     "\\",   "/",     "{",       "\\",     "|",     "euro",   "rang",
        "int",    "#8992", "|",    "#8993", "\\",      "|",      "/",     "\\",     "|",
        "/",      "\\",    "}",    "/"};
    static_assert(sizeof(high) / sizeof(high[0]) == 254 - 161 + 1);
    for (int b = 161; b <= 254; ++b) t[b - kSymbolFirst] = high[b - 161];
    return t;
  }();
  return table;
}

// What RV_AppendHTMLStr does with a byte of 8-bit text.
enum THTMLTextClass : unsigned char {
  kHTMLPlain,    // written as it is
  kHTMLSpace,    // part of a run of spaces
  kHTMLAmp,      // "&amp;"
  kHTMLLess,     // "&lt;"
  kHTMLGreater,  // "&gt;"
  kHTMLDrop      // a control byte HTML text may not hold (bytes from 128 are characters)
};

constexpr std::array<THTMLTextClass, 256> MakeHTMLTextClasses() {
  std::array<THTMLTextClass, 256> t{};
  for (unsigned c = 0; c < 0x20; ++c)
    if (c != '\t' && c != '\n' && c != '\f' && c != '\r') t[c] = kHTMLDrop;
  t[0x7F] = kHTMLDrop;
  t[' '] = kHTMLSpace;
  t['&'] = kHTMLAmp;
  t['<'] = kHTMLLess;
  t['>'] = kHTMLGreater;
  return t;
}

constexpr std::array<THTMLTextClass, 256> kHTMLTextClasses = MakeHTMLTextClasses();

inline THTMLTextClass HTMLTextClass(char c) {
  return kHTMLTextClasses[static_cast<unsigned char>(c)];
}

// RVU_GetHTMLEncodedUnicode over N UTF-16 code units, unit(k) giving the k-th, appended
// to Out.
template <typename Unit>
void AppendEncodedUnits(TRVRawByteString& Out, size_t N, bool HTMLCode, Unit unit) {
  // The controls HTML text may not hold are dropped as if they had never been there: a
  // space is the last one when only such controls follow it.
  auto dropped = [HTMLCode](unsigned c) { return !HTMLCode && RV_IsHTMLForbiddenControl(c); };
  while (N > 0 && dropped(unit(N - 1))) --N;
  // The text is built in a small buffer that goes over whenever it is nearly full.
  char buf[1024];
  size_t len = 0;
  auto put = [&](const char* s, size_t count) {
    std::memcpy(buf + len, s, count);
    len += count;
  };
  bool prevSpace = true;
  for (size_t k = 0; k < N; ++k) {
    if (len > sizeof buf - 16) {
      Out.append(buf, len);
      len = 0;
    }
    const unsigned c = unit(k);
    if (c < 128) {
      switch (HTMLCode ? kHTMLPlain : kHTMLTextClasses[c]) {
        case kHTMLPlain:
          buf[len++] = static_cast<char>(c);
          break;
        case kHTMLDrop:
          continue;
        case kHTMLAmp:
          put("&amp;", 5);
          break;
        case kHTMLLess:
          put("&lt;", 4);
          break;
        case kHTMLGreater:
          put("&gt;", 4);
          break;
        case kHTMLSpace:
          if (!prevSpace && k + 1 != N) {
            buf[len++] = ' ';
            prevSpace = true;
            continue;
          }
          put("&nbsp;", 6);
          break;
      }
      prevSpace = false;
      continue;
    }
    if (dropped(c)) continue;
    if (c == 160) {
      put("&nbsp;", 6);
      continue;
    }
    char ref[12] = {'&', '#'};
    char* last = std::to_chars(ref + 2, ref + sizeof ref - 1, c).ptr;
    *last++ = ';';
    put(ref, static_cast<size_t>(last - ref));
    prevSpace = false;
  }
  Out.append(buf, len);
}

// True when the byte at p does not go over as it is: all but kHTMLPlain bytes, except a
// space alone (one followed by a dropped byte may begin a run).
inline bool NeedsCare(const char* p, const char* end) {
  const THTMLTextClass c = HTMLTextClass(*p);
  if (c == kHTMLPlain) return false;
  return c != kHTMLSpace || p + 1 == end || p[1] == ' ' || HTMLTextClass(p[1]) == kHTMLDrop;
}

// The first byte from p on that may need care (NeedsCare), or end. Whole blocks of
// ordinary text are passed over sixteen bytes at a time; the blocks may stop at a byte
// that turns out plain (TAB, CR, LF, FF), which the caller checks.
const char* NextHTMLTextCandidate(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i less = _mm_set1_epi8('<');
  const __m128i greater = _mm_set1_epi8('>');
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i lastControl = _mm_set1_epi8(0x1F);
  auto control = [&](__m128i v) {
    return _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, lastControl), v), _mm_cmpeq_epi8(v, del));
  };
  // Each block is read with the byte after it, which tells whether a space begins a run.
  while (end - p > 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i markup =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, less)),
                     _mm_or_si128(_mm_cmpeq_epi8(v, greater), control(v)));
    const __m128i run = _mm_and_si128(_mm_cmpeq_epi8(v, space),
                                      _mm_or_si128(_mm_cmpeq_epi8(next, space), control(next)));
    const int bits = _mm_movemask_epi8(_mm_or_si128(markup, run));
    if (bits != 0) return p + __builtin_ctz(static_cast<unsigned>(bits));
    p += 16;
  }
#endif
  while (p < end && !NeedsCare(p, end)) ++p;
  return p;
}

void AppendSymbol(TRVRawByteString& out, int b) {
  if (b < kSymbolFirst || b > kSymbolLast) return;
  const std::string entry = SymbolTable()[b - kSymbolFirst];
  if (entry.size() > 1)
    out += "&" + entry + ";";
  else if (entry == "<")
    out += "&lt;";
  else if (entry == ">")
    out += "&gt;";
  else if (entry == "&")
    out += "&amp;";
  else
    out += entry;
}

}  // namespace

// 8-bit text without the control bytes that HTML text may not hold; a copy is made only
// when there is one.
const TRVRawByteString& RV_WithoutHTMLControls(const TRVRawByteString& Text,
                                               TRVRawByteString& Buffer) {
  // Bytes from 128 are characters of the code page, not C1 controls.
  auto bad = [](char c) {
    const unsigned u = static_cast<unsigned char>(c);
    return u < 0x80 && RV_IsHTMLForbiddenControl(u);
  };
  if (std::none_of(Text.begin(), Text.end(), bad)) return Text;
  Buffer = Text;
  std::erase_if(Buffer, bad);
  return Buffer;
}

// The same for raw UTF-16LE text (C1 controls included; an odd last byte is kept).
const TRVRawByteString& RVU_WithoutHTMLControls(const TRVRawByteString& Text,
                                                TRVRawByteString& Buffer) {
  auto unit = [&Text](size_t k) {
    return static_cast<unsigned char>(Text[2 * k]) |
           (static_cast<unsigned>(static_cast<unsigned char>(Text[2 * k + 1])) << 8);
  };
  const size_t n = Text.size() / 2;
  size_t k = 0;
  while (k < n && !RV_IsHTMLForbiddenControl(unit(k))) ++k;
  if (k == n) return Text;
  Buffer.assign(Text, 0, 2 * k);
  for (; k < n; ++k)
    if (!RV_IsHTMLForbiddenControl(unit(k))) Buffer.append(Text, 2 * k, 2);
  if (Text.size() % 2 != 0) Buffer += Text.back();
  return Buffer;
}

TRVRawByteString RV_MakeHTMLAttrStr(const TRVRawByteString& Value) {
  TRVRawByteString buffer;
  const TRVRawByteString& Text = RV_WithoutHTMLControls(Value, buffer);
  TRVRawByteString out;
  out.reserve(Text.size());
  for (char c : Text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

TRVRawByteString RV_MakeHTMLAttrStr(const TRVRawByteString& Value, int CodePage) {
  const int Resolved = PlatformResolveCodePage(CodePage);
  std::u16string wide;
  if (Resolved == 1252 || !PlatformDecode(Resolved, Value, wide)) return RV_MakeHTMLAttrStr(Value);
  TRVRawByteString out;
  out.reserve(Value.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    unsigned c = wide[i];
    if (c < 0x80) {
      out += RV_MakeHTMLAttrStr(TRVRawByteString(1, static_cast<char>(c)));
      continue;
    }
    if (RV_IsHTMLForbiddenControl(c)) continue;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
    out += "&#" + std::to_string(c) + ";";
  }
  return out;
}

TRVRawByteString RV_MakeCSSStringChars(const TRVRawByteString& Value) {
  static const char kHex[] = "0123456789abcdef";
  TRVRawByteString out;
  out.reserve(Value.size());
  for (char c : Value) {
    const unsigned u = static_cast<unsigned char>(c);
    // Characters that could end the string or the attribute around it, start an escape
    // or a character reference, or that HTML may not hold: a CSS escape, whose closing
    // space is part of the escape.
    if (u < 0x20 || u == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '&' || c == '<' ||
        c == '>') {
      out += '\\';
      if (u >= 16) out += kHex[u >> 4];
      out += kHex[u & 15];
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

TRVRawByteString RV_MakeCSSStringChars(const TRVRawByteString& Value, int CodePage) {
  const int Resolved = PlatformResolveCodePage(CodePage);
  std::u16string wide;
  if (Resolved == 1252 || !PlatformDecode(Resolved, Value, wide))
    return RV_MakeCSSStringChars(Value);
  static const char kHex[] = "0123456789abcdef";
  TRVRawByteString out;
  out.reserve(Value.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    unsigned c = wide[i];
    if (c < 0x80) {
      out += RV_MakeCSSStringChars(TRVRawByteString(1, static_cast<char>(c)));
      continue;
    }
    if (RV_IsHTMLForbiddenControl(c)) continue;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
    std::string hex;
    for (; c != 0; c >>= 4) hex.insert(hex.begin(), kHex[c & 15]);
    out += "\\" + hex + " ";
  }
  return out;
}

bool RV_IsHTMLForbiddenControl(unsigned c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') || (c >= 0x7F && c <= 0x9F);
}

TRVRawByteString RV_MakeHTMLStr(const TRVRawByteString& Source, bool HTMLCode) {
  if (HTMLCode) return Source;
  TRVRawByteString out;
  out.reserve(Source.size() + Source.size() / 4);
  RV_AppendHTMLStr(out, Source, false);
  return out;
}

void RV_AppendHTMLStr(TRVRawByteString& Out, std::string_view Text, bool HTMLCode) {
  if (HTMLCode) {
    Out.append(Text);
    return;
  }
  // One pass with the same result as dropping the control bytes and then the four
  // successive replacements: markup characters become entities, and a run of n spaces
  // becomes n - 1 "&nbsp;" and one space (a dropped byte inside a run does not end it).
  const char* p = Text.data();
  const char* const end = p + Text.size();
  while (p < end) {
    // Ordinary bytes up to the next one that needs care go over in one piece.
    const char* q = p;
    for (;; ++q) {
      q = NextHTMLTextCandidate(q, end);
      if (q == end || NeedsCare(q, end)) break;
    }
    if (q > p) Out.append(p, static_cast<size_t>(q - p));
    if (q == end) break;
    switch (HTMLTextClass(*q)) {
      case kHTMLSpace: {
        size_t spaces = 0;
        for (; q < end && (*q == ' ' || HTMLTextClass(*q) == kHTMLDrop); ++q)
          spaces += *q == ' ' ? 1 : 0;
        for (size_t k = 1; k < spaces; ++k) Out.append("&nbsp;", 6);
        Out += ' ';
        p = q;
        continue;
      }
      case kHTMLAmp:
        Out.append("&amp;", 5);
        break;
      case kHTMLLess:
        Out.append("&lt;", 4);
        break;
      case kHTMLGreater:
        Out.append("&gt;", 4);
        break;
      default:  // kHTMLDrop
        break;
    }
    p = q + 1;
  }
}

void RV_ReplaceStr(TRVRawByteString& S, const TRVRawByteString& Pattern,
                   const TRVRawByteString& Replacement) {
  if (Pattern.empty()) return;
  const size_t m = Pattern.size();
  if (Replacement.find(Pattern) != std::string::npos) {
    // Replacing again and again from the start would never end; replace each occurrence
    // of the original text once.
    TRVRawByteString out;
    size_t from = 0;
    for (size_t p = S.find(Pattern); p != std::string::npos; p = S.find(Pattern, from)) {
      out.append(S, from, p - from);
      out += Replacement;
      from = p + m;
    }
    out.append(S, from, std::string::npos);
    S = std::move(out);
    return;
  }
  // Same result as searching from the start after every replacement, in one pass: the
  // output never holds an occurrence, so the first occurrence of the whole string is the
  // first one completed while characters are appended; its replacement is pushed back in
  // front of the unread input, because it can form a new occurrence with what precedes.
  TRVRawByteString out;
  out.reserve(S.size());
  std::string pending;  // characters still to append, in reverse order
  size_t next = 0;
  for (;;) {
    char c;
    if (!pending.empty()) {
      c = pending.back();
      pending.pop_back();
    } else if (next < S.size()) {
      c = S[next++];
    } else {
      break;
    }
    out += c;
    if (out.size() >= m && out.compare(out.size() - m, m, Pattern) == 0) {
      out.resize(out.size() - m);
      pending.append(Replacement.rbegin(), Replacement.rend());
    }
  }
  S = std::move(out);
}

TRVRawByteString RVU_GetHTMLEncodedUnicode(const TRVRawByteString& Source, bool HTMLCode) {
  TRVRawByteString out;
  out.reserve(Source.size());
  RVU_AppendHTMLEncodedUnicode(out, Source, HTMLCode);
  return out;
}

void RVU_AppendHTMLEncodedUnicode(TRVRawByteString& Out, const TRVRawByteString& Text,
                                  bool HTMLCode) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(Text.data());
  AppendEncodedUnits(Out, Text.size() / 2, HTMLCode, [bytes](size_t k) {
    return static_cast<unsigned>(bytes[2 * k]) | (static_cast<unsigned>(bytes[2 * k + 1]) << 8);
  });
}

void RVU_AppendHTMLEncodedUnicode(TRVRawByteString& Out, std::u16string_view Text, bool HTMLCode) {
  AppendEncodedUnits(Out, Text.size(), HTMLCode,
                     [Text](size_t k) { return static_cast<unsigned>(Text[k]); });
}

TRVRawByteString RV_MakeHTMLSymbolStr(const TRVRawByteString& Text) {
  TRVRawByteString out;
  for (char c : Text) AppendSymbol(out, static_cast<unsigned char>(c));
  return out;
}

TRVRawByteString RV_MakeHTMLSymbolStrRaw(const TRVRawByteString& Text) {
  if (Text.size() % 2 != 0) throw ERichDocError("Can't perform Unicode operation");
  TRVRawByteString out;
  for (size_t k = 0; k + 1 < Text.size(); k += 2) {
    unsigned c = static_cast<unsigned char>(Text[k]) |
                 (static_cast<unsigned>(static_cast<unsigned char>(Text[k + 1])) << 8);
    if (c >= 0xF000) c -= 0xF000;
    AppendSymbol(out, static_cast<int>(c));
  }
  return out;
}

TRVRawByteString RV_GetHTMLSymbolEntity(int b) {
  TRVRawByteString out;
  AppendSymbol(out, b);
  return out;
}

TRVRawByteString RV_CharSet2HTMLLang(int Charset) {
  switch (Charset) {
    case 128:
      return "shift_jis";
    case 129:
      return "EUC-KR";
    case 130:
      return "CP1361";
    case 134:
      return "gb2312";
    case 136:
      return "big5";
    case 161:
      return "Windows-1253";
    case 162:
      return "Windows-1254";
    case 163:
      return "Windows-1258";
    case 177:
      return "Windows-1255";
    case 178:
      return "Windows-1256";
    case 186:
      return "Windows-1257";
    case 204:
      return "Windows-1251";
    case 222:
      return "Windows-874";
    case 238:
      return "Windows-1250";
    case 255:
      return "ascii";
    default:
      return "";
  }
}

TRVRawByteString RV_GetHintStr(TRVSaveFormat SaveFormat, const TRVRawByteString& Hint,
                               int CodePage) {
  if (Hint.empty()) return "";
  TRVRawByteString hint = Hint;
  for (char& c : hint)
    if (c == '"') c = '\'';
  switch (SaveFormat) {
    case rvsfHTML:
      return "title=\"" + RV_MakeHTMLAttrStr(hint, CodePage) + "\"";
    case rvsfRTF: {
      // The screen-tip switch of a HYPERLINK field, with RTF's special characters escaped.
      TRVRawByteString escaped;
      for (char c : hint) {
        if (c == '\\' || c == '{' || c == '}') escaped += '\\';
        escaped += c;
      }
      return "\\\\o \"" + escaped + "\"";
    }
    default:
      return "";
  }
}

TRVRawByteString RV_HTMLGetEndingSlash(TRVSaveOptions Options) {
  return Options.Has(rvsoXHTML) ? " /" : "";
}

TRVRawByteString RV_HTMLGetNoValueAttribute(const TRVRawByteString& Name, TRVSaveOptions Options) {
  if (Options.Has(rvsoXHTML)) return Name + "=\"" + Name + "\"";
  return Name;
}

TRVRawByteString RV_HTMLGetIntAttrVal(long long Value, TRVSaveOptions Options) {
  if (Options.Has(rvsoXHTML)) return "\"" + std::to_string(Value) + "\"";
  return std::to_string(Value);
}

TRVRawByteString RV_HTMLGetStrAttrVal(const TRVRawByteString& Value, TRVSaveOptions Options) {
  if (!Options.Has(rvsoXHTML)) return Value;
  if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"') return Value;
  return "\"" + Value + "\"";
}

TRVRawByteString RV_GetHTMLPath(const TRVRawByteString& Location, TRVSaveOptions Options,
                                int CodePage) {
  TRVRawByteString path = Location;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (Options.Has(rvsoUTF8)) {
    std::u16string wide;
    std::string utf8;
    if (PlatformDecode(CodePage, path, wide) && PlatformEncode(65001, wide, utf8)) path = utf8;
  }
  return path;
}
