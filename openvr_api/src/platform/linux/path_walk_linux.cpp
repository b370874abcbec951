#include "platform/linux/path_walk_linux.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <set>
#include <utility>

namespace openvr_api::platform {
namespace {

// The most symbolic links that Linux follows in one path, beyond which it fails with ELOOP.
constexpr int kMostLinksFollowed = 40;
// How often the file's name may be replaced between its two opens before the walk gives up:
// a program that rewrites the registry replaces it once per write.
constexpr int kMostReplacements = 8;
// The registry, its folder and the configuration folder are strict (ObjectOnTheWay::strict).
constexpr int kStrictNames = 3;

// A name still to be walked.
struct Name {
  std::string text;
  // Above 0, what it names is strict; a link passes what is left of it to its target, at most
  // that and the target's folder.
  int strict_left;
  bool given;  // a name of the path as given, not of a link's target
};

// The walk holds one folder open at a time, and at most one object in it besides: a caller with
// two free descriptors can walk. The judging holds one at most, so that a look-up in the
// databases has the other.
struct Walk {
  std::vector<ObjectOnTheWay> folders;  // from the root to the folder the walk is in
  FileDescriptor current;               // that folder, path-only
  std::deque<Name> names;
  int links_left = kMostLinksFollowed;
  int replacements_left = kMostReplacements;
  std::optional<TrustContext> trust;  // only when judging
  std::set<std::pair<dev_t, ino_t>> judged;
  std::vector<Exposure> exposures;
};

// Puts the names of path before the names left, with what each may be owned by: the last name
// strict, each name before it one less.
void AddNames(std::deque<Name>& names, std::string_view path, int strict, bool given) {
  for (std::size_t end = path.size(); end > 0;) {
    const std::size_t separator = path.rfind('/', end - 1);
    const std::size_t start = separator == std::string_view::npos ? 0 : separator + 1;
    if (const std::string_view name = path.substr(start, end - start);
        !name.empty() && name != ".") {
      names.push_front({std::string(name), strict--, given});
    }
    end = separator == std::string_view::npos ? 0 : separator;
  }
}

// The path of name in the walk's folder.
std::string PathInFolder(const Walk& walk, std::string_view name) {
  return PathBelow(walk.folders.back().path, "/" + std::string(name));
}

// What the walk found, with what the judgement reads through its descriptor when judging.
ObjectOnTheWay Found(const Walk& walk, int descriptor, ObjectOnTheWay found) {
  return walk.trust ? Examine(descriptor, std::move(found), walk.trust->user) : std::move(found);
}

std::optional<struct stat> StatusOfHome() {
  const std::optional<std::string> home = HomeFolder();
  struct stat status {};
  if (!home || ::stat(home->c_str(), &status) != 0) {
    return std::nullopt;
  }
  return status;
}

bool SameObject(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

void JudgeOnce(Walk& walk, const ObjectOnTheWay& object) {
  if (walk.judged.emplace(object.status.st_dev, object.status.st_ino).second) {
    JudgeObject(object, *walk.trust, walk.exposures);
  }
}

// Judges the folder the walk is in and each folder above it, up to the home folder or the root.
void JudgeFoldersUp(Walk& walk) {
  if (!walk.trust) {
    return;
  }
  for (std::size_t i = walk.folders.size(); i-- > 0;) {
    JudgeOnce(walk, walk.folders[i]);
    if (walk.trust->home && SameObject(walk.folders[i].status, *walk.trust->home)) {
      return;
    }
  }
}

// A step failed: at is its object, "" for the file; looking_up, when it looked a name up there.
WalkedFile Failed(int error, std::string at, bool looking_up) {
  return {.ended = FileRead{.result = FileRead::Result::kUnreadable,
                            .error = SystemError{static_cast<unsigned long>(error)},
                            .failed_at = std::move(at),
                            .search_denied = looking_up && error == EACCES}};
}

// Nothing is at a name in the folder the walk is in: what it passed through is judged still.
WalkedFile Missing(Walk& walk, int error) {
  JudgeFoldersUp(walk);
  if (!walk.exposures.empty()) {
    return {.ended = FileRead{.result = FileRead::Result::kUntrusted,
                              .distrust = std::move(walk.exposures)}};
  }
  return {.ended = FileRead{.result = FileRead::Result::kMissing,
                            .error = SystemError{static_cast<unsigned long>(error)}}};
}

// Goes to the root: the walk's start, and where a link to an absolute path starts again.
std::optional<WalkedFile> EnterRoot(Walk& walk) {
  walk.current = FileDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat status {};
  if (!walk.current || ::fstat(walk.current.get(), &status) != 0) {
    return Failed(errno, "/", false);
  }
  walk.folders.clear();
  walk.folders.push_back(Found(
      walk, walk.current.get(),
      {.place = ObjectOnTheWay::Place::kFolder, .path = "/", .status = status, .strict = false}));
  return std::nullopt;
}

// The kernel's "..": the folder that holds the one the walk is in, the root's own at the root.
// What the walk leaves is judged first.
std::optional<WalkedFile> LeaveFolder(Walk& walk) {
  if (walk.folders.size() == 1) {
    return std::nullopt;
  }
  JudgeFoldersUp(walk);
  FileDescriptor above(::openat(walk.current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat status {};
  if (!above || ::fstat(above.get(), &status) != 0) {
    return Failed(errno, walk.folders.back().path, false);
  }
  walk.folders.pop_back();
  // A folder moved meanwhile has another above it: that one is what the walk goes on from.
  if (ObjectOnTheWay& folder = walk.folders.back(); !SameObject(folder.status, status)) {
    folder = Found(walk, above.get(),
                   {.place = ObjectOnTheWay::Place::kFolder,
                    .path = folder.path,
                    .status = status,
                    .strict = folder.strict});
  }
  walk.current = std::move(above);
  return std::nullopt;
}

// Follows the link that name is in the folder the walk is in: its target's names take its place,
// after the link and the folders up to the home folder are judged.
std::optional<WalkedFile> FollowLink(Walk& walk, const Name& name, FileDescriptor link,
                                     const struct stat& status) {
  std::string path = PathInFolder(walk, name.text);
  if (walk.links_left-- == 0) {
    return Failed(ELOOP, std::move(path), false);
  }
  const std::optional<std::string> target = ReadLink(link.get(), "");
  if (!target) {
    return Failed(errno, std::move(path), false);
  }
  if (walk.trust) {
    const ObjectOnTheWay examined =
        Found(walk, link.get(),
              {.place = ObjectOnTheWay::Place::kLink,
               .path = std::move(path),
               .status = status,
               .strict = name.strict_left > 0,
               .in_sticky_folder = IsStickyFolder(walk.folders.back().status)});
    // Closed before the judging, which may open the databases with the walk's second descriptor.
    link = FileDescriptor();
    JudgeOnce(walk, examined);
    JudgeFoldersUp(walk);
  }
  AddNames(walk.names, *target, std::clamp(name.strict_left, 0, 2), false);
  if (target->starts_with('/')) {
    link = FileDescriptor();
    return EnterRoot(walk);
  }
  return std::nullopt;
}

// The walk's last name, path-only at first: a regular file is opened for reading then, anything
// else is not opened at all (a device, or a FIFO that would wait for a writer). Judged by the
// descriptor it is read from. nullopt when the name was replaced meanwhile and is walked again.
std::optional<WalkedFile> OpenFile(Walk& walk, const Name& name, FileDescriptor found,
                                   struct stat status, const std::string& given) {
  if (S_ISREG(status.st_mode)) {
    found = FileDescriptor();
    FileDescriptor file(::openat(walk.current.get(), name.text.c_str(),
                                 O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!file) {
      const int error = errno;
      if ((error == ELOOP || IsMissing(error)) && walk.replacements_left-- > 0) {
        walk.names.push_front(name);
        return std::nullopt;
      }
      return Failed(error, "", false);
    }
    if (::fstat(file.get(), &status) != 0) {
      return Failed(errno, "", false);
    }
    found = std::move(file);
  }
  walk.current = FileDescriptor();
  if (walk.trust) {
    JudgeOnce(walk, Found(walk, found.get(),
                          {.place = name.given ? ObjectOnTheWay::Place::kRegistry
                                               : ObjectOnTheWay::Place::kLinkTarget,
                           .path = name.given ? given : PathInFolder(walk, name.text),
                           .status = status,
                           .strict = name.strict_left > 0}));
    JudgeFoldersUp(walk);
  }
  return WalkedFile{
      .file = std::move(found), .status = status, .exposures = std::move(walk.exposures)};
}

// Takes the next name: a folder the walk goes into, a link it follows, or the file. A result
// when the walk ends there.
std::optional<WalkedFile> Step(Walk& walk, const std::string& given) {
  const Name name = std::move(walk.names.front());
  walk.names.pop_front();
  if (name.text == "..") {
    return LeaveFolder(walk);
  }
  FileDescriptor found(
      ::openat(walk.current.get(), name.text.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!found) {
    const int error = errno;
    return IsMissing(error) ? Missing(walk, error) : Failed(error, walk.folders.back().path, true);
  }
  struct stat status {};
  if (::fstat(found.get(), &status) != 0) {
    return Failed(errno, PathInFolder(walk, name.text), false);
  }
  if (S_ISLNK(status.st_mode)) {
    return FollowLink(walk, name, std::move(found), status);
  }
  if (walk.names.empty()) {
    return OpenFile(walk, name, std::move(found), status, given);
  }
  if (!S_ISDIR(status.st_mode)) {
    return Missing(walk, ENOTDIR);
  }
  std::string path = PathInFolder(walk, name.text);
  // The folder above is closed before the new one is examined: its facts are kept.
  walk.current = std::move(found);
  walk.folders.push_back(Found(walk, walk.current.get(),
                               {.place = ObjectOnTheWay::Place::kFolder,
                                .path = std::move(path),
                                .status = status,
                                .strict = name.strict_left > 0}));
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadLink(int folder, const char* name) {
  char target[PATH_MAX];
  const ssize_t size = ::readlinkat(folder, name, target, sizeof target);
  if (size <= 0 || static_cast<std::size_t>(size) >= sizeof target) {
    if (size >= 0) {
      errno = size == 0 ? ENOENT : ENAMETOOLONG;
    }
    return std::nullopt;
  }
  return std::string(target, static_cast<std::size_t>(size));
}

WalkedFile OpenByWalking(const std::string& path, bool judge) {
  Walk walk;
  if (judge) {
    walk.trust = TrustContext{.user = ::getuid(), .home = StatusOfHome()};
  }
  if (std::optional<WalkedFile> failed = EnterRoot(walk)) {
    return std::move(*failed);
  }
  AddNames(walk.names, path, kStrictNames, true);
  while (!walk.names.empty()) {
    if (std::optional<WalkedFile> ended = Step(walk, path)) {
      return std::move(*ended);
    }
  }
  // The path ends in a folder ("/", or ".." at its end): that folder is what it names.
  JudgeFoldersUp(walk);
  return {.file = std::move(walk.current),
          .status = walk.folders.back().status,
          .exposures = std::move(walk.exposures)};
}

}  // namespace openvr_api::platform
