#pragma once

#include <string>

namespace pl {

// Empty when the URL may be fetched (well formed, http or https, with a host); else why not.
std::string UrlProblem(const std::string& url);

}  // namespace pl
