// Runs a program as a child process with a controlled environment and standard output.
#ifndef VR_RUNTIME_PATH_TESTS_PROCESS_H
#define VR_RUNTIME_PATH_TESTS_PROCESS_H

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Where the child's standard output or standard error goes.
enum class OutputStream {
  kCaptured,    // collected into ProcessResult
  kFullDevice,  // /dev/full: every write fails for lack of space
  kClosed,      // the descriptor is not open
  kBrokenPipe,  // a pipe whose reading end is already closed
  kFullPipe,    // a pipe that is full and that nobody reads until the child has ended
  kDeafSocket,  // a socket whose other end takes nothing more: a write raises SIGPIPE
};

struct ProcessOptions {
  std::vector<std::string> arguments = {};
  // A command that starts the program (and its emulator) in its place, as setpriv does.
  std::vector<std::string> wrapper = {};
  // The command that starts a program built for another machine, in place of the build's
  // emulator (ReachableEmulator's copy, say).
  std::optional<std::vector<std::string>> emulator = std::nullopt;
  // The child's whole environment, apart from a few variables that only configure the test
  // machinery (PATH and the sanitizers' options).
  std::map<std::string, std::string> environment = {};
  OutputStream standard_output = OutputStream::kCaptured;
  OutputStream standard_error = OutputStream::kCaptured;
  // The child's working directory; empty for the test's own.
  std::string working_directory = {};
  // Start the child with SIGPIPE ignored, so that a broken pipe shows up as a failed write.
  bool ignore_sigpipe = false;
};

struct ProcessResult {
  std::string standard_output;  // when captured
  std::string standard_error;   // when captured
  int exit_status = -1;         // -1 when the process was killed by a signal
  int signal = 0;               // the signal that ended the process, or 0
};

ProcessResult RunProcess(const std::string& program, const ProcessOptions& options);

// The build's emulator, with the files it names (its script) copied into folder, so that another
// user can start it wherever the build tree lies.
std::vector<std::string> ReachableEmulator(const std::filesystem::path& folder);

// Copies program and library into folder, unless they are there already, and returns the copy of
// program: it runs from there, with folder as LD_LIBRARY_PATH, for another user or in a sandbox
// that cannot reach the build tree, wherever that lies.
std::string CopyOfTheProgram(const std::filesystem::path& folder,
                             const std::filesystem::path& program,
                             const std::filesystem::path& library);

#endif  // VR_RUNTIME_PATH_TESTS_PROCESS_H
