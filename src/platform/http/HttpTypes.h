#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/http/DecodedImage.h"

namespace pl {

// 0 is never handed out.
using RequestId = std::uint64_t;

inline constexpr std::size_t kDefaultMaxTextBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kDefaultMaxImageBytes = 16 * 1024 * 1024;

// TLS certificates and host names are always verified; there is deliberately no switch for it.
struct HttpOptions {
  double timeoutSeconds = 15.0;  // the whole request, connecting included; <= 0 means the default
  std::optional<std::size_t> maxBodyBytes;  // unset: kDefaultMaxTextBytes or kDefaultMaxImageBytes
  int maxRedirects = 5;                     // 0 refuses any redirect
};

struct HttpResponse {
  // True only when no complete response arrived: a bad or non-http(s) URL, DNS, connect, TLS,
  // time-out, too many redirects, or a body over the limit. status is then 0 and body empty.
  // An HTTP error status (404, 500) is not a network error.
  bool networkError = false;
  std::string error;
  long status = 0;
  std::string body;
};

struct HttpImageResponse : HttpResponse {
  std::optional<DecodedImage> image;  // set when the body decoded
  std::string decodeError;     // why a received body did not decode
};

}  // namespace pl
