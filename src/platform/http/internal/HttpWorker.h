#pragma once

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/http/internal/CurlLibrary.h"
#include "platform/http/internal/HttpJob.h"

namespace pl {

struct HttpTransfer;

// Owns the libcurl multi handle and the thread that drives it. Submit, Abort and TakeFinished
// may be called from any thread; only the worker thread touches curl handles.
class HttpWorker {
 public:
  HttpWorker();
  // Aborts every open transfer and joins the thread.
  ~HttpWorker();
  HttpWorker(const HttpWorker&) = delete;
  HttpWorker& operator=(const HttpWorker&) = delete;

  // False when libcurl could not be set up; then nothing may be submitted.
  bool Ok() const { return multi_ != nullptr; }
  void Submit(HttpJob job);
  void Abort(RequestId id);
  std::vector<HttpResult> TakeFinished();

 private:
  void Run();
  void Begin(HttpJob job);
  void End(RequestId id);
  void Complete(CURL* easy, CURLcode code);
  void Publish(HttpResult result);

  const CurlLibrary* curl_ = nullptr;
  bool globalInit_ = false;
  CURLM* multi_ = nullptr;

  std::mutex mutex_;
  std::vector<HttpJob> incoming_;
  std::vector<RequestId> aborts_;
  std::vector<HttpResult> finished_;
  bool stop_ = false;

  // Worker thread only.
  std::unordered_map<RequestId, std::unique_ptr<HttpTransfer>> active_;

  std::thread thread_;
};

}  // namespace pl
