// A long page written in parts by two threads gives the bytes of the page written in one:
// every fixture and every document of the shared corpus, with parts as short as one item
// so that a part starts at nearly every paragraph, and a generated document with lists,
// tables, links, hidden text and pictures near its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/DocumentHost.h"
#include "converter/ScratchFiles.h"
#include "model/RichDoc.h"
#include "platform/ByteSink.h"
#include "platform/MemoryStream.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixtureDir = fs::path(RTF2HTML_SOURCE_DIR) / "tests" / "fixtures";
const fs::path kCorpus = fs::path(RTF2HTML_SOURCE_DIR) / ".." / "shared" / "corpus";

struct TPage {
  bool Written = false;
  std::string Bytes;
  std::vector<std::string> Files;  // picture files, by name, with their bytes
};

// The page of the loaded document with the given writing settings, in a folder of its own
// (so that picture names start from 1 every time).
TPage WritePage(TDocumentHost* Host, TRVHTMLSecondWriter& Writer, const std::string& Name) {
  TScratch folder(Name);
  Host->RichDoc->SecondWriter = Writer;
  TPage page;
  TRVOutputStream out;
  try {
    SaveDocument(Host, out, folder.Path().string());
    page.Written = true;
  } catch (const std::exception&) {
  }
  Writer = Host->RichDoc->SecondWriter;
  page.Bytes = out.Data();
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder.Path())) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) page.Files.push_back(f.filename().string() + ":" + ReadFile(f));
  return page;
}

struct TPartsSeen {
  int Followed = 0;
  int Rewritten = 0;
};

// Loads Rtf and compares its page in one with its pages in parts of 1, 2 and 7 items taken
// by either thread, in parts of 1 and 3 items all written by the second thread, and in
// parts of 3 items that the second thread writes from a wrong state (and the page's own
// thread writes again).
void ExpectSamePageInParts(const std::string& Name, const std::string& Rtf, TPartsSeen& Seen) {
  SCOPED_TRACE(Name);
  std::unique_ptr<TDocumentHost> host = CreateDocumentHost();
  TMemoryStream source(Rtf);
  if (!LoadDocument(host.get(), source)) return;  // a rejected document has no page
  TRVHTMLSecondWriter whole;
  const TPage expected = WritePage(host.get(), whole, Name);
  // Asked: the page is first asked whether it saves files, as the filter does, which
  // spares the writer its own look.
  struct TWay {
    int PartItems;
    bool SecondWritesAll, MistakeStarts, Asked;
  };
  for (const TWay& way :
       {TWay{1, false, false, true}, TWay{2, false, false, false}, TWay{7, false, false, true},
        TWay{1, true, false, false}, TWay{3, true, false, true}, TWay{3, true, true, false}}) {
    SCOPED_TRACE("parts of " + std::to_string(way.PartItems) + " items, " +
                 (way.SecondWritesAll ? "all by the second thread" : "by either thread") +
                 (way.MistakeStarts ? ", from a wrong state" : ""));
    TRVHTMLSecondWriter parts;
    parts.MinItems = 1;
    parts.PartItems = way.PartItems;
    parts.SecondWritesAll = way.SecondWritesAll;
    parts.MistakeStarts = way.MistakeStarts;
    if (way.Asked) {
      host->RichDoc->SecondWriter = parts;
      PageMaySaveFiles(host.get());
      parts = host->RichDoc->SecondWriter;
    }
    const TPage page = WritePage(host.get(), parts, Name);
    EXPECT_EQ(page.Written, expected.Written);
    EXPECT_TRUE(page.Bytes == expected.Bytes) << "pages differ";
    EXPECT_EQ(page.Files, expected.Files);
    if (!way.SecondWritesAll) continue;
    // Every part but the first came from the second thread: followed, or written again.
    if (way.MistakeStarts) {
      EXPECT_EQ(parts.PartsFollowed, 0);
      Seen.Rewritten += parts.PartsRewritten;
    } else {
      EXPECT_EQ(parts.PartsRewritten, 0);
      Seen.Followed += parts.PartsFollowed;
    }
  }
}

