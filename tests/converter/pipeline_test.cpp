// The whole filter: exit codes and output, in process and through the real executables.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "converter/Converter.h"
#include "converter/DecodeBase64.h"
#include "converter/DocumentHost.h"
#include "converter/EncodeBase64.h"
#include "converter/Zlibcompressor.h"
#include "platform/ByteSink.h"
#include "platform/MemoryStream.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// A zlib stream whose header asks for a preset dictionary.
std::string DeflateWithDictionary(const std::string& data, const std::string& dictionary) {
  z_stream z{};
  deflateInit(&z, Z_DEFAULT_COMPRESSION);
  deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()),
                       static_cast<uInt>(dictionary.size()));
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs a program of the build with stdin from a file, in a scratch directory (pictures
// are written to the current directory), under a time limit.
class BinaryRunner : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("rtf2html_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  RunResult Run(const std::string& program, const std::string& args, const std::string& input) {
    WriteFile(dir_ / "in", input);
    std::string cmd = "cd '" + dir_.string() + "' && timeout 60 '" +
                      std::string(RTF2HTML_BINARY_DIR) + "/" + program + "' " + args +
                      " <in >out 2>err";
    int status = std::system(cmd.c_str());
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(dir_ / "out");
    r.err = ReadFile(dir_ / "err");
    return r;
  }

  fs::path dir_;
};

struct ExitCase {
  const char* name;
  std::string input;
  int exitCode;
};

// Inputs whose whole result is an exit code with nothing printed.
const ExitCase kQuietCases[] = {
    {"EmptyInput", "", 254},
    {"TextWithoutMarker", EncodeBase64("{\\rtf1 no marker}"), 254},
    {"MarkerLowerCase", EncodeBase64("zip\r\n" + ZCompressStr("{\\rtf1 x}", zcDefault)), 254},
    // The marker, a zero byte and a lone digit: with a pad the decoder fails and the
    // envelope is empty; without, the marker arrives and inflation fails.
    {"PadAfterLoneDigit", "WklQDQoAB=", 254},
    {"LoneDigitWithoutPad", "WklQDQoAB", 0},
    {"MarkerThenNothing", "WklQDQo=", 0},
    {"MarkerThenNotZlib", EncodeBase64("ZIP\r\n{\\rtf1 not packed}"), 0},
    {"MarkerThenCutStream",
     EncodeBase64(CompressStringUt("{\\rtf1 hello}", zcDefault).substr(0, 9)), 0},
    {"PresetDictionary", EncodeBase64("ZIP\r\n" + DeflateWithDictionary("{\\rtf1 hi}", "{\\rtf1")),
     0},
    // Text-mode input ends at the first 0x1A: nothing after it is read.
    {"CtrlZEndsInput", "\x1A" + EncodeBase64(CompressStringUt("{\\rtf1 x}", zcDefault)), 254},
};

TEST(Pipeline, QuietExitsInProcess) {
  for (const ExitCase& c : kQuietCases) {
    std::string out = "stale";
    EXPECT_EQ(RunConverter(c.input, out), c.exitCode) << c.name;
    EXPECT_EQ(out, "") << c.name;
  }
}

TEST_F(BinaryRunner, QuietExitsThroughExecutable) {
  for (const ExitCase& c : kQuietCases) {
    RunResult r = Run("rtf2html", "", c.input);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, "") << c.name;
  }
}

std::string Packed(const std::string& rtf) {
  return EncodeBase64(CompressStringUt(rtf, zcDefault), 76);
}

// The reader's verdict decides: an unclosed outermost group or a stray closing brace
// is rejected; braces after the outermost group are never read.
TEST(Pipeline, ReaderVerdictGivesExitCode) {
  struct Case {
    const char* rtf;
    int exitCode;
  };
  for (const Case& c :
       {Case{"{\\rtf1 never closed", 253}, Case{"{\\rtf1 {\\b x}", 253}, Case{"stray } brace", 253},
        Case{"{\\rtf1 Hello}}}}", 0}, Case{"plain text, not RTF", 0}}) {
    std::string out;
    EXPECT_EQ(RunConverter(Packed(c.rtf), out), c.exitCode) << c.rtf;
    if (c.exitCode == 0) {
      EXPECT_GE(out.size(), 2u) << c.rtf;
      EXPECT_EQ(out.substr(out.size() - 2), "\r\n") << "newline after the fragment: " << c.rtf;
    } else {
      EXPECT_EQ(out, "") << c.rtf;
    }
  }
}

