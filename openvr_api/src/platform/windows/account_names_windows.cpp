// What the system calls the account or group of a SID on a trust line (NameOfParty, declared in
// platform/exposure.h): LookupAccountSidW, which may ask a domain controller and wait for it, so
// only the trace asks. Windows only.
#include <windows.h>
// windows.h first: sddl.h depends on it.
#include <sddl.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/exposure.h"
#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"

namespace openvr_api::platform {
namespace {

// Room for the longest user or group name (256 characters) and its end; a domain's name is
// shorter. A look-up that wants more is made once more with what it asks.
constexpr DWORD kFirstNameSize = 257;

PartyName::Kind KindOf(SID_NAME_USE use) {
  switch (use) {
    case SidTypeUser:
    case SidTypeComputer:
      return PartyName::Kind::kAccount;
    case SidTypeGroup:
    case SidTypeAlias:
    case SidTypeWellKnownGroup:
      return PartyName::Kind::kGroup;
    default:
      return PartyName::Kind::kOther;
  }
}

}  // namespace

std::optional<PartyName> NameOfParty(const Party& party) {
  const std::optional<std::wstring> text = ToWide(party.sid);
  PSID parsed = nullptr;
  if (party.sid.empty() || !text || !::ConvertStringSidToSidW(text->c_str(), &parsed)) {
    return std::nullopt;
  }
  const LocalMemory sid = OwnLocal(parsed);
  std::vector<wchar_t> name(kFirstNameSize);
  std::vector<wchar_t> domain(kFirstNameSize);
  SID_NAME_USE use{};
  for (int attempt = 0;; ++attempt) {
    auto name_size = static_cast<DWORD>(name.size());
    auto domain_size = static_cast<DWORD>(domain.size());
    if (::LookupAccountSidW(nullptr, sid.get(), name.data(), &name_size, domain.data(),
                            &domain_size, &use)) {
      break;
    }
    if (attempt > 0 || ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      return std::nullopt;
    }
    name.resize(std::max<std::size_t>(name_size, name.size()));
    domain.resize(std::max<std::size_t>(domain_size, domain.size()));
  }
  const std::optional<std::string> account = ToUtf8(name.data());
  const std::optional<std::string> within = ToUtf8(domain.data());
  if (!account || account->empty() || !within) {
    return std::nullopt;
  }
  return PartyName{.name = within->empty() ? *account : *within + "\\" + *account,
                   .kind = KindOf(use)};
}

}  // namespace openvr_api::platform
