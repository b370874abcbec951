// What a reparse point says a link points to. Windows only.
#ifndef OPENVR_API_REPARSE_POINT_WINDOWS_H
#define OPENVR_API_REPARSE_POINT_WINDOWS_H

#include <windows.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace openvr_api::platform {

// A symbolic link's or a junction's names as it holds them, \??\ made \\?\ in the substitute name.
struct LinkNames {
  std::wstring target;  // what it shows: its print name, else its substitute name
  std::wstring path;    // where the system goes (its substitute name), which target may not show
};

// The names in a link's reparse data (as FSCTL_GET_REPARSE_POINT gives it); nullopt for a reparse
// point of another kind, or data that does not hold what it says.
std::optional<LinkNames> LinkNamesInReparseData(std::span<const std::byte> data);

// The reparse data of an open reparse point, as FSCTL_GET_REPARSE_POINT gives it; nullopt when
// the system gives none.
std::optional<std::vector<std::byte>> ReparseDataOf(HANDLE reparse_point);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_REPARSE_POINT_WINDOWS_H