// A document of some megabytes: its text reaches the reader in many blocks while the
// envelope is still being decoded.
std::string LongDocument() {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\n";
  for (int k = 0; rtf.size() < 2 * 1024 * 1024; ++k)
    rtf += "\\pard\\f0\\fs" + std::to_string(20 + k % 3 * 4) + " Paragraph " + std::to_string(k) +
           " with {\\b bold} and caf\\'e9.\\par\n";
  return rtf + "}";
}

// The envelope of payload (the marker and a zlib stream, whole or not), as base64 text
// without padding, followed by tail.
std::string EnvelopeText(const std::string& payload, const std::string& tail = "") {
  std::string envelope = "ZIP\r\n" + payload;
  envelope.append((3 - envelope.size() % 3) % 3, '\0');  // after the stream: never read
  return EncodeBase64(envelope, 76) + tail;
}

// The long document converts through the envelope exactly as from its RTF text; and
// whatever the reader has made of the text, the envelope decides first: a pad after a
// lone digit is no envelope, a damaged stream prints nothing.
TEST(Pipeline, EnvelopeDecidesBeforeTheDocument) {
  const std::string rtf = LongDocument();
  TRVStringSink direct;
  ASSERT_EQ(RunConverterRTF(rtf.data(), rtf.size(), direct, ""), 0);
  ASSERT_GT(direct.Bytes.size(), rtf.size());

  const std::string good = ZCompressStr(rtf, zcDefault);
  std::string badCheck = good;
  badCheck.back() ^= 0x55;
  const std::string rejected = ZCompressStr("}" + rtf, zcDefault);  // a stray brace first
  struct Case {
    const char* name;
    std::string input;
    int exitCode;
    bool printed;
  };
  for (const Case& c : {
           Case{"whole", EnvelopeText(good), 0, true},
           Case{"bytes after the stream", EnvelopeText(good + "after the stream"), 0, true},
           Case{"wrong check value", EnvelopeText(badCheck), 0, false},
           Case{"cut short", EnvelopeText(good.substr(0, good.size() - 100)), 0, false},
           Case{"pad after a lone digit", EnvelopeText(good, "A="), 254, false},
           Case{"rejected, then cut short", EnvelopeText(rejected.substr(0, rejected.size() / 2)),
                0, false},
           Case{"rejected, then a pad after a lone digit", EnvelopeText(rejected, "A="), 254,
                false},
           Case{"rejected", EnvelopeText(rejected), 253, false},
       }) {
    std::string out = "stale";
    EXPECT_EQ(RunConverter(c.input, out), c.exitCode) << c.name;
    if (c.printed)
      EXPECT_EQ(out, direct.Bytes) << c.name;
    else
      EXPECT_EQ(out, "") << c.name;
  }
}

// A document of many text blocks, whose words the envelope's thread reads ahead block by
// block while the reader works, prints what the same RTF text read in place prints.
TEST(Pipeline, LongDocumentPrintsAsItsTextReadInPlace) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}";
  for (int i = 0; rtf.size() < 1500 * 1000; ++i) {
    rtf += "\\pard\\li" + std::to_string(i % 7 * 360) + "\\sa" + std::to_string(i % 5 * 60) +
           "\\f" + std::to_string(i % 2) + "\\fs" + std::to_string(18 + i % 6 * 2) + " Paragraph " +
           std::to_string(i) + " {\\b bold\\b0 } {\\i\\cf0 it} \\u8364? caf\\'e9";
    rtf += i % 3 == 0 ? "\\line x\\tab y\\par\n" : "\\par ";
  }
  rtf += "}";
  std::string piped;
  ASSERT_EQ(RunConverter(Packed(rtf), piped), 0);
  TRVStringSink direct;
  ASSERT_EQ(RunConverterRTF(rtf.data(), rtf.size(), direct, ""), 0);
  EXPECT_GT(piped.size(), rtf.size());
  EXPECT_TRUE(piped == direct.Bytes) << "the printed bytes differ";
}

// The printed bytes are the body's content only, in text mode: the writer's CR LF line
// ends arrive as CR CR LF, the final newline as CR LF.
TEST(Pipeline, PrintsBodyContentInTextMode) {
  std::string out;
  ASSERT_EQ(RunConverter(Packed("{\\rtf1\\ansi Hello\\par World}"), out), 0);
  EXPECT_NE(out.find("Hello"), std::string::npos);
  EXPECT_NE(out.find("World"), std::string::npos);
  for (const char* outside : {"<body", "</body", "<html", "<head", "</html"}) {
    EXPECT_EQ(out.find(outside), std::string::npos) << outside;
  }
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
  std::string lines = out.substr(0, out.size() - 2);
  size_t crlf = 0;
  for (size_t k = lines.find('\n'); k != std::string::npos; k = lines.find('\n', k + 1)) {
    ASSERT_GE(k, 2u);
    EXPECT_EQ(lines.substr(k - 2, 3), "\r\r\n") << "at " << k;
    ++crlf;
  }
  EXPECT_GT(crlf, 0u);
}

