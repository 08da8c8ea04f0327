#include "FragmentCheck.h"

#include <cctype>
#include <cstdint>
#include <map>

namespace {

// Elements of the body and the attributes the writer gives each of them.
const std::map<std::string, std::set<std::string, std::less<>>, std::less<>>& Vocabulary() {
  // The transparent comparator std::less<> lets find and count take a string_view directly,
  // without building a std::string for each lookup.
  static const std::map<std::string, std::set<std::string, std::less<>>, std::less<>> elements = {
      {"p", {"style"}},
      {"div", {"style"}},
      {"span", {"style", "title"}},
      {"br", {}},
      {"a", {"style", "href", "title", "name"}},
      {"img",
       {"align", "border", "width", "height", "alt", "hspace", "vspace", "title", "style", "src"}},
      {"hr", {"noshade", "size", "title", "style", "color"}},
      {"table", {"width", "border", "cellpadding", "cellspacing", "style"}},
      {"tr", {"valign"}},
      {"td", {"colspan", "rowspan", "width", "height", "valign", "style"}},
      {"ul", {"style"}},
      {"ol", {"type", "style"}},
      {"li", {"value", "style"}},
  };
  return elements;
}

// Attributes the writer writes without a value.
bool IsBooleanAttribute(std::string_view name) {
  // This is the only name that may stand without "=value"; any other attribute lacking '=' is
  // rejected by CheckFragment.
  return name == "noshade";
}

// CSS properties of the writer's style attributes.
const std::set<std::string, std::less<>>& CSSProperties() {
  static const std::set<std::string, std::less<>> names = {"font-size",
                                                           "font-family",
                                                           "font-style",
                                                           "font-weight",
                                                           "color",
                                                           "letter-spacing",
                                                           "text-transform",
                                                           "background-color",
                                                           "vertical-align",
                                                           "text-decoration",
                                                           "text-align",
                                                           "text-indent",
                                                           "line-height",
                                                           "white-space",
                                                           "page-break-inside",
                                                           "page-break-after",
                                                           "page-break-before",
                                                           "border-color",
                                                           "border-style",
                                                           "border-width",
                                                           "border-top",
                                                           "border-right",
                                                           "border-bottom",
                                                           "border-left",
                                                           "border",
                                                           "background",
                                                           "padding",
                                                           "margin",
                                                           "margin-top",
                                                           "margin-right",
                                                           "margin-bottom",
                                                           "margin-left",
                                                           "list-style-position",
                                                           "list-style-image",
                                                           "background-position",
                                                           "background-repeat",
                                                           "border-collapse",
                                                           "width",
                                                           "height"};
  return names;
}

// This is HTML's whitespace set, so a vertical tab does not count as a separator.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Only lowercase letters, digits and '-' are accepted, so an attribute written as STYLE yields an
// empty name and is rejected as an unexpected character.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Characters of an unquoted attribute value: numbers, keywords, colours, percentages.
bool IsUnquotedValueChar(char c) {
  // Accepts values such as 100%, #ff0000, 1.5 and -2, but not a single quote, so a single-quoted
  // value counts as empty and fails.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '#' || c == '%' || c == '.' ||
         c == '-';
}

// For example, At(12, "unterminated tag") gives "unterminated tag at offset 12".
std::string At(size_t pos, const std::string& what) {
  return what + " at offset " + std::to_string(pos);
}

// A character reference starting at html[pos] == '&': a named one ending in ';' or a
// complete numeric one. Answers its length, 0 when it is not one.
size_t ReferenceLength(std::string_view html, size_t pos) {
  // A numeric reference takes at most 8 digits and needs a ';'. For "&#x41;" the digits start at
  // pos+3, the scan stops on ';' at pos+5, and the length is 6. Nine digits stop the scan on the
  // ninth digit, which is not ';', so the answer is 0.
  size_t i = pos + 1;
  if (i < html.size() && html[i] == '#') {
    ++i;
    bool hex = i < html.size() && (html[i] == 'x' || html[i] == 'X');
    if (hex) ++i;
    size_t start = i;
    while (i < html.size() && i - start < 8 &&
           (hex ? std::isxdigit(static_cast<unsigned char>(html[i]))
                : std::isdigit(static_cast<unsigned char>(html[i]))))
      ++i;
    if (i == start || i >= html.size() || html[i] != ';') return 0;
    return i + 1 - pos;
  }
  // A named reference is up to 32 alphanumerics starting with a letter and ending in ';'. The name
  // is not looked up, so "&foo;" also counts as a reference.
  size_t start = i;
  while (i < html.size() && i - start < 32 && std::isalnum(static_cast<unsigned char>(html[i])))
    ++i;
  if (i == start || !std::isalpha(static_cast<unsigned char>(html[start])) || i >= html.size() ||
      html[i] != ';')
    return 0;
  return i + 1 - pos;
}

// Encodes one code point as 1 to 4 bytes. For example, U+00E9 (233) becomes 0xC0|3 = 0xC3, then
// 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ((cp >> 18) & 0x07));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Only style attributes and img src get content checks. Any other value passes once the tag scan
// has accepted its characters.
std::string CheckAttributeValue(std::string_view element, std::string_view name,
                                std::string_view raw, std::set<std::string>* sources) {
  const std::string value = DecodeAttributeValue(raw);
  if (name == "style") return CheckStyle(value);
  if (element == "img" && name == "src") {
    // Pictures are saved beside the page under their number.
    size_t digits = 0;
    while (digits < value.size() && std::isdigit(static_cast<unsigned char>(value[digits])))
      ++digits;
    if (digits == 0 || value.substr(digits) != ".jpg")
      return "picture source \"" + value + "\" is not a saved picture";
    // The decoded value is recorded, and sources may be null when the caller does not need the
    // names.
    if (sources) sources->insert(value);
  }
  return "";
}

}  // namespace

