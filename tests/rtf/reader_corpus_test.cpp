// Every document of the shared corpus through the reader with every event assigned, as
// the document builder assigns them: no crash, no hang, no sanitizer report, and a
// summary of the result codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>

#include "rtf/ReaderTranscript.h"

namespace {

const std::filesystem::path kCorpus = RTF2HTML_SOURCE_DIR "/../shared/corpus";

TEST(ReaderCorpus, EveryDocumentParses) {
  if (!std::filesystem::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(kCorpus))
    if (e.path().extension() == ".rtf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  std::map<std::string, int> counts;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    std::ifstream f(path, std::ios::binary);
    std::string rtf((std::istreambuf_iterator<char>(f)), {});
    TReaderTranscriptOptions o;
    o.Unicode = true;
    o.Pictures = true;
    o.Markers = true;
    o.TabsAsSeparateText = true;
    o.Highlight = rtf_hl_ColorTable;
    TReaderTranscript t(o);
    std::string transcript = t.Run(rtf);
    std::string result = t.Lines.back().substr(7);
    counts[result]++;
    if (result != "rtf_ec_OK") std::cout << path.filename().string() << ": " << result << "\n";
    // Codes the reader can never produce.
    EXPECT_NE(result, "rtf_ec_BadTable");
    EXPECT_NE(result, "rtf_ec_Assertion");
    EXPECT_NE(result, "rtf_ec_StackOverflow");
    // A document that loads reports some content.
    if (result == "rtf_ec_OK") {
      EXPECT_GT(t.Lines.size(), 1u);
    }
  }
  for (const auto& [code, n] : counts) std::cout << code << ": " << n << "\n";
}

}  // namespace
