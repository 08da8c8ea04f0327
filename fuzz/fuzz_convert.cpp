// Coverage-guided fuzzing of the whole conversion: raw RTF in (no envelope), the document
// loaded and written as a page, the body fragment cut out, as the filter does. Every
// output is checked, and a violated property aborts so that the fuzzer keeps the input:
//  - the fragment holds only the writer's own markup (FragmentCheck.h);
//  - nothing but saved pictures (N.jpg) appears, and only in the private folder that is
//    the current directory during the conversion; every picture source names one of them;
//  - the printed fragment stays within kOutputFactor times the input plus kOutputSlack.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FragmentCheck.h"
#include "converter/DocumentHost.h"
#include "converter/FragmentCutter.h"
#include "platform/MemoryStream.h"

namespace {

// The output is linear in the input, and the steepest line is an empty paragraph: a
// two-byte paragraph mark (a backslash and a line feed) prints a p element, a span and a br, with
// the full paragraph and text styles, about 280 bytes (140 times the input); with every
// paragraph and character property set and a font name of kMaxFontNameLength the same
// mark prints about 750 bytes. 512 times the input leaves room for that; the constant
// covers small inputs and the fixed parts of a page. More than this means the document
// multiplies something it defined once (a name, a list, a table) by something it repeats,
// which is a fault whatever the writer meant.
constexpr size_t kOutputFactor = 512;
constexpr size_t kOutputSlack = size_t{1} << 20;

std::string gFolder;  // the private folder: holds only "work"
std::string gWork;    // the current directory of every conversion
int gHome = -1;       // the directory the fuzzer runs in

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "\n==rtf2html property violated: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) Fail("cannot list " + dir);
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  return names;
}

bool IsPictureName(const std::string& name) {
  size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  return digits > 0 && name.substr(digits) == ".jpg";
}

void RemoveTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    if (DIR* d = opendir(path.c_str())) {
      std::vector<std::string> names;
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(d);
      for (const auto& name : names) RemoveTree(path + "/" + name);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

void RemoveFolder() {
  if (!gFolder.empty()) RemoveTree(gFolder);
}

// Checks what the conversion left on disk, then empties the folder for the next input.
void CheckFiles(const std::set<std::string>& sources) {
  for (const auto& name : Entries(gFolder))
    if (name != "work") Fail("file \"" + name + "\" written outside the current directory");
  std::set<std::string> saved;
  for (const auto& name : Entries(gWork)) {
    const std::string path = gWork + "/" + name;
    struct stat st;
    if (!IsPictureName(name) || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      Fail("\"" + name + "\" written beside the pictures");
    unsigned char head[2] = {0, 0};
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      if (std::fread(head, 1, 2, f) != 2) head[0] = 0;
      std::fclose(f);
    }
    if (head[0] != 0xFF || head[1] != 0xD8) Fail("picture \"" + name + "\" is no JPEG file");
    saved.insert(name);
  }
  for (const auto& src : sources)
    if (!saved.count(src)) Fail("picture source \"" + src + "\" names no saved picture");
  for (const auto& name : saved) unlink((gWork + "/" + name).c_str());
}

}  // namespace

// The entry points libFuzzer calls.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rtf2html-fuzz.XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) Fail("cannot create the private folder");
  gFolder = buffer.data();
  gWork = gFolder + "/work";
  if (mkdir(gWork.c_str(), 0700) != 0) Fail("cannot create " + gWork);
  gHome = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (gHome < 0) Fail("cannot open the current directory");
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (chdir(gWork.c_str()) != 0) Fail("cannot enter " + gWork);

  std::string printed;
  bool print = false;
  try {
    TMemoryStream rtfStream;
    TRVOutputStream htmlStream;
    rtfStream.Write(data, size);
    rtfStream.SetPosition(0);
    std::unique_ptr<TDocumentHost> host = CreateDocumentHost();
    if (LoadDocument(host.get(), rtfStream)) {
      SaveDocument(host.get(), htmlStream, ".");
      std::string fragment;
      TMemoryStream page(htmlStream.Data());
      ExtractElementContent(page, "body", fragment);
      printed = FragmentOutputText(fragment);
      print = true;
    }
  } catch (...) {
    // The filter ends such a run quietly with nothing printed; so does this one.
    print = false;
  }

  if (fchdir(gHome) != 0) Fail("cannot return to the fuzzer's directory");

  std::set<std::string> sources;
  if (print) {
    if (printed.size() > kOutputFactor * size + kOutputSlack)
      Fail(std::to_string(size) + " input bytes printed " + std::to_string(printed.size()));
    const std::string bad = CheckFragment(printed, &sources);
    if (!bad.empty()) Fail(bad);
  }
  CheckFiles(sources);
  return 0;
}
