// Writing the per-user runtime registry that the library reads.
#ifndef VR_RUNTIME_PATH_TESTS_REGISTRY_FILE_H
#define VR_RUNTIME_PATH_TESTS_REGISTRY_FILE_H

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

// The registry file inside the given configuration folder.
std::filesystem::path RegistryIn(const std::filesystem::path& config_folder);

// Writes contents as the registry file inside the given configuration folder, and makes it old
// (see MakeRegistryOld).
void WriteRegistry(const std::filesystem::path& config_folder, std::string_view contents);

// Gives the registry file in the configuration folder (a symbolic link itself, not what it names),
// its folder and the configuration folder the modification time of now moved by offset, where
// they exist.
void SetRegistryTimes(const std::filesystem::path& config_folder, std::chrono::seconds offset);

// Sets the registry's times (SetRegistryTimes) to an hour ago: the library then sees no program
// at work on them, and answers at once.
void MakeRegistryOld(const std::filesystem::path& config_folder);

// Registry contents naming a single runtime, beside other keys that must be ignored.
std::string RegistryNaming(std::string_view runtime_path);

#endif  // VR_RUNTIME_PATH_TESTS_REGISTRY_FILE_H
