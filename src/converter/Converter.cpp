// The main sequence: input envelope, document host, body fragment, exit code.
#include "Converter.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Compressionparams.h"
#include "DecodeBase64.h"
#include "DocumentHost.h"
#include "FragmentCutter.h"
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

// The sequence from the RTF text on. out receives the printed bytes before standard
// output's text mode. Nothing reaches out unless the document loads and, for a fragment
// of up to kMaxHeldFragmentBytes, unless the page is written whole; a longer one is
// printed while the page is being written.
int RunDocument(TMemoryStream& rtfStream, TRVByteSink& out, const std::string& folder) {
  try {
    std::unique_ptr<TDocumentHost> host = CreateDocumentHost();
    THeldOutput held(out);
    TElementContentCutter cutter("body", held);
    TRVOutputStream htmlStream(cutter);
    if (!ConvertRTF(host.get(), rtfStream, htmlStream, folder)) return kExitLoadFailed;
    cutter.Finish();
    held.Release();
    return kExitConverted;
  } catch (...) {
    // Any failure ends the run quietly: code 0, and nothing printed unless a long
    // fragment was already on its way.
    return kExitConverted;
  }
}

// The whole sequence. readInput hands the standard-input text (text mode already
// applied) to a sink.
template <typename ReadInput>
int RunPipeline(ReadInput readInput, TRVByteSink& out, const std::string& folder) {
  try {
    std::string envelope;
    {
      TEnvelopeSink decoder(envelope);
      readInput(decoder);
      // A decoder failure yields no bytes: an envelope without the marker.
      if (!decoder.Finish()) envelope.clear();
    }
    if (!isCompressedUt(envelope, kDefaultCompressionParams)) return kExitNoMarker;

    const size_t markerSize = kDefaultCompressionParams.Marker.size();
    TMemoryStream rtfStream(ZDecompressBytes(envelope.data() + markerSize,
                                             envelope.size() - markerSize, kMaxInflatedBytes));
    std::string().swap(envelope);
    return RunDocument(rtfStream, out, folder);
  } catch (...) {
    return kExitConverted;  // as RunDocument: quietly, nothing printed
  }
}

// Standard input's text-mode rule over text already in memory, handed on a block at a
// time, so that no translated copy of the whole is made.
void FeedTextModeIn(const char* Text, size_t Size, TRVByteSink& Out) {
  // The first 0x1A ends the input.
  if (const void* eof = std::memchr(Text, '\x1A', Size))
    Size = static_cast<size_t>(static_cast<const char*>(eof) - Text);
  constexpr size_t kBlock = 64 * 1024;
  std::string block;
  for (size_t at = 0; at < Size; at += kBlock) {
    const size_t n = std::min(kBlock, Size - at);
    const char* p = Text + at;
    if (!std::memchr(p, '\r', n)) {
      Out.Write(p, n);
      continue;
    }
    block.assign(p, n);
    block.erase(std::remove(block.begin(), block.end(), '\r'), block.end());
    Out.Write(block.data(), block.size());
  }
}

}  // namespace

int RunConverter(const char* Text, size_t Size, TRVByteSink& Printed, const std::string& Folder) {
  TRVTextModeSink textMode(Printed);
  return RunPipeline([&](TRVByteSink& decoder) { FeedTextModeIn(Text, Size, decoder); }, textMode,
                     Folder);
}

int RunConverter(std::FILE* In, TRVByteSink& Printed, const std::string& Folder) {
  TRVTextModeSink textMode(Printed);
  return RunPipeline([&](TRVByteSink& decoder) { PlatformReadTextStream(In, decoder); }, textMode,
                     Folder);
}

int RunConverterRTF(const char* RTF, size_t Size, TRVByteSink& Printed, const std::string& Folder) {
  TRVTextModeSink textMode(Printed);
  try {
    TMemoryStream rtfStream(std::string(RTF, Size));
    return RunDocument(rtfStream, textMode, Folder);
  } catch (...) {
    return kExitConverted;
  }
}

int RunConverter(const std::string& stdinBytes, std::string& stdoutBytes) {
  TRVStringSink printed;
  int code = RunConverter(stdinBytes.data(), stdinBytes.size(), printed, "");
  stdoutBytes = std::move(printed.Bytes);
  return code;
}
