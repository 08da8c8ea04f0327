// The public library: exit statuses and output of one conversion, and conversions of
// every fixture running in several threads at once, which must give exactly the bytes
// (output, status, picture files) of conversions run one at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "converter/ScratchFiles.h"
#include "rtf2html/rtf2html.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFixtureDir = fs::path(RTF2HTML_SOURCE_DIR) / "tests" / "fixtures";

// Everything a conversion leaves: status, output and the files of its folder.
struct TRun {
  int Status = -1;
  std::string Output;
  std::map<std::string, std::string> Files;
  bool operator==(const TRun&) const = default;
};

TRun Convert(const std::string& envelope, const fs::path& folder) {
  fs::create_directories(folder);
  TRun run;
  rtf2html::Result result = rtf2html::ConvertEnvelope(envelope, folder.string());
  run.Status = result.Status;
  run.Output = std::move(result.Output);
  for (const auto& entry : fs::directory_iterator(folder))
    run.Files[entry.path().filename().string()] = ReadFile(entry.path());
  return run;
}

struct TFixture {
  std::string Name;
  std::string Envelope;
};

std::vector<TFixture> Fixtures() {
  std::vector<TFixture> fixtures;
  for (const auto& entry : fs::directory_iterator(kFixtureDir))
    if (entry.path().extension() == ".rtf")
      fixtures.push_back({entry.path().stem().string(), rtf2html::PackRTF(ReadFile(entry.path()))});
  std::sort(fixtures.begin(), fixtures.end(),
            [](const TFixture& a, const TFixture& b) { return a.Name < b.Name; });
  return fixtures;
}

// Collects the output in pieces, as a caller's sink would.
class TPieces : public rtf2html::ByteSink {
 public:
  void Write(const char* Data, std::size_t Count) override {
    Bytes.append(Data, Count);
    ++Calls;
  }
  std::string Bytes;
  int Calls = 0;
};

}  // namespace

TEST(Library, ExitStatusesAndOutput) {
  // The fragment of a fixture, worked out by hand (tests/fixtures/small-document.txt).
  const std::string smallRtf = ReadFile(kFixtureDir / "small-document.rtf");
  const std::string smallHtml = ReadFile(kFixtureDir / "small-document.html");
  ASSERT_FALSE(smallHtml.empty());
  struct Case {
    const char* name;
    std::string envelope;
    int status;
    std::string output;
  };
  const Case cases[] = {
      {"empty input: no marker", "", rtf2html::kExitNoMarker, ""},
      {"base64 of \"hello\": no marker", "aGVsbG8=", rtf2html::kExitNoMarker, ""},
      // "ZIP\r\n" and two bytes that are no zlib stream: a failure, nothing printed.
      {"damaged zlib stream", "WklQDQp4eA==", rtf2html::kExitConverted, ""},
      {"outermost group never closes", rtf2html::PackRTF("{\\rtf1\\ansi abc"),
       rtf2html::kExitLoadFailed, ""},
      {"a document", rtf2html::PackRTF(smallRtf), rtf2html::kExitConverted, smallHtml},
  };
  TScratch scratch("rtf2html-library-status");
  for (const Case& c : cases) {
    rtf2html::Result result = rtf2html::ConvertEnvelope(c.envelope, scratch.Path().string());
    EXPECT_EQ(result.Status, c.status) << c.name;
    EXPECT_EQ(result.Output, c.output) << c.name;
    TPieces sink;
    EXPECT_EQ(rtf2html::ConvertEnvelope(c.envelope, sink, scratch.Path().string()), c.status)
        << c.name;
    EXPECT_EQ(sink.Bytes, c.output) << c.name;
  }
  // RTF bytes without the envelope.
  EXPECT_EQ(rtf2html::ConvertRTF(smallRtf, scratch.Path().string()).Output, smallHtml);
  EXPECT_EQ(rtf2html::ConvertRTF("{\\rtf1\\ansi abc", scratch.Path().string()).Status,
            rtf2html::kExitLoadFailed);
  EXPECT_TRUE(fs::is_empty(scratch.Path()));
  EXPECT_STREQ(rtf2html::Version(), RTF2HTML_VERSION_STRING);
}

