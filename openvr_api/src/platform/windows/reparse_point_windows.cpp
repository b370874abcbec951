#include "platform/windows/reparse_point_windows.h"

#include <windows.h>
// windows.h first: winioctl.h depends on it.
#include <winioctl.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace openvr_api::platform {
namespace {

// The little-endian number of type Number at offset in data; 0 when data is too short.
template <typename Number>
Number NumberAt(std::span<const std::byte> data, std::size_t offset) {
  Number number = 0;
  if (offset + sizeof number <= data.size()) {
    std::memcpy(&number, data.data() + offset, sizeof number);
  }
  return number;
}

// Where the fields of REPARSE_DATA_BUFFER are: a header, then the offsets and sizes of the two
// names (in bytes, from the start of the names' buffer), then, for a symbolic link, its flags.
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kDataSizeAt = 4;
constexpr std::size_t kSubstituteNameAt = 8;
constexpr std::size_t kPrintNameAt = 12;
constexpr std::size_t kSymbolicLinkNamesAt = 20;
constexpr std::size_t kJunctionNamesAt = 16;

// The name whose offset and size are at field, within the names' buffer at names; nullopt when
// it lies outside the data.
std::optional<std::wstring> NameAt(std::span<const std::byte> data, std::size_t field,
                                   std::size_t names) {
  const std::size_t offset = names + NumberAt<std::uint16_t>(data, field);
  const std::size_t size = NumberAt<std::uint16_t>(data, field + 2);
  if (size % sizeof(wchar_t) != 0 || offset + size > data.size()) {
    return std::nullopt;
  }
  std::wstring name(size / sizeof(wchar_t), L'\0');
  std::memcpy(name.data(), data.data() + offset, size);
  return name;
}

}  // namespace

std::optional<LinkNames> LinkNamesInReparseData(std::span<const std::byte> data) {
  const auto tag = NumberAt<std::uint32_t>(data, 0);
  const std::size_t names = tag == IO_REPARSE_TAG_SYMLINK       ? kSymbolicLinkNamesAt
                            : tag == IO_REPARSE_TAG_MOUNT_POINT ? kJunctionNamesAt
                                                                : 0;
  const std::size_t size = kHeaderSize + NumberAt<std::uint16_t>(data, kDataSizeAt);
  if (names == 0 || size < names || size > data.size()) {
    return std::nullopt;
  }
  data = data.first(size);
  std::optional<std::wstring> print_name = NameAt(data, kPrintNameAt, names);
  std::optional<std::wstring> substitute_name = NameAt(data, kSubstituteNameAt, names);
  if (!print_name || !substitute_name || substitute_name->empty()) {
    return std::nullopt;
  }
  // The system's own form of a full path, \??\C:\..., is \\?\C:\... for programs.
  if (substitute_name->starts_with(LR"(\??\)")) {
    substitute_name->replace(0, 4, LR"(\\?\)");
  }
  return LinkNames{.target = print_name->empty() ? *substitute_name : std::move(*print_name),
                   .path = std::move(*substitute_name)};
}

std::optional<std::vector<std::byte>> ReparseDataOf(HANDLE reparse_point) {
  std::vector<std::byte> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD size = 0;
  if (!::DeviceIoControl(reparse_point, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                         static_cast<DWORD>(data.size()), &size, nullptr)) {
    return std::nullopt;
  }
  data.resize(size);
  return data;
}

}  // namespace openvr_api::platform
