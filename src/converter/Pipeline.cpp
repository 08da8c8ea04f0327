// The main sequence: input envelope, document host, body fragment, exit code.
#include <memory>

#include "Compressionparams.h"
#include "DecodeBase64.h"
#include "Unit1.h"
#include "Zlibcompressor.h"
#include "platform/Limits.h"
#include "platform/Platform.h"

namespace {

// Base64 text as it arrives, decoded straight into the envelope.
class TEnvelopeSink : public TRVByteSink {
 public:
  explicit TEnvelopeSink(std::string& Envelope) : decoder_(Envelope) {}
  void Write(const char* Data, size_t Count) override { decoder_.Feed(Data, Count); }
  bool Finish() { return decoder_.Finish(); }

 private:
  TBase64Decoder decoder_;
};

// The printed bytes, held back until the page is written whole (Release) or until they
// pass kMaxHeldFragmentBytes; from then on they go straight through.
class THeldOutput : public TRVByteSink {
 public:
  explicit THeldOutput(TRVByteSink& Out) : out_(Out) {}
  void Write(const char* Data, size_t Count) override {
    if (passing_) {
      out_.Write(Data, Count);
      return;
    }
    // Room for all that is ever held, taken once: pages not yet written cost nothing,
    // and the bytes are never copied while they grow.
    if (held_.capacity() < kMaxHeldFragmentBytes) held_.reserve(kMaxHeldFragmentBytes + Count);
    held_.append(Data, Count);
    if (held_.size() > kMaxHeldFragmentBytes) Release();
  }
  void Release() {
    passing_ = true;
    if (!held_.empty()) out_.Write(held_.data(), held_.size());
    std::string().swap(held_);
  }

 private:
  TRVByteSink& out_;
  std::string held_;
  bool passing_ = false;
};

// Runs the sequence. readInput hands the standard-input text (text mode already
// applied) to a sink; out receives the printed bytes before standard output's text
// mode. Nothing reaches out unless the document loads and, for a fragment of up to
// kMaxHeldFragmentBytes, unless the page is written whole; a longer one is printed
// while the page is being written.
template <typename ReadInput>
int RunPipeline(ReadInput readInput, TRVByteSink& out) {
  try {
    std::string envelope;
    {
      TEnvelopeSink decoder(envelope);
      readInput(decoder);
      // A decoder failure yields no bytes: an envelope without the marker.
      if (!decoder.Finish()) envelope.clear();
    }
    if (!isCompressedUt(envelope)) return kExitNoMarker;

    const size_t markerSize = gCompressionParams.Marker.size();
    TMemoryStream rtfStream(
        ZDecompressBytes(envelope.data() + markerSize, envelope.size() - markerSize,
                         kMaxInflatedBytes));
    std::string().swap(envelope);

    CreateDocumentHost();
    THeldOutput held(out);
    TElementContentCutter cutter("body", held);
    TRVOutputStream htmlStream(cutter);
    if (!ConvertRTF(rtfStream, htmlStream)) return kExitLoadFailed;
    cutter.Finish();
    held.Release();
    return kExitConverted;
  } catch (...) {
    // Any failure ends the run quietly: code 0, and nothing printed unless a long
    // fragment was already on its way.
    return kExitConverted;
  }
}

}  // namespace

int RunConverter(const std::string& stdinBytes, std::string& stdoutBytes) {
  stdoutBytes.clear();
  TRVStringSink printed;
  TRVTextModeSink textMode(printed);
  int code = RunPipeline(
      [&](TRVByteSink& decoder) {
        std::string text = PlatformTextModeIn(stdinBytes);
        decoder.Write(text.data(), text.size());
      },
      textMode);
  stdoutBytes = std::move(printed.Bytes);
  return code;
}

int RunConverterStdio() {
  TRVFileSink stdoutSink(stdout);
  TRVTextModeSink textMode(stdoutSink);
  int code = RunPipeline([](TRVByteSink& decoder) { PlatformReadStdinText(decoder); }, textMode);
  std::fflush(stdout);
  return code;
}
