#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/capability.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/fsuid.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/linux/file_descriptor_linux.h"
#include "platform/linux/file_trust_linux.h"
#include "platform/linux/path_walk_linux.h"
#include "platform/linux/user_database_linux.h"
#include "platform/platform.h"
#include "platform/read_to_end.h"

namespace openvr_api::platform {
namespace {

// A trace line and its line end go to a pipe in one write, which the pipe takes whole.
static_assert(kMaxDiagnosticLineSize + 1 <= PIPE_BUF);

FileType TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return FileType::kRegularFile;
  if (S_ISDIR(mode)) return FileType::kDirectory;
  if (S_ISFIFO(mode)) return FileType::kNamedPipe;
  if (S_ISCHR(mode)) return FileType::kCharacterDevice;
  if (S_ISBLK(mode)) return FileType::kBlockDevice;
  if (S_ISSOCK(mode)) return FileType::kSocket;
  return FileType::kOther;
}

SystemError LastError() { return SystemError{static_cast<unsigned long>(errno)}; }

// The text of either strerror_r: glibc's returns it, the POSIX one (musl's) fills the buffer.
[[maybe_unused]] const char* ErrorText(const char* returned_text, const char* /*buffer*/) {
  return returned_text;
}
[[maybe_unused]] const char* ErrorText(int result, const char* buffer) {
  return result == 0 ? buffer : nullptr;
}

// Set-user-ID, set-group-ID or with file capabilities: what glibc calls secure mode.
bool RunsWithMoreRightsThanItsUser() { return ::getauxval(AT_SECURE) != 0; }

// This thread's capabilities, as the raw system calls give them: the C library has no wrappers.
using Capabilities = std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3>;

// Reads (SYS_capget) or sets (SYS_capset) this thread's capabilities.
bool CallCapabilities(long call, Capabilities& capabilities) {
  __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3, .pid = 0};
  return ::syscall(call, &header, capabilities.data()) == 0;
}

// While it lives, the calling thread opens files with the rights of the user who started the
// process: its filesystem user and group IDs are the real ones, and no capability is in effect.
// Leaving root's filesystem ID drops root's rights to bypass file permissions, but a program with
// file capabilities has the user's IDs already and would keep its capabilities. Other threads
// keep their own. The capabilities are cleared before the IDs change and restored after the IDs
// are, as a return to root's filesystem ID puts the permitted ones in effect; when they cannot be
// cleared, nothing changes.
class RealUserFileAccess {
 public:
  RealUserFileAccess() {
    if (!CallCapabilities(SYS_capget, capabilities_)) {
      return;
    }
    Capabilities none = capabilities_;
    for (__user_cap_data_struct& half : none) {
      half.effective = 0;
    }
    if (!CallCapabilities(SYS_capset, none)) {
      return;
    }
    capabilities_cleared_ = true;
    previous_user_ = ::setfsuid(::getuid());
    previous_group_ = ::setfsgid(::getgid());
  }
  ~RealUserFileAccess() {
    if (!capabilities_cleared_) {
      return;
    }
    ::setfsgid(static_cast<gid_t>(previous_group_));
    ::setfsuid(static_cast<uid_t>(previous_user_));
    CallCapabilities(SYS_capset, capabilities_);
  }
  RealUserFileAccess(const RealUserFileAccess&) = delete;
  RealUserFileAccess& operator=(const RealUserFileAccess&) = delete;

  // Whether the IDs are the real ones and no capability is in effect: the calls report only the
  // previous ID, and an invalid one changes nothing.
  bool InEffect() const {
    return capabilities_cleared_ &&
           ::setfsuid(static_cast<uid_t>(-1)) == static_cast<int>(::getuid()) &&
           ::setfsgid(static_cast<gid_t>(-1)) == static_cast<int>(::getgid());
  }

 private:
  Capabilities capabilities_{};
  bool capabilities_cleared_ = false;
  int previous_user_ = -1;
  int previous_group_ = -1;
};

