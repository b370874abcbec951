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

// The target that a symbolic link's or a junction's reparse data (as FSCTL_GET_REPARSE_POINT
// gives it) names, as the link holds it: its print name, else its substitute name with \??\ made
// \\?\. nullopt for a reparse point of another kind, or data that does not hold what it says.
std::optional<std::wstring> LinkTargetInReparseData(std::span<const std::byte> data);

// The path that the same data sends the system to, which the print name may not show: the
// substitute name, with \??\ made \\?\; as the link holds it when relative.
std::optional<std::wstring> LinkPathInReparseData(std::span<const std::byte> data);

// The reparse data of an open reparse point, as FSCTL_GET_REPARSE_POINT gives it; nullopt when
// the system gives none.
std::optional<std::vector<std::byte>> ReparseDataOf(HANDLE reparse_point);

}  // namespace openvr_api::platform

#endif  // OPENVR_API_REPARSE_POINT_WINDOWS_H
