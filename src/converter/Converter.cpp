// The main sequence: input envelope, document host, body fragment, exit code.
#include "Converter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "Compressionparams.h"
#include "DocumentHost.h"
#include "EnvelopeText.h"
#include "FragmentCutter.h"
#include "PrintThread.h"
#include "platform/Limits.h"
#include "platform/Platform.h"

namespace {

// The printed bytes, held back until the page is written whole (Release) or until they
// pass kMaxHeldFragmentBytes; from then on they go straight through. A page that cannot
// fail on the way (Hold false) is not held at all.
class THeldOutput : public TRVByteSink {
 public:
  THeldOutput(TRVByteSink& Out, bool Hold) : out_(Out), passing_(!Hold) {}
  void Write(const char* Data, size_t Count) override {
    if (passing_) {
      out_.Write(Data, Count);
      return;
    }
    // Room for all that is ever held, taken once: pages not yet written cost nothing,
    // and the bytes are never copied while they grow.
    if (held_.capacity() < kMaxHeldFragmentBytes) held_.reserve(kMaxHeldFragmentBytes + Count);
    mapping_.Cover(held_.data(), held_.size() + Count, held_.capacity());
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
  TPrefaultAhead mapping_{256 * 1024};  // held_'s room, mapped a step ahead of its bytes
  bool passing_;
};

// RTF text the caller holds, read in place.
class TTextView final : public TRVByteSource {
 public:
  TTextView(const char* Text, size_t Size) : text_(Text), size_(Size) {}
  size_t Read(void* dst, size_t count) override {
    const size_t n = std::min(count, size_ - at_);
    if (n) std::memcpy(dst, text_ + at_, n);
    at_ += n;
    return n;
  }
  int64_t Size() const override { return static_cast<int64_t>(size_); }
  int64_t Position() const override { return static_cast<int64_t>(at_); }

 private:
  const char* text_;
  size_t size_;
  size_t at_ = 0;
};

// The document last left for the process's end. Held here, it stays reachable, so leak
// checkers do not count it.
std::atomic<TDocumentHost*> documentLeftToExit{nullptr};

void LeaveToExit(std::unique_ptr<TDocumentHost> host) {
  std::unique_ptr<TDocumentHost> previous(documentLeftToExit.exchange(host.release()));
}

// The sequence from the RTF text on. out receives the printed bytes before standard
// output's text mode. Once the document is loaded (or has failed to load), inputEnded
// tells whether the input decides the exit code instead (a code), or not (-1). Nothing
// reaches out unless the document loads and the input lets it, and, for a fragment of up
// to kMaxHeldFragmentBytes of a page that saves picture files, unless the page is written
// whole; a longer one, or one of a page without picture files, is printed while the page
// is being written.
template <typename InputEnded>
int RunDocument(TRVByteSource& rtf, TRVByteSink& out, const std::string& folder,
                InputEnded inputEnded, TDocumentAfterRun after = TDocumentAfterRun::Freed) {
  try {
    std::unique_ptr<TDocumentHost> host = CreateDocumentHost();
    const bool loaded = LoadDocument(host.get(), rtf);
    if (const int code = inputEnded(); code >= 0) return code;
    if (!loaded) return kExitLoadFailed;
    // Only a picture file that cannot be written stops a page on the way: a page that
    // saves none is printed as it is written.
    THeldOutput held(out, PageMaySaveFiles(host.get()));
    TElementContentCutter cutter("body", held);
    TPrintThread printing(cutter);
    TRVOutputStream htmlStream(printing, TPrintThread::kBlockSize);
    SaveDocument(host.get(), htmlStream, folder);
    printing.Finish();
    cutter.Finish();
    held.Release();
    if (after == TDocumentAfterRun::LeftToExit) LeaveToExit(std::move(host));
    return kExitConverted;
  } catch (...) {
    // Any failure ends the run quietly: code 0, and nothing printed unless a fragment
    // was already on its way (a long one, or one of a page without picture files).
    if (const int code = inputEnded(); code >= 0) return code;
    return kExitConverted;
  }
}

// The thread that reads and decodes the envelope while the document loads. Joined at
// the latest when it goes, after the reader has stopped, so it never waits for room.
class TEnvelopeThread {
 public:
  template <typename ReadInput>
  explicit TEnvelopeThread(ReadInput readInput) : envelope_(text_) {
    auto run = [this, readInput]() mutable {
      try {
        readInput(envelope_);
        outcome_ = envelope_.Finish();
      } catch (...) {
        readFailed_ = true;  // nothing is printed, as for any failure
      }
      text_.Blocks().Close();
    };
    try {
      thread_ = std::thread(run);
    } catch (const std::system_error&) {
      // No thread to be had: the input is read first, its text queued whole.
      text_.Blocks().HoldAll();
      run();
    }
  }
  ~TEnvelopeThread() { Join(); }
  TEnvelopeThread(const TEnvelopeThread&) = delete;
  TEnvelopeThread& operator=(const TEnvelopeThread&) = delete;

  TTextQueue& Text() { return text_; }
  // Waits for the whole input; answers the exit code it decides, or -1 when the RTF
  // text arrived whole and the document decides.
  int Ended() {
    Join();
    if (readFailed_) return kExitConverted;
    switch (outcome_) {
      case TEnvelopeText::TOutcome::Text:
        return -1;
      case TEnvelopeText::TOutcome::NoMarker:
        return kExitNoMarker;
      case TEnvelopeText::TOutcome::Damaged:
        return kExitConverted;
    }
    return kExitConverted;
  }

 private:
  void Join() {
    if (!thread_.joinable()) return;
    text_.StopReading();
    thread_.join();
  }

  TTextQueue text_;
  TEnvelopeText envelope_;
  TEnvelopeText::TOutcome outcome_ = TEnvelopeText::TOutcome::Damaged;
  bool readFailed_ = false;
  std::thread thread_;
};

// The whole sequence. readInput hands the standard-input text (text mode already
// applied) to a sink; it runs on a thread of its own, and the RTF text it yields is
// loaded as it comes.
template <typename ReadInput>
int RunPipeline(ReadInput readInput, TRVByteSink& out, const std::string& folder,
                TDocumentAfterRun after = TDocumentAfterRun::Freed) {
  try {
    TEnvelopeThread input(readInput);
    return RunDocument(
        input.Text(), out, folder, [&] { return input.Ended(); }, after);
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

int RunConverter(std::FILE* In, TRVByteSink& Printed, const std::string& Folder,
                 TDocumentAfterRun After) {
  TRVTextModeSink textMode(Printed);
  return RunPipeline([&](TRVByteSink& decoder) { PlatformReadTextStream(In, decoder); }, textMode,
                     Folder, After);
}

int RunConverterRTF(const char* RTF, size_t Size, TRVByteSink& Printed, const std::string& Folder) {
  TRVTextModeSink textMode(Printed);
  TTextView rtf(RTF, Size);
  return RunDocument(rtf, textMode, Folder, [] { return -1; });
}

int RunConverter(const std::string& stdinBytes, std::string& stdoutBytes) {
  TRVStringSink printed;
  int code = RunConverter(stdinBytes.data(), stdinBytes.size(), printed, "");
  stdoutBytes = std::move(printed.Bytes);
  return code;
}
