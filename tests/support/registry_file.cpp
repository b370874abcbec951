#include "registry_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "temporary_folder.h"

std::filesystem::path RegistryIn(const std::filesystem::path& config_folder) {
  return config_folder / "openvr" / "openvrpaths.vrpath";
}

void WriteRegistry(const std::filesystem::path& config_folder, std::string_view contents) {
  WriteFile(RegistryIn(config_folder), contents);
  MakeRegistryOld(config_folder);
}

void MakeRegistryOld(const std::filesystem::path& config_folder) {
  const timespec an_hour_ago{.tv_sec = std::time(nullptr) - 3600, .tv_nsec = 0};
  const timespec times[2] = {an_hour_ago, an_hour_ago};
  for (const std::filesystem::path& path :
       {RegistryIn(config_folder), config_folder / "openvr", config_folder}) {
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);  // missing: nothing to do
  }
}

std::string RegistryNaming(std::string_view runtime_path) {
  return R"({ "runtime": [ ")" + std::string(runtime_path) + R"(" ], "version": 1 })";
}
