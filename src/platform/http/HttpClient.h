#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/http/HttpTypes.h"

namespace pl {

class HttpWorker;
struct HttpResult;

// GET requests run on one worker thread, started by the first; their callbacks run inside
// Poll() on the caller's thread. Use one client from one thread (the main thread).
class HttpClient {
 public:
  using TextCallback = std::function<void(const HttpResponse&)>;
  using ImageCallback = std::function<void(const HttpImageResponse&)>;

  HttpClient();
  // Stops the worker; requests still open are dropped without their callbacks.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  RequestId GetText(std::string url, HttpOptions opts, TextCallback done);
  // The body is decoded on the worker thread, whatever the HTTP status.
  RequestId GetImage(std::string url, HttpOptions opts, ImageCallback done);

  // Once per frame: runs the callback of every request finished since the last call.
  void Poll();
  // The callback will not run; an unknown or finished id is ignored.
  void Cancel(RequestId id);

 private:
  RequestId Start(std::string url, const HttpOptions& opts, bool image, ImageCallback done);

  std::unique_ptr<HttpWorker> worker_;  // from the first request on
  std::unordered_map<RequestId, ImageCallback> callbacks_;
  std::vector<HttpResult> refused_;
  RequestId nextId_ = 1;
};

}  // namespace pl
