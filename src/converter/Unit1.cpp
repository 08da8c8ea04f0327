// The document host the filter drives: a style sheet and a host, configured once.
#include "Unit1.h"

#include <stdexcept>

void CreateDocumentHost() {}

bool ConvertRTF(TMemoryStream&, TMemoryStream&) {
  throw std::runtime_error("no document host");
}
