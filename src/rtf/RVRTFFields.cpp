// Fields in the reader: the instruction text of a field is collected while it is read;
// when it ends, an INCLUDEPICTURE or IMPORT field brings in its linked picture and a
// SYMBOL field becomes a run of its own in the named font and size.
#include <algorithm>

#include "platform/HexDigits.h"
#include "rtf/RVRTF.h"
#include "rtf/RVRTFParseFailure.h"

namespace {

std::string UpperAscii(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

// Leading and trailing blanks (spaces and control bytes) removed.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<uint8_t>(s[b]) <= ' ') b++;
  while (e > b && static_cast<uint8_t>(s[e - 1]) <= ' ') e--;
  return s.substr(b, e - b);
}

// A decimal number with an optional sign; anything else fails the parse.
int32_t StrToIntOrFail(const std::string& s) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  if (i >= s.size()) throw ERVRTFParseFailure();
  int64_t v = 0;
  for (; i < s.size(); i++) {
    if (s[i] < '0' || s[i] > '9') throw ERVRTFParseFailure();
    v = v * 10 + (s[i] - '0');
    if (v > int64_t{2147483648}) throw ERVRTFParseFailure();
  }
  if (neg) v = -v;
  if (v > 2147483647) throw ERVRTFParseFailure();
  return static_cast<int32_t>(v);
}

// A linked picture's name as the document gives it: a relative path that stays inside the
// folder. Absolute paths, drive letters and other colons (schemes, streams), ".."
// components with either separator, and control bytes are refused.
bool IsLinkedPictureNameSafe(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); i++) {
    const bool end = i == name.size();
    if (!end) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      if (c < 0x20 || c == 0x7F || c == ':') return false;
    }
    if (end || name[i] == '/' || name[i] == '\\') {
      if (name.compare(start, i - start, "..") == 0 && i - start == 2) return false;
      start = i + 1;
    }
  }
  return true;
}

}  // namespace

TRVRTFErrorCode TRVRTFReader::EndField() {
  TRVRTFReaderState& st = RTFState;
  if (OnNewPicture && st.PendingFieldPicture) {
    TRVGraphicRef graphic = st.PendingFieldPicture;
    bool inserted = false;
    TRVRTFErrorCode r = OfferGraphic(nullptr, graphic, TRVRawByteString(), inserted);
    if (r != rtf_ec_OK) return r;
  }
  st.FieldInstruction.clear();
  st.FieldPictureInserted = false;
  st.PendingFieldPicture.reset();
  return rtf_ec_OK;
}

TRVGraphicRef TRVRTFReader::ObtainLinkedGraphic(const TRVRawByteString& FileName, bool MayRead,
                                                bool& Invalid) {
  TRVGraphicRef graphic;
  Invalid = false;
  if (OnImportPicture) {
    try {
      OnImportPicture(this, FileName, graphic, Invalid);
    } catch (...) {
      graphic.reset();  // failures of the handler are swallowed
      Invalid = false;
    }
  }
  if (!graphic && MayRead) graphic = LoadPictureFile(FileName);
  return graphic;
}