// Copies text unchanged and replaces numeric references and a few named ones. A '&' that matches
// neither form is copied literally.
std::string DecodeAttributeValue(std::string_view value) {
  std::string out;
  size_t i = 0;
  while (i < value.size()) {
    if (value[i] != '&') {
      out += value[i++];
      continue;
    }
    size_t j = i + 1;
    if (j < value.size() && value[j] == '#') {
      ++j;
      bool hex = j < value.size() && (value[j] == 'x' || value[j] == 'X');
      if (hex) ++j;
      uint32_t cp = 0;
      size_t start = j;
      while (j < value.size() && (hex ? std::isxdigit(static_cast<unsigned char>(value[j]))
                                      : std::isdigit(static_cast<unsigned char>(value[j])))) {
        char c = value[j];
        uint32_t d =
            std::isdigit(static_cast<unsigned char>(c))
                ? static_cast<uint32_t>(c - '0')
                : static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        // Stops accumulating once the value passes 0x10FFFF, but still consumes further digits.
        // The largest value reached is then 0x10FFFF*16+15, which fits in uint32_t however long
        // the digit run is.
        if (cp <= 0x10FFFF) cp = cp * (hex ? 16 : 10) + d;
        ++j;
      }
      // At least one digit makes a reference, and the ';' is optional. For example, "&#65" gives
      // "A". Zero or anything above 0x10FFFF becomes U+FFFD.
      if (j > start) {
        if (j < value.size() && value[j] == ';') ++j;
        AppendUtf8(out, cp > 0x10FFFF || cp == 0 ? 0xFFFD : cp);
        i = j;
        continue;
      }
      // For "&#" or "&#x" with no digits, only the '&' is copied, and scanning resumes at '#'.
      out += value[i++];
      continue;
    }
    // Only these names, in exactly these spellings and with the ';', are decoded. "&nbsp;" or
    // "&amp" without a ';' stay as text.
    static const std::pair<const char*, char> named[] = {
        {"quot;", '"'}, {"QUOT;", '"'}, {"apos;", '\''}, {"amp;", '&'}, {"AMP;", '&'},
        {"lt;", '<'},   {"LT;", '<'},   {"gt;", '>'},    {"GT;", '>'}};
    bool done = false;
    for (const auto& [text, c] : named) {
      // rfind(text, 0) == 0 is a prefix test on the rest of the value.
      if (value.substr(i + 1).rfind(text, 0) == 0) {
        out += c;
        i += 1 + std::string_view(text).size();
        done = true;
        break;
      }
    }
    if (!done) out += value[i++];
  }
  return out;
}

