#include "CairoLibrary.h"

#include <dlfcn.h>

#include "platform/RVError.h"

namespace {

// The run-time name of the library the development package links against.
constexpr const char* kCairoFileName = "libcairo.so.2";

}  // namespace

bool LoadCairoLibrary(const char* FileName, TCairoLibrary& Library) {
  void* handle = dlopen(FileName, RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) return false;
  TCairoLibrary found;
  bool complete = true;
#define RV_CAIRO_LOOKUP(Name)                                             \
  found.Name = reinterpret_cast<decltype(&::Name)>(dlsym(handle, #Name)); \
  complete = complete && found.Name != nullptr;
  RV_CAIRO_FUNCTIONS(RV_CAIRO_LOOKUP)
#undef RV_CAIRO_LOOKUP
  if (!complete) {
    dlclose(handle);
    return false;
  }
  // The library stays loaded for the rest of the process.
  Library = found;
  return true;
}

const TCairoLibrary& Cairo() {
  struct TLoaded {
    TCairoLibrary Library;
    bool Ok = LoadCairoLibrary(kCairoFileName, Library);
  };
  static const TLoaded loaded;
  if (!loaded.Ok) throw ERichDocError("The cairo library could not be loaded");
  return loaded.Library;
}
