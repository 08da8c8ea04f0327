// The library's public entry points (rtf2html/rtf2html.h) over the main sequence.
#include <stdexcept>

#include "Compressionparams.h"
#include "Converter.h"
#include "EncodeBase64.h"
#include "Zlibcompressor.h"
#include "platform/Platform.h"
#include "rtf2html/rtf2html.h"

namespace rtf2html {

int ConvertEnvelope(std::string_view envelope, ByteSink& out, const std::string& folder) {
  return RunConverter(envelope.data(), envelope.size(), out, folder);
}

int ConvertEnvelope(std::FILE* in, ByteSink& out, const std::string& folder) {
  return RunConverter(in, out, folder);
}

int ConvertRTF(std::string_view rtf, ByteSink& out, const std::string& folder) {
  return RunConverterRTF(rtf.data(), rtf.size(), out, folder);
}

// Output takes whatever bytes reached the sink, whatever Status says.
Result ConvertEnvelope(std::string_view envelope, const std::string& folder) {
  TRVStringSink sink;
  Result result;
  result.Status = ConvertEnvelope(envelope, sink, folder);
  result.Output = std::move(sink.Bytes);
  return result;
}

Result ConvertRTF(std::string_view rtf, const std::string& folder) {
  TRVStringSink sink;
  Result result;
  result.Status = ConvertRTF(rtf, sink, folder);
  result.Output = std::move(sink.Bytes);
  return result;
}

// The flush runs after the conversion and before the status is answered, so buffered bytes reach
// the file first.
int RunFilter(std::FILE* in, std::FILE* out, const std::string& folder) {
  TRVFileSink sink(out);
  const int status = RunConverter(in, sink, folder, TDocumentAfterRun::LeftToExit);
  std::fflush(out);
  return status;
}

// Marker of kDefaultCompressionParams plus a zlib stream at the default level, encoded as Base64
// with 76 passed to the encoder.
std::string PackRTF(std::string_view rtf) {
  return EncodeBase64(CompressStringUt(std::string(rtf), zcDefault, kDefaultCompressionParams), 76);
}

const char* Version() {
  return RTF2HTML_VERSION_STRING;
}

}  // namespace rtf2html