// Trims whitespace, drops one enclosing pair of braces, then checks each ';'-separated declaration
// against the writer's property list. It also limits strings and parentheses to the properties
// that use them.
std::string CheckStyle(std::string_view css) {
  size_t b = 0, e = css.size();
  while (b < e && IsSpace(css[b])) ++b;
  while (e > b && IsSpace(css[e - 1])) --e;
  // Some of the writer's non-text elements wrap their declarations in braces.
  if (e > b && css[b] == '{' && css[e - 1] == '}') {
    ++b;
    --e;
  }
  std::string_view body = css.substr(b, e - b);

  std::set<std::string, std::less<>> seen;
  size_t declStart = 0;
  size_t colon = std::string_view::npos;
  bool hasString = false;
  bool hasFunction = false;  // parentheses outside strings
  char quote = 0;
  // The loop runs one step past the end with a synthetic ';', so the last declaration is checked
  // even without a trailing semicolon.
  for (size_t i = 0; i <= body.size(); ++i) {
    const char c = i < body.size() ? body[i] : ';';
    if (quote) {
      if (i == body.size()) return "unterminated CSS string in \"" + std::string(css) + "\"";
      if (c == '\\') {
        // The escaped character is skipped, so an escaped quote does not close the string.
        ++i;  // an escape takes the next character with it
      } else if (c == quote) {
        quote = 0;
      } else if (c == '\n' || c == '\r' || c == '\f') {
        return "line break inside a CSS string in \"" + std::string(css) + "\"";
      }
      continue;
    }
    // A quote before the declaration's colon is rejected. After the colon, the declaration is only
    // marked as holding a string.
    if (c == '\'' || c == '"') {
      if (colon == std::string_view::npos)
        return "string in a CSS property name in \"" + std::string(css) + "\"";
      quote = c;
      hasString = true;
      continue;
    }
    // Parentheses are only recorded here and are judged once the declaration's name is known.
    if (c == '(' || c == ')') hasFunction = true;
    // These characters are rejected anywhere outside strings. A backslash is therefore allowed
    // only inside a quoted string.
    if (c == '{' || c == '}' || c == '\\' || c == '<' || c == '>' || c == '@' || c == '!')
      return std::string("'") + c + "' in CSS \"" + std::string(css) + "\"";
    if (c == '/' && i + 1 < body.size() && body[i + 1] == '*')
      return "CSS comment in \"" + std::string(css) + "\"";
    // Only the first colon splits name from value, so later colons, as in a URL, stay in the
    // value.
    if (c == ':' && colon == std::string_view::npos) {
      colon = i;
      continue;
    }
    if (c != ';') continue;

    std::string_view decl = body.substr(declStart, i - declStart);
    std::string_view name, value;
    if (colon != std::string_view::npos) {
      name = body.substr(declStart, colon - declStart);
      value = body.substr(colon + 1, i - colon - 1);
    } else {
      name = decl;
    }
    while (!name.empty() && IsSpace(name.front())) name.remove_prefix(1);
    while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
    // A declaration without a colon passes only when it is blank. Thus "color:red;;" and a
    // trailing ';' are accepted.
    if (colon == std::string_view::npos) {
      if (!name.empty()) return "CSS text without a property: \"" + std::string(decl) + "\"";
    } else {
      // The lookup is exact and case-sensitive, so "Color" is rejected.
      if (!CSSProperties().count(name))
        return "CSS property \"" + std::string(name) + "\" the writer does not write";
      // One declaration per property: a second one can only come from a document's text.
      if (!seen.insert(std::string(name)).second)
        return "CSS property \"" + std::string(name) + "\" declared twice";
      // Strings only hold font names and picture locations.
      if (hasString && name != "font-family" && name != "list-style-image")
        return "CSS string in \"" + std::string(decl) + "\"";
      // Functions (url, expression, ...) only where the writer writes one.
      if (hasFunction && name != "list-style-image")
        return "CSS function in \"" + std::string(decl) + "\"";
    }
    // The per-declaration flags reset here, so a string or function in one declaration is not
    // charged to the next.
    declStart = i + 1;
    colon = std::string_view::npos;
    hasString = false;
    hasFunction = false;
  }
  return "";
}

