// Operating-system services that only Windows has: the folders of other accounts and of roaming
// application data, and what Wine shows of the Unix system it runs on.
#ifndef OPENVR_API_PLATFORM_WINDOWS_H
#define OPENVR_API_PLATFORM_WINDOWS_H

#include <optional>
#include <string>

namespace openvr_api::platform {

// The folder that holds the accounts' profile folders (the known folder for user profiles), or
// nullopt when the system names none.
std::optional<std::string> ProfilesFolder();

// The user's roaming application data: APPDATA when it is absolute, else the known folder.
std::optional<std::string> RoamingFolder();

// Whether the process runs under Wine: its ntdll exports wine_get_version.
bool RunsUnderWine();

// Under Wine, the path through which this process reaches an absolute Unix path (through the
// drive that shows the Unix file system, Z: say); nullopt elsewhere, or when there is none.
std::optional<std::string> UnixPathSeenHere(const std::string& unix_path);

// Under Wine, the Unix user's home folder, which Wine names in WINEHOMEDIR, as this process
// reaches it; nullopt when WINEHOMEDIR is unset or names no absolute folder.
std::optional<std::string> WineHomeFolder();

}  // namespace openvr_api::platform

#endif  // OPENVR_API_PLATFORM_WINDOWS_H
