// The main sequence: input envelope, document host, body fragment, exit code.
#include <memory>

#include "Compressionparams.h"
#include "DecodeBase64.h"
#include "Unit1.h"
#include "Zlibcompressor.h"
#include "platform/Platform.h"

namespace {

// Runs the sequence over the standard-input text (text mode already applied).
// printed receives the fragment's output bytes when the run prints one.
int RunPipeline(const std::string& inputText, std::string& printed, bool& print) {
  print = false;
  try {
    // The raw input and the decoded envelope live only until their strings are taken.
    std::string envelope;
    {
      auto rawStream = std::make_unique<TMemoryStream>();
      rawStream->SetPosition(0);
      rawStream->WriteString(inputText);
      std::string input = rawStream->Data();
      rawStream.reset();

      size_t decodedLength = 0;
      std::unique_ptr<unsigned char[]> decoded =
          DecodeBase64(input.data(), input.size(), decodedLength);
      auto decodedStream = std::make_unique<TMemoryStream>();
      if (decoded) decodedStream->Write(decoded.get(), decodedLength);
      decodedStream->SetPosition(0);
      envelope = decodedStream->Data();
    }

    if (!isCompressedUt(envelope)) return kExitNoMarker;

    TMemoryStream rtfStream;
    TMemoryStream htmlStream;
    rtfStream.SetPosition(0);
    rtfStream.WriteString(DecompressStringUt(envelope));
    rtfStream.SetPosition(0);
    envelope.clear();

    CreateDocumentHost();
    if (!ConvertRTF(rtfStream, htmlStream)) return kExitLoadFailed;

    std::string fragment;
    ExtractElementContent(htmlStream, "body", fragment);
    // The page is not read again; its memory goes before the output is made.
    std::string().swap(htmlStream.Data());
    htmlStream.SetPosition(0);
    printed = FragmentOutputText(fragment);
    print = true;
    return kExitConverted;
  } catch (...) {
    // Any failure on the way ends the run quietly: code 0, nothing printed.
    print = false;
    return kExitConverted;
  }
}

}  // namespace

int RunConverter(const std::string& stdinBytes, std::string& stdoutBytes) {
  stdoutBytes.clear();
  try {
    std::string printed;
    bool print = false;
    int code = RunPipeline(PlatformTextModeIn(stdinBytes), printed, print);
    if (print) stdoutBytes = PlatformTextModeOut(printed);
    return code;
  } catch (...) {
    stdoutBytes.clear();
    return kExitConverted;
  }
}

int RunConverterStdio() {
  try {
    std::string printed;
    bool print = false;
    int code = RunPipeline(PlatformReadStdinText(), printed, print);
    if (print) PlatformWriteStdoutText(printed);
    return code;
  } catch (...) {
    return kExitConverted;
  }
}