// Parses tags only as far as needed to check names and attribute values. Text between tags is
// checked only for references.
std::string CheckFragment(std::string_view html, std::set<std::string>* sources) {
  // This whole-buffer pass runs before parsing, so a control character is reported even inside an
  // attribute value.
  for (size_t i = 0; i < html.size(); ++i) {
    const unsigned char u = static_cast<unsigned char>(html[i]);
    // HTML text holds no control characters but its whitespace (tab, LF, FF, CR).
    if ((u < 0x20 && u != '\t' && u != '\n' && u != '\f' && u != '\r') || u == 0x7F)
      return At(i, "control character " + std::to_string(u));
  }

  size_t i = 0;
  while (i < html.size()) {
    const char c = html[i];
    // A bare '&' in text is rejected. The '&' characters inside quoted attribute values are
    // skipped by the tag scan and judged after decoding.
    if (c == '&') {
      const size_t n = ReferenceLength(html, i);
      if (n == 0) return At(i, "'&' that starts no character reference");
      i += n;
      continue;
    }
    if (c != '<') {
      ++i;
      continue;
    }
    const size_t tagStart = i;
    ++i;
    // Comments, doctypes and processing instructions are all rejected.
    if (i < html.size() && (html[i] == '!' || html[i] == '?'))
      return At(tagStart, "comment or declaration");
    const bool endTag = i < html.size() && html[i] == '/';
    if (endTag) ++i;
    size_t nameStart = i;
    while (i < html.size() && std::isalnum(static_cast<unsigned char>(html[i]))) ++i;
    const std::string_view element = html.substr(nameStart, i - nameStart);
    auto known = Vocabulary().find(element);
    if (known == Vocabulary().end())
      return At(tagStart, "element \"" + std::string(element) + "\" the writer does not write");
    if (endTag) {
      // An end tag must be the name followed directly by '>', with no space or attributes.
      if (i >= html.size() || html[i] != '>') return At(tagStart, "malformed end tag");
      ++i;
      continue;
    }

    std::set<std::string, std::less<>> seen;
    for (;;) {
      // The position before the skipped whitespace shows whether any was skipped. Even the first
      // attribute must be separated from the element name.
      const size_t before = i;
      while (i < html.size() && IsSpace(html[i])) ++i;
      if (i >= html.size()) return At(tagStart, "unterminated tag");
      if (html[i] == '>') {
        ++i;
        break;
      }
      // The "/>" ending is accepted on any element, not only empty ones.
      if (html[i] == '/' && i + 1 < html.size() && html[i + 1] == '>') {
        i += 2;
        break;
      }
      if (i == before) return At(i, "attributes not separated");
      const size_t attrStart = i;
      while (i < html.size() && IsNameChar(html[i])) ++i;
      const std::string_view name = html.substr(attrStart, i - attrStart);
      if (name.empty()) return At(i, "unexpected character in a tag");
      if (!known->second.count(name))
        return At(attrStart, "attribute \"" + std::string(name) + "\" of <" + std::string(element) +
                                 "> the writer does not write");
      // List items and tables carry a second style attribute of the writer's own (a browser
      // reads the first one); every other repeated attribute comes from somewhere else.
      const bool repeatable = name == "style" && (element == "li" || element == "table");
      if (!seen.insert(std::string(name)).second && !repeatable)
        return At(attrStart, "attribute \"" + std::string(name) + "\" written twice");
      // There may be no space before '='. In "a = b", the name is followed by a space, so it is
      // treated as boolean and rejected.
      if (i >= html.size() || html[i] != '=') {
        if (!IsBooleanAttribute(name)) return At(attrStart, "attribute without a value");
        continue;
      }
      ++i;
      std::string_view value;
      // A quoted value runs to the next double quote and may hold '<', '>' or raw '&'. These are
      // judged only after decoding.
      if (i < html.size() && html[i] == '"') {
        const size_t close = html.find('"', i + 1);
        if (close == std::string_view::npos) return At(i, "unterminated attribute value");
        value = html.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        const size_t valueStart = i;
        while (i < html.size() && IsUnquotedValueChar(html[i])) ++i;
        if (i == valueStart) return At(i, "empty or odd unquoted attribute value");
        value = html.substr(valueStart, i - valueStart);
      }
      // The decoded value is checked, so references cannot hide forbidden CSS or a bad picture
      // name.
      const std::string bad = CheckAttributeValue(element, name, value, sources);
      if (!bad.empty()) return At(attrStart, bad);
    }
  }
  return "";
}
