// rtf2html: base64 of the packed RTF on standard input, the HTML body on standard output.
#include "Unit1.h"

int main() {
  return RunConverterStdio();
}
