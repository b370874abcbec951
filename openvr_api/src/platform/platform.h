// The few operating-system services that runtime discovery needs. Each platform implements
// them in one file of its own; everything else in the library is shared.
#ifndef OPENVR_API_PLATFORM_H
#define OPENVR_API_PLATFORM_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exposure.h"
#include "platform/system_error.h"

namespace openvr_api::platform {

#if defined(_WIN32)
inline constexpr bool kWindows = true;
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr bool kWindows = false;
inline constexpr char kPathSeparator = '/';
#endif

// Whether c separates the names in a path: '/', and on Windows the backslash too.
inline constexpr bool IsPathSeparator(char c) { return c == '/' || c == kPathSeparator; }

// The path of below inside folder, below beginning with a separator: one separator between them
// also when folder ends with one, as "/home/user/" and "/.config" make "/home/user/.config".
inline std::string PathBelow(std::string_view folder, std::string_view below) {
  if (!folder.empty() && !below.empty() && IsPathSeparator(folder.back()) &&
      IsPathSeparator(below.front())) {
    below.remove_prefix(1);
  }
  return std::string(folder).append(below);
}

// The system's own words for an error, as UTF-8, e.g. "No such file or directory".
std::string DescribeSystemError(SystemError error);

// What a path names, symbolic links followed.
enum class FileType {
  kRegularFile,
  kDirectory,
  kNamedPipe,
  kCharacterDevice,
  kBlockDevice,
  kSocket,
  kOther,
};

// The value of an environment variable as UTF-8, or nullopt when it is unset. Where the
// process has more rights than the user who started it (a set-user-ID program, say), the
// environment is not trusted and every variable reads as unset.
std::optional<std::string> EnvironmentVariable(const char* name);

// An environment variable that may name the user's configuration folder; the folder is its
// value followed by subfolder.
struct ConfigFolderVariable {
  const char* name;
  std::string_view subfolder;
};

// How many there are: XDG_CONFIG_HOME and HOME on Linux, LOCALAPPDATA on Windows.
inline constexpr std::size_t kConfigFolderVariableCount = kWindows ? 1 : 2;

// Those variables, the first usable one winning.
std::span<const ConfigFolderVariable, kConfigFolderVariableCount> ConfigFolderVariables();

// Where the fallback's base comes from: the home folder in the password database (Linux), the
// shell's known folder for local application data (Windows).
enum class FallbackSource { kPasswordDatabase, kLocalApplicationData };

// Where the user's configuration folder is when no variable names a usable one: base followed
// by subfolder.
struct FallbackFolder {
  std::optional<std::string> base;
  std::string_view subfolder;
  FallbackSource source;
  SystemError error;  // why there is no base; code 0 when the system gave no reason
};
FallbackFolder FallbackConfigFolder();

// The user's home folder: on Linux HOME when it is absolute, else the password database's; on
// Windows the profile folder (USERPROFILE when it is absolute, else the known folder). nullopt
// when there is none.
std::optional<std::string> HomeFolder();

// A moment on the system's clock, which files' modification times are given in.
using WallClockTime = std::chrono::system_clock::time_point;

// What reading a whole regular file of bounded size found.
struct FileRead {
  enum class Result { kRead, kMissing, kNotRegular, kUnreadable, kTooLarge, kUntrusted };
  Result result = Result::kRead;
  std::string contents{};                   // kRead
  bool changed_while_read = false;          // kRead: its size or modification time moved meanwhile
  std::optional<WallClockTime> modified{};  // kRead: when it last changed, as the system says
  SystemError error{};                      // kMissing (also when a folder on the way is not one),
                                            // kUnreadable
  std::string failed_at{};     // kUnreadable: the folder or link on the way at which it failed; ""
                               // when the file itself could not be opened or read
  bool search_denied = false;  // kUnreadable: this user may not look names up in failed_at
  FileType type = FileType::kOther;  // kNotRegular: what is there instead; never read
  std::uint64_t size = 0;            // kTooLarge: its size, or as much as was read of it
  Judgement trust{};  // kUntrusted: its refusals; kRead: its warning, when it has one
};

// Whether a file that others may change is refused: the registry the answer comes from must be
// the user's own to change (file_trust_<platform>.cpp); one the trace only names need not be.
enum class Trust { kRequired, kNotNeeded };

// The contents of the regular file at path, unless it holds more than max_size bytes. Only a
// regular file is read: a named pipe or a device could block or never end. A privileged process
// opens it with the rights of the user who started it, and reads it only when that user owns it.
FileRead ReadRegularFile(const std::string& path, std::size_t max_size, Trust trust);

// What a failure to open or read a file may mean: that another program holds it (a sharing or
// lock violation, on Windows); that it may be being deleted, as Windows refuses such a file with
// "access denied", which a real refusal gives too; that the process has no free descriptor.
enum class ReadError { kFinal, kInUse, kMayBeDeleted, kNoDescriptor };
ReadError KindOfReadError(SystemError error);

// When what path names last changed (symbolic links followed), or nullopt when the system
// cannot tell. In a process with more rights than the user who started it, the path is looked
// up with that user's rights.
std::optional<WallClockTime> ModificationTime(const std::string& path);

// Waits for changes in a folder: a file in it created, removed, renamed, or written (on Linux,
// closed after writing). Where the system cannot watch the folder, each wait lasts its time.
class FolderWatch {
 public:
  explicit FolderWatch(const std::string& folder);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Returns once the folder changed since the watch began or since the last wait, or when
  // timeout has passed.
  void Wait(std::chrono::milliseconds timeout);
  // Stops watching, which frees what the system watches with; each wait then lasts its time.
  void Stop();

