// Collects what the test process itself writes to standard error (descriptor 2) meanwhile, and
// can follow it line by line as it is written.
#ifndef VR_RUNTIME_PATH_TESTS_CAPTURED_STANDARD_ERROR_H
#define VR_RUNTIME_PATH_TESTS_CAPTURED_STANDARD_ERROR_H

#include <functional>
#include <string>
#include <string_view>
#include <thread>

class CapturedStandardError {
 public:
  // Until Take, standard error goes to a pipe, which a thread of its own reads; it hands each
  // line that arrives there to on_line, when given, without its line end.
  explicit CapturedStandardError(std::function<void(std::string_view line)> on_line = {});
  ~CapturedStandardError();
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;

  // Puts standard error back and returns all that was written to it since construction, once
  // every line has been handed on.
  std::string Take();

 private:
  std::function<void(std::string_view line)> on_line_;
  int saved_descriptor_ = -1;
  int pipe_reader_ = -1;
  std::string written_;
  std::thread reader_;
};

#endif  // VR_RUNTIME_PATH_TESTS_CAPTURED_STANDARD_ERROR_H