TEST_F(BinaryRunner, ConvertsLikeInProcess) {
  for (const char* rtf : {"{\\rtf1\\ansi {\\b Bold} caf\\'e9\\par}", "{\\rtf1 open"}) {
    std::string expected;
    int code = RunConverter(Packed(rtf), expected);
    RunResult r = Run("rtf2html", "", Packed(rtf));
    EXPECT_EQ(r.exitCode, code) << rtf;
    EXPECT_EQ(r.out, expected) << rtf;
    EXPECT_EQ(r.err, "") << rtf;
  }
}

// A picture that cannot be saved stops the writer: the page is incomplete, so nothing is
// printed and the code is that of a failure on the way. The folder is one that has been
// removed while the filter works in it, so that no file can be created there even by a
// privileged user.
TEST_F(BinaryRunner, UnwritablePicturePrintsNothing) {
  // A 1 x 1 bitmap: header of 40 bytes, then one row of three colour bytes and a pad byte.
  const std::string pict =
      "{\\pict\\dibitmap0 28000000010000000100000001001800000000000000000000000000"
      "0000000000000000000000000000ff00}";
  // At the top, and in a table cell after text long enough to fill blocks of the page.
  const std::string longText(300 * 1024, 'x');
  for (const std::string& rtf :
       {"{\\rtf1 a" + pict + "b\\par}", "{\\rtf1 " + longText +
                                            "\\par\\trowd\\cellx1000\\cellx2000 a\\cell b" + pict +
                                            "\\cell\\row}"}) {
    WriteFile(dir_ / "in", Packed(rtf));
    const std::string binary = std::string(RTF2HTML_BINARY_DIR) + "/rtf2html";
    fs::remove_all(dir_ / "ok");
    const std::string writable = "cd '" + dir_.string() + "' && mkdir ok && cd ok && timeout 60 '" +
                                 binary + "' <../in >../out";
    int status = std::system(writable.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadFile(dir_ / "out").find("src=\"1.jpg\""), std::string::npos);
    EXPECT_TRUE(fs::exists(dir_ / "ok" / "1.jpg"));

    const std::string removed = "cd '" + dir_.string() +
                                "' && mkdir gone && cd gone && rmdir ../gone"
                                " && timeout 60 '" +
                                binary + "' <../in >../out";
    status = std::system(removed.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(dir_ / "out"), "");
  }
}

// cairo is loaded only for a document with a picture it draws: the dynamic loader's own
// report of the files it loads names it for a metafile and not for text.
TEST_F(BinaryRunner, LoadsCairoOnlyWhenAPictureIsDrawn) {
  // A metafile of a header and its end record: drawn (into nothing) before it is saved.
  const std::string pict =
      "{\\pict\\wmetafile8\\picw2540\\pich1270 "
      "0100090000030c0000000000030000000000030000000000}";
  for (const auto& [rtf, loads] :
       {std::pair<std::string, bool>{"{\\rtf1 text\\par}", false},
        std::pair<std::string, bool>{"{\\rtf1 a" + pict + "\\par}", true}}) {
    WriteFile(dir_ / "in", Packed(rtf));
    const std::string cmd = "cd '" + dir_.string() + "' && LD_DEBUG=files timeout 60 '" +
                            std::string(RTF2HTML_BINARY_DIR) + "/rtf2html' <in >out 2>err";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << rtf;
    const std::string report = ReadFile(dir_ / "err");
    ASSERT_NE(report.find("libc.so.6"), std::string::npos) << "no loader report";
    EXPECT_EQ(report.find("libcairo.so.2") != std::string::npos, loads) << rtf;
  }
}

#if defined(RTF2HTML_PROGRAM_JEMALLOC)
// The program's heap starts with its own settings: jemalloc's report of the options it
// runs with, asked for through its environment variable (which adds to the settings the
// program carries), shows large pages asked for and a single arena.
TEST_F(BinaryRunner, HeapStartsWithItsSettings) {
  WriteFile(dir_ / "in", Packed("{\\rtf1 text\\par}"));
  const std::string cmd = "cd '" + dir_.string() +
                          "' && MALLOC_CONF=stats_print:true timeout 60 '" +
                          std::string(RTF2HTML_BINARY_DIR) + "/rtf2html' <in >out 2>err";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string report = ReadFile(dir_ / "err");
  EXPECT_NE(report.find("opt.thp: \"always\""), std::string::npos) << report.substr(0, 2000);
  EXPECT_NE(report.find("opt.narenas: 1\n"), std::string::npos) << report.substr(0, 2000);
}

