// The two hand-overs between threads: the RTF text from the envelope's thread to the
// reader, and the page's bytes from the writer to the printing thread.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "converter/EnvelopeText.h"
#include "converter/PrintThread.h"
#include "platform/ByteSink.h"

namespace {

// Blocks of many sizes, each byte telling where it stands.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t k = 0; k < size; ++k) s[k] = static_cast<char>('a' + k * 7 % 26);
  return s;
}

// Text pushed in blocks of any size (the queue holding far less than the whole) is
// read back whole and in order, whatever the sizes the reader asks for.
TEST(TextQueue, ReadsWhatWasPushedInOrder) {
  const std::string text = Pattern(5 * TTextQueue::kMaxQueuedBytes + 12345);
  for (size_t readSize : {size_t{1} << 12, size_t{7}, size_t{1} << 21}) {
    TTextQueue queue;
    std::thread maker([&] {
      for (size_t at = 0, n = 1; at < text.size(); at += n, n = n * 3 % 300007 + 1)
        queue.Blocks().Push(text.substr(at, n));
      queue.Blocks().Close();
    });
    std::string read;
    std::string buffer(readSize, '\0');
    while (size_t n = queue.Read(buffer.data(), buffer.size())) {
      read.append(buffer.data(), n);
      if (n < readSize) {
        EXPECT_EQ(queue.Read(buffer.data(), buffer.size()), 0u) << "short only at the end";
      }
    }
    maker.join();
    EXPECT_EQ(read, text) << "reads of " << readSize;
    EXPECT_EQ(queue.Position(), static_cast<int64_t>(text.size()));
  }
}

// A reader that stops lets a maker waiting for room go on: nothing more is queued.
TEST(TextQueue, StoppedReaderReleasesTheMaker) {
  TTextQueue queue;
  int pushed = 0;
  std::thread maker([&] {
    for (; pushed < 100; ++pushed) queue.Blocks().Push(Pattern(TTextQueue::kMaxQueuedBytes / 4));
    queue.Blocks().Close();
  });
  char c = 0;
  EXPECT_EQ(queue.Read(&c, 1), 1u);
  queue.StopReading();
  maker.join();  // would hang if the maker still waited for room
  EXPECT_EQ(pushed, 100);
}

// Fails at the byte of the given offset: what came before it is kept.
class TFailingSink : public TRVByteSink {
 public:
  explicit TFailingSink(size_t FailAt) : failAt_(FailAt) {}
  void Write(const char* Data, size_t Count) override {
    if (Bytes.size() + Count > failAt_) throw std::runtime_error("full");
    Bytes.append(Data, Count);
  }
  std::string Bytes;

 private:
  size_t failAt_;
};

// Pieces written and blocks handed over whole arrive in the order they were given.
TEST(PrintThread, PassesEverythingInOrder) {
  const std::string page = Pattern(3 * TPrintThread::kMaxQueuedBytes + 999);
  TRVStringSink out;
  TPrintThread printing(out);
  std::string block;
  bool whole = false;
  for (size_t at = 0, n = 1; at < page.size(); at += n, n = n * 5 % 300007 + 1, whole = !whole) {
    n = std::min(n, page.size() - at);
    if (whole) {
      block.assign(page, at, n);
      printing.TakeBlock(block);
      EXPECT_TRUE(block.empty());
    } else {
      printing.Write(page.data() + at, n);
    }
  }
  printing.Finish();
  EXPECT_EQ(out.Bytes, page);
}

// A failure downstream reaches the writer, and nothing after the failing block is passed
// on: the bytes passed are those before it, whole blocks as they were gathered.
TEST(PrintThread, FailureReachesTheWriter) {
  const size_t piece = 64 * 1024;
  const std::string page = Pattern(10 * TPrintThread::kBlockSize);
  TFailingSink out(2 * TPrintThread::kBlockSize + 5);
  bool raised = false;
  {
    TPrintThread printing(out);
    try {
      for (size_t at = 0; at < page.size(); at += piece) printing.Write(page.data() + at, piece);
      printing.Finish();
    } catch (const std::runtime_error&) {
      raised = true;
    }
  }
  EXPECT_TRUE(raised);
  EXPECT_EQ(out.Bytes, page.substr(0, 2 * TPrintThread::kBlockSize));
}

// The writer that fails itself leaves: what it wrote before is passed on all the same.
TEST(PrintThread, EndingWithoutFinishPassesWhatWasWritten) {
  TRVStringSink out;
  {
    TPrintThread printing(out);
    printing.Write("abc", 3);
    printing.Write("def", 3);
  }
  EXPECT_EQ(out.Bytes, "abcdef");
}

}  // namespace
