// rtf2html-pack: turns an RTF file into the filter's input, base64 of the marker and
// the zlib stream, in lines of 76 characters.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "rtf2html/rtf2html.h"

namespace {

// Usage text: it goes to standard output with status 0 for -h or --help, and to standard error
// with status 2 when more than one argument is given.
constexpr const char* kUsage =
    "usage: rtf2html-pack [FILE.rtf]   (reads standard input without FILE)\n"
    "       rtf2html-pack --version\n";

// Reads the whole stream; false on a read error.
bool ReadAll(std::FILE* f, std::string& bytes) {
  // fread returns 0 both at end of file and on an error, so after the loop ferror tells the two
  // cases apart.
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  return !std::ferror(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 ||
      (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0))) {
    std::fputs(kUsage, argc > 2 ? stderr : stdout);
    return argc > 2 ? 2 : 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("rtf2html-pack %s\n", rtf2html::Version());
    return 0;
  }
  std::string rtf;
  // A lone "-" reads standard input, the same as giving no argument.
  if (argc == 2 && std::strcmp(argv[1], "-") != 0) {
    std::FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
      std::fprintf(stderr, "rtf2html-pack: cannot open '%s': %s\n", argv[1], std::strerror(errno));
      return 1;
    }
    bool ok = ReadAll(f, rtf);
    // errno is saved before fclose, which may change it, so the message reports the read failure.
    int readErrno = errno;
    std::fclose(f);
    if (!ok) {
      std::fprintf(stderr, "rtf2html-pack: cannot read '%s': %s\n", argv[1],
                   std::strerror(readErrno));
      return 1;
    }
  } else if (!ReadAll(stdin, rtf)) {
    std::fprintf(stderr, "rtf2html-pack: cannot read standard input: %s\n", std::strerror(errno));
    return 1;
  }
  // PackRTF may throw; its message is reported as a compression failure with status 1.
  try {
    std::string text = rtf2html::PackRTF(rtf);
    // fflush is checked too, so a buffered write that only fails when flushed still gives status
    // 1.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout)) {
      std::fprintf(stderr, "rtf2html-pack: cannot write standard output: %s\n",
                   std::strerror(errno));
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rtf2html-pack: cannot compress: %s\n", e.what());
    return 1;
  }
  return 0;
}