TRVRTFErrorCode TRVRTFReader::InsertExternalPicture() {
  if (!OnNewPicture) return rtf_ec_OK;
  TRVRTFReaderState& st = RTFState;
  std::string instr = Trim(st.FieldInstruction);
  if (instr.empty()) return rtf_ec_OK;
  if (instr[0] == '\\') instr.erase(0, 1);
  std::string upper = UpperAscii(instr.substr(0, 14));
  if (upper != "INCLUDEPICTURE" && upper.substr(0, 6) != "IMPORT") return rtf_ec_OK;
  std::string name = GetFieldCommandValue(instr);
  if (name.empty()) return rtf_ec_OK;
  // Field instructions double their backslashes.
  std::string collapsed;
  for (char ch : name)
    if (ch != '\\' || collapsed.empty() || collapsed.back() != '\\') collapsed += ch;
  name = collapsed;
  if (!BasePath.empty() && (BasePath.back() == '/' || BasePath.back() == '\\') &&
      (name[0] == '/' || name[0] == '\\'))
    name.erase(0, 1);
  // The reader itself reads only a file of the folder the document is read from (or
  // below it); other names are left to the owner's import handler.
  const bool mayRead =
      IsLinkedPictureNameSafe(name) && IsLinkedPictureNameSafe(PercentDecode(name));
  if (name.find(':') == std::string::npos) name = BasePath + name;
  try {
    bool invalid = false;
    TRVGraphicRef graphic = ObtainLinkedGraphic(name, mayRead, invalid);
    if (!graphic || invalid) {
      std::string decoded = PercentDecode(name);
      if (decoded != name) {
        bool invalid2 = false;
        TRVGraphicRef g2 = ObtainLinkedGraphic(decoded, mayRead, invalid2);
        if (g2) {
          graphic = g2;
          invalid = invalid2;
        }
      }
    }
    if (!graphic) return rtf_ec_OK;
    if (invalid) {
      st.PendingFieldPicture = graphic;
      return rtf_ec_OK;
    }
    st.ParaProperties.Finalize();
    bool inserted = false;
    OnNewPicture(this, nullptr, graphic, PendingPosition, name, inserted);
    PendingPosition = rtf_ts_ContinuePara;
    st.FieldPictureInserted = true;
  } catch (...) {
    // A linked picture that cannot be had is left out; the field result shows instead.
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::InsertSymbol() {
  std::string instr = Trim(RTFState.FieldInstruction);
  if (UpperAscii(instr.substr(0, 6)) != "SYMBOL") return rtf_ec_OK;
  std::string rest = instr.size() > 7 ? instr.substr(7) : std::string();
  size_t sp = rest.find(' ');
  if (sp == std::string::npos) return rtf_ec_OK;
  int32_t code = StrToIntOrFail(rest.substr(0, sp));
  size_t f = rest.find("\\f");
  if (f == std::string::npos) return rtf_ec_OK;
  size_t q1 = f + 3;
  if (q1 >= rest.size() || rest[q1] != '"') return rtf_ec_OK;
  size_t q2 = rest.find('"', q1 + 1);
  if (q2 == std::string::npos) return rtf_ec_OK;
  std::string fontName = rest.substr(q1 + 1, q2 - q1 - 1);
  size_t s = rest.find("\\s");
  if (s == std::string::npos) return rtf_ec_OK;
  size_t sizeStart = std::min(s + 3, rest.size());
  size_t sizeEnd = rest.find(' ', sizeStart);
  int32_t size = StrToIntOrFail(rest.substr(
      sizeStart, sizeEnd == std::string::npos ? std::string::npos : sizeEnd - sizeStart));

  // The symbol is delivered as a run of its own in the named font and size.
  TRVRTFCharProperties& cp = RTFState.CharProperties;
  int32_t savedSize = cp.PointSize;
  cp.FontNameOverride = fontName;
  cp.PointSize = size;
  TRVRTFErrorCode r = OutputChar(static_cast<uint8_t>(code & 0xFF), true, true);
  if (r == rtf_ec_OK) r = OutputChar(0, true, true);
  cp.PointSize = savedSize;
  cp.FontNameOverride.clear();
  return r;
}

void TRVRTFReader::GetFieldCommandValueEx(const TRVRawByteString& Instruction, int& Position,
                                          TRVRawByteString& Value) {
  const std::string& s = Instruction;
  const int len = static_cast<int>(s.size());
  Position = len + 1;
  Value.clear();
  if (len < 2) return;
  auto at = [&](int i) { return s[static_cast<size_t>(i - 1)]; };  // 1-based
  int start = 0;
  for (int i = 2; i <= len; i++) {
    if (at(i) != ' ' && at(i) != '\\' && at(i - 1) == ' ') {
      start = i;
      break;
    }
  }
  if (start == 0) return;
  const bool quoted = at(start) == '"';
  int end = len + 1;
  for (int j = start + 1; j <= len; j++) {
    if (at(j) != ' ') continue;
    if (!quoted || (at(j - 1) == '"' && j - 1 != start)) {
      end = j;
      break;
    }
  }
  Value = s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start));
  if (Value.size() >= 2 && Value[0] == '"') Value = Value.substr(1, Value.size() - 2);
  Position = end + 1;
}

TRVRawByteString TRVRTFReader::GetFieldCommandValue(const TRVRawByteString& Instruction) {
  int position;
  TRVRawByteString value;
  GetFieldCommandValueEx(Instruction, position, value);
  return value;
}
