// The two output primitives of the HTML writer: a string unchanged, and a string
// followed by CR LF.
#pragma once

#include <string>

#include "platform/MemoryStream.h"

inline void RVWrite(TMemoryStream& Stream, const std::string& S) {
  Stream.WriteString(S);
}
inline void RVWriteLn(TMemoryStream& Stream, const std::string& S) {
  Stream.WriteString(S);
  Stream.WriteString("\r\n");
}
// A CSS declaration: on its own line when Multiline.
inline void RVWriteX(TMemoryStream& Stream, const std::string& S, bool Multiline) {
  if (Multiline)
    RVWriteLn(Stream, S);
  else
    RVWrite(Stream, S);
}
