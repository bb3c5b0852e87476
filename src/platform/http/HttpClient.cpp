#include "platform/http/HttpClient.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/http/internal/HttpJob.h"
#include "platform/http/internal/HttpWorker.h"
#include "platform/http/internal/UrlPolicy.h"

namespace pl {
namespace {

constexpr double kDefaultTimeoutSeconds = 15.0;
constexpr double kLongestTimeoutSeconds = 24.0 * 3600.0;

long TimeoutMs(double seconds) {
  // Also catches NaN; libcurl would read 0 as "wait forever".
  if (!(seconds > 0.0)) seconds = kDefaultTimeoutSeconds;
  seconds = std::min(seconds, kLongestTimeoutSeconds);
  // A timeout of 0.0001 s rounds to 0 ms, so it is raised to 1.
  return std::max(1L, std::lround(seconds * 1000.0));
}

}  // namespace

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() = default;

RequestId HttpClient::GetText(std::string url, HttpOptions opts, TextCallback done) {
  // The wrapper itself is never empty, so an empty text callback has to be checked for inside it.
  return Start(std::move(url), opts, false, [done = std::move(done)](const HttpImageResponse& r) {
    if (done) done(r);
  });
}

RequestId HttpClient::GetImage(std::string url, HttpOptions opts, ImageCallback done) {
  return Start(std::move(url), opts, true, std::move(done));
}

RequestId HttpClient::Start(std::string url, const HttpOptions& opts, bool image,
                            ImageCallback done) {
  const RequestId id = nextId_++;
  callbacks_.emplace(id, std::move(done));

  std::string problem = UrlProblem(url);
  // The worker (libcurl, its TLS library and a thread) starts with the first request: a player
  // who never goes online never pays for it.
  if (problem.empty() && !worker_) worker_ = std::make_unique<HttpWorker>();
  if (problem.empty() && !worker_->Ok()) problem = "HTTP client unavailable";
  if (!problem.empty()) {
    // Reported through Poll like any other result, so callers see one order of events.
    HttpResult refused;
    refused.id = id;
    refused.response.networkError = true;
    refused.response.error = std::move(problem);
    refused_.push_back(std::move(refused));
    return id;
  }

  HttpJob job;
  job.id = id;
  job.url = std::move(url);
  job.timeoutMs = TimeoutMs(opts.timeoutSeconds);
  job.maxBodyBytes =
      opts.maxBodyBytes.value_or(image ? kDefaultMaxImageBytes : kDefaultMaxTextBytes);
  job.maxRedirects = std::max(0, opts.maxRedirects);  // libcurl reads -1 as unlimited
  job.decodeImage = image;
  worker_->Submit(std::move(job));
  return id;
}

void HttpClient::Poll() {
  std::vector<HttpResult> results = std::exchange(refused_, {});
  if (worker_)
    for (HttpResult& result : worker_->TakeFinished()) results.push_back(std::move(result));

  for (const HttpResult& result : results) {
    // Looked up one at a time: an earlier callback may have cancelled a later request.
    auto it = callbacks_.find(result.id);
    if (it == callbacks_.end()) continue;
    ImageCallback done = std::move(it->second);
    callbacks_.erase(it);
    if (done) done(result.response);
  }
}

void HttpClient::Cancel(RequestId id) {
  if (callbacks_.erase(id) == 0) return;
  std::erase_if(refused_, [id](const HttpResult& result) { return result.id == id; });
  if (worker_) worker_->Abort(id);
}

}  // namespace pl