// Calls look_up(); in a process with more rights than the user who started it, with that user's
// file access, or returns refused when that access cannot be had.
template <typename LookUp, typename Result = std::invoke_result_t<LookUp>>
Result AsTheRealUser(const LookUp& look_up, Result refused) {
  if (!RunsWithMoreRightsThanItsUser()) {
    return look_up();
  }
  const RealUserFileAccess as_real_user;
  if (!as_real_user.InEffect()) {
    return refused;
  }
  return look_up();
}

// Calls call() again for as long as it fails with EINTR: a signal handler ran before it was done.
template <typename Call>
auto RetryWhenInterrupted(const Call& call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

WallClockTime ToWallClock(const timespec& time) {
  return WallClockTime(std::chrono::duration_cast<WallClockTime::duration>(
      std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

bool SameState(const struct stat& before, const struct stat& after) {
  return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
         before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

// The home folder's status, symbolic links followed: where the walk stops marking folders.
std::optional<struct stat> StatusOfHome() {
  const std::optional<std::string> home = HomeFolder();
  struct stat status {};
  if (!home || ::stat(home->c_str(), &status) != 0) {
    return std::nullopt;
  }
  return status;
}

// Opens the file at path by walking it; where trust is required, the rule judges what the walk
// passed through, and the file is read when nothing refuses it.
FileRead OpenAndRead(const std::string& path, std::size_t max_size, Trust trust) {
  const std::optional<struct stat> home = trust == Trust::kRequired ? StatusOfHome() : std::nullopt;
  PathWalk walked = WalkPath(path, trust, home);
  const WalkEnd& end = walked.end;
  if (!end.reached && !end.missing) {
    return {.result = FileRead::Result::kUnreadable,
            .error = end.error,
            .failed_at = end.failed_at,
            .search_denied = end.search_denied};
  }
  Judgement judgement =
      trust == Trust::kRequired ? JudgeWalk(walked, ::getuid(), home) : Judgement{};
  if (end.missing) {
    return judgement.refusals.empty()
               ? FileRead{.result = FileRead::Result::kMissing, .error = end.error}
               : FileRead{.result = FileRead::Result::kUntrusted, .trust = std::move(judgement)};
  }
  const struct stat& status = walked.status;
  if (!S_ISREG(status.st_mode)) {
    return {.result = FileRead::Result::kNotRegular, .type = TypeOf(status.st_mode)};
  }
  if (RunsWithMoreRightsThanItsUser() && status.st_uid != ::getuid()) {
    return {.result = FileRead::Result::kUnreadable, .error = SystemError{EPERM}};
  }
  if (!judgement.refusals.empty()) {
    return {.result = FileRead::Result::kUntrusted, .trust = std::move(judgement)};
  }
  // F_SETFL replaces the status flags, of which the open set only O_NONBLOCK: 0 clears it.
  const int fd = walked.file.get();
  if (::fcntl(fd, F_SETFL, 0) != 0) {
    return {.result = FileRead::Result::kUnreadable, .error = LastError()};
  }
  FileRead read = ReadToEnd(static_cast<std::uint64_t>(status.st_size), max_size,
                            [fd](char* destination, std::size_t capacity, SystemError& error) {
                              const ssize_t count = RetryWhenInterrupted(
                                  [&] { return ::read(fd, destination, capacity); });
                              if (count < 0) {
                                error = LastError();
                              }
                              return count;
                            });
  if (read.result == FileRead::Result::kRead) {
    struct stat after {};
    const bool known_after = ::fstat(fd, &after) == 0;
    read.changed_while_read = !known_after || !SameState(status, after);
    read.modified = ToWallClock((known_after ? after : status).st_mtim);
  }
  return read;
}

// With one writer at a time, a pipe that poll() finds writable has room for a whole line, which is
// at most PIPE_BUF bytes and so is written at once, unless another process fills the pipe first.
pthread_mutex_t standard_error_lock = PTHREAD_MUTEX_INITIALIZER;

// SIGPIPE is held back for this thread while it writes, and one that the write raises is taken
// back, so that a reader that has gone never ends a program that keeps the signal's default action.
void WriteToStandardError(std::string_view data) {
  if (::pthread_mutex_lock(&standard_error_lock) != 0) {
    return;
  }
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t previous_mask;
  if (::pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous_mask) == 0) {
    sigset_t pending;
    const bool pipe_signal_was_pending =
        ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    while (!data.empty()) {
      pollfd standard_error{.fd = STDERR_FILENO, .events = POLLOUT, .revents = 0};
      if (::poll(&standard_error, 1, 0) != 1 || (standard_error.revents & POLLOUT) == 0 ||
          (standard_error.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        break;
      }
      const ssize_t count =
          RetryWhenInterrupted([&] { return ::write(STDERR_FILENO, data.data(), data.size()); });
      if (count <= 0) {
        if (count < 0 && errno == EPIPE && !pipe_signal_was_pending) {
          const timespec no_wait{};
          RetryWhenInterrupted([&] { return ::sigtimedwait(&pipe_signal, nullptr, &no_wait); });
        }
        break;
      }
      // Only a terminal takes part of a line; the rest follows when it has room.
      data.remove_prefix(static_cast<std::size_t>(count));
    }
    ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
  }
  ::pthread_mutex_unlock(&standard_error_lock);
}

constexpr std::array<ConfigFolderVariable, kConfigFolderVariableCount> kConfigFolderVariables{{
    {"XDG_CONFIG_HOME", ""},
    {"HOME", "/.config"},
}};

}  // namespace

std::string DescribeSystemError(SystemError error) {
  char text[256] = "";
  const char* const description =
      ErrorText(::strerror_r(static_cast<int>(error.code), text, sizeof text), text);
  if (description == nullptr) {
    return "error " + std::to_string(error.code);
  }
  return description;
}

// secure_getenv: a privileged program must not load a runtime that whoever started it chose
// through the environment.
std::optional<std::string> EnvironmentVariable(const char* name) {
  const char* const value = ::secure_getenv(name);
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

std::span<const ConfigFolderVariable, kConfigFolderVariableCount> ConfigFolderVariables() {
  return kConfigFolderVariables;
}

// The real user's entry, not the effective one's: in a set-user-ID program this is the user who
// started it.
FallbackFolder FallbackConfigFolder() {
  FallbackFolder fallback{.base = std::nullopt,
                          .subfolder = "/.config",
                          .source = FallbackSource::kPasswordDatabase,
                          .error = {}};
  if (LookUp<UserAccount> user = FindUser(::getuid()); user.found) {
    fallback.base = std::move(user.found->home);
  } else if (user.failure) {
    fallback.error = user.failure->error;
  }
  return fallback;
}

std::optional<std::string> HomeFolder() {
  if (std::optional<std::string> home = EnvironmentVariable("HOME");
      home && IsAbsolutePath(*home)) {
    return home;
  }
  return FallbackConfigFolder().base;
}

FileRead ReadRegularFile(const std::string& path, std::size_t max_size, Trust trust) {
  return AsTheRealUser(
      [&] { return OpenAndRead(path, max_size, trust); },
      FileRead{.result = FileRead::Result::kUnreadable, .error = SystemError{EPERM}});
}

ReadError KindOfReadError(SystemError error) {
  return error.code == EMFILE || error.code == ENFILE ? ReadError::kNoDescriptor
                                                      : ReadError::kFinal;
}

struct FolderWatch::System {
  FileDescriptor changes;  // an inotify instance
};

// In a privileged process the folder is watched with the real user's rights: its events tell
// what that user could learn by looking.
FolderWatch::FolderWatch(const std::string& folder) {
  FileDescriptor changes(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  constexpr std::uint32_t kChanges =
      IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
  const bool watching =
      changes &&
      AsTheRealUser(
          [&] { return ::inotify_add_watch(changes.get(), folder.c_str(), kChanges) >= 0; }, false);
  if (watching) {
    system_.reset(new System{std::move(changes)});
  }
}

FolderWatch::~FolderWatch() = default;

void FolderWatch::Stop() { system_.reset(); }

// Without a watch, poll() of nothing only pauses.
void FolderWatch::Wait(std::chrono::milliseconds timeout) {
  pollfd changes{.fd = system_ ? system_->changes.get() : -1, .events = POLLIN, .revents = 0};
  if (::poll(&changes, system_ ? 1 : 0, static_cast<int>(timeout.count())) > 0) {
    // The events themselves do not matter, only that there were some.
    alignas(inotify_event) char events[4096];
    while (::read(changes.fd, events, sizeof events) > 0) {
    }
  }
}

std::optional<WallClockTime> ModificationTime(const std::string& path) {
  return AsTheRealUser(
      [&path]() -> std::optional<WallClockTime> {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) {
          return std::nullopt;
        }
        return ToWallClock(status.st_mtim);
      },
      std::optional<WallClockTime>());
}

// A privileged process looks for the path with the real user's rights only, in one look, so that
// its answer never tells that user what lies where they cannot look.
PathType TypeOfPath(const std::string& path) {
  return AsTheRealUser(
      [&path] {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) {
          const int error = errno;
          return PathType{.type = std::nullopt,
                          .error = SystemError{static_cast<unsigned long>(error)},
                          .missing = IsMissing(error)};
        }
        return PathType{.type = TypeOf(status.st_mode), .error = {}};
      },
      PathType{.type = std::nullopt, .error = SystemError{EPERM}});
}

bool OthersMayChange(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && MayBeWrittenByOthers(status);
}

std::optional<std::string> LinkTarget(const std::string& path) {
  return ReadLink(AT_FDCWD, path.c_str());
}

// The real user's search permission, which is what the process looks the path up with.
std::optional<std::string> UnsearchableFolderOnTheWay(const std::string& path, SystemError error) {
  if (error.code != EACCES) {
    return std::nullopt;
  }
  for (std::size_t end = path.find('/', 1); end != std::string::npos;
       end = path.find('/', end + 1)) {
    std::string folder = path.substr(0, end);
    if (::faccessat(AT_FDCWD, folder.c_str(), X_OK, 0) != 0 && errno == EACCES) {
      return folder;
    }
  }
  return std::nullopt;
}

// A Linux path does not say where a file system lies, and its errors do not tell a network apart.
bool OnANetwork(std::string_view /*path*/, SystemError /*error*/) { return false; }

std::vector<std::string> FolderNames(const std::string& folder) {
  dirent** entries = nullptr;
  const int count = ::scandir(folder.c_str(), &entries, nullptr, nullptr);
  // Frees scandir's entries and their list, also when keeping a name throws.
  const auto free_entries = [count](dirent** list) {
    for (int i = 0; i < count; ++i) {
      std::free(list[i]);
    }
    std::free(list);
  };
  const std::unique_ptr<dirent*, decltype(free_entries)> owned(count < 0 ? nullptr : entries,
                                                               free_entries);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    if (const std::string_view name = entries[i]->d_name; name != "." && name != "..") {
      names.emplace_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool IsAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

// Linux takes every name as it is written.
bool SystemTrimsPath(std::string_view /*path*/) { return false; }

int HoldBackCancellation() noexcept {
  int previous = PTHREAD_CANCEL_ENABLE;
  ::pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
  return previous;
}

// Setting the state is no cancellation point: a pending request waits for the caller's next one.
void RestoreCancellation(int previous) noexcept { ::pthread_setcancelstate(previous, nullptr); }

void WriteDiagnosticLine(std::string_view line) noexcept {
  std::array<char, kMaxDiagnosticLineSize + 1> buffer;
  if (line.size() >= buffer.size()) {
    return;
  }
  std::memcpy(buffer.data(), line.data(), line.size());
  buffer[line.size()] = '\n';
  WriteToStandardError(std::string_view(buffer.data(), line.size() + 1));
}

}  // namespace openvr_api::platform