// A document long enough that the program's heap grows past its first pieces into the
// reserve that a thread maps ahead: the program prints what the conversion in process
// prints, from a heap of its own kind.
TEST_F(BinaryRunner, LongDocumentConvertsLikeInProcess) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}";
  for (int i = 0; rtf.size() < 4 * 1000 * 1000; ++i) {
    rtf += "\\pard\\fi" + std::to_string(i % 4 * 120) + "\\f" + std::to_string(i % 2) + " Line " +
           std::to_string(i) + " {\\b b} {\\i i} {\\ul u} caf\\'e9\\par\n";
    if (i % 50 == 0) rtf += "\\trowd\\cellx2000\\cellx4000 \\intbl one\\cell two\\cell\\row\n";
  }
  rtf += "}";
  const std::string packed = Packed(rtf);
  std::string expected;
  ASSERT_EQ(RunConverter(packed, expected), 0);
  RunResult r = Run("rtf2html", "", packed);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_GT(r.out.size(), rtf.size());
  EXPECT_TRUE(r.out == expected) << "the printed bytes differ";
}
#endif

// A page is printed as it is written only when nothing in it saves a file: a picture
// anywhere, in a table cell or a nested table too, keeps the fragment held.
TEST(Pipeline, PageMaySaveFilesOnlyWithPictures) {
  const std::string pict =
      "{\\pict\\dibitmap0 28000000010000000100000001001800000000000000000000000000"
      "0000000000000000000000000000ff00}";
  const std::string cell = "\\trowd\\cellx1000\\cellx2000 ";
  struct Case {
    const char* name;
    std::string body;
    bool maySave;
  };
  for (const Case& c : {
           Case{"text, tab, line and page breaks", "a\\tab b\\line c\\page d\\par", false},
           Case{"list", "{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec}one\\par", false},
           Case{"hyperlink", "{\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt link}}\\par",
                false},
           Case{"table of text", cell + "a\\cell b\\cell\\row", false},
           Case{"picture", "a" + pict + "b\\par", true},
           Case{"picture in a cell", cell + "a\\cell b" + pict + "\\cell\\row", true},
           Case{"picture in a nested table",
                cell + "a\\cell \\pard\\intbl\\itap2 x" + pict +
                    "\\nestcell{\\*\\nesttableprops\\trowd\\cellx500\\nestrow}\\cell\\row",
                true},
       }) {
    std::unique_ptr<TDocumentHost> host = CreateDocumentHost();
    TMemoryStream rtf("{\\rtf1\\ansi " + c.body + "}");
    ASSERT_TRUE(LoadDocument(host.get(), rtf)) << c.name;
    EXPECT_EQ(PageMaySaveFiles(host.get()), c.maySave) << c.name;
  }
  EXPECT_TRUE(PageMaySaveFiles(nullptr));
}

TEST_F(BinaryRunner, PackOutputRoundTrips) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 caf\\'e9 \\b bold\\b0\\par\r\n}";
  rtf += std::string("\0\x1A\r\n\xFF"s) + std::string(3000, 'q');
  WriteFile(dir_ / "doc.rtf", rtf);
  for (const char* args : {"doc.rtf", "", "-"}) {
    RunResult r = Run("rtf2html-pack", args, rtf);
    ASSERT_EQ(r.exitCode, 0) << args << r.err;
    EXPECT_EQ(r.err, "");
    // Lines of at most 76 characters.
    std::istringstream lines(r.out);
    std::string line;
    size_t count = 0;
    while (std::getline(lines, line)) {
      EXPECT_LE(line.size(), 76u);
      ++count;
    }
    EXPECT_GT(count, 1u);
    size_t length = 0;
    auto decoded = DecodeBase64(r.out.data(), r.out.size(), length);
    ASSERT_NE(decoded, nullptr);
    std::string envelope(reinterpret_cast<char*>(decoded.get()), length);
    EXPECT_EQ(envelope.substr(0, 5), "ZIP\r\n");
    EXPECT_EQ(DecompressStringUt(envelope), rtf) << args;
  }
}

TEST_F(BinaryRunner, PackReportsUnreadableFiles) {
  fs::create_directories(dir_ / "adir");
  for (const char* args : {"missing.rtf", "adir", "a b"}) {
    RunResult r = Run("rtf2html-pack", args, "");
    EXPECT_NE(r.exitCode, 0) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_NE(r.err.find("rtf2html-pack"), std::string::npos) << args;
  }
}

}  // namespace
