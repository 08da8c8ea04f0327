// End-to-end fixtures: every tests/fixtures/NAME.rtf is packed into the input envelope, fed to
// the real rtf2html executable in a scratch directory, and its standard output must equal
// NAME.html byte for byte; its exit code must be 0, or the number in NAME.exit.
// NAME.txt, when present, says why the expected bytes are what they are.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kFixtureDir = fs::path(RTF2HTML_SOURCE_DIR) / "tests" / "fixtures";
const fs::path kBinary = fs::path(RTF2HTML_BINARY_DIR) / "rtf2html";
// A run that takes longer than this is taken as hung and killed.
constexpr auto kRunTimeout = std::chrono::seconds(30);

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const fs::path& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// zlib stream (RFC 1950) of the whole input, as the calling program packs it.
std::string Deflate(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                     reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                     Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) return {};
  out.resize(size);
  return out;
}

std::string Base64(const std::string& data) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(data[i]) << 16) |
                 (static_cast<unsigned char>(data[i + 1]) << 8) |
                 static_cast<unsigned char>(data[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  size_t rest = data.size() - i;
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(data[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(data[i + 1]) << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The input envelope: base64 of the marker followed by the zlib stream of the RTF.
std::string Envelope(const std::string& rtf) {
  return Base64(std::string("ZIP\r\n") + Deflate(rtf));
}

// Bytes shown so that CR, LF and other control or high bytes are visible; a line is
// broken after every LF so that long fragments stay readable.
std::string Visible(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Difference(const std::string& expected, const std::string& actual) {
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  size_t from = at > 40 ? at - 40 : 0;
  std::ostringstream msg;
  msg << "first difference at byte " << at << " (expected " << expected.size() << " bytes, got "
      << actual.size() << ")\n"
      << "expected from byte " << from << ": " << Visible(expected.substr(from, 120)) << "\n"
      << "actual   from byte " << from << ": " << Visible(actual.substr(from, 120)) << "\n"
      << "--- expected ---\n"
      << Visible(expected) << "\n--- actual ---\n"
      << Visible(actual) << "\n";
  return msg.str();
}

struct RunResult {
  int exitCode = -1;  // -1: did not exit normally (signal, timeout, failed start)
  std::string out;
  std::string failure;
};

// Runs the filter with `input` on standard input, in `workDir` (pictures land there).
RunResult RunFilter(const fs::path& workDir, const std::string& input) {
  RunResult result;
  const fs::path inPath = workDir / "stdin.b64";
  const fs::path outPath = workDir / "stdout.bin";
  WriteFile(inPath, input);
  pid_t pid = fork();
  if (pid < 0) {
    result.failure = "fork failed";
    return result;
  }
  if (pid == 0) {
    if (chdir(workDir.c_str()) != 0) _exit(126);
    if (!std::freopen(inPath.c_str(), "rb", stdin)) _exit(126);
    if (!std::freopen(outPath.c_str(), "wb", stdout)) _exit(126);
    execl(kBinary.c_str(), "rtf2html", static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      result.failure = "waitpid failed";
      return result;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.failure = "timed out";
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.failure = "killed by signal " + std::to_string(WTERMSIG(status));
  }
  result.out = ReadFile(outPath);
  return result;
}

std::vector<std::string> FixtureNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(kFixtureDir, ec)) {
    if (entry.path().extension() == ".rtf") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class Fixture : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rtf2html-fixture-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot create a scratch directory";
    workDir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    if (!workDir_.empty()) fs::remove_all(workDir_, ec);
  }
  fs::path workDir_;
};

TEST_P(Fixture, PrintsExpectedFragment) {
  const fs::path base = kFixtureDir / GetParam();
  ASSERT_TRUE(fs::exists(kBinary)) << kBinary << " is not built";
  ASSERT_TRUE(fs::exists(base.string() + ".html")) << "missing " << base << ".html";

  const std::string rtf = ReadFile(base.string() + ".rtf");
  const std::string expected = ReadFile(base.string() + ".html");
  int expectedExit = 0;
  const fs::path exitFile = base.string() + ".exit";
  if (fs::exists(exitFile)) expectedExit = std::atoi(ReadFile(exitFile).c_str());

  const std::string input = Envelope(rtf);
  ASSERT_FALSE(input.empty());
  const RunResult run = RunFilter(workDir_, input);
  ASSERT_TRUE(run.failure.empty()) << GetParam() << ": " << run.failure;

  std::string why;
  const fs::path whyFile = base.string() + ".txt";
  if (fs::exists(whyFile)) why = "\nwhy:\n" + ReadFile(whyFile);

  EXPECT_EQ(run.exitCode, expectedExit) << GetParam() << why;
  EXPECT_TRUE(run.out == expected) << GetParam() << ": " << Difference(expected, run.out) << why;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Fixture, testing::ValuesIn(FixtureNames()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Fixture);

// The directory must hold fixtures; an empty list would pass vacuously.
TEST(FixtureSet, IsNotEmpty) {
  EXPECT_FALSE(FixtureNames().empty()) << "no *.rtf in " << kFixtureDir;
}

}  // namespace
