#include "registry_read.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>
#include <variant>

namespace openvr_api {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A change this recent, or a modification time at most this far ahead of the clock, may be a
// program at work: a few seconds, for file systems that keep coarse times and for clocks that
// drift apart. A time further ahead is a wrong clock, which must not make every read wait.
constexpr std::chrono::seconds kRecent(3);
// How long a program may pause between two steps of its writing before the wait gives up.
constexpr milliseconds kLongestStall(500);
// The longest wait in all.
constexpr milliseconds kLongestWait(1000);
// The pauses between reads start short, for a program that is nearly done, and grow.
constexpr milliseconds kFirstPause(1);
constexpr milliseconds kLongestPause(100);

// What a read found, as a program caught writing the file could leave it.
enum class Shape {
  kFinal,  // what a program leaves when it is done, or that no writing explains
  kEmpty,
  kInvalidJson,
  kChangedWhileRead,
  kMissing,
  kInUse,    // another program holds the file
  kRefused,  // refused as a file being deleted is refused, and as other files are too
};

Shape ShapeOf(const RegistryRead& read) {
  if (const auto* file = std::get_if<platform::FileRead>(&read.file)) {
    if (file->contents.empty()) {
      return Shape::kEmpty;
    }
    if (file->changed_while_read) {
      return Shape::kChangedWhileRead;
    }
    if (std::holds_alternative<registry::InvalidJson>(*read.registered)) {
      return Shape::kInvalidJson;
    }
    return Shape::kFinal;
  }
  if (std::holds_alternative<platform::FileMissing>(read.file)) {
    return Shape::kMissing;
  }
  if (const auto* unreadable = std::get_if<platform::FileUnreadable>(&read.file)) {
    if (platform::MeansInUse(unreadable->error)) {
      return Shape::kInUse;
    }
    if (platform::MayMeanPendingDeletion(unreadable->error)) {
      return Shape::kRefused;
    }
  }
  return Shape::kFinal;
}

std::string_view Describe(Shape shape) {
  switch (shape) {
    case Shape::kEmpty:
      return "is empty";
    case Shape::kInvalidJson:
      return "is not valid JSON";
    case Shape::kChangedWhileRead:
      return "changed while it was read";
    case Shape::kMissing:
      return "does not exist";
    case Shape::kInUse:
      return "is in use by another program";
    case Shape::kRefused:
      return "cannot be opened: access is denied";
    case Shape::kFinal:
      break;
  }
  return "is read";
}

RegistryRead ReadOnce(const std::string& path) {
  RegistryRead read{platform::ReadRegularFile(path, kMaxRegistrySize), std::nullopt};
  if (const auto* file = std::get_if<platform::FileRead>(&read.file)) {
    read.registered = FirstRegisteredRuntime(file->contents);
  }
  return read;
}

// Whether two reads found the same: a program that made progress in between changed it.
bool SameOutcome(const RegistryRead& earlier, const RegistryRead& later) {
  if (earlier.file.index() != later.file.index()) {
    return false;
  }
  if (const auto* before = std::get_if<platform::FileRead>(&earlier.file)) {
    const auto& after = std::get<platform::FileRead>(later.file);
    return before->contents == after.contents && before->modified == after.modified;
  }
  if (const auto* before = std::get_if<platform::FileUnreadable>(&earlier.file)) {
    return before->error.code == std::get<platform::FileUnreadable>(later.file).error.code;
  }
  if (const auto* before = std::get_if<platform::FileMissing>(&earlier.file)) {
    return before->error.code == std::get<platform::FileMissing>(later.file).error.code;
  }
  return true;
}

std::uint64_t Milliseconds(Clock::duration duration) {
  return static_cast<std::uint64_t>(std::chrono::ceil<milliseconds>(duration).count());
}

// "<what> changed 40 ms ago", when what changed a moment ago by its modification time.
std::optional<std::string> RecentChange(std::string_view what,
                                        std::optional<platform::WallClockTime> modified) {
  if (!modified) {
    return std::nullopt;
  }
  const auto age = std::chrono::system_clock::now() - *modified;
  if (age > kRecent || age < -kRecent) {
    return std::nullopt;
  }
  std::string words(what);
  if (age >= age.zero()) {
    words += " changed ";
    Append(words, static_cast<std::uint64_t>(std::chrono::floor<milliseconds>(age).count()));
    words += " ms ago";
  } else {
    words += " has a modification time ";
    Append(words, static_cast<std::uint64_t>(std::chrono::ceil<milliseconds>(-age).count()));
    words += " ms ahead of the clock";
  }
  return words;
}

// The folder where a program at work creates, writes and renames the registry, and when it last
// changed: the registry's own folder, or the configuration folder while that one is missing.
struct WritersFolder {
  std::string path;
  std::optional<platform::WallClockTime> modified;
};

WritersFolder FindWritersFolder(const std::string& user_config_folder) {
  std::string folder = RegistryFolder(user_config_folder);
  if (std::optional<platform::WallClockTime> modified = platform::ModificationTime(folder)) {
    return {std::move(folder), modified};
  }
  return {user_config_folder, platform::ModificationTime(user_config_folder)};
}

// What shows that a program may be writing the registry, read in the given shape: a recent
// change of the file or of the writers' folder, or the shape itself (an empty text then). nullopt
// when nothing does, so that what was read is final.
std::optional<std::string> SignOfAWriter(Shape shape, const RegistryRead& read,
                                         const WritersFolder& folder, const std::string& path) {
  switch (shape) {
    case Shape::kFinal:
      return std::nullopt;
    case Shape::kChangedWhileRead:
    case Shape::kInUse:
      return std::string();
    case Shape::kEmpty:
    case Shape::kInvalidJson:
    case Shape::kMissing:
    case Shape::kRefused:
      break;
  }
  std::optional<platform::WallClockTime> file_modified;
  if (const auto* file = std::get_if<platform::FileRead>(&read.file)) {
    file_modified = file->modified;
  } else if (shape == Shape::kRefused) {
    file_modified = platform::ModificationTime(path);
  }
  if (std::optional<std::string> sign = RecentChange("it", file_modified)) {
    return sign;
  }
  if (std::optional<std::string> sign = RecentChange("its folder", folder.modified)) {
    return sign;
  }
  // A program that rewrites the file in place empties it first, and the file system may show it
  // empty before it shows the change in its time: an empty file is a sign in itself.
  if (shape == Shape::kEmpty) {
    return std::string();
  }
  return std::nullopt;
}

}  // namespace

