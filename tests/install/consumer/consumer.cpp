// Converts an RTF file with the installed library: packs it, converts the envelope into
// a sink that writes to standard output, pictures in FOLDER; exits with the status.
#include <rtf2html/rtf2html.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

class StdoutSink : public rtf2html::ByteSink {
 public:
  void Write(const char* Data, std::size_t Count) override { std::fwrite(Data, 1, Count, stdout); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: consumer FILE.rtf FOLDER\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream rtf;
  rtf << in.rdbuf();
  StdoutSink out;
  const int status = rtf2html::ConvertEnvelope(rtf2html::PackRTF(rtf.str()), out, argv[2]);
  std::fflush(stdout);
  return status;
}
