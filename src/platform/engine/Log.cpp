/*
 * Sends each log line to stderr and to the registered sinks, all under one process-wide mutex.
 * LogCapture registers itself as a sink and guards its own lines with a second mutex. The log's
 * mutex is taken before the capture's, and readers of a capture take only the latter.
 */
#include "platform/engine/Log.h"

#include <atomic>
#include <cstdio>
#include <map>

namespace pl {
namespace {

struct LogState {
  std::mutex mutex;
  std::map<int, Log::Sink> sinks;
  int next_id = 1;
  std::atomic<bool> to_stderr{true};
};

LogState& State() {
  // Built on first use, so logging works even from static initialisers elsewhere.
  static LogState state;
  return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  LogLine line{level, std::string(text)};
  std::lock_guard lock(s.mutex);
  if (s.to_stderr) {
    std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.text.c_str());
  }
  // Sinks run in id order with the mutex held, so a sink must not log or add or remove sinks: it
  // would block on itself.
  for (auto& [id, sink] : s.sinks) sink(line);
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.next_id++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

void Log::SetStderr(bool on) { State().to_stderr = on; }

LogCapture::LogCapture() {
  id_ = Log::AddSink([this](const LogLine& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  });
}

// RemoveSink waits for the mutex held during sink calls, so no call can still be using this object
// when its members go.
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<LogLine> LogCapture::Take() {
  std::lock_guard lock(mutex_);
  std::vector<LogLine> out;
  // Copying out and emptying happen under one lock, so no line is lost between them.
  out.swap(lines_);
  return out;
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::Contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const auto& l : lines_)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const auto& l : lines_)
    if (l.level == level && l.text.find(text) != std::string::npos) return true;
  return false;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace pl
