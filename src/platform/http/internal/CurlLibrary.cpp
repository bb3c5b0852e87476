#include "platform/http/internal/CurlLibrary.h"

#include <dlfcn.h>

#include <string>

#include "platform/engine/Log.h"

namespace pl {
namespace {

// The library by its run-time name, from the system's own library folders, as the loader would
// have found it at start-up.
constexpr const char* kLibrary = "libcurl.so.4";

template <typename Fn>
bool Find(void* library, const char* name, Fn& out) {
  out = reinterpret_cast<Fn>(dlsym(library, name));
  return out != nullptr;
}

CurlLibrary* Load() {
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    Log::Error(std::string("HTTP: ") + kLibrary + " could not be loaded (" + (why ? why : "unknown reason") +
               "); every request will fail");
    return nullptr;
  }
  static CurlLibrary c;
  const bool all = Find(library, "curl_global_init", c.global_init) &&
                   Find(library, "curl_global_cleanup", c.global_cleanup) &&
                   Find(library, "curl_easy_init", c.easy_init) && Find(library, "curl_easy_setopt", c.easy_setopt) &&
                   Find(library, "curl_easy_getinfo", c.easy_getinfo) &&
                   Find(library, "curl_easy_cleanup", c.easy_cleanup) &&
                   Find(library, "curl_easy_strerror", c.easy_strerror) && Find(library, "curl_free", c.free) &&
                   Find(library, "curl_multi_init", c.multi_init) &&
                   Find(library, "curl_multi_cleanup", c.multi_cleanup) &&
                   Find(library, "curl_multi_add_handle", c.multi_add_handle) &&
                   Find(library, "curl_multi_remove_handle", c.multi_remove_handle) &&
                   Find(library, "curl_multi_perform", c.multi_perform) &&
                   Find(library, "curl_multi_info_read", c.multi_info_read) &&
                   Find(library, "curl_multi_poll", c.multi_poll) &&
                   Find(library, "curl_multi_wakeup", c.multi_wakeup) && Find(library, "curl_url", c.url) &&
                   Find(library, "curl_url_cleanup", c.url_cleanup) && Find(library, "curl_url_set", c.url_set) &&
                   Find(library, "curl_url_get", c.url_get) && Find(library, "curl_url_strerror", c.url_strerror);
  if (!all) {
    Log::Error(std::string("HTTP: ") + kLibrary + " lacks a function the game uses; every request will fail");
    dlclose(library);
    return nullptr;
  }
  return &c;
}

}  // namespace

const CurlLibrary* Curl() {
  static const CurlLibrary* const loaded = Load();
  return loaded;
}

}  // namespace pl
