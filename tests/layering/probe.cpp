// Compiled in the context of one library: the include resolves only when that library, or
// a library it links, exposes the header.
#include PROBE_HEADER