RegistryRead ReadRegistry(const std::string& user_config_folder, const Trace& trace) {
  const std::string path = RegistryPath(user_config_folder);
  RegistryRead read = ReadOnce(path);
  Shape shape = ShapeOf(read);
  if (shape == Shape::kFinal) {
    return read;
  }
  const WritersFolder folder = FindWritersFolder(user_config_folder);
  const std::optional<std::string> sign = SignOfAWriter(shape, read, folder, path);
  if (!sign) {
    return read;
  }

  platform::FolderWatch changes(folder.path);
  const Clock::time_point start = Clock::now();
  Clock::time_point last_change = start;
  milliseconds pause = kFirstPause;
  for (bool first = true;; first = false) {
    const Clock::time_point now = Clock::now();
    if (now - last_change >= kLongestStall) {
      trace.Line("the registry file did not change for ", Milliseconds(kLongestStall),
                 " ms, so the wait ends after ", Milliseconds(now - start), " ms in all");
      return read;
    }
    if (now - start >= kLongestWait) {
      trace.Line("the wait for the registry file ends at its limit, after ",
                 Milliseconds(now - start), " ms in all");
      return read;
    }
    const milliseconds wait = std::max(
        kFirstPause,
        std::min({pause, std::chrono::ceil<milliseconds>(kLongestStall - (now - last_change)),
                  std::chrono::ceil<milliseconds>(kLongestWait - (now - start))}));
    if (!first) {
      trace.Line("the registry file ", Describe(shape), ", so it is read again within ",
                 Milliseconds(wait), " ms");
    } else if (sign->empty()) {
      trace.Line("the registry file ", Describe(shape), ", so it is read again within ",
                 Milliseconds(wait), " ms: a program may be writing it");
    } else {
      trace.Line("the registry file ", Describe(shape), ", and ", *sign,
                 ", so it is read again within ", Milliseconds(wait),
                 " ms: a program may be writing it");
    }
    changes.Wait(wait);
    pause = std::min(pause * 2, kLongestPause);

    RegistryRead again = ReadOnce(path);
    if (!SameOutcome(read, again)) {
      last_change = Clock::now();
    }
    read = std::move(again);
    shape = ShapeOf(read);
    if (shape == Shape::kFinal) {
      trace.Line("the registry file settled after ", Milliseconds(Clock::now() - start),
                 " ms of waiting");
      return read;
    }
  }
}

}  // namespace openvr_api