// The program's entry point leaves its document for the process's end; a further call
// frees the one left before, and each call still prints the whole fragment.
TEST(Library, RunFilterLeavesOneDocumentAndPrintsEachRunWhole) {
  const std::string smallRtf = ReadFile(kFixtureDir / "small-document.rtf");
  const std::string smallHtml = ReadFile(kFixtureDir / "small-document.html");
  ASSERT_FALSE(smallHtml.empty());
  const std::string envelopes[] = {rtf2html::PackRTF(smallRtf),
                                   rtf2html::PackRTF("{\\rtf1\\ansi abc"),
                                   rtf2html::PackRTF(smallRtf)};
  const int statuses[] = {rtf2html::kExitConverted, rtf2html::kExitLoadFailed,
                          rtf2html::kExitConverted};
  const std::string outputs[] = {smallHtml, "", smallHtml};
  TScratch scratch("rtf2html-library-filter");
  for (int i = 0; i < 3; ++i) {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(in && out);
    std::fwrite(envelopes[i].data(), 1, envelopes[i].size(), in);
    std::rewind(in);
    EXPECT_EQ(rtf2html::RunFilter(in, out, scratch.Path().string()), statuses[i]) << i;
    std::rewind(out);
    std::string printed;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) printed.append(buffer, n);
    EXPECT_EQ(printed, outputs[i]) << i;
    std::fclose(in);
    std::fclose(out);
  }
}

TEST(Library, PicturesGoIntoTheCallersFolderNumberedPerConversion) {
  const std::string envelope = rtf2html::PackRTF(ReadFile(kFixtureDir / "picture-dib.rtf"));
  TScratch scratch("rtf2html-library-pictures");
  TRun first = Convert(envelope, scratch.Path() / "a");
  ASSERT_EQ(first.Status, 0);
  ASSERT_TRUE(first.Files.count("1.jpg"));
  // A second folder starts again at 1; the fragment names the bare file.
  TRun second = Convert(envelope, scratch.Path() / "b");
  EXPECT_EQ(second, first);
  EXPECT_NE(first.Output.find("src=\"1.jpg\""), std::string::npos);
  // Within one folder a name that exists is skipped.
  rtf2html::Result again = rtf2html::ConvertEnvelope(envelope, (scratch.Path() / "a").string());
  EXPECT_NE(again.Output.find("src=\"" + std::to_string(first.Files.size() + 1) + ".jpg\""),
            std::string::npos);
}

TEST(Library, ConversionsInThreadsGiveTheBytesOfOneAtATime) {
  const std::vector<TFixture> fixtures = Fixtures();
  ASSERT_GT(fixtures.size(), 50u);
  TScratch scratch("rtf2html-library-threads");

  std::vector<TRun> expected;
  for (const TFixture& f : fixtures)
    expected.push_back(Convert(f.Envelope, scratch.Path() / "single" / f.Name));
  // The one-at-a-time runs are those of the filter.
  for (size_t i = 0; i < fixtures.size(); ++i) {
    const fs::path html = kFixtureDir / (fixtures[i].Name + ".html");
    EXPECT_EQ(expected[i].Output, ReadFile(html)) << fixtures[i].Name;
  }

  constexpr int kThreads = 4;
  constexpr int kRounds = 3;
  std::vector<std::vector<std::string>> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // Each thread starts at another fixture, so that different documents overlap.
        for (size_t k = 0; k < fixtures.size(); ++k) {
          const size_t i =
              (k + static_cast<size_t>(t) * fixtures.size() / kThreads) % fixtures.size();
          const fs::path folder =
              scratch.Path() / ("t" + std::to_string(t)) / std::to_string(round) / fixtures[i].Name;
          if (!(Convert(fixtures[i].Envelope, folder) == expected[i]))
            failures[t].push_back(fixtures[i].Name);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_TRUE(failures[t].empty()) << "thread " << t << " differs on " << failures[t].size()
                                     << " runs, first " << failures[t].front();
}
