#include "platform/http/internal/HttpWorker.h"

#include <algorithm>
#include <string>

#include "platform/engine/Log.h"

namespace pl {

// libcurl keeps raw pointers to this object and to errorText, so it must not move while the
// transfer is open. Holding it by unique_ptr keeps the address fixed when the map rehashes.
struct HttpTransfer {
  HttpJob job;
  CURL* easy = nullptr;
  std::string body;
  bool tooLarge = false;
  char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

std::string TooLargeText(std::size_t limit) {
  return "response body larger than the limit of " + std::to_string(limit) + " bytes";
}

// Returning less than length makes libcurl fail the transfer. The stored body never exceeds the
// limit, so the subtraction can't wrap: with a limit of 10 and 8 bytes held, a 3-byte chunk is
// refused because 3 > 2.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<HttpTransfer*>(user);
  const std::size_t length = size * count;
  // Refuse the chunk rather than truncate: a cut-off document must not look like a success.
  if (length > transfer->job.maxBodyBytes - transfer->body.size()) {
    transfer->tooLarge = true;
    return 0;
  }
  transfer->body.append(data, length);
  return length;
}

HttpResult NetworkError(RequestId id, std::string text) {
  HttpResult result;
  result.id = id;
  result.response.networkError = true;
  result.response.error = std::move(text);
  return result;
}

}  // namespace

HttpWorker::HttpWorker() : curl_(Curl()) {
  if (!curl_) return;
  globalInit_ = curl_->global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (globalInit_) multi_ = curl_->multi_init();
  if (!multi_) {
    Log::Error("HTTP: libcurl could not be initialised; every request will fail");
    return;
  }
  thread_ = std::thread([this] { Run(); });
}

HttpWorker::~HttpWorker() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    curl_->multi_wakeup(multi_);
    thread_.join();
  }
  if (multi_) curl_->multi_cleanup(multi_);
  if (globalInit_) curl_->global_cleanup();
}

void HttpWorker::Submit(HttpJob job) {
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(job));
  }
  curl_->multi_wakeup(multi_);
}

void HttpWorker::Abort(RequestId id) {
  {
    std::lock_guard lock(mutex_);
    auto queued = std::find_if(incoming_.begin(), incoming_.end(),
                               [id](const HttpJob& job) { return job.id == id; });
    if (queued != incoming_.end()) {
      incoming_.erase(queued);
      return;
    }
    std::erase_if(finished_, [id](const HttpResult& result) { return result.id == id; });
    aborts_.push_back(id);
  }
  if (multi_) curl_->multi_wakeup(multi_);
}

std::vector<HttpResult> HttpWorker::TakeFinished() {
  std::lock_guard lock(mutex_);
  return std::exchange(finished_, {});
}

void HttpWorker::Run() {
  for (;;) {
    std::vector<HttpJob> jobs;
    std::vector<RequestId> aborts;
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
      jobs.swap(incoming_);
      aborts.swap(aborts_);
    }
    for (RequestId id : aborts) End(id);
    for (HttpJob& job : jobs) Begin(std::move(job));

    int running = 0;
    curl_->multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* message = curl_->multi_info_read(multi_, &left)) {
      if (message->msg == CURLMSG_DONE) Complete(message->easy_handle, message->data.result);
    }
    curl_->multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }
  while (!active_.empty()) End(active_.begin()->first);
}

void HttpWorker::Begin(HttpJob job) {
  auto transfer = std::make_unique<HttpTransfer>();
  transfer->job = std::move(job);
  CURL* easy = curl_->easy_init();
  if (!easy) {
    Publish(NetworkError(transfer->job.id, "out of memory starting the request"));
    return;
  }
  transfer->easy = easy;
  const HttpJob& j = transfer->job;
  curl_->easy_setopt(easy, CURLOPT_URL, j.url.c_str());
  curl_->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_->easy_setopt(easy, CURLOPT_MAXREDIRS, j.maxRedirects);
  curl_->easy_setopt(easy, CURLOPT_TIMEOUT_MS, j.timeoutMs);
  curl_->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(j.maxBodyBytes));
  curl_->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // signals would hit whichever thread runs
  curl_->easy_setopt(easy, CURLOPT_USERAGENT, "Pitlane");
  curl_->easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
  curl_->easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_->easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
  curl_->easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());

  if (curl_->multi_add_handle(multi_, easy) != CURLM_OK) {
    curl_->easy_cleanup(easy);
    Publish(NetworkError(j.id, "could not start the request"));
    return;
  }
  const RequestId id = j.id;
  active_.emplace(id, std::move(transfer));
}

void HttpWorker::End(RequestId id) {
  auto it = active_.find(id);
  if (it == active_.end()) return;
  curl_->multi_remove_handle(multi_, it->second->easy);
  curl_->easy_cleanup(it->second->easy);
  active_.erase(it);
}

void HttpWorker::Complete(CURL* easy, CURLcode code) {
  char* user = nullptr;
  curl_->easy_getinfo(easy, CURLINFO_PRIVATE, &user);
  auto* transfer = reinterpret_cast<HttpTransfer*>(user);
  const RequestId id = transfer->job.id;

  HttpResult result;
  if (code != CURLE_OK) {
    if (transfer->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      result = NetworkError(id, TooLargeText(transfer->job.maxBodyBytes));
    } else if (transfer->errorText[0] != '\0') {
      result = NetworkError(id, transfer->errorText);
    } else {
      result = NetworkError(id, curl_->easy_strerror(code));
    }
  } else {
    result.id = id;
    HttpImageResponse& response = result.response;
    curl_->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(transfer->body);
    if (transfer->job.decodeImage) {
      const std::vector<std::uint8_t> bytes(response.body.begin(), response.body.end());
      response.image = DecodeImage(bytes, &response.decodeError);
    }
  }
  End(id);
  Publish(std::move(result));
}

void HttpWorker::Publish(HttpResult result) {
  std::lock_guard lock(mutex_);
  finished_.push_back(std::move(result));
}

}  // namespace pl
