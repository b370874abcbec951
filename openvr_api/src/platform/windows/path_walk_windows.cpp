#include "platform/windows/path_walk_windows.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string_view>
#include <utility>

#include "platform/windows/file_trust_windows.h"
#include "platform/windows/reparse_point_windows.h"
#include "platform/windows/utf16_windows.h"

namespace openvr_api::platform {
namespace {

constexpr std::wstring_view kVerbatim = LR"(\\?\)";
constexpr std::wstring_view kShare = LR"(UNC\)";
// The most links one walk follows, as Linux follows at most 40 in a path (Windows, 63).
constexpr int kMostLinksFollowed = 40;

// A full path as its drive root (\\?\C:\, \\?\UNC\server\share\, \\?\Volume{...}\) and the names
// below it, with "." dropped and ".." taking the name before it away.
struct SplitPath {
  std::wstring root;
  std::vector<std::wstring> names;
};

SplitPath Split(std::wstring_view path) {
  const bool prefixed = IsDeviceOrVerbatimPath(path);
  std::size_t end = prefixed ? kVerbatim.size() : 0;
  const bool share = prefixed && path.substr(end).starts_with(kShare);
  end += share ? kShare.size() : 0;
  for (int names = share ? 2 : 1; names > 0 && end < path.size(); --names) {
    const std::size_t separator = path.find(L'\\', end);
    end = separator == std::wstring_view::npos ? path.size() : separator + 1;
  }
  SplitPath split{std::wstring(path.substr(0, end)), {}};
  if (!split.root.ends_with(L'\\')) {
    split.root += L'\\';
  }
  while (end < path.size()) {
    const std::size_t separator = std::min(path.find(L'\\', end), path.size());
    const std::wstring_view name = path.substr(end, separator - end);
    if (name == L"..") {
      if (!split.names.empty()) {
        split.names.pop_back();
      }
    } else if (!name.empty() && name != L".") {
      split.names.emplace_back(name);
    }
    end = separator + 1;
  }
  return split;
}

// The path of name in folder.
std::wstring PathIn(std::wstring_view folder, std::wstring_view name) {
  return std::wstring(folder).append(folder.ends_with(L'\\') ? L"" : L"\\").append(name);
}

// The full path a link leads to: its own when absolute, else below the root of the folder it is
// in (\folder) or below that folder.
std::wstring LinkDestination(const std::wstring& link_path, const std::wstring& folder) {
  const bool absolute = IsDeviceOrVerbatimPath(link_path) ||
                        (link_path.size() >= 3 && link_path[1] == L':' && link_path[2] == L'\\');
  if (absolute) {
    return link_path.starts_with(L'\\') ? link_path : std::wstring(kVerbatim) + link_path;
  }
  if (link_path.starts_with(L'\\')) {
    return Split(folder).root + link_path.substr(1);
  }
  return PathIn(folder, link_path);
}

// A name yet to open, and the way it is on.
struct Pending {
  std::wstring name;
  std::size_t way;
};

class Walker {
 public:
  explicit Walker(const NameOpener& open) : open_(open) {}

  PathWalk Walk(const std::wstring& path) {
    bool going = Begin(path);
    while (going && !pending_.empty()) {
      going = Step();
    }
    if (going) {
      const WalkedObject& end = walk_.objects.back();
      walk_.end.reached = !end.directory && !end.link;
      // What is open at the end is a folder: as when a folder is opened for reading.
      walk_.end.error = SystemError{walk_.end.reached ? 0UL : ERROR_ACCESS_DENIED};
    }
    if (walk_.end.reached) {
      Mark(0);
    }
    return std::move(walk_);
  }

 private:
  // Starts a new way at path: opens its root and queues its names before those still pending.
  bool Begin(const std::wstring& path) {
    const std::size_t way = ways_.size();
    ways_.emplace_back();
    SplitPath split = Split(path);
    for (auto name = split.names.rbegin(); name != split.names.rend(); ++name) {
      pending_.push_front({std::move(*name), way});
    }
    return Open(split.root, false, way, std::nullopt);
  }

