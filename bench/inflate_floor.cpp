// The floor of the filter's work for scripts/bench.sh: inflates the decoded envelope on
// standard input (the marker, then one zlib stream) and throws the text away, so that
// `base64 -d | inflate_floor` costs what any reader of the envelope must pay.
#include <zlib.h>

#include <cstdio>
#include <vector>

int main() {
  std::vector<unsigned char> in;
  unsigned char block[1 << 16];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, stdin)) > 0) in.insert(in.end(), block, block + n);
  if (in.size() < 5) return 1;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return 1;
  z.next_in = in.data() + 5;
  z.avail_in = static_cast<uInt>(in.size() - 5);
  std::vector<unsigned char> out(1 << 18);
  int rc;
  unsigned long total = 0;
  do {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&z, Z_NO_FLUSH);
    total += out.size() - z.avail_out;
  } while (rc == Z_OK);
  inflateEnd(&z);
  std::printf("%lu\n", total);
  return rc == Z_STREAM_END ? 0 : 1;
}
