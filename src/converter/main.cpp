// rtf2html: base64 of the packed RTF on standard input, the HTML body on standard output,
// pictures in the current directory.
#include <cstdio>
#include <cstring>

#include "rtf2html/rtf2html.h"

int main(int argc, char** argv) {
  // The filter takes no arguments; only a lone --version is answered.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("rtf2html %s\n", rtf2html::Version());
    return 0;
  }
  return rtf2html::RunFilter(stdin, stdout, ".");
}
