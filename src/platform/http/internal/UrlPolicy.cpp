#include "platform/http/internal/UrlPolicy.h"

#include <memory>

#include "platform/http/internal/CurlLibrary.h"

namespace pl {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { Curl()->url_cleanup(url); }
};

struct PartDeleter {
  void operator()(char* part) const { Curl()->free(part); }
};

}  // namespace

std::string UrlProblem(const std::string& url) {
  if (url.empty()) return "empty URL";
  if (url.find('\0') != std::string::npos) return "malformed URL: contains a NUL byte";

  const CurlLibrary* curl = Curl();
  if (!curl) return "HTTP client unavailable";
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl->url());
  if (!parsed) return "out of memory parsing the URL";
  // Accept any scheme here so that ours is the one message about schemes.
  CURLUcode rc = curl->url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) return std::string("malformed URL: ") + curl->url_strerror(rc);

  char* raw = nullptr;
  rc = curl->url_get(parsed.get(), CURLUPART_SCHEME, &raw, 0);
  std::unique_ptr<char, PartDeleter> scheme(raw);
  if (rc != CURLUE_OK || !scheme) return "malformed URL: no scheme";
  const std::string name = scheme.get();  // libcurl hands the scheme back in lower case
  if (name != "http" && name != "https") {
    return "unsupported URL scheme \"" + name + "\": only http and https are allowed";
  }

  raw = nullptr;
  rc = curl->url_get(parsed.get(), CURLUPART_HOST, &raw, 0);
  std::unique_ptr<char, PartDeleter> host(raw);
  if (rc != CURLUE_OK || !host || *host == '\0') return "malformed URL: no host";
  return {};
}

}  // namespace pl
