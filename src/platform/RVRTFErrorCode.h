// The result codes of an RTF parse. Defined at the bottom layer so the reader, which
// produces them, and the document, which passes them on from its import, share one
// definition.
#pragma once

#include <cstdint>

// The result of a parse; only rtf_ec_OK is success.
enum TRVRTFErrorCode : uint8_t {
  rtf_ec_OK,
  rtf_ec_StackUnderflow,
  rtf_ec_StackOverflow,
  rtf_ec_UnmatchedBrace,
  rtf_ec_InvalidHex,
  rtf_ec_BadTable,
  rtf_ec_Assertion,
  rtf_ec_EndOfFile,
  rtf_ec_FileOpenError,
  rtf_ec_Exception,
  rtf_ec_InvalidPicture,
  rtf_ec_Aborted
};
