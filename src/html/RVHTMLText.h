// Turning document text into HTML text: escaping of 8-bit text, ASCII with numeric
// references for UTF-16LE text, the Symbol font as entities, the page's character-set
// name and the few attribute values built from document strings. Pure functions.
#pragma once

#include <string>
#include <string_view>

#include "html/RVHTMLTypes.h"
#include "platform/Platform.h"

// True for a character that HTML text may not hold: C0 controls other than TAB, LF, FF
// and CR, DEL, and the C1 controls. Text writers drop them.
bool RV_IsHTMLForbiddenControl(unsigned c);

// Text without those characters: 8-bit text (bytes from 128 are kept) and raw UTF-16LE
// text. Source comes back itself when it has none; otherwise Buffer receives the copy.
const TRVRawByteString& RV_WithoutHTMLControls(const TRVRawByteString& Text,
                                               TRVRawByteString& Buffer);
const TRVRawByteString& RVU_WithoutHTMLControls(const TRVRawByteString& Text,
                                                TRVRawByteString& Buffer);

// A document string for a double-quoted attribute value: "&", "\"", "<" and ">" as
// references, control characters dropped.
TRVRawByteString RV_MakeHTMLAttrStr(const TRVRawByteString& Value);
// The same for 8-bit text of CodePage: text of code page 1252 (or of a code page the
// platform cannot decode) keeps its bytes; other text goes out as ASCII, characters from
// 128 as decimal references, so that the value reads right whatever the page's charset.
TRVRawByteString RV_MakeHTMLAttrStr(const TRVRawByteString& Value, int CodePage);

// A document string for the inside of a single-quoted CSS string within a double-quoted
// attribute: quotes, backslash, "&", "<", ">" and control bytes as CSS escapes ("\22 ");
// other bytes unchanged.
TRVRawByteString RV_MakeCSSStringChars(const TRVRawByteString& Value);
// The same for 8-bit text of CodePage: text of code page 1252 (or of a code page the
// platform cannot decode) keeps its bytes; in other text the characters from 128 become
// CSS escapes of their code points too (U+041F as "\41f "), so the string is ASCII.
TRVRawByteString RV_MakeCSSStringChars(const TRVRawByteString& Value, int CodePage);

// Escapes "&", ">", "<" and runs of spaces (n spaces give n - 1 "&nbsp;" and one space).
// Control characters are dropped first (RV_IsHTMLForbiddenControl, bytes below 128).
// With HTMLCode the text already is HTML and comes back unchanged.
TRVRawByteString RV_MakeHTMLStr(const TRVRawByteString& Text, bool HTMLCode);
// The same appended to Out, in one pass and without a copy of the text.
void RV_AppendHTMLStr(TRVRawByteString& Out, std::string_view Text, bool HTMLCode);

// While Pattern occurs in S, replaces its first occurrence by Replacement (new
// occurrences formed with the replacement are replaced as well). A replacement that
// contains the pattern would never end; then each occurrence of the original text is
// replaced once instead. An empty pattern changes nothing.
void RV_ReplaceStr(TRVRawByteString& S, const TRVRawByteString& Pattern,
                   const TRVRawByteString& Replacement);

// Raw UTF-16LE text as ASCII HTML: numeric references for code units from 128, "&nbsp;"
// for U+00A0, and for leading, trailing and every second space of a run. An odd last
// byte is ignored.
TRVRawByteString RVU_GetHTMLEncodedUnicode(const TRVRawByteString& Text, bool HTMLCode);
// The same appended to Out.
void RVU_AppendHTMLEncodedUnicode(TRVRawByteString& Out, const TRVRawByteString& Text,
                                  bool HTMLCode);
// The same for text already decoded to UTF-16.
void RVU_AppendHTMLEncodedUnicode(TRVRawByteString& Out, std::u16string_view Text, bool HTMLCode);

// 8-bit text in the Symbol font as HTML entities (bytes outside 32..254 are dropped;
// "<", ">" and "&" are escaped).
TRVRawByteString RV_MakeHTMLSymbolStr(const TRVRawByteString& Text);

// Raw UTF-16LE text in the Symbol font; U+F000..U+F0FF map onto byte values. Raises
// ERichDocError("Can't perform Unicode operation") for an odd byte length.
TRVRawByteString RV_MakeHTMLSymbolStrRaw(const TRVRawByteString& Text);

// The HTML of byte value b (32..254) in the Symbol font; empty for other values.
TRVRawByteString RV_GetHTMLSymbolEntity(int b);

// The charset name for the page's meta element, empty when none is written.
TRVRawByteString RV_CharSet2HTMLLang(int Charset);

// "title=\"...\"" for rvsfHTML (double quotes become apostrophes, then the value is
// escaped as RV_MakeHTMLAttrStr does for a hint of CodePage); empty for an empty
// hint. For rvsfRTF the screen-tip switch of a hyperlink field.
TRVRawByteString RV_GetHintStr(TRVSaveFormat SaveFormat, const TRVRawByteString& Hint,
                               int CodePage = 1252);

// Ending of empty elements: " /" under rvsoXHTML, else empty.
TRVRawByteString RV_HTMLGetEndingSlash(TRVSaveOptions Options);
// An attribute without value: Name, or Name="Name" under rvsoXHTML.
TRVRawByteString RV_HTMLGetNoValueAttribute(const TRVRawByteString& Name, TRVSaveOptions Options);
// An integer attribute value, quoted only under rvsoXHTML.
TRVRawByteString RV_HTMLGetIntAttrVal(long long Value, TRVSaveOptions Options);
// A string attribute value, quoted under rvsoXHTML unless already in double quotes.
TRVRawByteString RV_HTMLGetStrAttrVal(const TRVRawByteString& Value, TRVSaveOptions Options);

// A file location for src/href: backslashes become slashes; under rvsoUTF8 the 8-bit
// name is also converted from CodePage to UTF-8.
TRVRawByteString RV_GetHTMLPath(const TRVRawByteString& Location, TRVSaveOptions Options,
                                int CodePage);
