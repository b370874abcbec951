// The target that a link's reparse data names, on data made here: Wine makes no symbolic links
// (its CreateSymbolicLinkW and mklink create nothing), so the library's reading of the data the
// system gives is tried on a table of such data. Exits with 0 when every case holds.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/reparse_point_windows.h"

namespace {

using openvr_api::platform::LinkNames;
using openvr_api::platform::LinkNamesInReparseData;

void Append(std::vector<std::byte>& data, const void* bytes, std::size_t size) {
  const auto* const first = static_cast<const std::byte*>(bytes);
  data.insert(data.end(), first, first + size);
}

void Append16(std::vector<std::byte>& data, std::size_t value) {
  const auto number = static_cast<std::uint16_t>(value);
  Append(data, &number, sizeof number);
}

// Reparse data as the system gives it: the tag, the size of what follows the header, the
// substitute name's and the print name's places in the names' buffer (substitute name first),
// a symbolic link's flags, and the names.
std::vector<std::byte> ReparseData(DWORD tag, std::wstring_view substitute,
                                   std::wstring_view print) {
  const bool symbolic_link = tag == IO_REPARSE_TAG_SYMLINK;
  const std::size_t names_size = (substitute.size() + print.size()) * sizeof(wchar_t);
  std::vector<std::byte> data;
  Append(data, &tag, sizeof tag);
  Append16(data, (symbolic_link ? 12 : 8) + names_size);
  Append16(data, 0);
  Append16(data, 0);
  Append16(data, substitute.size() * sizeof(wchar_t));
  Append16(data, substitute.size() * sizeof(wchar_t));
  Append16(data, print.size() * sizeof(wchar_t));
  if (symbolic_link) {
    const std::uint32_t flags = print.starts_with(L"..") ? SYMLINK_FLAG_RELATIVE : 0;
    Append(data, &flags, sizeof flags);
  }
  Append(data, substitute.data(), substitute.size() * sizeof(wchar_t));
  Append(data, print.data(), print.size() * sizeof(wchar_t));
  return data;
}

struct Case {
  const char* name;
  std::vector<std::byte> data;
  std::optional<std::wstring> target;
};

std::vector<Case> Cases() {
  constexpr DWORD kAppExecutionAlias = 0x8000001b;
  std::vector<std::byte> name_outside =
      ReparseData(IO_REPARSE_TAG_SYMLINK, LR"(\??\C:\VR\Runtime)", LR"(C:\VR\Runtime)");
  name_outside[12] = std::byte{0x7f};  // the print name's offset
  std::vector<std::byte> cut_short =
      ReparseData(IO_REPARSE_TAG_SYMLINK, LR"(\??\C:\VR\Runtime)", LR"(C:\VR\Runtime)");
  cut_short.resize(cut_short.size() - 2);
  std::vector<std::byte> only_a_tag = ReparseData(IO_REPARSE_TAG_SYMLINK, L"", L"");
  only_a_tag.resize(4);
  return {
      {"symbolic link",
       ReparseData(IO_REPARSE_TAG_SYMLINK, LR"(\??\C:\VR\Runtime)", LR"(C:\VR\Runtime)"),
       LR"(C:\VR\Runtime)"},
      {"relative symbolic link",
       ReparseData(IO_REPARSE_TAG_SYMLINK, LR"(..\elsewhere.vrpath)", LR"(..\elsewhere.vrpath)"),
       LR"(..\elsewhere.vrpath)"},
      {"symbolic link to a server's share",
       ReparseData(IO_REPARSE_TAG_SYMLINK, LR"(\??\UNC\server\share\vr)", LR"(\\server\share\vr)"),
       LR"(\\server\share\vr)"},
      {"junction", ReparseData(IO_REPARSE_TAG_MOUNT_POINT, LR"(\??\D:\VR)", LR"(D:\VR)"),
       LR"(D:\VR)"},
      {"no print name", ReparseData(IO_REPARSE_TAG_SYMLINK, LR"(\??\C:\VR\Runtime)", L""),
       LR"(\\?\C:\VR\Runtime)"},
      {"no names", ReparseData(IO_REPARSE_TAG_SYMLINK, L"", L""), std::nullopt},
      {"another kind of reparse point",
       ReparseData(kAppExecutionAlias, LR"(\??\C:\VR\Runtime)", LR"(C:\VR\Runtime)"), std::nullopt},
      {"a name outside the data", name_outside, std::nullopt},
      {"data shorter than it says", cut_short, std::nullopt},
      {"only a tag", only_a_tag, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
}

std::string Shown(const std::optional<std::wstring>& target) {
  if (!target) {
    return "none";
  }
  std::string shown = "\"";
  for (const wchar_t c : *target) {
    shown += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return shown + "\"";
}

}  // namespace

int main() {
  int failures = 0;
  for (const Case& test : Cases()) {
    const std::optional<LinkNames> names = LinkNamesInReparseData(test.data);
    const std::optional<std::wstring> target =
        names ? std::optional<std::wstring>(names->target) : std::nullopt;
    if (target != test.target) {
      std::printf("FAIL: %s: expected %s, got %s\n", test.name, Shown(test.target).c_str(),
                  Shown(target).c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
