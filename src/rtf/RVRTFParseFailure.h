// The reader's internal failure signal, shared by its source files.
#pragma once

// A failure inside the parse that is not one of the reader's own codes (input ending
// inside a control word, a parameter out of range, text before the first font, a
// malformed symbol field); the parse ends with rtf_ec_Exception.
struct ERVRTFParseFailure {};
