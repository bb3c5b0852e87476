#pragma once

#include <cstddef>
#include <string>

#include "platform/http/HttpTypes.h"

namespace pl {

// A request as the worker runs it, options already resolved to safe values.
struct HttpJob {
  RequestId id = 0;
  std::string url;
  long timeoutMs = 0;
  std::size_t maxBodyBytes = 0;
  long maxRedirects = 0;
  bool decodeImage = false;
};

struct HttpResult {
  RequestId id = 0;
  HttpImageResponse response;
};

}  // namespace pl
