// The walk of the registry's path as written: which folders and links it opens, in what order,
// and which of them the trust rule judges, on a table of made-up drives with links (Wine makes
// none); then, on real folders, that what the walk holds cannot be renamed while the registry can,
// and that a name opened again is kept only as the file first opened. Prints each failure and
// exits with 1 when there is one.
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/windows/path_walk_windows.h"

namespace {

using openvr_api::platform::NameOpener;
using openvr_api::platform::OpenedName;
using openvr_api::platform::OwnHandle;
using openvr_api::platform::PathAsWritten;
using openvr_api::platform::PathWalk;
using openvr_api::platform::ReopenFollowingReparsePoint;
using openvr_api::platform::SystemError;
using openvr_api::platform::SystemOpener;
using openvr_api::platform::WalkPath;

// What a made-up drive holds at a path: a folder, the profile folder, a file, or a link.
struct Node {
  enum class Kind { kFolder, kProfile, kFile, kLink };
  Kind kind;
  std::wstring link_path{};  // kLink
  bool directory = true;     // kLink: a junction or a link to a folder
};

using Drives = std::map<std::wstring, Node>;

// The folders of a profile on C:, and a folder on D:.
Drives ProfileDrives() {
  return {
      {LR"(\\?\C:\)", {Node::Kind::kFolder}},
      {LR"(\\?\C:\Users)", {Node::Kind::kFolder}},
      {LR"(\\?\C:\Users\alice)", {Node::Kind::kProfile}},
      {LR"(\\?\C:\Users\alice\AppData)", {Node::Kind::kFolder}},
      {LR"(\\?\C:\Users\alice\AppData\Local)", {Node::Kind::kFolder}},
      {LR"(\\?\C:\Users\alice\AppData\Local\openvr)", {Node::Kind::kFolder}},
      {LR"(\\?\C:\Users\alice\AppData\Local\openvr\openvrpaths.vrpath)", {Node::Kind::kFile}},
      {LR"(\\?\D:\)", {Node::Kind::kFolder}},
      {LR"(\\?\D:\VR)", {Node::Kind::kFolder}},
      {LR"(\\?\D:\VR\openvrpaths.vrpath)", {Node::Kind::kFile}},
  };
}

// Drives changed: each path given set to its node.
Drives With(Drives drives, const std::vector<std::pair<std::wstring, Node>>& changes) {
  for (const auto& [path, node] : changes) {
    drives.insert_or_assign(path, node);
  }
  return drives;
}

const std::wstring kRegistry = LR"(\\?\C:\Users\alice\AppData\Local\openvr\openvrpaths.vrpath)";

struct Case {
  const char* name;
  Drives drives;
  std::wstring path;
  // Each object opened, in order, as "C:\Users" (not judged), "+C:\Users\alice" (judged), with
  // " (link)" after a link and " (read)" after what was opened for reading; then, when the file
  // was not reached, "error <code>" and where, when a folder or link on the way failed.
  std::string walked;
};

std::vector<Case> Cases() {
  const std::string profile =
      R"(C:\, C:\Users, +C:\Users\alice, +C:\Users\alice\AppData, +C:\Users\alice\AppData\Local)";
  const std::string unjudged_profile =
      R"(C:\, C:\Users, C:\Users\alice, C:\Users\alice\AppData, C:\Users\alice\AppData\Local)";
  const std::string registry = R"(+C:\Users\alice\AppData\Local\openvr\openvrpaths.vrpath (read))";
  const std::string d_drive = R"(+D:\, +D:\VR, +D:\VR\openvrpaths.vrpath (read))";
  const Node link_to_d{Node::Kind::kLink, LR"(\\?\D:\VR)"};
  return {
      {"the registry in a profile: the folders above the profile folder are not judged",
       ProfileDrives(), kRegistry,
       profile + R"(, +C:\Users\alice\AppData\Local\openvr, )" + registry},
      {"outside the profile, every folder up to the drive root is judged", ProfileDrives(),
       LR"(\\?\D:\VR\openvrpaths.vrpath)", d_drive},
      {"a junction below the profile folder: it, its folder, and where it leads are judged",
       With(ProfileDrives(), {{LR"(\\?\C:\Users\alice\AppData\Local\openvr)", link_to_d}}),
       kRegistry, profile + R"(, +C:\Users\alice\AppData\Local\openvr (link), )" + d_drive},
      {"a relative link, walked from its folder with .. taken as written",
       With(ProfileDrives(),
            {{LR"(\\?\C:\Users\alice\AppData\Local\openvr)",
              {Node::Kind::kLink, LR"(..\..\Shared\.\openvr)"}},
             {LR"(\\?\C:\Users\alice\Shared)", {Node::Kind::kFolder}},
             {LR"(\\?\C:\Users\alice\Shared\openvr)", {Node::Kind::kFolder}},
             {LR"(\\?\C:\Users\alice\Shared\openvr\openvrpaths.vrpath)", {Node::Kind::kFile}}}),
       kRegistry,
       profile + R"(, +C:\Users\alice\AppData\Local\openvr (link), C:\, C:\Users, )" +
           R"(+C:\Users\alice, +C:\Users\alice\Shared, +C:\Users\alice\Shared\openvr, )" +
           R"(+C:\Users\alice\Shared\openvr\openvrpaths.vrpath (read))"},
      {"a link from the drive's root, and .. above the root",
       With(ProfileDrives(),
            {{LR"(\\?\C:\Users\alice\AppData\Local\openvr)", {Node::Kind::kLink, LR"(\..\..\VR)"}},
             {LR"(\\?\C:\VR)", {Node::Kind::kFolder}},
             {LR"(\\?\C:\VR\openvrpaths.vrpath)", {Node::Kind::kFile}}}),
       kRegistry,
       profile + R"(, +C:\Users\alice\AppData\Local\openvr (link), +C:\, +C:\VR, )" +
           R"(+C:\VR\openvrpaths.vrpath (read))"},
      {"a junction above the profile folder is not judged, nor where it leads above it",
       With(ProfileDrives(), {{LR"(\\?\C:\Users)", {Node::Kind::kLink, LR"(\\?\D:\Users)"}},
                              {LR"(\\?\D:\Users)", {Node::Kind::kFolder}},
                              {LR"(\\?\D:\Users\alice)", {Node::Kind::kProfile}},
                              {LR"(\\?\D:\Users\alice\x)", {Node::Kind::kFile}}}),
       LR"(\\?\C:\Users\alice\x)",
       R"(C:\, C:\Users (link), D:\, D:\Users, +D:\Users\alice, +D:\Users\alice\x (read))"},
      {"a profile folder that is a junction: it and the profile folder it leads to are judged",
       With(ProfileDrives(), {{LR"(\\?\C:\Users\alice)", {Node::Kind::kLink, LR"(\\?\D:\alice)"}},
                              {LR"(\\?\D:\alice)", {Node::Kind::kProfile}},
                              {LR"(\\?\D:\alice\x)", {Node::Kind::kFile}}}),
       LR"(\\?\C:\Users\alice\x)",
       R"(C:\, C:\Users, +C:\Users\alice (link), D:\, +D:\alice, +D:\alice\x (read))"},
      {"a registry that is a link: opened for reading, then where it leads is",
       With(ProfileDrives(),
            {{kRegistry, {Node::Kind::kLink, LR"(\\?\D:\VR\openvrpaths.vrpath)", false}}}),
       kRegistry,
       profile + R"(, +C:\Users\alice\AppData\Local\openvr, )" +
           R"(+C:\Users\alice\AppData\Local\openvr\openvrpaths.vrpath (link) (read), )" + d_drive},
      {"links that lead to each other",
       With(ProfileDrives(), {{LR"(\\?\D:\a)", {Node::Kind::kLink, LR"(\\?\D:\b)"}},
                              {LR"(\\?\D:\b)", {Node::Kind::kLink, LR"(\\?\D:\a)"}}}),
       LR"(\\?\D:\a\x)",
       "D:\\, D:\\a (link), " +
           [] {
             std::string links;
             for (int i = 0; i < 20; ++i) {
               links += R"(D:\, D:\b (link), D:\, D:\a (link), )";
             }
             return links;
           }() +
           R"(error 1921 at D:\a)"},
      {"a folder on the way that is missing", ProfileDrives(),
       LR"(\\?\C:\Users\alice\AppData\Local\gone\openvrpaths.vrpath)",
       unjudged_profile + R"(, error 3 at C:\Users\alice\AppData\Local\gone)"},
      {"a registry that is missing", ProfileDrives(),
       LR"(\\?\C:\Users\alice\AppData\Local\openvrpaths.vrpath)", unjudged_profile + ", error 2"},
      {"a registry that is a folder", ProfileDrives(), LR"(\\?\C:\Users\alice\AppData\Local)",
       unjudged_profile + " (read), error 5"},
  };
}

std::string Walked(const Case& test) {
  std::vector<std::wstring> read;
  const NameOpener open = [&test, &read](const std::wstring& path, bool last) {
    OpenedName opened;
    const auto node = test.drives.find(path);
    if (node == test.drives.end()) {
      opened.error = SystemError{ERROR_FILE_NOT_FOUND};
      return opened;
    }
    if (last) {
      read.push_back(path);
    }
    opened.kind =
        node->second.kind == Node::Kind::kLink ? OpenedName::Kind::kLink : OpenedName::Kind::kPlain;
    opened.directory = node->second.kind == Node::Kind::kLink
                           ? node->second.directory
                           : node->second.kind != Node::Kind::kFile;
    opened.profile = node->second.kind == Node::Kind::kProfile;
    opened.link_path = node->second.link_path;
    return opened;
  };
  const PathWalk walk = WalkPath(test.path, open);
  std::string walked;
  for (const auto& object : walk.objects) {
    walked += walked.empty() ? "" : ", ";
    walked +=
        (object.judged ? "+" : "") + PathAsWritten(object.path) + (object.link ? " (link)" : "");
    for (const std::wstring& path : read) {
      walked += path == object.path ? " (read)" : "";
    }
  }
  if (!walk.end.reached) {
    walked += ", error " + std::to_string(walk.end.error.code);
    walked += walk.end.failed_at.empty() ? "" : " at " + PathAsWritten(walk.end.failed_at);
  }
  return walked;
}

// Walks a registry in a folder of the test's own, and renames what the walk holds, while it holds
// it and after: the folders only after, the registry also while (programs replace it so).
bool HeldWhileWalked() {
  wchar_t temporary[MAX_PATH];
  const DWORD length = ::GetTempPathW(MAX_PATH, temporary);
  const std::wstring folder = std::wstring(temporary, length) + L"path_walk_test";
  const std::wstring registry = folder + L"\\openvrpaths.vrpath";
  const std::wstring moved = folder + L".moved";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  const HANDLE file = ::CreateFileW(registry.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ::CloseHandle(file);
  bool passed = true;
  {
    const PathWalk walk = WalkPath(LR"(\\?\)" + registry, SystemOpener(std::nullopt));
    if (!walk.end.reached) {
      std::printf("FAIL: the walk did not reach %ls: error %lu\n", registry.c_str(),
                  walk.end.error.code);
      passed = false;
    }
    if (::MoveFileW(folder.c_str(), moved.c_str()) || ::GetLastError() != ERROR_SHARING_VIOLATION) {
      std::printf("FAIL: the registry's folder was renamed while held (error %lu)\n",
                  ::GetLastError());
      ::MoveFileW(moved.c_str(), folder.c_str());
      passed = false;
    }
    const std::wstring renamed = registry + L".renamed";
    if (!::MoveFileW(registry.c_str(), renamed.c_str()) ||
        !::MoveFileW(renamed.c_str(), registry.c_str())) {
      std::printf("FAIL: the registry could not be renamed while open: error %lu\n",
                  ::GetLastError());
      passed = false;
    }
  }
  if (!::MoveFileW(folder.c_str(), moved.c_str()) || !::MoveFileW(moved.c_str(), folder.c_str())) {
    std::printf("FAIL: the registry's folder could not be renamed once let go: error %lu\n",
                ::GetLastError());
    passed = false;
  }
  ::DeleteFileW(registry.c_str());
  ::RemoveDirectoryW(folder.c_str());
  return passed;
}

// Opens names again as the walk does a reparse point that is no link, after it opened first by
// them: the file first opened, the same file after another took its name, a folder, and a handle
// that gives no file ID. Wine makes no such reparse point, so plain files and folders stand in;
// they open the same with or without following one.
bool ReopenedOnlyAsTheSameObject() {
  wchar_t temporary[MAX_PATH];
  const DWORD length = ::GetTempPathW(MAX_PATH, temporary);
  const std::wstring folder = std::wstring(temporary, length) + L"path_walk_reopen";
  const std::wstring file = folder + L"\\openvrpaths.vrpath";
  const std::wstring other = folder + L"\\other.vrpath";
  const std::wstring moved = folder + L"\\moved.vrpath";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  for (const std::wstring& path : {file, other}) {
    ::CloseHandle(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  constexpr DWORD kEveryShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const auto open_first = [](const std::wstring& path) {
    return OwnHandle(::CreateFileW(path.c_str(), GENERIC_READ, kEveryShare, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                   nullptr));
  };
  const auto reopened = [](HANDLE first, const std::wstring& path, bool last) {
    SystemError error{};
    const bool opened =
        ReopenFollowingReparsePoint(first, LR"(\\?\)" + path, last, error) != nullptr;
    return opened                                      ? "opened"
           : error.code == ERROR_CANT_RESOLVE_FILENAME ? "refused as another"
           : error.code != 0                           ? "refused with the system's error"
                                                       : "refused without an error";
  };
  struct Row {
    const char* name;
    std::string expected;
    std::string actual;
  };
  std::vector<Row> rows;
  {
    const auto first = open_first(file);
    rows.push_back({"the file first opened", "opened", reopened(first.get(), file, true)});
    ::MoveFileW(file.c_str(), moved.c_str());
    ::MoveFileW(other.c_str(), file.c_str());
    rows.push_back(
        {"another file given its name", "refused as another", reopened(first.get(), file, true)});
  }
  {
    const auto first = open_first(folder);
    rows.push_back({"a folder on the way", "opened", reopened(first.get(), folder, false)});
  }
  rows.push_back({"a handle that gives no file ID", "refused with the system's error",
                  reopened(nullptr, file, true)});
  bool passed = true;
  for (const Row& row : rows) {
    if (row.actual != row.expected) {
      std::printf("FAIL: opened again: %s\n  expected: %s\n  actual:   %s\n", row.name,
                  row.expected.c_str(), row.actual.c_str());
      passed = false;
    }
  }
  for (const std::wstring& path : {file, moved}) {
    ::DeleteFileW(path.c_str());
  }
  ::RemoveDirectoryW(folder.c_str());
  return passed;
}

}  // namespace

int main() {
  bool passed = true;
  for (const Case& test : Cases()) {
    const std::string walked = Walked(test);
    if (walked != test.walked) {
      std::printf("FAIL: %s\n  expected: %s\n  actual:   %s\n", test.name, test.walked.c_str(),
                  walked.c_str());
      passed = false;
    }
  }
  passed = HeldWhileWalked() && passed;
  return ReopenedOnlyAsTheSameObject() && passed ? 0 : 1;
}
