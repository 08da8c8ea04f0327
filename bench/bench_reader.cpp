// Throughput of the RTF reader alone on a large generated document: formatted
// paragraphs, hex escapes, Unicode characters with fallbacks, fields, and table rows.
// RTF2HTML_BENCH_RTF=file reads that file instead.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "rtf/RVRTF.h"

namespace {

// Writes the font, colour and stylesheet header, then appends paragraphs until the size reaches
// targetBytes. The result therefore overshoots by at most one paragraph plus a table row.
std::string MakeDocument(size_t targetBytes) {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\froman\\fcharset0 Times New "
      "Roman;}{\\f1\\fswiss\\fcharset204 Arial Cyr;}}{\\colortbl;\\red255\\green0\\blue0;"
      "\\red0\\green0\\blue255;}{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0 Heading 1;}}\n";
  int n = 0;
  while (rtf.size() < targetBytes) {
    rtf += "\\pard\\plain\\s0\\li720\\fi-360\\sb120\\sa120\\tx1440\\tqc\\tx2880\\f0\\fs24 ";
    rtf += "Paragraph " + std::to_string(n++) +
           " with {\\b bold}, {\\i italic}, {\\cf1 red} and {\\ul underlined} text, an "
           "accent \\'e9t\\'e9, a dash \\emdash, quotes \\ldblquote x\\rdblquote, Cyrillic "
           "{\\f1 \\u1087?\\u1088?\\u1080?\\u1074?\\u1077?\\u1090?} and a "
           "{\\field{\\*\\fldinst HYPERLINK \"http://example.com/\"}{\\fldrslt link}}.\\par\n";
    // n was already incremented, so the row follows paragraphs 9, 19, 29 and so on (n becomes 10,
    // 20, 30).
    if (n % 10 == 0) {
      rtf +=
          "\\trowd\\trgaph108\\trleft-108\\clbrdrt\\brdrs\\brdrw10\\cellx3000"
          "\\clcbpat2\\cellx6000\\cellx9000\\pard\\intbl Cell one\\cell Cell two\\cell "
          "Cell three\\cell\\row\\pard\n";
    }
  }
  rtf += "}";
  return rtf;
}

// The file named by RTF2HTML_BENCH_RTF when it is set (a generated document, say; empty
// when it cannot be read), else a built document of about targetBytes.
std::string DocumentToRead(size_t targetBytes) {
  const char* path = std::getenv("RTF2HTML_BENCH_RTF");
  if (path == nullptr || *path == '\0') return MakeDocument(targetBytes);
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_ReadDocument(benchmark::State& state) {
  // range(0) is in megabytes: Arg(16) gives 16*1024*1024 = 16777216 target bytes.
  const std::string rtf = DocumentToRead(static_cast<size_t>(state.range(0)) * 1024 * 1024);
  // An empty result comes from an unreadable or empty file named by the environment variable.
  if (rtf.empty()) {
    state.SkipWithError("no document to read");
    return;
  }
  // Counts delivered characters plus table and marker events. It is passed to DoNotOptimize so the
  // handlers' work is not discarded.
  size_t events = 0;
  for (auto _ : state) {
    // A fresh reader and stream per iteration, so each timed pass includes their setup as well as
    // the full parse.
    TRVRTFReader reader;
    // Matches the \ansicpg1252 of the generated header.
    reader.DefCodePage = 1252;
    reader.OnNewText = [&](TRVRTFReader*, const TRVRawByteString& t, TRVRTFPosition) {
      events += t.size();
    };
    reader.OnNewUnicodeText = [&](TRVRTFReader*, const TRVUnicodeString& t, TRVRTFPosition) {
      events += t.size();
    };
    reader.OnTable = [&](TRVRTFReader*, TRVRTFTableEventKind) { events++; };
    reader.OnUpdateMarker = [&](TRVRTFReader*) { events++; };
    TMemoryStream stream(rtf);
    TRVRTFErrorCode code = reader.ReadFromStream(stream);
    if (code != rtf_ec_OK) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(events);
  }
  // Reports input bytes per second. For example, 10 iterations of a 16 MiB document count 160 MiB.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(rtf.size()));
}
BENCHMARK(BM_ReadDocument)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