  // Opens the next name in the folder opened last.
  bool Step() {
    Pending next = std::move(pending_.front());
    pending_.pop_front();
    const std::wstring& folder = walk_.objects[folder_].path;
    return Open(PathIn(folder, next.name), pending_.empty(), next.way, folder_);
  }

  bool Open(const std::wstring& path, bool last, std::size_t way,
            std::optional<std::size_t> parent) {
    OpenedName opened = open_(path, last);
    if (opened.kind == OpenedName::Kind::kFailed) {
      const bool missing = opened.error.code == ERROR_FILE_NOT_FOUND;
      // A folder on the way that is not there, as the system says of the whole path.
      walk_.end.error = missing && !last ? SystemError{ERROR_PATH_NOT_FOUND} : opened.error;
      walk_.end.failed_at = last ? L"" : path;
      return false;
    }
    const bool link = opened.kind == OpenedName::Kind::kLink;
    const std::size_t index = walk_.objects.size();
    walk_.objects.push_back({.path = path,
                             .handle = std::move(opened.handle),
                             .directory = opened.directory,
                             .link = link,
                             .parent = parent,
                             .judged = false});
    ReadFacts(walk_.objects.back());
    profile_.push_back(opened.profile);
    leads_to_.push_back(std::nullopt);
    ways_[way].push_back(index);
    if (!link) {
      folder_ = index;
      return true;
    }
    if (links_left_-- == 0) {
      walk_.end.error = SystemError{ERROR_CANT_RESOLVE_FILENAME};
      walk_.end.failed_at = path;
      return false;
    }
    leads_to_[index] = ways_.size();
    const std::wstring& folder = parent ? walk_.objects[*parent].path : path;
    return Begin(LinkDestination(opened.link_path, folder));
  }

  // What an object stands for: itself, or for a link what the way it leads to ends at.
  std::size_t Resolved(std::size_t object) const {
    while (leads_to_[object] && !ways_[*leads_to_[object]].empty()) {
      object = ways_[*leads_to_[object]].back();
    }
    return object;
  }

  // Marks a way from its end up to the profile folder, and the ways its marked links lead to.
  void Mark(std::size_t way) {
    const std::vector<std::size_t>& marked = ways_[way];
    for (auto object = marked.rbegin(); object != marked.rend(); ++object) {
      walk_.objects[*object].judged = true;
      if (leads_to_[*object]) {
        Mark(*leads_to_[*object]);
      }
      if (profile_[Resolved(*object)]) {
        return;
      }
    }
  }

  const NameOpener& open_;
  PathWalk walk_;
  std::vector<bool> profile_;                         // for each object
  std::vector<std::optional<std::size_t>> leads_to_;  // for each link, the way it leads to
  // The paths walked as written, the registry's and each one a link leads to: their objects.
  std::vector<std::vector<std::size_t>> ways_;
  std::deque<Pending> pending_;
  std::size_t folder_ = 0;  // the folder the next name is in
  int links_left_ = kMostLinksFollowed;
};

constexpr DWORD kHeldAccess = FILE_TRAVERSE | READ_CONTROL | FILE_READ_ATTRIBUTES;
constexpr DWORD kHeldSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kReadSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

UniqueHandle OpenAs(const std::wstring& path, bool last, DWORD reparse_flag) {
  if (last) {
    return OwnHandle(::CreateFileW(path.c_str(), GENERIC_READ, kReadSharing, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | reparse_flag, nullptr));
  }
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | reparse_flag;
  UniqueHandle held = OwnHandle(::CreateFileW(path.c_str(), kHeldAccess, kHeldSharing, nullptr,
                                              OPEN_EXISTING, flags, nullptr));
  if (!held && ::GetLastError() == ERROR_ACCESS_DENIED) {
    // Passed through, but neither held nor looked at: the rule refuses it where it judges it.
    held = OwnHandle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kHeldSharing, nullptr,
                                   OPEN_EXISTING, flags, nullptr));
  }
  return held;
}

// The attributes and reparse tag of an open file, folder or link; nullopt when the system does
// not tell them.
std::optional<FILE_ATTRIBUTE_TAG_INFO> AttributesOf(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO attributes{};
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &attributes,
                                      sizeof attributes)) {
    return std::nullopt;
  }
  return attributes;
}

