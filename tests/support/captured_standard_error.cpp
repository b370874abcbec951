/*
 * Sends descriptor 2 into a pipe while the object lives and gathers it on a thread of its own. The
 * constructor flushes stdio, saves the old descriptor with dup and points 2 at the pipe; the
 * thread appends each read to written_ and hands out each complete line. Take restores descriptor
 * 2, closing the last writer so read returns 0, then joins the thread, so written_ is whole before
 * it is returned.
 */
#include "captured_standard_error.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

CapturedStandardError::CapturedStandardError(std::function<void(std::string_view line)> on_line)
    : on_line_(std::move(on_line)) {
  int ends[2];
  // Flushed first so that text buffered earlier goes to the old standard error, not into the pipe.
  std::fflush(stderr);
  if (::pipe(ends) != 0) {
    ADD_FAILURE() << "cannot make a pipe for standard error";
    return;
  }
  saved_descriptor_ = ::dup(STDERR_FILENO);
  if (saved_descriptor_ < 0 || ::dup2(ends[1], STDERR_FILENO) < 0) {
    ADD_FAILURE() << "cannot send standard error to a pipe";
  }
  ::close(ends[1]);
  pipe_reader_ = ends[0];
  reader_ = std::thread([this] {
    // A line cut between two reads stays in written_, and the next search starts again at
    // line_start.
    std::size_t line_start = 0;
    char chunk[4096];
    for (ssize_t count; (count = ::read(pipe_reader_, chunk, sizeof chunk)) > 0;) {
      written_.append(chunk, static_cast<std::size_t>(count));
      for (std::size_t end;
           on_line_ && (end = written_.find('\n', line_start)) != std::string::npos;) {
        on_line_(std::string_view(written_).substr(line_start, end - line_start));
        line_start = end + 1;
      }
    }
  });
}

CapturedStandardError::~CapturedStandardError() { Take(); }

std::string CapturedStandardError::Take() {
  if (saved_descriptor_ >= 0) {
    std::fflush(stderr);
    // The pipe's last writing end goes, and the thread reads to its end.
    ::dup2(saved_descriptor_, STDERR_FILENO);
    ::close(saved_descriptor_);
    saved_descriptor_ = -1;
  }
  if (reader_.joinable()) {
    reader_.join();
    ::close(pipe_reader_);
  }
  return written_;
}
