// Follows what the test process itself writes to standard error (descriptor 2), line by line, as
// it is written.
#ifndef VR_RUNTIME_PATH_TESTS_STANDARD_ERROR_LINES_H
#define VR_RUNTIME_PATH_TESTS_STANDARD_ERROR_LINES_H

#include <functional>
#include <string>
#include <string_view>
#include <thread>

class StandardErrorLines {
 public:
  // Until Take, standard error goes to a pipe, and a thread of its own hands each line that
  // arrives there to on_line, without its line end.
  explicit StandardErrorLines(std::function<void(std::string_view line)> on_line);
  ~StandardErrorLines();
  StandardErrorLines(const StandardErrorLines&) = delete;
  StandardErrorLines& operator=(const StandardErrorLines&) = delete;

  // Puts standard error back and returns all that was written to it, once every line has been
  // handed on.
  std::string Take();

 private:
  std::function<void(std::string_view line)> on_line_;
  int saved_descriptor_ = -1;
  int pipe_reader_ = -1;
  std::string written_;
  std::thread reader_;
};

#endif  // VR_RUNTIME_PATH_TESTS_STANDARD_ERROR_LINES_H