OpenedName OpenName(const std::wstring& path, bool last, const std::optional<FileId>& profile) {
  OpenedName opened;
  opened.handle = OpenAs(path, last, FILE_FLAG_OPEN_REPARSE_POINT);
  std::optional<FILE_ATTRIBUTE_TAG_INFO> attributes =
      opened.handle ? AttributesOf(opened.handle.get()) : std::nullopt;
  const bool reparse_point =
      attributes && (attributes->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (reparse_point && IsReparseTagNameSurrogate(attributes->ReparseTag)) {
    const std::optional<std::vector<std::byte>> data = ReparseDataOf(opened.handle.get());
    std::optional<LinkNames> names = data ? LinkNamesInReparseData(*data) : std::nullopt;
    if (!names) {
      return {.error = SystemError{ERROR_CANT_RESOLVE_FILENAME}};
    }
    opened.kind = OpenedName::Kind::kLink;
    opened.link_path = std::move(names->path);
  } else if (reparse_point) {
    SystemError error{};
    opened.handle = ReopenFollowingReparsePoint(opened.handle.get(), path, last, error);
    if (!opened.handle) {
      return {.error = error};
    }
    attributes = AttributesOf(opened.handle.get());
  }
  if (!attributes) {
    return {.error = SystemError{::GetLastError()}};
  }
  opened.directory = (attributes->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (opened.kind == OpenedName::Kind::kFailed) {
    opened.kind = OpenedName::Kind::kPlain;
    opened.profile = opened.directory && profile && FileIdOf(opened.handle.get()) == profile;
  }
  return opened;
}

}  // namespace

std::optional<FileId> FileIdOf(HANDLE handle) {
  FileId file_id;
  FILE_ID_INFO id{};
  if (::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    file_id.volume = id.VolumeSerialNumber;
    std::memcpy(file_id.id.data(), id.FileId.Identifier, file_id.id.size());
    return file_id;
  }
  // File systems that give no 128-bit ID give the 64-bit one.
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information)) {
    return std::nullopt;
  }
  file_id.volume = information.dwVolumeSerialNumber;
  std::memcpy(file_id.id.data(), &information.nFileIndexLow, sizeof information.nFileIndexLow);
  std::memcpy(file_id.id.data() + sizeof information.nFileIndexLow, &information.nFileIndexHigh,
              sizeof information.nFileIndexHigh);
  return file_id;
}

UniqueHandle ReopenFollowingReparsePoint(HANDLE first, const std::wstring& path, bool last,
                                         SystemError& error) {
  UniqueHandle followed = OpenAs(path, last, 0);
  const std::optional<FileId> first_id = followed ? FileIdOf(first) : std::nullopt;
  const std::optional<FileId> followed_id = first_id ? FileIdOf(followed.get()) : std::nullopt;
  if (!followed_id) {
    error = SystemError{::GetLastError()};
    return OwnHandle(nullptr);
  }
  if (*followed_id != *first_id) {
    error = SystemError{ERROR_CANT_RESOLVE_FILENAME};
    return OwnHandle(nullptr);
  }
  return followed;
}

PathWalk WalkPath(const std::wstring& path, const NameOpener& open) {
  return Walker(open).Walk(path);
}

std::string PathAsWritten(std::wstring_view path) {
  constexpr std::wstring_view kVerbatimShare = LR"(\\?\UNC\)";
  std::wstring written;
  if (path.starts_with(kVerbatimShare)) {
    written = LR"(\\)" + std::wstring(path.substr(kVerbatimShare.size()));
  } else if (path.size() > kVerbatim.size() + 1 && path.starts_with(kVerbatim) &&
             path[kVerbatim.size() + 1] == L':') {
    written = path.substr(kVerbatim.size());
  } else {
    written = path;
  }
  return ToUtf8(written).value_or("");
}

NameOpener SystemOpener(std::optional<FileId> profile) {
  return [profile](const std::wstring& path, bool last) { return OpenName(path, last, profile); };
}

}  // namespace openvr_api::platform
