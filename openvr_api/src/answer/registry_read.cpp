#include "answer/registry_read.h"

#include <algorithm>
#include <chrono>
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
// The longest wait in all.
constexpr milliseconds kLongestWait(1000);
// The pauses between reads start short, for a program that is nearly done, and grow.
constexpr milliseconds kFirstPause(1);
constexpr milliseconds kLongestPause(100);

// When a read that a program at work could explain starts a wait: always; only when the file or
// its folder changed a moment ago; or never, though it does not end one.
enum class WaitStart { kAlways, kAfterRecentChange, kNever };

// How a read is unsettled, and when that starts a wait.
struct UnsettledRead {
  Unsettled unsettled;
  WaitStart start;
};

// How a read is unsettled, or nullopt for what a program leaves when it is done, or what no
// writing explains: such a read is final.
std::optional<UnsettledRead> UnsettledOf(const RegistryRead& read) {
  if (read.file.result == Result::kRead) {
    if (read.file.contents.empty()) {
      // A program that rewrites the file in place empties it first, and the file system may
      // show it empty before it shows the change in its time.
      return UnsettledRead{Unsettled::kEmpty, WaitStart::kAlways};
    }
    if (read.file.changed_while_read) {
      return UnsettledRead{Unsettled::kChangedWhileRead, WaitStart::kAlways};
    }
    if (read.text.InvalidJson()) {
      return UnsettledRead{Unsettled::kNotJson, WaitStart::kAfterRecentChange};
    }
  } else if (read.file.result == Result::kMissing) {
    return UnsettledRead{Unsettled::kMissing, WaitStart::kAfterRecentChange};
  } else if (read.file.result == Result::kUnreadable) {
    switch (platform::KindOfReadError(read.file.error)) {
      case platform::ReadError::kInUse:
        return UnsettledRead{Unsettled::kInUse, WaitStart::kAlways};
      case platform::ReadError::kMayBeDeleted:
        return UnsettledRead{Unsettled::kMayBeDeleted, WaitStart::kAfterRecentChange};
      case platform::ReadError::kNoDescriptor:
        return UnsettledRead{Unsettled::kNoDescriptor, WaitStart::kNever};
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

// A duration in milliseconds, rounded up.
milliseconds Milliseconds(Clock::duration duration) {
  return std::chrono::ceil<milliseconds>(duration);
}

// The change of what by its modification time, when that was a moment ago.
std::optional<RecentChange> RecentChangeOf(RecentChange::Of what,
                                           std::optional<platform::WallClockTime> modified) {
  if (!modified) {
    return std::nullopt;
  }
  const auto age = std::chrono::system_clock::now() - *modified;
  if (age > kRecent || age < -kRecent) {
    return std::nullopt;
  }
  return RecentChange{what, age};
}

// What shows that the file or its folder changed a moment ago, if anything does.
std::optional<RecentChange> RecentChangeOf(const RegistryRead& read, const std::string& path,
                                           const std::string& folder) {
  if (std::optional<RecentChange> change =
          RecentChangeOf(RecentChange::Of::kFile, read.file.result == Result::kRead
                                                      ? read.file.modified
                                                      : platform::ModificationTime(path))) {
    return change;
  }
  return RecentChangeOf(RecentChange::Of::kFolder, platform::ModificationTime(folder));
}

}  // namespace

RegistryRead ReadRegistryOnce(const std::string& path, platform::Trust trust) {
  platform::FileRead file = platform::ReadRegularFile(path, kMaxRegistrySize, trust);
  RegistryText text = file.result == Result::kRead ? ParseRegistry(file.contents) : RegistryText{};
  return {std::move(file), std::move(text)};
}

RegistryRead ReadRegistry(const std::string& path, OnWaitPass on_pass, const void* context) {
  RegistryRead read = ReadRegistryOnce(path, platform::Trust::kRequired);
  std::optional<UnsettledRead> unsettled = UnsettledOf(read);
  if (!unsettled || unsettled->start == WaitStart::kNever) {
    return read;
  }
  // A program at work creates, writes and renames the file in its folder, which is watched.
  const std::string folder = RegistryFolder(path);
  const std::optional<RecentChange> change = RecentChangeOf(read, path, folder);
  if (!change && unsettled->start == WaitStart::kAfterRecentChange) {
    return read;
  }

  platform::FolderWatch changes(folder);
  const Clock::time_point start = Clock::now();
  Clock::time_point last_change = start;
  milliseconds pause = kFirstPause;
  for (bool first = true;; first = false) {
    const Clock::time_point now = Clock::now();
    if (now - last_change >= kLongestStall) {
      read.wait = WaitEnd{WaitEnd::How::kStalled, Milliseconds(now - start)};
      return read;
    }
    if (now - start >= kLongestWait) {
      read.wait = WaitEnd{WaitEnd::How::kLimit, Milliseconds(now - start)};
      return read;
    }
    const milliseconds wait = std::max(
        kFirstPause,
        std::min({pause, std::chrono::ceil<milliseconds>(kLongestStall - (now - last_change)),
                  std::chrono::ceil<milliseconds>(kLongestWait - (now - start))}));
    on_pass(WaitPass{.unsettled = unsettled->unsettled,
                     .first = first,
                     .change = first ? change : std::nullopt,
                     .pause = wait},
            context);
    changes.Wait(wait);
    pause = std::min(pause * 2, kLongestPause);

    RegistryRead again = ReadRegistryOnce(path, platform::Trust::kRequired);
    if (!SameOutcome(read, again)) {
      last_change = Clock::now();
    }
    read = std::move(again);
    unsettled = UnsettledOf(read);
    if (!unsettled) {
      read.wait =
          WaitEnd{read.file.result == Result::kRead ? WaitEnd::How::kSettled : WaitEnd::How::kFinal,
                  Milliseconds(Clock::now() - start)};
      return read;
    }
    // Without a free descriptor, the watch's own is the one a read needs.
    if (unsettled->start == WaitStart::kNever) {
      changes.Stop();
    }
  }
}

}  // namespace openvr_api
