// A path walked as written, one name at a time from its drive root, the way the system goes, with
// each folder and link on the way held open until the file at its end is: what the trust rule
// judges is then what the open went through. Windows only.
#ifndef OPENVR_API_PATH_WALK_WINDOWS_H
#define OPENVR_API_PATH_WALK_WINDOWS_H

#include <windows.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/windows/unique_handle_windows.h"

namespace openvr_api::platform {

// Whether path is a \\?\ (verbatim) or \\.\ (device) one, which goes to the system as it is.
inline bool IsDeviceOrVerbatimPath(std::wstring_view path) {
  return path.starts_with(LR"(\\?\)") || path.starts_with(LR"(\\.\)");
}

// What tells one file or folder from every other: its volume and its file ID.
struct FileId {
  ULONGLONG volume = 0;
  std::array<BYTE, 16> id{};
  bool operator==(const FileId&) const = default;
};
std::optional<FileId> FileIdOf(HANDLE handle);

// What opening one name found.
struct OpenedName {
  enum class Kind { kFailed, kPlain, kLink };
  Kind kind = Kind::kFailed;
  UniqueHandle handle = OwnHandle(nullptr);
  SystemError error{};       // kFailed: why
  bool directory = false;    // kPlain, kLink
  bool profile = false;      // kPlain: the profile folder, known by its file ID
  std::wstring link_path{};  // kLink: where the system goes, \\?\... or relative to its folder
};

// Opens the name at the end of path, a full \\?\ path whose folders are open: the file to read
// when last is true, else a folder or a link on the way.
using NameOpener = std::function<OpenedName(const std::wstring& path, bool last)>;

// A security descriptor, with what frees it: LocalFree for one that the system gave.
using SecurityDescriptor = std::unique_ptr<void, void (*)(void*)>;
inline void FreeLocal(void* memory) { ::LocalFree(memory); }

// A file, folder or link met on the way, with what the trust rule reads of it through its handle
// (ReadFacts).
struct WalkedObject {
  std::wstring path;  // the \\?\ path it was opened by, which passes through no link
  UniqueHandle handle;
  bool directory;
  bool link;
  std::optional<std::size_t> parent;  // the folder it is in, among the walk's objects; none for a
                                      // drive root
  bool judged;                        // whether the trust rule judges it
  SecurityDescriptor descriptor{nullptr, &FreeLocal};  // its owner and DACL; null when they could
                                                       // not be read
  SystemError unreadable{};                            // why they could not
  bool drive_keeps_permissions = true;  // false on FAT and exFAT drives, for a NULL DACL only
};

// How a walk ended: at the file, or short of it.
struct WalkEnd {
  bool reached = false;      // objects.back() is the file, open for reading
  SystemError error{};       // when not: why
  std::wstring failed_at{};  // and the folder or link on the way that failed, if one did
};

struct PathWalk {
  std::vector<WalkedObject> objects{};  // in the order they were opened
  WalkEnd end{};
};

// Walks path, a full \\?\ path (as GetFullPathNameW makes it), opening each name with open and
// reading the trust rule's facts of what it opened (ReadFacts). A link met on the way (a symbolic
// link, junction or mount point) is not followed by the system but read, and where it leads is
// walked in its place: from its root when absolute, from the link's folder when relative, with "."
// and ".." taken as written. As on Linux, once the file is reached, the walk marks the objects
// that the rule judges: the file and each folder and link on a way, from its end up to the profile
// folder (to its drive root when the profile folder is not on it), and so where each marked link
// leads.
PathWalk WalkPath(const std::wstring& path, const NameOpener& open);

// The opener that asks the system. Folders and links are held with traverse, a right that takes
// part in sharing as those for attributes and permissions alone do not, and without
// FILE_SHARE_DELETE, so that nobody can rename or remove them while they are held; the file is
// opened for reading with all three share modes, which programs that replace the registry by a
// rename need. A reparse point that is no link (a cloud file's, say) is opened again as what it
// stands for, and refused when that is another file or folder (ReopenFollowingReparsePoint). The
// profile folder is the one with that file ID.
NameOpener SystemOpener(std::optional<FileId> profile);

// Opens path, whose name first holds open as a reparse point that is no link (a cloud file's
// placeholder, say), again as what it stands for, as SystemOpener does: the file to read when last
// is true, else a folder on the way. The handle is given only when it is the file or folder that
// first is, as the name may have been given to another in between; else none, with why in error
// (ERROR_CANT_RESOLVE_FILENAME for another file or folder).
UniqueHandle ReopenFollowingReparsePoint(HANDLE first, const std::wstring& path, bool last,
                                         SystemError& error);

// A \\?\ path as a user writes it: C:\..., \\server\share\...; a volume without a drive letter
// keeps its \\?\ form.
std::string PathAsWritten(std::wstring_view path);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_PATH_WALK_WINDOWS_H
