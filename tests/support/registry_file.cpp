#include "registry_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "temporary_folder.h"

std::filesystem::path RegistryIn(const std::filesystem::path& config_folder) {
  return config_folder / "openvr" / "openvrpaths.vrpath";
}

void WriteRegistry(const std::filesystem::path& config_folder, std::string_view contents) {
  WriteFile(RegistryIn(config_folder), contents);
  MakeRegistryOld(config_folder);
}

void SetRegistryTimes(const std::filesystem::path& config_folder, std::chrono::seconds offset) {
  // Now to the nanosecond: truncated to the second, "a second ahead" would be anywhere up to a
  // second ahead, and behind the clock a moment later.
  timespec when{};
  ::clock_gettime(CLOCK_REALTIME, &when);
  when.tv_sec += offset.count();
  const timespec times[2] = {when, when};
  for (const std::filesystem::path& path :
       {RegistryIn(config_folder), config_folder / "openvr", config_folder}) {
    // Where nothing is, or a file stands for a folder, there is nothing to set.
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOENT &&
        errno != ENOTDIR) {
      ADD_FAILURE() << "cannot set the times of " << path << ": " << std::strerror(errno);
    }
  }
}

void MakeRegistryOld(const std::filesystem::path& config_folder) {
  SetRegistryTimes(config_folder, -std::chrono::hours(1));
}

std::string RegistryNaming(std::string_view runtime_path) {
  return R"({ "runtime": [ ")" + std::string(runtime_path) + R"(" ], "version": 1 })";
}
