#include "answer/registry_read.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

namespace openvr_api {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
using Result = platform::FileRead::Result;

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

// When a read that a program at work could explain starts a wait: always; only when the file or
// its folder changed a moment ago; or never, though it does not end one.
enum class WaitStart { kAlways, kAfterRecentChange, kNever };

// A read that a program caught writing the file could leave, in words, and when it starts a wait.
struct Unsettled {
  std::string_view words;
  WaitStart start;
};

// How a read is unsettled, or nullopt for what a program leaves when it is done, or what no
// writing explains: such a read is final.
std::optional<Unsettled> UnsettledOf(const RegistryRead& read) {
  if (read.file.result == Result::kRead) {
    if (read.file.contents.empty()) {
      // A program that rewrites the file in place empties it first, and the file system may
      // show it empty before it shows the change in its time.
      return Unsettled{"is empty", WaitStart::kAlways};
    }
    if (read.file.changed_while_read) {
      return Unsettled{"changed while it was read", WaitStart::kAlways};
    }
    if (read.text.InvalidJson()) {
      return Unsettled{"is not valid JSON", WaitStart::kAfterRecentChange};
    }
  } else if (read.file.result == Result::kMissing) {
    return Unsettled{"does not exist", WaitStart::kAfterRecentChange};
  } else if (read.file.result == Result::kUnreadable) {
    switch (platform::KindOfReadError(read.file.error)) {
      case platform::ReadError::kInUse:
        return Unsettled{"is in use by another program", WaitStart::kAlways};
      case platform::ReadError::kMayBeDeleted:
        return Unsettled{"cannot be opened: access is denied", WaitStart::kAfterRecentChange};
      case platform::ReadError::kNoDescriptor:
        return Unsettled{"cannot be opened while no file descriptor is free", WaitStart::kNever};
      case platform::ReadError::kFinal:
        break;
    }
  }
  return std::nullopt;
}

// Whether two reads found the same: a program that made progress in between changed it.
bool SameOutcome(const RegistryRead& earlier, const RegistryRead& later) {
  return earlier.file.result == later.file.result && earlier.file.contents == later.file.contents &&
         earlier.file.modified == later.file.modified &&
         earlier.file.error.code == later.file.error.code;
}

std::uint64_t Milliseconds(Clock::duration duration) {
  return static_cast<std::uint64_t>(std::chrono::ceil<milliseconds>(duration).count());
}

// ", and <what> changed 40 ms ago", when what changed a moment ago by its modification time;
// "" otherwise.
std::string RecentChange(std::string_view what, std::optional<platform::WallClockTime> modified) {
  const auto age = modified ? std::chrono::system_clock::now() - *modified : kRecent * 2;
  if (age > kRecent || age < -kRecent) {
    return "";
  }
  if (age < age.zero()) {
    return Words(", and ", what, " has a modification time ", Milliseconds(-age),
                 " ms ahead of the clock");
  }
  return Words(", and ", what, " changed ",
               static_cast<std::uint64_t>(std::chrono::floor<milliseconds>(age).count()),
               " ms ago");
}

// What shows that the file or its folder changed a moment ago, in words; "" when nothing does.
std::string RecentChangeOf(const RegistryRead& read, const std::string& path,
                           const std::string& folder) {
  std::string words =
      RecentChange("it", read.file.result == Result::kRead ? read.file.modified
                                                           : platform::ModificationTime(path));
  return words.empty() ? RecentChange("its folder", platform::ModificationTime(folder)) : words;
}

}  // namespace

RegistryRead ReadRegistryOnce(const std::string& path, platform::Trust trust) {
  platform::FileRead file = platform::ReadRegularFile(path, kMaxRegistrySize, trust);
  RegistryText text = file.result == Result::kRead ? ParseRegistry(file.contents) : RegistryText{};
  return {std::move(file), std::move(text)};
}

RegistryRead ReadRegistry(const std::string& path, const Trace& trace) {
  RegistryRead read = ReadRegistryOnce(path, platform::Trust::kRequired);
  std::optional<Unsettled> unsettled = UnsettledOf(read);
  if (!unsettled || unsettled->start == WaitStart::kNever) {
    return read;
  }
  // A program at work creates, writes and renames the file in its folder, which is watched.
  const std::string folder = RegistryFolder(path);
  const std::string change = RecentChangeOf(read, path, folder);
  if (change.empty() && unsettled->start == WaitStart::kAfterRecentChange) {
    return read;
  }

  platform::FolderWatch changes(folder);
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
    trace.Line("the registry file ", unsettled->words, first ? change : "",
               ", so it is read again within ", Milliseconds(wait), " ms",
               first ? ": a program may be writing it" : "");
    changes.Wait(wait);
    pause = std::min(pause * 2, kLongestPause);

    RegistryRead again = ReadRegistryOnce(path, platform::Trust::kRequired);
    if (!SameOutcome(read, again)) {
      last_change = Clock::now();
    }
    read = std::move(again);
    unsettled = UnsettledOf(read);
    if (!unsettled) {
      trace.Line(read.file.result == Result::kRead ? "the registry file settled after "
                                                   : "the wait for the registry file ends after ",
                 Milliseconds(Clock::now() - start),
                 read.file.result == Result::kRead ? " ms of waiting" : " ms in all");
      return read;
    }
    // Without a free descriptor, the watch's own is the one a read needs.
    if (unsettled->start == WaitStart::kNever) {
      changes.Stop();
    }
  }
}

}  // namespace openvr_api
