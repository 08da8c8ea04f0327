// Throughput of the whole filter and of its envelope stage on generated documents.
#include <benchmark/benchmark.h>

#include <string>

#include "converter/Converter.h"
#include "converter/DecodeBase64.h"
#include "converter/EncodeBase64.h"
#include "converter/Zlibcompressor.h"

namespace {

// An RTF document of n formatted paragraphs.
std::string MakeDocument(int paragraphs) {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New "
      "Roman;}}{\\colortbl ;\\red200\\green0\\blue0;}\\pard\\f0\\fs20 ";
  for (int k = 0; k < paragraphs; ++k) {
    rtf += "Paragraph " + std::to_string(k) +
           " with \\b bold\\b0 , \\i italic\\i0 , \\cf1 colour\\cf0  and caf\\'e9 text.\\par\n";
  }
  return rtf + "}";
}

// Produces the base64 text, in lines of 76 characters, that the envelope stages decode.
std::string Pack(const std::string& rtf) {
  return EncodeBase64(CompressStringUt(rtf, zcDefault), 76);
}

// Times only base64 decoding and decompression. The rate is measured against the encoded input
// size.
void BM_Envelope(benchmark::State& state) {
  std::string input = Pack(MakeDocument(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    size_t length = 0;
    auto decoded = DecodeBase64(input.data(), input.size(), length);
    // The decoded bytes are copied into a string because DecompressStringUt takes one.
    std::string envelope(reinterpret_cast<char*>(decoded.get()), length);
    benchmark::DoNotOptimize(DecompressStringUt(envelope));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_Envelope)->Arg(100)->Arg(10000);

// Times the whole conversion from the envelope to the output string.
void BM_Convert(benchmark::State& state) {
  std::string input = Pack(MakeDocument(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    std::string out;
    benchmark::DoNotOptimize(RunConverter(input, out));
    benchmark::DoNotOptimize(out);
  }
  // The paragraph count is the N that Complexity() fits its curve against.
  state.SetComplexityN(state.range(0));
}
// RangeMultiplier(4) with Range(64, 16384) runs 64, 256, 1024, 4096 and 16384 paragraphs.
BENCHMARK(BM_Convert)->RangeMultiplier(4)->Range(64, 16384)->Complexity();

}  // namespace

BENCHMARK_MAIN();
