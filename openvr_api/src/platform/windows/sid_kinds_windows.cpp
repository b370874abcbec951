#include "platform/windows/sid_kinds_windows.h"

#include <sddl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"

namespace openvr_api::platform {
namespace {

// A SID's parts: S-1-<authority>-<sub-authorities>.
struct SidParts {
  std::uint64_t authority = 0;
  BYTE count = 0;
  std::array<DWORD, SID_MAX_SUB_AUTHORITIES> sub{};
};

SidParts PartsOf(PSID sid) {
  SidParts parts;
  for (const BYTE byte : ::GetSidIdentifierAuthority(sid)->Value) {
    parts.authority = (parts.authority << 8) | byte;
  }
  parts.count = std::min<BYTE>(*::GetSidSubAuthorityCount(sid), SID_MAX_SUB_AUTHORITIES);
  for (BYTE i = 0; i < parts.count; ++i) {
    parts.sub[i] = *::GetSidSubAuthority(sid, i);
  }
  return parts;
}

// The authorities of S-1-1 (Everyone), S-1-2 (LOCAL...), S-1-3 (CREATOR OWNER...), S-1-5 (the
// system's accounts and groups) and S-1-15 (application packages and capabilities).
constexpr std::uint64_t kWorldAuthority = 1;
constexpr std::uint64_t kLocalAuthority = 2;
constexpr std::uint64_t kCreatorAuthority = 3;
constexpr std::uint64_t kNtAuthority = 5;
constexpr std::uint64_t kPackageAuthority = 15;
// The first sub-authority of S-1-5 SIDs: logon sessions (S-1-5-5-x-y), built-in groups
// (S-1-5-32-x), domains and machines (S-1-5-21-a-b-c-x).
constexpr DWORD kLogonSession = 5;
constexpr DWORD kBuiltin = 32;
constexpr DWORD kDomain = 21;

// A SID of the system's own, with up to six sub-authorities.
struct NamedSid {
  std::string_view name;
  std::uint64_t authority;
  BYTE count;
  std::array<DWORD, 6> sub;
};

bool Matches(const SidParts& parts, const NamedSid& known) {
  return parts.authority == known.authority && parts.count == known.count &&
         std::equal(known.sub.begin(), known.sub.begin() + known.count, parts.sub.begin());
}

// Groups of many users, in the words Windows shows in English whatever the language.
constexpr std::array<NamedSid, 37> kManyUsers{{
    {"Everyone", kWorldAuthority, 1, {0}},
    {"LOCAL", kLocalAuthority, 1, {0}},
    {"CONSOLE LOGON", kLocalAuthority, 1, {1}},
    {"DIALUP", kNtAuthority, 1, {1}},
    {"NETWORK", kNtAuthority, 1, {2}},
    {"BATCH", kNtAuthority, 1, {3}},
    {"INTERACTIVE", kNtAuthority, 1, {4}},
    {"SERVICE", kNtAuthority, 1, {6}},
    {"ANONYMOUS LOGON", kNtAuthority, 1, {7}},
    {"PROXY", kNtAuthority, 1, {8}},
    {"ENTERPRISE DOMAIN CONTROLLERS", kNtAuthority, 1, {9}},
    {"Authenticated Users", kNtAuthority, 1, {11}},
    {"RESTRICTED", kNtAuthority, 1, {12}},
    {"TERMINAL SERVER USER", kNtAuthority, 1, {13}},
    {"REMOTE INTERACTIVE LOGON", kNtAuthority, 1, {14}},
    {"This Organization", kNtAuthority, 1, {15}},
    {"IUSR", kNtAuthority, 1, {17}},
    {"WRITE RESTRICTED", kNtAuthority, 1, {33}},
    {"Local account", kNtAuthority, 1, {113}},
    {"Local account and member of Administrators group", kNtAuthority, 1, {114}},
    {"Other Organization", kNtAuthority, 1, {1000}},
    {"NTLM Authentication", kNtAuthority, 2, {64, 10}},
    {"SChannel Authentication", kNtAuthority, 2, {64, 14}},
    {"Digest Authentication", kNtAuthority, 2, {64, 21}},
    {"This Organization Certificate", kNtAuthority, 2, {65, 1}},
    {"Users", kNtAuthority, 2, {kBuiltin, 545}},
    {"Guests", kNtAuthority, 2, {kBuiltin, 546}},
    {"Power Users", kNtAuthority, 2, {kBuiltin, 547}},
    {"Account Operators", kNtAuthority, 2, {kBuiltin, 548}},
    {"Server Operators", kNtAuthority, 2, {kBuiltin, 549}},
    {"Print Operators", kNtAuthority, 2, {kBuiltin, 550}},
    {"Remote Desktop Users", kNtAuthority, 2, {kBuiltin, 555}},
    {"Network Configuration Operators", kNtAuthority, 2, {kBuiltin, 556}},
    {"Performance Log Users", kNtAuthority, 2, {kBuiltin, 559}},
    {"Distributed COM Users", kNtAuthority, 2, {kBuiltin, 562}},
    {"IIS_IUSRS", kNtAuthority, 2, {kBuiltin, 568}},
    {"Remote Management Users", kNtAuthority, 2, {kBuiltin, 580}},
}};

// SYSTEM, TrustedInstaller, which owns the system's files, and the built-in groups whose members
// may change any file anyway.
constexpr std::array<NamedSid, 4> kSystemAccounts{{
    {"SYSTEM", kNtAuthority, 1, {18}},
    {"TrustedInstaller",
     kNtAuthority,
     6,
     {80, 956008885, 3418522649, 1831038044, 1853292631, 2271478464}},
    {"Administrators", kNtAuthority, 2, {kBuiltin, 544}},
    {"Backup Operators", kNtAuthority, 2, {kBuiltin, 551}},
}};

// The relative IDs of a domain's well-known groups: below 1000, where accounts that are made
// begin. Of those, Domain, Schema and Enterprise Admins may change anything anyway; the others
// are many users, and the ones named here have these names in every domain.
constexpr DWORD kFirstDomainGroup = 512;
constexpr DWORD kFirstMadeAccount = 1000;
constexpr std::array<DWORD, 3> kDomainAdministrators{512, 518, 519};
constexpr std::array<std::pair<DWORD, std::string_view>, 12> kDomainGroupNames{{
    {513, "Domain Users"},
    {514, "Domain Guests"},
    {515, "Domain Computers"},
    {516, "Domain Controllers"},
    {517, "Cert Publishers"},
    {520, "Group Policy Creator Owners"},
    {521, "Read-only Domain Controllers"},
    {522, "Cloneable Domain Controllers"},
    {525, "Protected Users"},
    {526, "Key Admins"},
    {527, "Enterprise Key Admins"},
    {553, "RAS and IAS Servers"},
}};

// The relative ID of a domain's group (S-1-5-21-a-b-c-x), or nullopt for any other SID.
std::optional<DWORD> DomainGroup(const SidParts& parts) {
  if (parts.authority != kNtAuthority || parts.count != 5 || parts.sub[0] != kDomain ||
      parts.sub[4] < kFirstDomainGroup || parts.sub[4] >= kFirstMadeAccount) {
    return std::nullopt;
  }
  return parts.sub[4];
}

bool IsTrusted(PSID sid, const SidParts& parts, const Accounts& accounts) {
  const std::optional<DWORD> domain_group = DomainGroup(parts);
  return std::any_of(kSystemAccounts.begin(), kSystemAccounts.end(),
                     [&parts](const NamedSid& known) { return Matches(parts, known); }) ||
         parts.authority == kCreatorAuthority ||
         (domain_group && std::find(kDomainAdministrators.begin(), kDomainAdministrators.end(),
                                    *domain_group) != kDomainAdministrators.end()) ||
         (accounts.user != nullptr && ::EqualSid(sid, accounts.user));
}

// A group of many users that its SID alone tells, or that the process's token lists.
bool IsManyUsers(PSID sid, const SidParts& parts, const Accounts& accounts) {
  const bool well_known =
      parts.authority == kWorldAuthority || parts.authority == kLocalAuthority ||
      std::any_of(kManyUsers.begin(), kManyUsers.end(),
                  [&parts](const NamedSid& known) { return Matches(parts, known); });
  const bool nt_group = parts.authority == kNtAuthority && parts.count >= 2 &&
                        (parts.sub[0] == kLogonSession || parts.sub[0] == kBuiltin);
  return well_known || nt_group || DomainGroup(parts).has_value() ||
         std::any_of(accounts.token_groups.begin(), accounts.token_groups.end(),
                     [sid](const SID_AND_ATTRIBUTES& group) { return ::EqualSid(sid, group.Sid); });
}

}  // namespace

SidKind KindOfSid(PSID sid, const Accounts& accounts) {
  const SidParts parts = PartsOf(sid);
  if (IsTrusted(sid, parts, accounts)) {
    return SidKind::kTrusted;
  }
  if (parts.authority == kPackageAuthority) {
    return SidKind::kGrantsNothingAlone;
  }
  return IsManyUsers(sid, parts, accounts) ? SidKind::kManyUsers : SidKind::kOtherAccount;
}

Party PartyOf(PSID sid, SidKind kind) {
  const SidParts parts = PartsOf(sid);
  Party party{.sid = SidText(sid)};
  if (const auto known =
          std::find_if(kManyUsers.begin(), kManyUsers.end(),
                       [&parts](const NamedSid& many) { return Matches(parts, many); });
      known != kManyUsers.end()) {
    party.name = known->name;
    return party;
  }
  if (const std::optional<DWORD> group = DomainGroup(parts)) {
    const auto named =
        std::find_if(kDomainGroupNames.begin(), kDomainGroupNames.end(),
                     [&group](const auto& id_and_name) { return id_and_name.first == *group; });
    if (named != kDomainGroupNames.end()) {
      party.name = named->second;
    }
    party.form = Party::SidForm::kDomainGroup;
  } else if (kind != SidKind::kManyUsers) {
    party.form = Party::SidForm::kAccountOrGroup;
  } else if (parts.authority == kNtAuthority && parts.sub[0] == kLogonSession) {
    party.form = Party::SidForm::kLogonSession;
  } else if (parts.authority == kNtAuthority && parts.sub[0] == kBuiltin) {
    party.form = Party::SidForm::kBuiltInGroup;
  } else {
    party.form = Party::SidForm::kGroup;
  }
  return party;
}

std::string SidText(PSID sid) {
  LPWSTR text = nullptr;
  if (!::ConvertSidToStringSidW(sid, &text)) {
    return "?";
  }
  // Freed also when converting the text throws.
  const LocalMemory owned_text = OwnLocal(text);
  return ToUtf8(text).value_or("?");
}

}  // namespace openvr_api::platform