TEST(PageInParts, FixturesGiveTheBytesOfThePageInOne) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(kFixtureDir))
    if (e.path().extension() == ".rtf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  TPartsSeen seen;
  for (const fs::path& f : files) ExpectSamePageInParts(f.stem().string(), ReadFile(f), seen);
  // Both ways a part ends up in the page were taken.
  EXPECT_GT(seen.Followed, 0);
  EXPECT_GT(seen.Rewritten, 0);
}

TEST(PageInParts, CorpusGivesTheBytesOfThePageInOne) {
  if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(kCorpus))
    if (e.path().extension() == ".rtf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  TPartsSeen seen;
  for (const fs::path& f : files) ExpectSamePageInParts(f.stem().string(), ReadFile(f), seen);
  EXPECT_GT(seen.Followed, 0);
}

// Paragraphs of every kind the writer carries state across: plain and centred text,
// spans of several styles, a hyperlink, hidden text at a paragraph's end (its span stays
// open), list items at two levels, a table, a line break, a bookmark, page breaks, and a
// picture near the start (parts begin after it).
std::string GeneratedDocument() {
  std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
      "{\\colortbl;\\red200\\green0\\blue0;}"
      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\'95;}"
      "\\li720}{\\listlevel\\levelnfc0{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\li1440}"
      "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
      "Start {\\pict\\dibitmap0 28000000010000000100000001001800000000000000000000000000"
      "0000000000000000000000000000ff00}\\par\n";
  for (int i = 0; i < 300; ++i) {
    switch (i % 9) {
      case 0:
        rtf += "\\pard Plain " + std::to_string(i) + " {\\b bold} {\\i\\cf1 red}\\par\n";
        break;
      case 1:
        rtf += "\\pard\\qc Centred {\\field{\\*\\fldinst HYPERLINK \"http://example.com/" +
               std::to_string(i) + "\"}{\\fldrslt link}} after\\par\n";
        break;
      case 2:
        rtf += "\\pard\\ls1\\ilvl0 First level " + std::to_string(i) + "\\par\n";
        break;
      case 3:
        rtf += "\\pard\\ls1\\ilvl1 Second level\\par\\pard\\ls1\\ilvl0 Back\\par\n";
        break;
      case 4:
        rtf += "\\pard Text then hidden {\\v hidden}\\par\n";
        rtf += "\\pard Text {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt\\tab}}\\par\n";
        rtf += "\\pard Text {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt Text}}\\par\n";
        rtf += "\\pard Text {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt\\tab}}\\par\n";
        break;
      case 5:
        rtf += "\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell b " + std::to_string(i) +
               "\\cell\\row\\pard\n";
        break;
      case 6:
        rtf += "\\pard One line\\line two {\\*\\bkmkstart m" + std::to_string(i) +
               "}lines{\\*\\bkmkend m" + std::to_string(i) + "}\\par\n";
        break;
      case 7:
        rtf += "\\pard\\page After a page break {\\f1\\fs28 big}\\par\n";
        break;
      default:
        rtf += "\\pard\\li360\\sb120 Indented {\\ul under}{\\strike struck}\\par\n";
        break;
    }
  }
  return rtf + "}";
}

TEST(PageInParts, GeneratedDocumentGivesTheBytesOfThePageInOne) {
  TPartsSeen seen;
  ExpectSamePageInParts("generated", GeneratedDocument(), seen);
  EXPECT_GT(seen.Followed, 10);
  EXPECT_GT(seen.Rewritten, 10);
}

// The filter's own settings write a long page in parts, and a short one in one.
TEST(PageInParts, HostWritesLongPagesInParts) {
  for (const auto& [paragraphs, inParts] : {std::pair{10, false}, std::pair{20000, true}}) {
    std::string rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < paragraphs; ++i) rtf += "Paragraph {\\b " + std::to_string(i) + "}\\par\n";
    rtf += "}";
    std::unique_ptr<TDocumentHost> host = CreateDocumentHost();
    TMemoryStream source(rtf);
    ASSERT_TRUE(LoadDocument(host.get(), source));
    TScratch folder("host" + std::to_string(paragraphs));
    TRVOutputStream out;
    SaveDocument(host.get(), out, folder.Path().string());
    const TRVHTMLSecondWriter& writer = host->RichDoc->SecondWriter;
    EXPECT_EQ(writer.Parts > 1, inParts) << paragraphs;
  }
}

}  // namespace
