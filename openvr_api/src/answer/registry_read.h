// Reading the registry file while other programs may be rewriting it.
#ifndef OPENVR_API_REGISTRY_READ_H
#define OPENVR_API_REGISTRY_READ_H

#include <chrono>
#include <optional>
#include <string>

#include "answer/registry.h"
#include "platform/platform.h"

namespace openvr_api {

// How long a program may pause between two steps of its writing before the wait gives up.
inline constexpr std::chrono::milliseconds kLongestStall(500);

// What a read left that a program caught writing the file could explain.
enum class Unsettled {
  kEmpty,
  kChangedWhileRead,
  kNotJson,
  kMissing,
  kInUse,         // another program holds the file (Windows)
  kMayBeDeleted,  // access denied, as Windows says of a file being deleted
  kNoDescriptor,  // no file descriptor was free to open it
};

// A change a moment ago, by a modification time, which shows that a program may be at work.
struct RecentChange {
  enum class Of { kFile, kFolder };
  Of of;
  // How long ago; negative when the time is ahead of the clock.
  std::chrono::system_clock::duration age;
};

// A pass of the wait, before its pause: what the read left, what showed that a program may be
// at work (on the first pass), and how long the pause lasts at most.
struct WaitPass {
  Unsettled unsettled;
  bool first;
  std::optional<RecentChange> change;
  std::chrono::milliseconds pause;
};

// How the wait ended, and after how long in all (rounded up).
struct WaitEnd {
  enum class How {
    kSettled,  // the file was read, and holds what a program leaves when it is done
    kFinal,    // the file could not be read, for a reason that no writing explains
    kStalled,  // the file did not change for kLongestStall
    kLimit,    // the longest wait in all passed
  };
  How how;
  std::chrono::milliseconds elapsed;
};

// The registry file as last read, what its text says when it could be read, and how the wait
// for a program writing it ended, when there was one.
struct RegistryRead {
  platform::FileRead file;
  RegistryText text{};  // when file.result is kRead
  std::optional<WaitEnd> wait{};
};

// Reads the registry file at path once, and parses it when it could be read.
RegistryRead ReadRegistryOnce(const std::string& path, platform::Trust trust);

// Reads the registry file at path, and reads it again while a program may be writing it:
// programs that register or switch runtimes rewrite it, maybe just when a launcher asks. Each
// pass of a wait is handed to on_pass as it begins, before its pause: on_pass(pass).
template <typename OnPass>
RegistryRead ReadRegistry(const std::string& path, const OnPass& on_pass);

// The same, calling on_pass(pass, context): the one above passes its callable so. A std::function
// would cost each start about a hundred instructions, most of them the loader's, for its type's
// information.
using OnWaitPass = void (*)(const WaitPass& pass, const void* context);
RegistryRead ReadRegistry(const std::string& path, OnWaitPass on_pass, const void* context);

template <typename OnPass>
RegistryRead ReadRegistry(const std::string& path, const OnPass& on_pass) {
  return ReadRegistry(
      path,
      [](const WaitPass& pass, const void* context) {
        (*static_cast<const OnPass*>(context))(pass);
      },
      &on_pass);
}

}  // namespace openvr_api

#endif  // OPENVR_API_REGISTRY_READ_H
