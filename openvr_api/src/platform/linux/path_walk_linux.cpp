#include "platform/linux/path_walk_linux.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <set>
#include <utility>

#include "platform/linux/file_trust_linux.h"

namespace openvr_api::platform {
namespace {

// The most symbolic links that Linux follows in one path, beyond which it fails with ELOOP.
constexpr int kMostLinksFollowed = 40;
// How often the file's name may be replaced between its two opens before the walk gives up:
// a program that rewrites the registry replaces it once per write.
constexpr int kMostReplacements = 8;
// The registry, its folder and the configuration folder may not be owned by user 65534
// (WalkedObject::overflow_owner_refused).
constexpr int kNamesRefusingOverflowOwner = 3;
// The objects of a usual walk: a registry in ~/.config/openvr, a link or two on the way.
constexpr std::size_t kUsualObjects = 12;

// A name still to be walked.
struct Name {
  std::string text;
  // Above 0, what it names may not be owned by user 65534; a link passes what is left of it to
  // its target, at most that and the target's folder.
  int overflow_owner_refused_left;
  bool given;  // a name of the path as given, not of a link's target
};

// The walk holds one folder open at a time, and at most one object in it besides.
struct Walker {
  PathWalk walk{};
  std::vector<std::size_t> folders{};  // from the root to the folder the walk is in, in objects
  FileDescriptor current{};            // that folder, path-only
  std::deque<Name> names{};
  int links_left = kMostLinksFollowed;
  int replacements_left = kMostReplacements;
  bool facts = false;  // whether the rule's facts are read and its objects marked
  uid_t user = 0;      // this process's, when facts are read
  std::optional<struct stat> home{};
  std::set<std::pair<dev_t, ino_t>> judged{};  // the objects marked
};

// Puts the names of path before the names left, each with how many names, from it up, refuse user
// 65534 as owner: refusing for the last name, one fewer for each name before it.
void AddNames(std::deque<Name>& names, std::string_view path, int refusing, bool given) {
  for (std::size_t end = path.size(); end > 0;) {
    const std::size_t separator = path.rfind('/', end - 1);
    const std::size_t start = separator == std::string_view::npos ? 0 : separator + 1;
    if (const std::string_view name = path.substr(start, end - start);
        !name.empty() && name != ".") {
      names.push_front({std::string(name), refusing--, given});
    }
    end = separator == std::string_view::npos ? 0 : separator;
  }
}

// The folder the walk is in.
const WalkedObject& Folder(const Walker& walker) {
  return walker.walk.objects[walker.folders.back()];
}

// The path of name in the walk's folder.
std::string PathInFolder(const Walker& walker, std::string_view name) {
  return PathBelow(Folder(walker).path, "/" + std::string(name));
}

// Records an object that the walk opened, with the facts that the rule reads through its
// descriptor when trust is required; its index in the walk's objects.
std::size_t Record(Walker& walker, int descriptor, WalkedObject object) {
  if (walker.facts) {
    ReadFacts(descriptor, object, walker.user);
  }
  walker.walk.objects.push_back(std::move(object));
  return walker.walk.objects.size() - 1;
}

bool SameObject(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Marks an object for the rule to judge, unless the object is marked already, as reached another
// way.
void MarkOnce(Walker& walker, std::size_t index) {
  WalkedObject& object = walker.walk.objects[index];
  if (walker.facts && walker.judged.emplace(object.status.st_dev, object.status.st_ino).second) {
    object.judged = true;
  }
}

// Marks the folder the walk is in and each folder above it, up to the home folder or the root.
void MarkFoldersUp(Walker& walker) {
  if (!walker.facts) {
    return;
  }
  for (std::size_t i = walker.folders.size(); i-- > 0;) {
    MarkOnce(walker, walker.folders[i]);
    if (walker.home && SameObject(walker.walk.objects[walker.folders[i]].status, *walker.home)) {
      return;
    }
  }
}

// A step failed: at is its object, "" for the file; looking_up, when it looked a name up there.
bool Failed(Walker& walker, int error, std::string at, bool looking_up) {
  walker.walk.end = {.error = SystemError{static_cast<unsigned long>(error)},
                     .failed_at = std::move(at),
                     .search_denied = looking_up && error == EACCES};
  return false;
}

// Nothing is at a name in the folder the walk is in: what it passed through is marked still.
bool Missing(Walker& walker, int error) {
  MarkFoldersUp(walker);
  walker.walk.end = {.error = SystemError{static_cast<unsigned long>(error)}, .missing = true};
  return false;
}

// Goes to the root: the walk's start, and where a link to an absolute path starts again.
bool EnterRoot(Walker& walker) {
  walker.current = FileDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat status {};
  if (!walker.current || ::fstat(walker.current.get(), &status) != 0) {
    return Failed(walker, errno, "/", false);
  }
  walker.folders.assign(1, Record(walker, walker.current.get(),
                                  {.place = WalkedObject::Place::kFolder,
                                   .path = "/",
                                   .status = status,
                                   .overflow_owner_refused = false}));
  return true;
}

// The kernel's "..": the folder that holds the one the walk is in, the root's own at the root.
// What the walk leaves is marked first.
bool LeaveFolder(Walker& walker) {
  if (walker.folders.size() == 1) {
    return true;
  }
  MarkFoldersUp(walker);
  FileDescriptor above(::openat(walker.current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat status {};
  if (!above || ::fstat(above.get(), &status) != 0) {
    return Failed(walker, errno, Folder(walker).path, false);
  }
  walker.folders.pop_back();
  walker.current = std::move(above);
  // A folder moved meanwhile has another above it: that one is what the walk goes on from.
  if (const WalkedObject& folder = Folder(walker); !SameObject(folder.status, status)) {
    WalkedObject moved{.place = WalkedObject::Place::kFolder,
                       .path = folder.path,
                       .status = status,
                       .overflow_owner_refused = folder.overflow_owner_refused};
    walker.folders.back() = Record(walker, walker.current.get(), std::move(moved));
  }
  return true;
}

// Follows the link that name is in the folder the walk is in: its target's names take its place,
// once the link and the folders up to the home folder are marked.
bool FollowLink(Walker& walker, const Name& name, FileDescriptor link, const struct stat& status) {
  std::string path = PathInFolder(walker, name.text);
  if (walker.links_left-- == 0) {
    return Failed(walker, ELOOP, std::move(path), false);
  }
  const std::optional<std::string> target = ReadLink(link.get(), "");
  if (!target) {
    return Failed(walker, errno, std::move(path), false);
  }
  MarkOnce(walker, Record(walker, link.get(),
                          {.place = WalkedObject::Place::kLink,
                           .path = std::move(path),
                           .status = status,
                           .overflow_owner_refused = name.overflow_owner_refused_left > 0,
                           .in_sticky_folder = IsStickyFolder(Folder(walker).status)}));
  MarkFoldersUp(walker);
  // Closed before the root is opened, when the target is absolute: the walk holds two at most.
  link = FileDescriptor();
  AddNames(walker.names, *target, std::clamp(name.overflow_owner_refused_left, 0, 2), false);
  return target->starts_with('/') ? EnterRoot(walker) : true;
}

// The walk's last name, path-only at first: a regular file is opened for reading then, anything
// else is not opened at all (a device, or a FIFO that would wait for a writer). Its facts are read
// through the descriptor it is read from. Goes on when the name was replaced meanwhile and is
// walked again.
bool OpenFile(Walker& walker, const Name& name, FileDescriptor found, struct stat status,
              const std::string& given) {
  if (S_ISREG(status.st_mode)) {
    found = FileDescriptor();
    FileDescriptor file(::openat(walker.current.get(), name.text.c_str(),
                                 O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!file) {
      const int error = errno;
      if ((error == ELOOP || IsMissing(error)) && walker.replacements_left-- > 0) {
        walker.names.push_front(name);
        return true;
      }
      return Failed(walker, error, "", false);
    }
    if (::fstat(file.get(), &status) != 0) {
      return Failed(walker, errno, "", false);
    }
    found = std::move(file);
  }
  std::string path = name.given ? given : PathInFolder(walker, name.text);
  // The folder is closed first: a folder's facts are read through one descriptor more.
  walker.current = FileDescriptor();
  MarkOnce(walker, Record(walker, found.get(),
                          {.place = name.given ? WalkedObject::Place::kRegistry
                                               : WalkedObject::Place::kLinkTarget,
                           .path = std::move(path),
                           .status = status,
                           .overflow_owner_refused = name.overflow_owner_refused_left > 0}));
  MarkFoldersUp(walker);
  walker.walk.end.reached = true;
  walker.walk.file = std::move(found);
  walker.walk.status = status;
  return false;
}

// Takes the next name: a folder the walk goes into, a link it follows, or the file. false when
// the walk ends there.
bool Step(Walker& walker, const std::string& given) {
  const Name name = std::move(walker.names.front());
  walker.names.pop_front();
  if (name.text == "..") {
    return LeaveFolder(walker);
  }
  FileDescriptor found(
      ::openat(walker.current.get(), name.text.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!found) {
    const int error = errno;
    return IsMissing(error) ? Missing(walker, error)
                            : Failed(walker, error, Folder(walker).path, true);
  }
  struct stat status {};
  if (::fstat(found.get(), &status) != 0) {
    return Failed(walker, errno, PathInFolder(walker, name.text), false);
  }
  if (S_ISLNK(status.st_mode)) {
    return FollowLink(walker, name, std::move(found), status);
  }
  if (walker.names.empty()) {
    return OpenFile(walker, name, std::move(found), status, given);
  }
  if (!S_ISDIR(status.st_mode)) {
    return Missing(walker, ENOTDIR);
  }
  std::string path = PathInFolder(walker, name.text);
  // The folder above is closed before the new one's facts are read: its own are kept.
  walker.current = std::move(found);
  walker.folders.push_back(
      Record(walker, walker.current.get(),
             {.place = WalkedObject::Place::kFolder,
              .path = std::move(path),
              .status = status,
              .overflow_owner_refused = name.overflow_owner_refused_left > 0}));
  return true;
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

PathWalk WalkPath(const std::string& path, Trust trust, const std::optional<struct stat>& home) {
  Walker walker{.facts = trust == Trust::kRequired, .user = ::getuid(), .home = home};
  // Enough for most paths, which are walked without growing the lists then.
  walker.walk.objects.reserve(kUsualObjects);
  walker.folders.reserve(kUsualObjects);
  if (!EnterRoot(walker)) {
    return std::move(walker.walk);
  }
  AddNames(walker.names, path, kNamesRefusingOverflowOwner, true);
  bool going = true;
  while (going && !walker.names.empty()) {
    going = Step(walker, path);
  }
  if (going) {
    // The path ends in a folder ("/", or ".." at its end): that folder is what it names.
    MarkFoldersUp(walker);
    walker.walk.end.reached = true;
    walker.walk.file = std::move(walker.current);
    walker.walk.status = Folder(walker).status;
  }
  return std::move(walker.walk);
}

}  // namespace openvr_api::platform
