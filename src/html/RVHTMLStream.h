// The two output primitives of the HTML writer: a string unchanged, and a string
// followed by CR LF.
#pragma once

#include <string_view>

#include "platform/ByteSink.h"

inline void RVWrite(TRVOutputStream& Stream, std::string_view S) {
  Stream.WriteString(S);
}
inline void RVWriteLn(TRVOutputStream& Stream, std::string_view S) {
  Stream.WriteString(S);
  Stream.WriteString("\r\n");
}
// A CSS declaration: on its own line when Multiline.
inline void RVWriteX(TRVOutputStream& Stream, std::string_view S, bool Multiline) {
  if (Multiline)
    RVWriteLn(Stream, S);
  else
    RVWrite(Stream, S);
}