 private:
  struct System;                    // what the system watches with, one kind per platform
  std::unique_ptr<System> system_;  // null when the system does not watch the folder
};

// What a path names, or why the system could not tell (it does not exist, say). In a process
// with more rights than the user who started it, a path that user cannot reach reads as the
// error that user would get.
struct PathType {
  std::optional<FileType> type;
  SystemError error;
  bool missing = false;  // nothing is there: it, or a folder on the way, does not exist
};
PathType TypeOfPath(const std::string& path);

// Whether others than this user and the system's own accounts may change what is in the folder
// at path (symbolic links followed): on Linux any user, as write permission for others lets
// (but for a folder with the sticky bit); on Windows a group of many users (SidKind::kManyUsers),
// which may add, delete or re-permission entries, delete or re-permission the folder, or owns it.
// false when the system cannot tell.
bool OthersMayChange(const std::string& path);

inline bool IsDirectory(const std::string& path) {
  return TypeOfPath(path).type == FileType::kDirectory;
}

// Where a symbolic link at path points, or nullopt when path is none.
std::optional<std::string> LinkTarget(const std::string& path);

// When error, met on the way to path, is a refusal to search a folder: the first folder on the way
// that this user may not search (on Linux; a Windows user needs no right to pass through one).
std::optional<std::string> UnsearchableFolderOnTheWay(const std::string& path, SystemError error);

// Whether path names a place on a network (\\server\share\... on Windows), or error, met on
// the way to it, says that the network or the device did not answer: looking there again may
// wait for a timeout.
bool OnANetwork(std::string_view path, SystemError error);

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> FolderNames(const std::string& folder);

// Whether path is absolute, so that its meaning does not depend on the working directory.
bool IsAbsolutePath(std::string_view path);

// Whether the system drops characters from the end of path when it looks it up, so that what it
// finds is not what the paths below it name: on Windows, a last name (other than "." and "..")
// that ends in a space or a dot, unless the path is verbatim (\\?\...).
bool SystemTrimsPath(std::string_view path);

// Holds back the cancellation (pthread_cancel) of the calling thread until RestoreCancellation
// is given what it returned: on Linux its cancel state is PTHREAD_CANCEL_DISABLE meanwhile, so
// that a request acts at the caller's next cancellation point rather than unwind through the
// library, which would end the process. Windows has no such cancellation; there both do nothing.
int HoldBackCancellation() noexcept;
void RestoreCancellation(int previous) noexcept;

// The longest line of diagnostics, without its line end, that WriteDiagnosticLine writes.
inline constexpr std::size_t kMaxDiagnosticLineSize = 4000;

// Writes one line of diagnostics (without its line end, at most kMaxDiagnosticLineSize bytes)
// to the process's standard error, in a single write, one thread at a time. A line that cannot
// be written is dropped: this never ends the process by a signal and never fails. On Linux a
// line is written only when standard error is ready to take it, so that a pipe whose reader
// has stopped reading drops the line; on Windows such a pipe can hold it up, as any write would.
void WriteDiagnosticLine(std::string_view line) noexcept;

}  // namespace openvr_api::platform

#endif  // OPENVR_API_PLATFORM_H
